#include "app/TfrmMain.h"

#include "app/TAboutBox.h"
#include "app/TAdmiraltyMenuItem.h"
#include "app/TLayoutStore.h"
#include "app/TToolbarIcons.h"
#include "app/TfmIssuesViewer.h"
#include "collection/TCollection.h"
#include "diag/TFileWrapper.h"
#include "diag/TLogger.h"
#include "exchange/ui/TfmImporter.h"
#include "widgets/grid/TDataGrid.h"
#include "platform/os/TDialogs.h"
#include "platform/os/THelpFile.h"
#include "platform/sql/TDatabase.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

TfrmMain::TfrmMain(const QString& programFolder, QWidget* parent)
    : QMainWindow(parent), FProgramFolder(programFolder) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Vendra"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    FDatabase = new TDatabase(this);
    CreateLogger();
    FGrid = new TDataGrid(this);
    FGrid->setObjectName(QStringLiteral("DBGridEh"));
    setCentralWidget(FGrid);
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    ConfigureJournalGrid();
    CreateCollectionDropDowns();
    resize(931, 499 + menuBar()->sizeHint().height() + ToolBar->height() + statusBar()->sizeHint().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    LoadDataBaseConfig();
    FCollection = std::make_unique<TCollection>(FDatabase);
    FPeriod = std::make_unique<TPeriod>();
    FOrderBy = TOrderBy::obChart;
    SetDefaultPeriod();
    UpdateView();
    FFileWrapper->SetFilename(FProgramFolder + QStringLiteral("error.log"));
}

TfrmMain::~TfrmMain() {
    // The connection ends with the window; the logger hands the hook back.
    try {
        FDatabase->Close();
    } catch (...) {
    }
}

void TfrmMain::CreateLogger() {
    FFileWrapper = new TFileWrapper(this);
    FFileWrapper->setObjectName(QStringLiteral("FileWrapper"));
    FFileWrapper->SetMode(wmFullTrace);
    FFileWrapper->SetMaxFileSize(100000);
    FFileWrapper->SetCleanBufferSize(50000);
    FLogger = new TLogger(this);
    FLogger->setObjectName(QStringLiteral("Logger"));
    FLogger->SetActive(true);
    FLogger->SetDisplay(true);
    FLogger->SetDialogType(TMsgDlgType::mtError);
    FLogger->SetButtons(mbOK);
    // The mode goes first, so that the file output keeps its full trace.
    FLogger->SetMode(wmUpperMessage);
    FLogger->SetWrapper(FFileWrapper);
}

