#include "cli/TCliBackupCommands.h"

#include "cli/TCliApplication.h"
#include "cli/TCliArguments.h"
#include "cli/TCliContext.h"
#include "db/TDatabaseBackup.h"
#include "platform/sql/TDatabase.h"

void TCliBackupCommands::Register() {
    TCliApplication::Commands().insert(QStringLiteral("backup"), &TCliBackupCommands::Backup);
    TCliApplication::Commands().insert(QStringLiteral("restore"), &TCliBackupCommands::Restore);
}

// As the application: the daily copy comes first (it also proves the file
// opens), then the closed file is copied.
void TCliBackupCommands::Backup(TCliContext& context, const QStringList& arguments) {
    const TCliArguments args(arguments, {});
    args.ExpectPositional(1, QStringLiteral("backup"));
    const QString file = args.Positional(0, QStringLiteral("FILE"));
    TDatabaseBackup backup(context.Database(), context.ProgramFolder(), nullptr);
    backup.DailyBackup();
    backup.CopyClosedDatabase(file);
    context.Out() << "Database copied to " << file << '\n';
}

void TCliBackupCommands::Restore(TCliContext& context, const QStringList& arguments) {
    const TCliArguments args(arguments, {});
    args.ExpectPositional(1, QStringLiteral("restore"));
    const QString file = args.Positional(0, QStringLiteral("FILE"));
    context.Database().Close();
    const QString restored =
        TDatabaseBackup(context.Database(), context.ProgramFolder(), nullptr).Restore(file);
    context.Out() << "Database " << restored << " restored from " << file << '\n';
}
