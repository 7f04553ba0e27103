/*
 * The main window builds the database, logger, grid, collection and period, then one command
 * object per subsystem; those objects fill the menus and toolbar the window creates. They report
 * back through the callbacks handed to them, above all updateView, which recomputes menus,
 * toolbar, status bar and title from the connection, the open collection and the open journal.
 * Admiralties read on connecting become checkable menu items, and choosing one moves the current
 * admiralty and refreshes the journal. The grid's layout is restored from gui.ini on the first
 * show and saved on each close.
 */
#include "app/TfrmMain.h"

#include "app/TAboutBox.h"
#include "app/TAdmiraltyMenuItem.h"
#include "app/TLayoutStore.h"
#include "app/TMainWindowKeys.h"
#include "catalogue/ui/TCatalogueCommands.h"
#include "collection/TCollection.h"
#include "collection/ui/TCollectionCommands.h"
#include "db/ui/TConnectionCommands.h"
#include "diag/TFileWrapper.h"
#include "diag/TLogger.h"
#include "exchange/TMissingWeeks.h"
#include "exchange/ui/TExchangeCommands.h"
#include "journal/ui/TJournalCommands.h"
#include "platform/os/TDialogs.h"
#include "platform/os/THelpFile.h"
#include "platform/os/THelpViewer.h"
#include "platform/sql/TDatabase.h"
#include "widgets/grid/TDataGrid.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

TfrmMain::TfrmMain(const QString& dataFolder, const QString& helpFolder, QWidget* parent)
    : QMainWindow(parent), FDataFolder(dataFolder), FHelpFolder(helpFolder) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Vendra"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    // The database comes first: the collection and every command object take it by reference.
    FDatabase = new TDatabase(this);
    CreateLogger();
    FGrid = new TDataGrid(this);
    FGrid->setObjectName(QStringLiteral("DBGridEh"));
    setCentralWidget(FGrid);
    // The collection and period must exist before CreateCommands, whose command objects are handed
    // references to them.
    FCollection = std::make_unique<TCollection>(FDatabase);
    FPeriod = std::make_unique<TPeriod>();
    // Commands come before menus and toolbar because they fill them, and the toolbar must exist
    // before the resize reads its height.
    CreateCommands();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    // The grid area is 931 by 499; the heights of the menu bar, the toolbar (fixed at 41) and the
    // status bar are added on top of it.
    resize(931, 499 + menuBar()->sizeHint().height() + ToolBar->height() +
                    statusBar()->sizeHint().height());
    // Centred on the primary screen's free area; with no primary screen the window keeps its
    // default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    FConnectionCommands->LoadDataBaseConfig();
    FOrderBy = TOrderBy::obChart;
    SetDefaultPeriod();
    UpdateView();
    // Runs last, once every named action exists and UpdateView has hidden the admin menu, because
    // Assign gives mnemonics only to visible menus.
    TMainWindowKeys::Assign(*this);
    FFileWrapper->SetFilename(FDataFolder + QStringLiteral("error.log"));
}

TfrmMain::~TfrmMain() {
    // The connection ends with the window; the logger hands the hook back.
    try {
        // Errors from closing are swallowed, so none leaves the destructor.
        FDatabase->Close();
    } catch (...) {
    }
}

QString TfrmMain::UDBConnString() const {
    return FConnectionCommands->UDBConnString();
}

QString TfrmMain::BackUpPath() const {
    return FConnectionCommands->BackUpPath();
}

void TfrmMain::CreateLogger() {
    FFileWrapper = new TFileWrapper(this);
    FFileWrapper->setObjectName(QStringLiteral("FileWrapper"));
    FFileWrapper->SetMode(wmFullTrace);
    FFileWrapper->SetMaxFileSize(100000);
    FFileWrapper->SetCleanBufferSize(50000);
    FLogger = new TLogger(this);
    FLogger->setObjectName(QStringLiteral("Logger"));
    // Configured to show logged errors to the user as error boxes with an OK button.
    FLogger->SetActive(true);
    FLogger->SetDisplay(true);
    FLogger->SetDialogType(TMsgDlgType::mtError);
    FLogger->SetButtons(mbOK);
    // The mode goes first, so that the file output keeps its full trace.
    FLogger->SetMode(wmUpperMessage);
    FLogger->SetWrapper(FFileWrapper);
}

