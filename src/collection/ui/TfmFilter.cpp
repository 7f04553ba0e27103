/*
 * Filter dialog with two tabs, one for folios and one for charts, each pairing a source grid with
 * a grid of chosen rows over TJournalFilter's tables. Move buttons, double-clicks and Enter in a
 * source grid make that grid's current row its table's current record, then call the data object's
 * add or remove. The move buttons are enabled from the rows the grids hold. The hide-invalid box
 * writes through to the data object, and SetFilter sets the box back from it.
 */
#include "collection/ui/TfmFilter.h"

#include "collection/TJournalFilter.h"
#include "platform/memtable/TMemTable.h"
#include "widgets/grid/TDataGrid.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A read-only grid of the dialog with its search panel open.
TDataGrid* MakeGrid(QWidget* parent, const char* name, TMemTable& table,
                    const QVector<TGridColumn>& columns, bool searchFilters) {
    auto* grid = new TDataGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->SetDataSource(&table, columns);
    grid->SetAutoFitColWidths(true);
    // searchFilters is passed through to the grid; only the chosen charts grid passes false.
    grid->SetSearchPanelFilters(searchFilters);
    grid->ShowSearchPanel();
    return grid;
}

QPushButton* MakeMoveButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedWidth(32);
    return button;
}

// A page: the source grid, the two move buttons, the chosen grid.
void ArrangePage(QWidget* page, TDataGrid* source, QPushButton* add, QPushButton* remove,
                 TDataGrid* chosen) {
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(page);
    // The source grid takes three parts of the width and the chosen grid two.
    layout->addWidget(source, 3);
    layout->addLayout(buttons);
    layout->addWidget(chosen, 2);
}

bool IsEnter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    // The cast follows the KeyPress check, so other event types are never read as key events.
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TfmFilter::TfmFilter(QWidget* owner) : QDialog(owner), FData(std::make_unique<TJournalFilter>()) {
    setObjectName(QStringLiteral("fmFilter"));
    setWindowTitle(QStringLiteral("Please, set marine note filters..."));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // Both pages are built before the layout and the connections, which use their grids and
    // buttons; addTab gives each parentless page to the tab widget.
    tabCataloges = MakeFoliosPage();
    tabCharts = MakeChartsPage();
    PageControl->addTab(tabCataloges, QStringLiteral("BY FOLIOS"));
    PageControl->addTab(tabCharts, QStringLiteral("BY CHARTS"));

    cbHideInvalid = new QCheckBox(QStringLiteral("Hide invalid chart publication"), this);
    cbHideInvalid->setObjectName(QStringLiteral("cbHideInvalid"));
    cbHideInvalid->setChecked(false);
    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    // Enter anywhere but in the grids, their search boxes and the other
    // buttons means OK.
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // Arrange sets the layout and the tab chain, and Connect sets the signals; UpdateButtons then
    // sets the buttons' first state, before any row change has fired.
    Arrange();
    Connect();
    UpdateButtons();
    // The folio list on the first tab takes the focus when the dialog opens.
    DBGridEh3->setFocus();
}

// The grids go before the lists they show, so that no list's closing
// reaches a window half torn down.
TfmFilter::~TfmFilter() {
    // FData is a member and is destroyed only after this body, while the pages would otherwise be
    // deleted later, by the QWidget destructor; deleting the tab widget here removes both pages
    // and their grids first.
    delete PageControl;
}

QWidget* TfmFilter::MakeFoliosPage() {
    // The page has no parent until addTab takes it.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabCataloges"));
    const TGridColumn folio(QStringLiteral("FOLIO_CAPTION"), QStringLiteral("FOLIO"), 200,
                            Qt::AlignLeft | Qt::AlignVCenter, true);
    DBGridEh3 = MakeGrid(page, "DBGridEh3", FData->Folios(), {folio}, true);
    AddFolio = MakeMoveButton(page, "AddFolio", QStringLiteral(">"));
    RemoveFolio = MakeMoveButton(page, "RemoveFolio", QStringLiteral("<"));
    DBGridEh4 = MakeGrid(page, "DBGridEh4", FData->FolioFilter(),
                         {{QStringLiteral("FOLIO_CAPTION"), QStringLiteral("FOLIO"), 200}}, true);
    ArrangePage(page, DBGridEh3, AddFolio, RemoveFolio, DBGridEh4);
    return page;
}

