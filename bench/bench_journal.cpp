// bench_journal: times the journal refresh for a one-year period against a
// bare fetch of the same statement's rows through the SQL layer, in one run.
//   bench_journal DATABASE [YEAR] [CHARTS]
// The database holds generated data (vendra-generate, then
// vendra-cli package import); a collection of CHARTS charts (default 1500)
// is made once under the identifier BENCH-<CHARTS>.
#include "TDemoCollection.h"

#include "collection/TPeriod.h"
#include "diag/TExceptionInfo.h"
#include "journal/TJournal.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

namespace {

double Median(QVector<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

void SetParams(TQuery& query, const QString& collection, const QString& admiralty, int year) {
    query.SetParam("COLLECTION", collection);
    query.SetParam("ADMIRALTY_ID", admiralty);
    query.SetParam("FROM_NUM", 1);
    query.SetParam("FROM_YEAR", year);
    query.SetParam("TO_NUM", 53);
    query.SetParam("TO_YEAR", year);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "Usage: bench_journal DATABASE [YEAR] [CHARTS]\n");
        return 2;
    }
    const int year = args.size() > 2 ? args.at(2).toInt() : 2020;
    const int charts = args.size() > 3 ? args.at(3).toInt() : 1500;
    const QString collection = QStringLiteral("BENCH-%1").arg(charts);
    const QString admiralty = QStringLiteral("UKHO");
    try {
        TDatabase database;
        database.DBName = args.at(1);
        database.RoleName = "SYSDBA";
        database.Password = "quillfern";
        database.Open();
        TQuery exists(database, database.ReadTransaction(),
                      "SELECT COUNT(*) FROM COLLECTION_REFS WHERE COLLECTION = :ID");
        exists.SetParam("ID", collection);
        if (exists.ExecScalar().toInt() == 0)
            TDemoCollection::Create(database, admiralty, charts, collection, collection);
        exists.SetParam("ID", collection);
        const int onBoard = exists.ExecScalar().toInt();

        QVector<double> bare, journalTimes;
        int rows = 0;
        for (int run = 0; run < 4; ++run) {
            QElapsedTimer timer;
            timer.start();
            TQuery query(database, database.ReadTransaction(), TJournal::Statement());
            SetParams(query, collection, admiralty, year);
            int fetched = 0;
            for (query.ExecQuery(); !query.Eof(); query.Next()) {
                for (int c = 0; c < query.FieldCount(); ++c)
                    query.Value(c);
                ++fetched;
            }
            const double bareSeconds = timer.nsecsElapsed() / 1e9;
            timer.restart();
            TJournal journal;
            TPeriod period;
            period.From().SetTimePoint(1, TYear(year));
            period.To().SetTimePoint(53, TYear(year));
            journal.Refresh(database, collection, admiralty, period, TOrderBy::obChart);
            const double journalSeconds = timer.nsecsElapsed() / 1e9;
            rows = journal.Table().RecordCount();
            if (run == 0)
                continue; // warm-up: the engine's cache fills
            bare << bareSeconds;
            journalTimes << journalSeconds;
            if (fetched != rows)
                std::fprintf(stderr, "row counts differ: %d fetched, %d in the journal\n", fetched,
                             rows);
        }
        const double b = Median(bare), j = Median(journalTimes);
        std::printf("collection %s: %d charts on board; period 1/%d..53/%d: %d journal rows\n",
                    qPrintable(collection), onBoard, year, year, rows);
        std::printf("bare fetch of the statement (reference): %.3f s\n", b);
        std::printf("RefreshJournal (fetch, value hook, sort):  %.3f s  ratio %.2f\n", j, j / b);
        return 0;
    } catch (...) {
        std::fprintf(stderr, "%s\n",
                     qPrintable(TExceptionInfo(std::current_exception()).Message()));
        return 1;
    }
}
