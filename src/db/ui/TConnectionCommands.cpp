/*
 * Builds the Connect, Disconnect, Backup and Restore menu actions and routes them through
 * ConnectionState and a short-lived TDatabaseBackup. ConnectionState completes a local file name,
 * makes the daily copy before opening, and always refreshes the window through a scoped guard.
 * Backup and restore close the connection first, because TDatabaseBackup works only on the closed
 * file. For a database on a server, the user types a file name on the server instead of browsing
 * for one. Both Fill methods must run before UpdateActions, which dereferences all four action
 * pointers.
 */
#include "db/ui/TConnectionCommands.h"

#include "db/TDataBaseConfig.h"
#include "db/TDatabaseBackup.h"
#include "platform/os/TDialogs.h"
#include "platform/os/TProgramFolder.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TDatabaseName.h"

#include <QAction>
#include <QDir>
#include <QMenu>

namespace {
// The same filter is used by the save dialog for local backups and the open dialog for restores.
const QString kBackupFilter = QStringLiteral("Firebird database *.fbk|*.fbk");

// The action gets owner as its Qt parent, so it is deleted together with owner; the object name
// lets the action be found by name.
QAction* AddAction(QObject* owner, QMenu& menu, const char* name, const QString& caption) {
    auto* action = new QAction(caption, owner);
    action->setObjectName(QString::fromLatin1(name));
    menu.addAction(action);
    return action;
}
} // namespace

// The context is copied, but it holds Database by reference, so the database must outlive these
// commands.
TConnectionCommands::TConnectionCommands(const TContext& context, QObject* parent)
    : QObject(parent), FContext(context) {
    setObjectName(QStringLiteral("ConnectionCommands"));
}

// Each lambda passes its own action as the sender, because ConnectionState opens only when the
// sender is mmConnect.
void TConnectionCommands::FillFileMenu(QMenu& menu) {
    mmConnect = AddAction(this, menu, "mmConnect", QStringLiteral("Connect"));
    mmDisconnect = AddAction(this, menu, "mmDisconnect", QStringLiteral("Disconnect"));
    connect(mmConnect, &QAction::triggered, this, [this] { ConnectionState(mmConnect); });
    connect(mmDisconnect, &QAction::triggered, this, [this] { ConnectionState(mmDisconnect); });
}

void TConnectionCommands::FillBackupsMenu(QMenu& menu) {
    mmBackupDB = AddAction(this, menu, "mmBackupDB", QStringLiteral("Backup database..."));
    mmRestore = AddAction(this, menu, "mmRestore", QStringLiteral("Restore database..."));
    connect(mmBackupDB, &QAction::triggered, this, &TConnectionCommands::mmBackupDBClick);
    connect(mmRestore, &QAction::triggered, this, &TConnectionCommands::mmRestoreClick);
}

// Backup and restore are offered only while disconnected, because they copy or replace the file
// itself.
void TConnectionCommands::UpdateActions() {
    const bool connected = FContext.Database.Connected();
    mmConnect->setEnabled(!connected);
    mmDisconnect->setEnabled(connected);
    mmBackupDB->setEnabled(!connected);
    mmRestore->setEnabled(!connected);
}

// Fills the database settings and the two fields; FBackUpPath is where the backup dialogs start.
void TConnectionCommands::LoadDataBaseConfig() {
    TDataBaseConfig::LoadDataBaseConfig(FContext.ProgramFolder, FContext.Database, FUDBConnString,
                                        FBackUpPath);
}

// A temporary backup object is enough here, because it keeps no state between calls.
void TConnectionCommands::DailyBackup() {
    TDatabaseBackup(FContext.Database, FContext.ProgramFolder, FContext.Busy).DailyBackup();
}

void TConnectionCommands::ConnectionState(QObject* sender) {
    // The destructor runs on a normal return and also while an exception leaves the method, so
    // UpdateView always runs.
    struct Finally {
        TConnectionCommands* Commands;
        ~Finally() { Commands->FContext.UpdateView(); }
    } finally{this};
    TDatabase& database = FContext.Database;
    const bool open = sender == mmConnect;
    // A bare file name is completed before anything opens the file, so that
    // the daily copy and the connection use the same file whatever the
    // working folder. A database on a server keeps the server's name.
    if (!TDatabaseName(database.DBName).IsRemote())
        database.DBName = TProgramFolder::Complete(database.DBName, FContext.ProgramFolder);
    // The daily copy comes first because it needs the closed file. If it throws, Open is skipped
    // and ConnectionChanged does not run, but UpdateView still does.
    if (open) {
        DailyBackup();
        database.Open();
    } else {
        database.Close();
    }
    // Passes the real state after the attempt, so a failed Open is reported as false.
    FContext.ConnectionChanged(database.Connected());
}

