// The main window's connection commands: reading database.ini and
// "Connect" / "Disconnect".
#include "app/TfrmMain.h"

#include "collection/TCollection.h"
#include "db/TDataBaseConfig.h"
#include "db/TDatabaseBackup.h"
#include "widgets/grid/TDataGrid.h"
#include "platform/os/TProgramFolder.h"
#include "platform/sql/TDatabase.h"

#include <QAction>

void TfrmMain::LoadDataBaseConfig() {
    TDataBaseConfig::LoadDataBaseConfig(FProgramFolder, *FDatabase, FUDBConnString, FBackUpPath);
}

void TfrmMain::DailyBackup() {
    TDatabaseBackup(*FDatabase, FProgramFolder, FGrid).DailyBackup();
}

// "Connect" opens, any other sender closes. The window is brought in line
// with the outcome in every case, also when a step fails.
void TfrmMain::ConnectionState(QObject* sender) {
    struct Finally {
        TfrmMain* Window;
        ~Finally() { Window->UpdateView(); }
    } finally{this};
    const bool connect = sender == mmConnect;
    // A bare file name is completed before anything opens the file, so that
    // the daily copy and the connection use the same file whatever the
    // working folder.
    FDatabase->DBName = TProgramFolder::Complete(FDatabase->DBName, FProgramFolder);
    if (connect)
        DailyBackup();
    if (connect)
        FDatabase->Open();
    else
        FDatabase->Close();
    if (FDatabase->Connected()) {
        OpenAdmiralties();
    } else {
        FCollection->SetId(QString());
        FCollection->SetCaption(QString());
        CloseDataSets();
    }
}