// Each subsystem's command class creates and wires its own actions; the
// window only gives them their places in the menus and the toolbar.
void TfrmMain::CreateCommands() {
    // updateView recomputes the whole window state; admiralty yields the current admiralty through
    // GetAdmiralty.
    auto updateView = [this] { UpdateView(); };
    auto admiralty = [this] { return GetAdmiralty(); };
    FConnectionCommands = new TConnectionCommands(
        {*FDatabase, FGrid, FDataFolder, [this](bool connected) { ConnectionChanged(connected); },
         updateView},
        this);
    FCollectionCommands = new TCollectionCommands(
        {*FDatabase, *FCollection, this, admiralty, [this] { return IsCollectionOpen(); },
         [this] { RefreshJournal(); }, [this] { CloseJournal(); }, updateView},
        this);
    FExchangeCommands = new TExchangeCommands(
        {*FDatabase, this,
         [this] { return FAdmiralties.IsOpen() ? FAdmiralties.CurrentId() : QString(); }},
        this);
    // Caption of the current admiralty row, or empty when no row is current.
    auto admiraltyCaption = [this] {
        const int current = FAdmiralties.CurrentIndex();
        return current >= 0 ? FAdmiralties.Rows().at(current).Caption : QString();
    };
    FJournalCommands =
        new TJournalCommands({*FDatabase, FJournal, *FGrid, *FPeriod, FOrderBy, *FCollection, this,
                              admiralty, admiraltyCaption, updateView},
                             this);
}

void TfrmMain::CreateMenus() {
    // Each action gets an object name because TMainWindowKeys finds actions by name to give them
    // their shortcuts.
    auto add = [this](QMenu* menu, QAction*& action, const char* name, const QString& caption) {
        action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    FConnectionCommands->FillFileMenu(*file);
    file->addSeparator();
    add(file, mmClose, "mmClose", QStringLiteral("Exit"));
    connect(mmClose, &QAction::triggered, this, &TfrmMain::mmCloseClick);

    mmCollection = menuBar()->addMenu(QStringLiteral("Collection"));
    mmCollection->setObjectName(QStringLiteral("mmCollection"));
    FCollectionCommands->FillMenu(*mmCollection);

    // The menu starts empty; its items are made from the admiralty list on connecting.
    mmAdmiralties = menuBar()->addMenu(QStringLiteral("Admiralties"));
    mmAdmiralties->setObjectName(QStringLiteral("mmAdmiralties"));

    mmImport = menuBar()->addMenu(QStringLiteral("Exchange"));
    mmImport->setObjectName(QStringLiteral("mmImport"));
    FExchangeCommands->FillMenu(*mmImport);

    mmBackups = menuBar()->addMenu(QStringLiteral("Backups"));
    mmBackups->setObjectName(QStringLiteral("mmBackups"));
    FConnectionCommands->FillBackupsMenu(*mmBackups);

    mmAdminTools = menuBar()->addMenu(QStringLiteral("Admin utilities"));
    mmAdminTools->setObjectName(QStringLiteral("mmAdminTools"));
    add(mmAdminTools, mmUpdateRuCatalog, "mmUpdateRuCatalog", QStringLiteral("Update ru cataloge"));

    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    add(help, About2, "About2", QStringLiteral("About"));
    add(help, mmHelp, "mmHelp", QStringLiteral("Help"));
    connect(About2, &QAction::triggered, this, &TfrmMain::About2Click);
    connect(mmHelp, &QAction::triggered, this, &TfrmMain::mmHelpClick);

    // Made after the admin menu because it is handed the mmUpdateRuCatalog action it drives.
    FCatalogueCommands = new TCatalogueCommands(
        {*FDatabase, this, [this] { return UDBConnString(); }}, mmUpdateRuCatalog, this);
}

// The administrator's switch: the catalogue tool by its shortcut, and open
// at once when the database is connected.
void TfrmMain::EnableCatalogueTool() {
    // UpdateMenus runs right after, so the menus reflect the administrator's access at once.
    FCatalogueCommands->EnableForAdministrator(*this);
    UpdateMenus();
    // The click is queued with a zero-delay timer, so the tool opens from the event loop after
    // this call returns.
    if (FDatabase->Connected())
        QTimer::singleShot(0, FCatalogueCommands, &TCatalogueCommands::mmUpdateRuCatalogClick);
}

void TfrmMain::CreateToolBar() {
    ToolBar = addToolBar(QStringLiteral("ToolBar"));
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    ToolBar->setIconSize(QSize(32, 32));
    // The fixed height of 41 holds the 32-pixel icons and is counted in the window height set in
    // the constructor.
    ToolBar->setFixedHeight(41);
    FJournalCommands->FillToolBar(*ToolBar);
}

void TfrmMain::CreateStatusBar() {
    // Minimum widths of the three panels; only the third gets a stretch factor and grows with the
    // bar.
    const int widths[3] = {200, 350, 50};
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(this);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusPanels[i]->setMinimumWidth(widths[i]);
        statusBar()->addWidget(StatusPanels[i], i == 2 ? 1 : 0);
    }
    // Warning label with an amber background and black text, permanent at the right of the bar and
    // hidden until UpdateStatusBar finds missing weeks.
    StatusMissing = new QLabel(this);
    StatusMissing->setObjectName(QStringLiteral("StatusMissing"));
    StatusMissing->setAutoFillBackground(true);
    QPalette warning = StatusMissing->palette();
    warning.setColor(QPalette::Window, QColor(255, 196, 0));
    warning.setColor(QPalette::WindowText, Qt::black);
    StatusMissing->setPalette(warning);
    StatusMissing->setContentsMargins(4, 0, 4, 0);
    StatusMissing->hide();
    statusBar()->addPermanentWidget(StatusMissing);
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
}

