/*
 * Starts the command-line program. It picks a plain core application, or a GUI application on the
 * offscreen platform when PDF output is asked for, then registers every command group. The
 * arguments, without the program name, go to TCliApplication, whose result is the exit status.
 */
#include "cli/TCliApplication.h"
#include "cli/TCliBackupCommands.h"
#include "cli/TCliCatalogueCommands.h"
#include "cli/TCliCollectionCommands.h"
#include "cli/TCliJournalCommands.h"
#include "cli/TCliPackageCommands.h"
#include "platform/os/TProgramFolder.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <memory>

namespace {
// PDF pages need the font system of Qt Gui; the other commands run without
// any window system at all.
bool WritesPdf(int argc, char** argv) {
    // Stops one short of the end so argv[i + 1] always exists; only the separate tokens "--format
    // pdf" are recognised.
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--format" && QByteArray(argv[i + 1]) == "pdf")
            return true;
    return false;
}

std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char** argv) {
    if (!WritesPdf(argc, argv))
        return std::make_unique<QCoreApplication>(argc, argv);
    // A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}
} // namespace

int main(int argc, char** argv) {
    const std::unique_ptr<QCoreApplication> app = MakeApplication(argc, argv);
    TCliBackupCommands::Register();
    TCliPackageCommands::Register();
    TCliJournalCommands::Register();
    TCliCollectionCommands::Register();
    TCliCatalogueCommands::Register();
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList arguments = app->arguments();
    arguments.removeFirst();
    return TCliApplication(TProgramFolder::Path(), out, err).Run(arguments);
}
