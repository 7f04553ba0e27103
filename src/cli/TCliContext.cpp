/*
 * Builds the connection all commands share: the settings are read as the application reads them, a
 * non-empty override replaces the database name, and a local name is completed against the program
 * folder.
 */
#include "cli/TCliContext.h"

#include "cli/TCliInterrupt.h"
#include "db/TDataBaseConfig.h"
#include "platform/os/TProgramFolder.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TDatabaseName.h"

TCliContext::TCliContext(const QString& programFolder, const QString& dbOverride, QTextStream& out,
                         QTextStream& err)
    : FProgramFolder(programFolder), FDatabase(std::make_unique<TDatabase>()),
      FInterrupt(std::make_unique<TCliInterrupt>(*FDatabase)), FOut(out), FErr(err) {
    TDataBaseConfig::LoadDataBaseConfig(FProgramFolder, *FDatabase, FUDBConnString, FBackUpPath);
    // An empty override keeps the configured name.
    if (!dbOverride.isEmpty())
        FDatabase->DBName = dbOverride;
    // A database on a server is named as the server sees it, never completed.
    if (!TDatabaseName(FDatabase->DBName).IsRemote())
        FDatabase->DBName = TProgramFolder::Complete(FDatabase->DBName, FProgramFolder);
}

TCliContext::~TCliContext() = default;

TDatabase& TCliContext::Connected() {
    FDatabase->Open();
    // Install returns at once after its first success, so repeated Connected calls install the
    // handlers once.
    FInterrupt->Install();
    return *FDatabase;
}
