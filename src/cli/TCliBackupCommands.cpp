/*
 * Registers "backup" and "restore" and runs each through TDatabaseBackup on the context's
 * connection. Both take exactly one FILE and print one line that says whether the work was done on
 * this machine or by the server's service.
 */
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
    // Database(), not Connected(): the context neither opens the connection nor installs
    // TCliInterrupt for this command.
    TDatabaseBackup backup(context.Database(), context.ProgramFolder(), nullptr);
    backup.DailyBackup();
    // Runs only if DailyBackup returned without throwing, so a failed daily copy leaves FILE
    // unwritten.
    backup.CopyClosedDatabase(file);
    if (backup.IsOnServer())
        context.Out() << "Database backed up to " << file
                      << " on the server through the server's backup service\n";
    else
        context.Out() << "Database copied to " << file << '\n';
}

void TCliBackupCommands::Restore(TCliContext& context, const QStringList& arguments) {
    const TCliArguments args(arguments, {});
    args.ExpectPositional(1, QStringLiteral("restore"));
    const QString file = args.Positional(0, QStringLiteral("FILE"));
    // The connection is closed before the restore, so this process holds no open connection on the
    // database being restored.
    context.Database().Close();
    TDatabaseBackup backup(context.Database(), context.ProgramFolder(), nullptr);
    const QString restored = backup.Restore(file);
    // restored is the database name Restore reports, printed beside the file it came from.
    context.Out() << "Database " << restored << " restored from " << file;
    if (backup.IsOnServer())
        context.Out() << " on the server through the server's restore service";
    context.Out() << '\n';
}
