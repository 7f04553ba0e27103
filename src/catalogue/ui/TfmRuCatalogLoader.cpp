/*
 * Builds the catalogue window's four pages and binds their grids to the tables of a TRuCatalog
 * created with the window. Each button's slot runs its command through RunLocked, which blocks a
 * second command and resets the buttons afterwards. Connecting runs on a worker thread through
 * RunOffTheWindow, and its chart rows are kept in FServerRows for later term updates. The grids
 * are bound twice: once in the constructor and again in OpenTables, after the database tables have
 * their fields.
 */
#include "catalogue/ui/TfmRuCatalogLoader.h"

#include "catalogue/TRuCatalog.h"
#include "catalogue/TRuCatalogTables.h"
#include "catalogue/TUdbServer.h"
#include "collection/TTitleFilter.h"
#include "collection/ui/TTitleFilterBar.h"
#include "platform/memtable/TMemTable.h"
#include "platform/os/TDialogs.h"
#include "widgets/grid/TDataGrid.h"
#include "widgets/grid/TGridNavigator.h"
#include "widgets/grid/TLookupDelegate.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>
#include <exception>

namespace {

// The background of a new-edition row whose CHART_ID is empty.
const QColor kNoChartColor(251, 131, 125);

// The captions carry mnemonics (Alt and the underlined letter presses the
// button); the text shown is the caption without its "&".
QPushButton* Button(const QString& caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

TDataGrid* Grid(const char* name, QWidget* parent) {
    auto* grid = new TDataGrid(parent);
    grid->setObjectName(QLatin1String(name));
    return grid;
}

// Columns of every field of a table, titled by its name or its caption.
QVector<TGridColumn> ColumnsOf(const TMemTable& table,
                               const QVector<TFieldCaption>& captions = {}) {
    // When captions are given, they alone decide which fields get a column and in what order, so a
    // field without a caption gets no column. Otherwise each field in definition order gets a
    // column titled by its own name. Every column is created with the same value, 100.
    QVector<TGridColumn> columns;
    if (!captions.isEmpty()) {
        for (const TFieldCaption& caption : captions)
            columns.append(TGridColumn(caption.FieldName, caption.Caption, 100));
        return columns;
    }
    for (int i = 0; i < table.FieldDefCount(); ++i)
        columns.append(TGridColumn(table.FieldDef(i).Name, table.FieldDef(i).Name, 100));
    return columns;
}

} // namespace

// FCatalog must exist before the pages are built, because CreateNewEditionsPage and
// CreateImportPage bind to its tables. BindGrids needs FChartLookup and DBEditionsFilters, which
// only those pages create, so it runs after them.
TfmRuCatalogLoader::TfmRuCatalogLoader(QWidget* parent)
    : QDialog(parent), FCatalog(std::make_unique<TRuCatalog>()),
      FServer(std::make_unique<TUdbServer>()) {
    setObjectName(QStringLiteral("fmRuCatalogLoader"));
    setWindowTitle(QStringLiteral("Ru-chart catalog loader..."));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(825, 650);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->addTab(CreateTermsPage(), QStringLiteral("Update termination"));
    PageControl->addTab(CreateCatalogPage(), QStringLiteral("Load cataloge file"));
    PageControl->addTab(CreateNewEditionsPage(), QStringLiteral("Calculate new editions"));
    PageControl->addTab(CreateImportPage(), QStringLiteral("Import to database"));
    layout->addWidget(PageControl, 1);
    auto* statusBar = new QStatusBar(this);
    StatusPanel = new QLabel(statusBar);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    // 300 pixels at least; a longer progress text widens it rather than
    // being cut.
    StatusPanel->setMinimumWidth(300);
    statusBar->addWidget(StatusPanel, 1);
    layout->addWidget(statusBar);
    // Status texts from the catalogue's commands go to the panel and are painted at once, even
    // while a command is still holding the thread.
    FCatalog->SetOnStatus([this](const QString& text) { ShowStatus(text); });
    BindGrids();
    // Sets the buttons before any table is open, so only the commands the empty catalogue allows
    // are enabled.
    RefreshControls();
}

TfmRuCatalogLoader::~TfmRuCatalogLoader() = default;

QWidget* TfmRuCatalogLoader::CreateTermsPage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* server = new QHBoxLayout;
    UDBConnStr = new QLineEdit(page);
    UDBConnStr->setObjectName(QStringLiteral("UDBConnStr"));
    UDBConnStr->setAccessibleName(QStringLiteral("Catalogue server connection string"));
    btnConnect = Button(QStringLiteral("&Connect"), "btnConnect", page);
    btnDisconnect = Button(QStringLiteral("&Disconnect"), "btnDisconnect", page);
    btnUpdateTerm = Button(QStringLiteral("&Update terminations/reissues"), "btnUpdateTerm", page);
    server->addWidget(UDBConnStr, 1);
    server->addWidget(btnConnect);
    server->addWidget(btnDisconnect);
    layout->addLayout(server);
    layout->addWidget(btnUpdateTerm, 0, Qt::AlignLeft);
    dgTerms = Grid("dgTerms", page);
    layout->addWidget(dgTerms, 1);
    connect(btnConnect, &QPushButton::clicked, this, &TfmRuCatalogLoader::btnConnectClick);
    connect(btnDisconnect, &QPushButton::clicked, this, &TfmRuCatalogLoader::btnDisconnectClick);
    connect(btnUpdateTerm, &QPushButton::clicked, this, &TfmRuCatalogLoader::btnUpdateTermClick);
    return page;
}