QWidget* TfmFilter::MakeChartsPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabCharts"));
    const TGridColumn chartNo(QStringLiteral("CHART_NO"), QStringLiteral("Chart No"), 70);
    const TGridColumn folioNo(QStringLiteral("FOLIO_NO"), QStringLiteral("Folio No"), 60);
    DBGridEh1 = MakeGrid(page, "DBGridEh1", FData->Charts(),
                         {chartNo,
                          folioNo,
                          {QStringLiteral("CHART_CAPTION"), QStringLiteral("Caption"), 200,
                           Qt::AlignLeft | Qt::AlignVCenter, true}},
                         true);
    AddChart = MakeMoveButton(page, "AddChart", QStringLiteral(">"));
    RemoveChart = MakeMoveButton(page, "RemoveChart", QStringLiteral("<"));
    // The chosen charts grid shows only number and folio, and gets false for search filters.
    DBGridEh2 = MakeGrid(page, "DBGridEh2", FData->ChartFilter(), {chartNo, folioNo}, false);
    ArrangePage(page, DBGridEh1, AddChart, RemoveChart, DBGridEh2);
    return page;
}

void TfmFilter::Arrange() {
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cbHideInvalid);
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(buttons);
    resize(720, 480);
    // One chain runs through both pages; Qt skips the controls of the hidden page.
    setTabOrder(PageControl, DBGridEh3);
    setTabOrder(DBGridEh3, AddFolio);
    setTabOrder(AddFolio, RemoveFolio);
    setTabOrder(RemoveFolio, DBGridEh4);
    setTabOrder(DBGridEh4, DBGridEh1);
    setTabOrder(DBGridEh1, AddChart);
    setTabOrder(AddChart, RemoveChart);
    setTabOrder(RemoveChart, DBGridEh2);
    setTabOrder(DBGridEh2, cbHideInvalid);
    setTabOrder(cbHideInvalid, OkBtn);
    setTabOrder(OkBtn, CancelBtn);
}

void TfmFilter::Connect() {
    connect(AddFolio, &QPushButton::clicked, this, &TfmFilter::AddFolioClick);
    connect(RemoveFolio, &QPushButton::clicked, this, &TfmFilter::RemoveFolioClick);
    connect(AddChart, &QPushButton::clicked, this, &TfmFilter::AddChartClick);
    connect(RemoveChart, &QPushButton::clicked, this, &TfmFilter::RemoveChartClick);
    connect(OkBtn, &QPushButton::clicked, this, &TfmFilter::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TfmFilter::CancelBtnClick);
    connect(DBGridEh3, &QAbstractItemView::doubleClicked, this, &TfmFilter::AddFolioClick);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TfmFilter::AddChartClick);
    // The box's state goes straight to the data object on every toggle.
    connect(cbHideInvalid, &QCheckBox::toggled, this,
            [this](bool on) { FData->SetHideInvalid(on); });
    // Every change of the rows a grid shows (the lists' own changes and the
    // search panels' filtering) may change what the buttons can do.
    for (TDataGrid* grid : {DBGridEh3, DBGridEh4, DBGridEh1, DBGridEh2}) {
        QAbstractItemModel* rows = grid->model();
        connect(rows, &QAbstractItemModel::modelReset, this, &TfmFilter::UpdateButtons);
        connect(rows, &QAbstractItemModel::rowsInserted, this, &TfmFilter::UpdateButtons);
        connect(rows, &QAbstractItemModel::rowsRemoved, this, &TfmFilter::UpdateButtons);
        connect(rows, &QAbstractItemModel::layoutChanged, this, &TfmFilter::UpdateButtons);
        // The filter lets eventFilter catch Enter before the grid or the dialog handles it.
        grid->installEventFilter(this);
    }
}