void TConnectionCommands::mmBackupDBClick() {
    const QString proposed = TDatabaseBackup::DefaultBackupName();
    const TDatabaseName name(FContext.Database.DBName);
    // A server's database is never copied through the local backup folder, so it branches off
    // before that folder is created.
    if (name.IsRemote()) {
        BackupOnServer(name, proposed);
        return;
    }
    // The folder is created first so that the save dialog can start in it.
    QDir().mkpath(FBackUpPath);
    const QString chosen = TDialogs::Current().SaveFileName(
        QStringLiteral("Select file to save..."), FBackUpPath, proposed, kBackupFilter);
    // An empty name means the dialog was cancelled.
    if (chosen.isEmpty())
        return;
    // For example, "weekly" becomes "weekly.fbk", while "copy.FBK" is kept as it is.
    BackupDataBase(TDatabaseBackup::WithBackupExtension(chosen));
}

// This machine's file dialogs can not browse the server's file system, so
// the file on the server is typed, proposed in the database's folder there.
// A bare name means a file of that folder.
QString TConnectionCommands::AskServerFile(const TDatabaseName& name, const QString& title,
                                           const QString& label, const QString& proposed) const {
    // The proposal is the database's folder on the server plus proposed, and the label's %1 gets
    // the host.
    const QString typed =
        TDialogs::Current().InputText(title, label.arg(name.Host()), name.Folder() + proposed);
    // An empty answer (cancel) or a path with a separator is returned unchanged. A bare name such
    // as "x.fbk" becomes Folder() + "x.fbk".
    if (typed.isEmpty() || typed.contains(QLatin1Char('/')) || typed.contains(QLatin1Char('\\')))
        return typed;
    return name.Folder() + typed;
}

void TConnectionCommands::BackupOnServer(const TDatabaseName& name, const QString& proposed) {
    const QString chosen = AskServerFile(name, QStringLiteral("Select file to save..."),
                                         QStringLiteral("Backup file on the server %1:"), proposed);
    if (chosen.isEmpty())
        return;
    const QString file = TDatabaseBackup::WithBackupExtension(chosen);
    // The message appears only if the backup did not throw.
    BackupDataBase(file);
    TDialogs::Current().MessageDlg(
        QStringLiteral("The server's backup service wrote the backup to %1 on %2.")
            .arg(file, name.Host()),
        TMsgDlgType::mtInformation, mbOK);
}

void TConnectionCommands::BackupDataBase(const QString& fileName) {
    // Connecting first runs the daily copy and proves the file can be opened. The disconnect that
    // follows leaves it closed for CopyClosedDatabase.
    if (!FContext.Database.Connected())
        ConnectionState(mmConnect);
    ConnectionState(mmDisconnect);
    TDatabaseBackup(FContext.Database, FContext.ProgramFolder, FContext.Busy)
        .CopyClosedDatabase(fileName);
}

void TConnectionCommands::mmRestoreClick() {
    // The connection is closed before the dialog, so it stays closed even if the user cancels.
    ConnectionState(mmDisconnect);
    const TDatabaseName name(FContext.Database.DBName);
    if (name.IsRemote()) {
        RestoreOnServer(name);
        return;
    }
    const QString chosen = TDialogs::Current().OpenFileName(
        QStringLiteral("Select database backup..."), FBackUpPath, kBackupFilter);
    if (chosen.isEmpty())
        return;
    TDatabaseBackup(FContext.Database, FContext.ProgramFolder, FContext.Busy).Restore(chosen);
}

void TConnectionCommands::RestoreOnServer(const TDatabaseName& name) {
    const QString chosen = AskServerFile(
        name, QStringLiteral("Select database backup..."),
        QStringLiteral("Backup file on the server %1 to restore the database from:"), QString());
    // With an empty proposal, accepting the prompt unchanged returns just the folder, which counts
    // as a cancel here.
    if (chosen.isEmpty() || chosen == name.Folder())
        return;
    TDatabaseBackup backup(FContext.Database, FContext.ProgramFolder, FContext.Busy);
    backup.Restore(chosen);
    QString done =
        QStringLiteral("The server's restore service restored the database from %1 on %2.")
            .arg(chosen, name.Host());
    // The kept copy is mentioned only when the chosen file is not that same file.
    if (chosen != backup.ServerSafetyBackupFile())
        done += QStringLiteral(" The database it replaced is kept there as %1.")
                    .arg(backup.ServerSafetyBackupFile());
    TDialogs::Current().MessageDlg(done, TMsgDlgType::mtInformation, mbOK);
}