QWidget* TfmRuCatalogLoader::CreateCatalogPage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    dgCatalog = Grid("dgCatalog", page);
    dgCatalog->SetEmptyDataText(QStringLiteral("DO DATA"));
    dgCatalog->SetAutoFitColWidths(true);
    // The listing grid is editable, so the loaded rows can be changed before editions are
    // calculated.
    dgCatalog->SetReadOnly(false);
    auto* bar = new QHBoxLayout;
    CatalogNavigator = new TGridNavigator(dgCatalog, page);
    CatalogNavigator->setObjectName(QStringLiteral("CatalogNavigator"));
    btnLoadCatalog = Button(QStringLiteral("&Open"), "btnLoadCatalog", page);
    bar->addWidget(CatalogNavigator, 1);
    bar->addWidget(btnLoadCatalog);
    layout->addLayout(bar);
    layout->addWidget(dgCatalog, 1);
    connect(btnLoadCatalog, &QPushButton::clicked, this, &TfmRuCatalogLoader::btnLoadCatalogClick);
    return page;
}

QWidget* TfmRuCatalogLoader::CreateNewEditionsPage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    dgNewEditions = Grid("dgNewEditions", page);
    dgNewEditions->SetReadOnly(false);
    dgNewEditions->SetAutoFitColWidths(true);
    auto* bar = new QHBoxLayout;
    NewEditionsNavigator = new TGridNavigator(dgNewEditions, page);
    NewEditionsNavigator->setObjectName(QStringLiteral("NewEditionsNavigator"));
    btnCalcNewEditions = Button(QStringLiteral("C&alculate"), "btnCalcNewEditions", page);
    bar->addWidget(NewEditionsNavigator, 1);
    bar->addWidget(btnCalcNewEditions);
    layout->addLayout(bar);
    layout->addWidget(dgNewEditions, 1);
    connect(btnCalcNewEditions, &QPushButton::clicked, this,
            &TfmRuCatalogLoader::btnCalcNewEditionsClick);
    // The CHART column's editor chooses from the database catalogue's charts, listed by PREFIX,
    // NUMBER, SUFFIX and CAPTION. It is built here rather than in BindGrids, so the same delegate
    // is installed on the CHART column each time the grids are bound.
    FChartLookup = new TLookupDelegate({&FCatalog->dsDBCatalog(),
                                        QStringLiteral("ID"),
                                        QStringLiteral("NUMBER"),
                                        {QStringLiteral("PREFIX"), QStringLiteral("NUMBER"),
                                         QStringLiteral("SUFFIX"), QStringLiteral("CAPTION")},
                                        QStringLiteral("CHART_ID"),
                                        600},
                                       dgNewEditions);
    // The editor uses the grid's own row colour, so a row without a chart is shown the same way
    // while it is being edited.
    FChartLookup->SetRowColor([this](int row) { return NewEditionColor(row); });
    return page;
}

QWidget* TfmRuCatalogLoader::CreateImportPage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    btnImpNewEdition = Button(QStringLiteral("&Import new editions"), "btnImpNewEdition", page);
    layout->addWidget(btnImpNewEdition, 0, Qt::AlignLeft);
    dgDBEditions = Grid("dgDBEditions", page);
    // The filter must be created before the bar, which is given a reference to it.
    FDBEditionsFilter = std::make_unique<TTitleFilter>(FCatalog->dsDBEditions());
    DBEditionsFilters = new TTitleFilterBar(dgDBEditions, *FDBEditionsFilter, page);
    DBEditionsFilters->setObjectName(QStringLiteral("DBEditionsFilters"));
    layout->addWidget(DBEditionsFilters);
    layout->addWidget(dgDBEditions, 1);
    connect(btnImpNewEdition, &QPushButton::clicked, this,
            &TfmRuCatalogLoader::btnImpNewEditionClick);
    return page;
}