// Properties.

QString TfmFilter::GetFilter() const {
    return FData->GetFilter();
}

void TfmFilter::SetFilter(const QString& value) {
    // The box shows the choice also when the text fails half-way.
    struct TShowBox {
        TfmFilter* Window;
        // setChecked emits toggled only on a change, which then passes the same value back to
        // SetHideInvalid.
        ~TShowBox() { Window->cbHideInvalid->setChecked(Window->FData->HideInvalid()); }
    } showBox{this};
    // showBox's destructor runs after this call, also when it throws.
    FData->SetFilter(value);
}

TDatabase* TfmFilter::DataBase() const {
    return FData->DataBase();
}
void TfmFilter::SetDataBase(TDatabase* value) {
    FData->SetDataBase(value);
}
QString TfmFilter::Admiralty() const {
    return FData->Admiralty();
}
void TfmFilter::SetAdmiralty(const QString& value) {
    FData->SetAdmiralty(value);
}
QString TfmFilter::Collection() const {
    return FData->Collection();
}
void TfmFilter::SetCollection(const QString& value) {
    FData->SetCollection(value);
}

// Choosing.

bool TfmFilter::TakeCurrent(TDataGrid* grid) {
    const int record = grid->CurrentRecord();
    if (record < 0)
        return false;
    // The grid's current row becomes its table's current record, and the record moves only when it
    // differs.
    if (grid->DataSource()->RecNo() != record)
        grid->DataSource()->SetRecNo(record);
    return true;
}

void TfmFilter::AddFolioClick() {
    if (TakeCurrent(DBGridEh3))
        FData->AddFolio();
}

void TfmFilter::RemoveFolioClick() {
    if (TakeCurrent(DBGridEh4))
        FData->RemoveFolio();
}

void TfmFilter::AddChartClick() {
    if (TakeCurrent(DBGridEh1))
        FData->AddChart();
}

void TfmFilter::RemoveChartClick() {
    if (TakeCurrent(DBGridEh2))
        FData->RemoveChart();
}

void TfmFilter::UpdateButtons() {
    const auto shows = [](const TDataGrid* grid) {
        // A source grid counts the rows it shows after its search panel's filtering, and its table
        // must be active.
        return grid->DataSource()->Active() && grid->model()->rowCount() > 0;
    };
    AddFolio->setEnabled(shows(DBGridEh3));
    // A chosen list counts its table's records, whatever its grid shows.
    RemoveFolio->setEnabled(FData->FolioFilter().RecordCount() > 0);
    AddChart->setEnabled(shows(DBGridEh1));
    RemoveChart->setEnabled(FData->ChartFilter().RecordCount() > 0);
}

void TfmFilter::OkBtnClick() {
    accept();
}

void TfmFilter::CancelBtnClick() {
    reject();
}

// Window.

void TfmFilter::showEvent(QShowEvent* event) {
    QRect area;
    if (const QWidget* owner = parentWidget())
        area = owner->window()->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        move(area.center() - rect().center());
    QDialog::showEvent(event);
}

// Enter in a grid never reaches the dialog's default button: in a source
// grid it adds the current row, in a chosen grid it does nothing.
bool TfmFilter::eventFilter(QObject* watched, QEvent* event) {
    if (!IsEnter(event))
        return QDialog::eventFilter(watched, event);
    if (watched == DBGridEh3)
        AddFolioClick();
    else if (watched == DBGridEh1)
        AddChartClick();
    // Returning true for every Enter in a watched grid keeps the key from both the grid and OkBtn.
    return true;
}
