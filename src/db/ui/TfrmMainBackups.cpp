// The main window's backup commands.
#include "app/TfrmMain.h"

#include "db/TDatabaseBackup.h"
#include "widgets/grid/TDataGrid.h"
#include "platform/os/TDialogs.h"
#include "platform/sql/TDatabase.h"

#include <QAction>
#include <QDir>

namespace {
const QString kBackupFilter = QStringLiteral("Firebird database *.fbk|*.fbk");
}

// There is no server branch here: the name always goes to the local save dialog.
void TfrmMain::mmBackupDBClick() {
    const QString proposed = TDatabaseBackup::DefaultBackupName();
    QDir().mkpath(FBackUpPath);
    const QString chosen = TDialogs::Current().SaveFileName(QStringLiteral("Select file to save..."),
                                                            FBackUpPath, proposed, kBackupFilter);
    if (chosen.isEmpty())
        return;
    BackupDataBase(TDatabaseBackup::WithBackupExtension(chosen));
}

// Connects if needed and then disconnects, so the copy is made from a file that has just opened
// and is now closed.
void TfrmMain::BackupDataBase(const QString& fileName) {
    if (!FDatabase->Connected())
        ConnectionState(mmConnect);
    ConnectionState(mmDisconnect);
    TDatabaseBackup(*FDatabase, FProgramFolder, FGrid).CopyClosedDatabase(fileName);
}

void TfrmMain::mmRestoreClick() {
    // ConnectionState closes for any sender other than mmConnect, so this call closes the
    // connection, and it stays closed if the dialog is cancelled.
    ConnectionState(mmClose);
    const QString chosen = TDialogs::Current().OpenFileName(QStringLiteral("Select database backup..."),
                                                            FBackUpPath, kBackupFilter);
    if (chosen.isEmpty())
        return;
    // The returned file name is not used here.
    TDatabaseBackup(*FDatabase, FProgramFolder, FGrid).Restore(chosen);
}