// The grids follow their tables' field definitions, which the database
// tables take from their statements when they are read.
void TfmRuCatalogLoader::BindGrids() {
    TRuCatalog& catalog = *FCatalog;
    // Each call replaces each grid's data source and columns. After OpenTables they follow the
    // fields the opened tables actually have.
    dgTerms->SetDataSource(&catalog.mtbTermsEh(), ColumnsOf(catalog.mtbTermsEh()));
    dgCatalog->SetDataSource(&catalog.dsCatalog(),
                             ColumnsOf(catalog.dsCatalog(), TRuCatalogTables::CatalogCaptions()));
    QVector<TGridColumn> editions =
        ColumnsOf(catalog.dsNewEditions(), TRuCatalogTables::NewEditionsCaptions());
    // CHART_SUFFIX is the only column aligned to the right.
    for (TGridColumn& column : editions)
        if (column.FieldName == QLatin1String("CHART_SUFFIX"))
            column.Alignment = Qt::AlignRight | Qt::AlignVCenter;
    dgNewEditions->SetDataSource(&catalog.dsNewEditions(), editions);
    dgNewEditions->SetRowColor([this](int row) { return NewEditionColor(row); });
    // The lookup editor is installed at whatever index CHART has in the table as it is now, so
    // this is repeated on every bind.
    dgNewEditions->setItemDelegateForColumn(
        catalog.dsNewEditions().FieldIndex(QStringLiteral("CHART")), FChartLookup);
    dgDBEditions->SetDataSource(&catalog.dsDBEditions(), ColumnsOf(catalog.dsDBEditions()));
    // The filter bar gets every field of dsDBEditions by name, so each field can be filtered.
    QStringList fields;
    for (int i = 0; i < catalog.dsDBEditions().FieldDefCount(); ++i)
        fields << catalog.dsDBEditions().FieldDef(i).Name;
    DBEditionsFilters->SetFields(fields);
    // dgTerms is the only grid without a search panel.
    for (TDataGrid* grid : {dgCatalog, dgNewEditions, dgDBEditions})
        grid->ShowSearchPanel();
}

// A new edition without a chart is drawn red: importing it would fail.
QColor TfmRuCatalogLoader::NewEditionColor(int row) const {
    TMemTable& table = FCatalog->dsNewEditions();
    // An invalid or null QVariant gives an empty string, so a missing value and an empty one are
    // both drawn red.
    const QVariant chart = table.RecordValue(row, table.FieldIndex(QStringLiteral("CHART_ID")));
    return chart.toString().isEmpty() ? kNoChartColor : QColor(Qt::white);
}

TDatabase* TfmRuCatalogLoader::DataBase() const {
    return FCatalog->DataBase();
}

// The tables stay the same objects; OpenTables binds the grids to the
// columns the database tables are read with.
void TfmRuCatalogLoader::SetDataBase(TDatabase* database) {
    FCatalog->SetDataBase(database);
}

QString TfmRuCatalogLoader::Admiralty() const {
    return FCatalog->Admiralty();
}

void TfmRuCatalogLoader::SetAdmiralty(const QString& admiralty) {
    FCatalog->SetAdmiralty(admiralty);
}

QString TfmRuCatalogLoader::UDBConnString() const {
    // Returns what is in the edit field now, including anything the user typed after
    // SetUDBConnString.
    return UDBConnStr->text();
}

void TfmRuCatalogLoader::SetUDBConnString(const QString& text) {
    UDBConnStr->setText(text);
}

bool TfmRuCatalogLoader::ServerConnected() const {
    return FServer->Connected();
}

void TfmRuCatalogLoader::OpenTables() {
    // If Open raises, the grids and buttons keep their previous state and the exception reaches
    // the caller. ShowModal then never reaches exec.
    FCatalog->Open();
    BindGrids();
    RefreshControls();
}

int TfmRuCatalogLoader::ShowModal() {
    OpenTables();
    return exec();
}

void TfmRuCatalogLoader::RefreshControls() {
    FCatalog->RefreshControls();
    UpdateButtons();
}

void TfmRuCatalogLoader::UpdateButtons() {
    // Every button needs the window to be idle. Connect is enabled only when Disconnect and Update
    // are not, so the two server states never overlap. The connection string is read-only while a
    // command runs.
    const bool idle = !FBusy;
    btnCalcNewEditions->setEnabled(idle && FCatalog->CanCalculate());
    btnImpNewEdition->setEnabled(idle && FCatalog->CanImportEditions());
    btnUpdateTerm->setEnabled(idle && ServerConnected());
    btnConnect->setEnabled(idle && !ServerConnected());
    btnDisconnect->setEnabled(idle && ServerConnected());
    btnLoadCatalog->setEnabled(idle);
    UDBConnStr->setReadOnly(!idle);
}