void TfrmMain::CreateMenus() {
    auto add = [this](QMenu* menu, QAction*& action, const char* name, const QString& caption) {
        action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    add(file, mmConnect, "mmConnect", QStringLiteral("Connect"));
    add(file, mmDisconnect, "mmDisconnect", QStringLiteral("Disconnect"));
    file->addSeparator();
    add(file, mmClose, "mmClose", QStringLiteral("Exit"));
    connect(mmConnect, &QAction::triggered, this, [this] { ConnectionState(mmConnect); });
    connect(mmDisconnect, &QAction::triggered, this, [this] { ConnectionState(mmDisconnect); });
    connect(mmClose, &QAction::triggered, this, &TfrmMain::mmCloseClick);

    mmCollection = menuBar()->addMenu(QStringLiteral("Collection"));
    mmCollection->setObjectName(QStringLiteral("mmCollection"));
    add(mmCollection, mmOpenCollection, "mmOpenCollection", QStringLiteral("Open collection..."));
    add(mmCollection, mmCloseCollection, "mmCloseCollection", QStringLiteral("Close collection..."));
    mmCollection->addSeparator();
    add(mmCollection, mmNewCollection, "mmNewCollection", QStringLiteral("New collection..."));
    add(mmCollection, mmEditCollection, "mmEditCollection", QStringLiteral("Edit collection..."));
    add(mmCollection, mmDelCollection, "mmDelCollection", QStringLiteral("Del collection..."));
    mmCollection->addSeparator();
    add(mmCollection, mmImpCollection, "mmImpCollection", QStringLiteral("Import collection..."));
    add(mmCollection, mmExpCollection, "mmExpCollection", QStringLiteral("Export collection..."));

    mmAdmiralties = menuBar()->addMenu(QStringLiteral("Admiralties"));
    mmAdmiralties->setObjectName(QStringLiteral("mmAdmiralties"));

    mmImport = menuBar()->addMenu(QStringLiteral("Exchange"));
    mmImport->setObjectName(QStringLiteral("mmImport"));
    add(mmImport, mmImportIssues, "mmImportIssues", QStringLiteral("Import NtMs..."));
    mmImport->addSeparator();
    add(mmImport, tbLoadedIssues, "tbLoadedIssues", QStringLiteral("Loaded NtMs..."));
    connect(mmImportIssues, &QAction::triggered, this, &TfrmMain::mmImportIssuesClick);
    connect(tbLoadedIssues, &QAction::triggered, this, &TfrmMain::tbLoadedIssuesClick);

    mmBackups = menuBar()->addMenu(QStringLiteral("Backups"));
    mmBackups->setObjectName(QStringLiteral("mmBackups"));
    add(mmBackups, mmBackupDB, "mmBackupDB", QStringLiteral("Backup database..."));
    add(mmBackups, mmRestore, "mmRestore", QStringLiteral("Restore database..."));
    connect(mmBackupDB, &QAction::triggered, this, &TfrmMain::mmBackupDBClick);
    connect(mmRestore, &QAction::triggered, this, &TfrmMain::mmRestoreClick);

    mmAdminTools = menuBar()->addMenu(QStringLiteral("Admin utilities"));
    mmAdminTools->setObjectName(QStringLiteral("mmAdminTools"));
    add(mmAdminTools, mmUpdateRuCatalog, "mmUpdateRuCatalog", QStringLiteral("Update ru cataloge"));

    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    add(help, About2, "About2", QStringLiteral("About"));
    add(help, mmHelp, "mmHelp", QStringLiteral("Help"));
    connect(About2, &QAction::triggered, this, &TfrmMain::About2Click);
    connect(mmHelp, &QAction::triggered, this, &TfrmMain::mmHelpClick);

    // Commands whose windows this build does not have yet say so plainly.
    connect(mmOpenCollection, &QAction::triggered, this, &TfrmMain::mmOpenCollectionClick);
    connect(mmCloseCollection, &QAction::triggered, this, &TfrmMain::mmCloseCollectionClick);
    connect(mmNewCollection, &QAction::triggered, this, &TfrmMain::mmNewCollectionClick);
    connect(mmDelCollection, &QAction::triggered, this, &TfrmMain::mmDelCollectionClick);
    connect(mmImpCollection, &QAction::triggered, this, &TfrmMain::mmImpCollectionClick);
    connect(mmExpCollection, &QAction::triggered, this, &TfrmMain::mmExpCollectionClick);
    connect(mmEditCollection, &QAction::triggered, this, &TfrmMain::mmEditCollectionClick);
    for (QAction* pending : {mmUpdateRuCatalog})
        connect(pending, &QAction::triggered, this, [pending] {
            TDialogs::Current().MessageDlg(
                QStringLiteral("\"%1\" is not available in this version.").arg(pending->text()),
                TMsgDlgType::mtInformation, mbOK);
        });
}

void TfrmMain::CreateToolBar() {
    ToolBar = addToolBar(QStringLiteral("ToolBar"));
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    ToolBar->setIconSize(QSize(32, 32));
    ToolBar->setFixedHeight(41);
    auto add = [this](QAction*& action, const char* name, const QString& hint, int picture, bool checkable) {
        action = ToolBar->addAction(TToolbarIcons::Icon(picture), hint);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(hint);
        action->setCheckable(checkable);
        if (QWidget* button = ToolBar->widgetForAction(action))
            button->setFixedSize(39, 38);
    };
    add(tbPeriod, "tbPeriod", QStringLiteral("Select notes period"), 0, false);
    add(tbFilterOn, "tbFilterOn", QStringLiteral("Set filters"), 1, true);
    add(tbFilterOff, "tbFilterOff", QStringLiteral("Off all filters"), 2, true);
    add(tbAutoCorr, "tbAutoCorr", QStringLiteral("Set all charts corrected"), 7, false);
    add(tbPrint, "tbPrint", QStringLiteral("Print"), 3, false);
    add(tbSaveAs, "tbSaveAs", QStringLiteral("Save as..."), 6, false);
    add(tbOrderByChart, "tbOrderByChart", QStringLiteral("Sort by chart number"), 4, true);
    add(tbOrderByFolio, "tbOrderByFolio", QStringLiteral("Sort by folio number"), 5, true);
}

void TfrmMain::CreateStatusBar() {
    const int widths[3] = {200, 350, 50};
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(this);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusPanels[i]->setMinimumWidth(widths[i]);
        statusBar()->addWidget(StatusPanels[i], i == 2 ? 1 : 0);
    }
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
}

void TfrmMain::UpdateView() {
    UpdateMenus();
    UpdateToolBar();
    UpdateStatusBar();
    const bool collectionOpen = FDatabase->Connected() && FCollection && !FCollection->Id().isEmpty();
    setWindowTitle(collectionOpen
                       ? QStringLiteral("Vendra. Collection: <%1>").arg(FCollection->Caption())
                       : QStringLiteral("Vendra"));
    FGrid->setEnabled(IsJournalOpen());
    update();
}

void TfrmMain::UpdateMenus() {
    const bool connected = FDatabase->Connected();
    const bool collectionOpen = IsCollectionOpen();
    mmCollection->menuAction()->setEnabled(connected);
    mmConnect->setEnabled(!connected);
    mmDisconnect->setEnabled(connected);
    mmImport->menuAction()->setEnabled(connected);
    mmOpenCollection->setEnabled(connected && !collectionOpen);
    mmCloseCollection->setEnabled(connected && collectionOpen);
    for (QAction* item : {mmNewCollection, mmEditCollection, mmDelCollection, mmImpCollection,
                          mmExpCollection, mmImportIssues})
        item->setEnabled(connected && !collectionOpen);
    mmAdmiralties->menuAction()->setEnabled(connected);
    if (FAdmiralties.IsOpen()) {
        const QString current = FAdmiralties.CurrentIndex() >= 0
                                    ? FAdmiralties.Rows().at(FAdmiralties.CurrentIndex()).Id
                                    : QString();
        for (QAction* action : mmAdmiralties->actions())
            if (auto* item = qobject_cast<TAdmiraltyMenuItem*>(action))
                item->setChecked(item->Admiralty() == current);
    }
    mmBackups->menuAction()->setEnabled(!connected);
    mmBackupDB->setEnabled(!connected);
    mmRestore->setEnabled(!connected);
    mmAdminTools->menuAction()->setVisible(false);
}

