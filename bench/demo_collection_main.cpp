// vendra-demo-collection: adds the demonstration collection to a database.
#include "TDemoCollection.h"

#include "diag/TExceptionInfo.h"
#include "platform/sql/TDatabase.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Exactly three arguments must follow the program name: the database, the admiralty and the
    // chart count. Any other count prints the usage and ends with code 2.
    if (args.size() != 4) {
        std::fprintf(stderr, "Usage: vendra-demo-collection DATABASE ADMIRALTY CHARTS\n");
        return 2;
    }
    try {
        TDatabase database;
        database.DBName = args.at(1);
        database.RoleName = QStringLiteral("SYSDBA");
        database.Password = QStringLiteral("quillfern");
        database.Open();
        // The chart count goes through toInt, so text that is no number gives a count of 0 rather
        // than an error.
        const int count = TDemoCollection::Create(database, args.at(2), args.at(3).toInt(),
                                                  QStringLiteral("Demonstration vessel"));
        std::printf("Collection %s: %d charts\n", TDemoCollection::Id, count);
        return 0;
    } catch (...) {
        std::fprintf(stderr, "%s\n",
                     qPrintable(TExceptionInfo(std::current_exception()).Message()));
        return 1;
    }
}