void TfrmMain::UpdateView() {
    UpdateMenus();
    UpdateToolBar();
    UpdateStatusBar();
    // The title names the collection only while connected and with a collection id set.
    const bool collectionOpen =
        FDatabase->Connected() && FCollection && !FCollection->Id().isEmpty();
    setWindowTitle(collectionOpen
                       ? QStringLiteral("Vendra. Collection: <%1>").arg(FCollection->Caption())
                       : QStringLiteral("Vendra"));
    // The grid takes input only while the journal is open.
    FGrid->setEnabled(IsJournalOpen());
    update();
}

void TfrmMain::UpdateMenus() {
    const bool connected = FDatabase->Connected();
    const bool collectionOpen = IsCollectionOpen();
    // The collection, exchange and admiralty menus need a connection; the backups menu below works
    // only without one.
    mmCollection->menuAction()->setEnabled(connected);
    FConnectionCommands->UpdateActions();
    mmImport->menuAction()->setEnabled(connected);
    FCollectionCommands->UpdateActions(connected, collectionOpen);
    FExchangeCommands->UpdateActions(connected, collectionOpen);
    mmAdmiralties->menuAction()->setEnabled(connected);
    // Only the item whose id matches the current admiralty row is checked; with no current row,
    // none is.
    if (FAdmiralties.IsOpen()) {
        const QString current = FAdmiralties.CurrentIndex() >= 0
                                    ? FAdmiralties.Rows().at(FAdmiralties.CurrentIndex()).Id
                                    : QString();
        for (QAction* action : mmAdmiralties->actions())
            if (auto* item = qobject_cast<TAdmiraltyMenuItem*>(action))
                item->setChecked(item->Admiralty() == current);
    }
    mmBackups->menuAction()->setEnabled(!connected);
    // The admin menu is hidden on every update, so its action is reached without the menu.
    mmAdminTools->menuAction()->setVisible(false);
    FCatalogueCommands->UpdateActions(connected);
}

void TfrmMain::UpdateToolBar() {
    const bool journalOpen = IsJournalOpen();
    // The toolbar is enabled while the journal commands update their actions, then set to follow
    // the journal, so a closed journal leaves its buttons unusable.
    ToolBar->setEnabled(true);
    FJournalCommands->UpdateActions(journalOpen, IsCollectionOpen());
    ToolBar->setEnabled(journalOpen);
}

void TfrmMain::UpdateStatusBar() {
    StatusPanels[0]->setText(
        QStringLiteral("DataBase connected: %1")
            .arg(FDatabase->Connected() ? QStringLiteral("YES") : QStringLiteral("NO")));
    const bool collectionOpen = IsCollectionOpen();
    StatusPanels[1]->setText(
        collectionOpen ? QStringLiteral("Selected collection: %1").arg(FCollection->Caption())
                       : QString());
    StatusPanels[2]->setText(collectionOpen ? QStringLiteral("Period from %1/%2 to %3/%4")
                                                  .arg(FPeriod->From().Week())
                                                  .arg(FPeriod->From().Year())
                                                  .arg(FPeriod->To().Week())
                                                  .arg(FPeriod->To().Year())
                                            : QString());
    // The short warning goes on the label and the full one, given the count of missing weeks, in
    // its tooltip; the label shows only when weeks are missing.
    const QList<int> missing = MissingWeeks();
    StatusMissing->setText(TMissingWeeks::Warning(missing));
    StatusMissing->setToolTip(TMissingWeeks::Warning(missing, int(missing.size())));
    StatusMissing->setVisible(!missing.isEmpty());
}

