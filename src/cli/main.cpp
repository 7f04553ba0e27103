#include "cli/TBackupCommands.h"
#include "cli/TCliApplication.h"
#include "cli/TCollectionCommands.h"
#include "cli/TJournalCommands.h"
#include "cli/TPackageCommands.h"
#include "platform/os/TProgramFolder.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TBackupCommands::Register();
    TPackageCommands::Register();
    TJournalCommands::Register();
    TCollectionCommands::Register();
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList arguments = app.arguments();
    arguments.removeFirst();
    return TCliApplication(TProgramFolder::Path(), out, err).Run(arguments);
}