void TfrmMain::UpdateToolBar() {
    const bool journalOpen = IsJournalOpen();
    const bool filtered = FJournal.Table().Filtered();
    const bool sorted = journalOpen && IsCollectionOpen();
    ToolBar->setEnabled(true);
    tbFilterOn->setChecked(journalOpen && filtered);
    tbFilterOff->setChecked(journalOpen && !filtered);
    tbOrderByChart->setChecked(sorted && FOrderBy == TOrderBy::obChart);
    tbOrderByFolio->setChecked(sorted && FOrderBy == TOrderBy::obFolio);
    for (QAction* button : {tbPeriod, tbFilterOn, tbFilterOff, tbPrint, tbSaveAs, tbOrderByChart,
                            tbOrderByFolio})
        button->setEnabled(journalOpen);
    ToolBar->setEnabled(journalOpen);
}

void TfrmMain::UpdateStatusBar() {
    StatusPanels[0]->setText(QStringLiteral("DataBase connected: %1")
                                 .arg(FDatabase->Connected() ? QStringLiteral("YES") : QStringLiteral("NO")));
    const bool collectionOpen = IsCollectionOpen();
    StatusPanels[1]->setText(collectionOpen
                                 ? QStringLiteral("Selected collection: %1").arg(FCollection->Caption())
                                 : QString());
    StatusPanels[2]->setText(collectionOpen ? QStringLiteral("Period from %1/%2 to %3/%4")
                                                  .arg(FPeriod->From().Week())
                                                  .arg(FPeriod->From().Year())
                                                  .arg(FPeriod->To().Week())
                                                  .arg(FPeriod->To().Year())
                                            : QString());
}

void TfrmMain::SetDefaultPeriod() {
    FPeriod->From().Clear();
    FPeriod->To().Clear();
}

void TfrmMain::OpenAdmiralties() {
    FAdmiralties.Open(*FDatabase);
    dsAdmiraltiesAfterOpen();
}

void TfrmMain::dsAdmiraltiesAfterOpen() {
    dsAdmiraltiesBeforeClose();
    const int current = FAdmiralties.CurrentIndex();
    for (const TAdmiraltyList::Row& row : FAdmiralties.Rows()) {
        auto* item = new TAdmiraltyMenuItem(row.Id, row.Caption, mmAdmiralties);
        connect(item, &QAction::triggered, this, &TfrmMain::AdmiraltyClick);
        mmAdmiralties->addAction(item);
    }
    if (current >= 0)
        FAdmiralties.Locate(FAdmiralties.Rows().at(current).Id);
}

void TfrmMain::dsAdmiraltiesBeforeClose() {
    for (QAction* action : mmAdmiralties->actions()) {
        mmAdmiralties->removeAction(action);
        delete action;
    }
}

void TfrmMain::CloseDataSets() {
    dsAdmiraltiesBeforeClose();
    FAdmiralties.Close();
    FJournal.Close();
}

void TfrmMain::AdmiraltyClick() {
    auto* item = qobject_cast<TAdmiraltyMenuItem*>(sender());
    struct Finally {
        TfrmMain* Window;
        ~Finally() {
            Window->UpdateMenus();
            if (Window->IsCollectionOpen())
                Window->RefreshJournal();
        }
    } finally{this};
    if (item && FAdmiralties.IsOpen())
        FAdmiralties.Locate(item->Admiralty());
}

void TfrmMain::mmCloseClick() { close(); }

void TfrmMain::mmImportIssuesClick() {
    TfmImporter importer(this);
    importer.SetDataBase(FDatabase);
    importer.exec();
}

void TfrmMain::tbLoadedIssuesClick() {
    TfmIssuesViewer viewer(this, FDatabase, FAdmiralties.IsOpen() ? FAdmiralties.CurrentId() : QString());
    viewer.exec();
}

void TfrmMain::About2Click() {
    TAboutBox box(this);
    box.exec();
}

void TfrmMain::mmHelpClick() {
    THelpFile::Open(FProgramFolder, [](const QString& file) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    });
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (FLayoutRestored)
        return;
    FLayoutRestored = true;
    TLayoutStore(FProgramFolder + QStringLiteral("gui.ini"), QStringLiteral("MainGrid")).Restore(*this, *FGrid);
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    TLayoutStore(FProgramFolder + QStringLiteral("gui.ini"), QStringLiteral("MainGrid")).Save(*this, *FGrid);
    QMainWindow::closeEvent(event);
}