void TfmRuCatalogLoader::Repaint() {
    // repaint() paints at once, instead of waiting for the event loop as update() would.
    RefreshControls();
    repaint();
}

void TfmRuCatalogLoader::ShowStatus(const QString& text) {
    StatusPanel->setText(text);
    // Painted at once, so the text shows even while the caller keeps the event loop from running.
    StatusPanel->repaint();
}

// A call made while a command runs is dropped, not queued. FBusy is cleared and the buttons reset
// on both paths, and on failure this happens before the exception is passed on.
void TfmRuCatalogLoader::RunLocked(const std::function<void()>& command) {
    if (FBusy)
        return;
    FBusy = true;
    UpdateButtons();
    try {
        command();
    } catch (...) {
        FBusy = false;
        UpdateButtons();
        throw;
    }
    FBusy = false;
    UpdateButtons();
}

void TfmRuCatalogLoader::RefreshAfter(const std::function<void()>& command) {
    // Controls are refreshed whether the command succeeds or fails. A failure is passed on after
    // the refresh.
    try {
        command();
    } catch (...) {
        RefreshControls();
        throw;
    }
    RefreshControls();
}

// A nested event loop keeps painting and timers going while the thread works.
// ExcludeUserInputEvents keeps clicks and keys from reaching the window, so no other command can
// start. The worker's exception is stored in failure, so it never leaves the thread, and it is
// rethrown here.
void TfmRuCatalogLoader::RunOffTheWindow(const std::function<void()>& work) {
    std::exception_ptr failure;
    QEventLoop loop;
    QThread* thread = QThread::create([&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    // finished is emitted on the worker thread, so the quit is queued to this thread. A thread
    // that ends before exec starts still ends the loop as soon as exec runs.
    connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // wait makes sure the thread has fully ended before it is deleted and before work and failure,
    // which it captured by reference, go out of scope.
    thread->wait();
    delete thread;
    if (failure)
        std::rethrow_exception(failure);
}

void TfmRuCatalogLoader::btnConnectClick() {
    // The string is copied on the window's thread, so the worker never reads the widget.
    const QString connectionString = UDBConnString();
    // RefreshAfter wraps RunLocked, so RefreshControls runs after FBusy is cleared and sees the
    // window idle.
    RefreshAfter([&] {
        RunLocked([&] {
            ShowStatus(QStringLiteral("Connecting to the catalogue server..."));
            QVector<TUdbChart> rows;
            // Connect and FetchCharts run together on the worker. Either one failing leads to the
            // same cleanup.
            try {
                RunOffTheWindow([&] {
                    FServer->Connect(connectionString);
                    rows = FServer->FetchCharts();
                });
            } catch (...) {
                // The connection is closed and the status cleared before the error is passed on.
                // FServerRows keeps the rows of any earlier connection.
                FServer->Disconnect();
                ShowStatus(QString());
                throw;
            }
            // The rows are replaced only after both steps succeed. For example, 1250 fetched rows
            // show as "Catalogue server charts: 1250".
            FServerRows = std::move(rows);
            ShowStatus(QStringLiteral("Catalogue server charts: %1").arg(FServerRows.size()));
        });
    });
}

void TfmRuCatalogLoader::btnDisconnectClick() {
    RefreshAfter([&] {
        RunLocked([&] {
            // The rows are cleared together with the connection, so FServerRows is empty whenever
            // the server is disconnected.
            FServerRows.clear();
            FServer->Disconnect();
        });
    });
}

void TfmRuCatalogLoader::btnUpdateTermClick() {
    // Uses the rows kept from the last successful connect. There is no RefreshAfter here, so
    // afterwards only the buttons are reset.
    RunLocked([&] { FCatalog->UpdateTerminations(FServerRows, dgTerms); });
}

void TfmRuCatalogLoader::btnLoadCatalogClick() {
    const QString fileName = TDialogs::Current().OpenFileName(QStringLiteral("Open"), QString(),
                                                              QStringLiteral("Text files (*.txt)"));
    // An empty name means the dialog was cancelled, and nothing is loaded.
    if (fileName.isEmpty())
        return;
    RunLocked([&] { FCatalog->LoadCatalog(fileName); });
}

void TfmRuCatalogLoader::btnCalcNewEditionsClick() {
    RunLocked([&] { FCatalog->CalcNewEditions(); });
}

// A successful import leaves its button disabled until the buttons are next
// refreshed as a whole (Repaint, connecting), so that the same editions are
// not sent twice by a second click.
void TfmRuCatalogLoader::btnImpNewEditionClick() {
    RunLocked([&] { FCatalog->ImportNewEditions(); });
}