// The status bar is brought up to date while commands unwind, also after a
// failure of the connection, so a failed read leaves the warning out rather
// than raise again: the command's own error is the one the user sees.
QList<int> TfrmMain::MissingWeeks() const {
    // Without an open collection or a connection nothing is read and no warning shows.
    if (!IsCollectionOpen() || !FDatabase->Connected())
        return {};
    try {
        return TMissingWeeks::InPeriod(TMissingWeeks::Load(*FDatabase, GetAdmiralty()), *FPeriod);
    } catch (const std::exception&) {
        return {};
    }
}

// Clearing both ends leaves the period unset.
void TfrmMain::SetDefaultPeriod() {
    FPeriod->From().Clear();
    FPeriod->To().Clear();
}

void TfrmMain::RefreshJournal() {
    FJournalCommands->RefreshJournal();
}

void TfrmMain::GetYearAndWeekNum(const QDate& date, TWeek& week, TYear& year) {
    // Week is QDate's ISO 8601 week number and year the date's calendar year.
    week = TWeek(date.weekNumber());
    year = TYear(date.year());
}

// The admiralties are listed while connected; closing forgets the open
// collection and every list read from the database.
void TfrmMain::ConnectionChanged(bool connected) {
    // Connecting reads the admiralty list and builds its menu items.
    if (connected) {
        OpenAdmiralties();
    } else {
        // The open collection is forgotten by clearing its id and caption before the data sets
        // close.
        FCollection->SetId(QString());
        FCollection->SetCaption(QString());
        CloseDataSets();
    }
}

void TfrmMain::CloseJournal() {
    // The filter is cleared before closing, so the next opening starts unfiltered.
    FJournal.Table().SetFilter(QString());
    FJournal.Table().SetFiltered(false);
    FJournal.Close();
}

void TfrmMain::OpenAdmiralties() {
    FAdmiralties.Open(*FDatabase);
    dsAdmiraltiesAfterOpen();
}

void TfrmMain::dsAdmiraltiesAfterOpen() {
    // Old items are removed first, so opening again does not add the admiralties twice.
    dsAdmiraltiesBeforeClose();
    // The current row is read before the rebuild and its id located again afterwards, keeping the
    // same admiralty current.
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
    // Every action in the menu is removed and deleted, whatever its type.
    for (QAction* action : mmAdmiralties->actions()) {
        mmAdmiralties->removeAction(action);
        delete action;
    }
}

void TfrmMain::CloseDataSets() {
    // Menu items go first, then the admiralty list and the journal are closed.
    dsAdmiraltiesBeforeClose();
    FAdmiralties.Close();
    FJournal.Close();
}

void TfrmMain::AdmiraltyClick() {
    auto* item = qobject_cast<TAdmiraltyMenuItem*>(sender());
    // Its destructor runs on every exit from the handler, also when Locate throws: menus are
    // checked again and, with a collection open, the journal is refreshed for the admiralty now
    // current.
    struct Finally {
        TfrmMain* Window;
        ~Finally() {
            Window->UpdateMenus();
            if (Window->IsCollectionOpen())
                Window->RefreshJournal();
        }
    } finally{this};
    // A sender that is not an admiralty item, or a closed list, leaves the current admiralty
    // unchanged.
    if (item && FAdmiralties.IsOpen())
        FAdmiralties.Locate(item->Admiralty());
}

void TfrmMain::mmCloseClick() {
    close();
}

void TfrmMain::About2Click() {
    TAboutBox box(this);
    box.exec();
}

void TfrmMain::mmHelpClick() {
    // THelpFile::Open gets a function that shows a help file through THelpViewer, and THelpViewer
    // one that opens a local file with the desktop's default application.
    THelpFile::Open(FHelpFolder, [](const QString& file) {
        return THelpViewer::Open(file, [](const QString& associated) {
            return QDesktopServices::openUrl(QUrl::fromLocalFile(associated));
        });
    });
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The layout is restored only on the first show; later shows keep the layout as it stands.
    if (FLayoutRestored)
        return;
    FLayoutRestored = true;
    TLayoutStore(FDataFolder + QStringLiteral("gui.ini"), QStringLiteral("MainGrid"))
        .Restore(*this, *FGrid);
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // The layout is saved on every close request, before the base handler takes the event.
    TLayoutStore(FDataFolder + QStringLiteral("gui.ini"), QStringLiteral("MainGrid"))
        .Save(*this, *FGrid);
    QMainWindow::closeEvent(event);
}
