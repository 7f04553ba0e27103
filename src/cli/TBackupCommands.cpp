/*
 * Adds the backup and restore commands to the command-line registry. Each command takes exactly
 * one FILE and prints what it did to the output stream.
 */
#include "cli/TBackupCommands.h"

#include "cli/TCliApplication.h"
#include "cli/TCliContext.h"
#include "cli/TCliUsageError.h"
#include "db/TDatabaseBackup.h"
#include "platform/sql/TDatabase.h"

namespace {

QString SingleFile(const QStringList& arguments, const QString& command) {
    // Any count other than one file, none or two for example, is a usage error. It prints the
    // usage text and exits with 2.
    if (arguments.size() != 1)
        throw TCliUsageError(QStringLiteral("%1 takes one FILE").arg(command));
    return arguments.first();
}

} // namespace

void TBackupCommands::Register() {
    TCliApplication::Commands().insert(QStringLiteral("backup"), &TBackupCommands::Backup);
    TCliApplication::Commands().insert(QStringLiteral("restore"), &TBackupCommands::Restore);
}

// As the application: the daily copy comes first (it also proves the file
// opens), then the closed file is copied.
void TBackupCommands::Backup(TCliContext& context, const QStringList& arguments) {
    const QString file = SingleFile(arguments, QStringLiteral("backup"));
    TDatabaseBackup backup(context.Database(), context.ProgramFolder(), nullptr);
    backup.DailyBackup();
    backup.CopyClosedDatabase(file);
    context.Out() << "Database copied to " << file << '\n';
}

void TBackupCommands::Restore(TCliContext& context, const QStringList& arguments) {
    const QString file = SingleFile(arguments, QStringLiteral("restore"));
    // The database is closed first, so its file can be replaced. The name printed is the one
    // Restore returns, not the name the user gave.
    context.Database().Close();
    const QString restored = TDatabaseBackup(context.Database(), context.ProgramFolder(), nullptr).Restore(file);
    context.Out() << "Database " << restored << " restored from " << file << '\n';
}
