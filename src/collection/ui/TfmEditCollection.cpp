/*
 * Collection editor window: a catalogue grid and an on-board grid over TCollectionEditorData's
 * tables, each under a title filter bar, with move buttons between them. Move and clearing actions
 * first make the grid's current row its table's current record, then call the data object's
 * Include, Remove or ClearEdition. Delegate buttons in the Published and Corrected-to cells open
 * the lent edition and note drop-downs over the cell; the row's REF_ID is remembered on opening,
 * and the drop-down's Closed signal writes the choice back to that row. Header clicks sort through
 * the data object, and the header's marker follows its sort column.
 */
#include "collection/ui/TfmEditCollection.h"

#include "collection/TCollectionEditorData.h"
#include "collection/TTitleFilter.h"
#include "collection/ui/TEditorGridDelegate.h"
#include "collection/ui/TTitleFilterBar.h"
#include "collection/ui/TddfSelectEdition.h"
#include "collection/ui/TddfSelectNote.h"
#include "platform/memtable/TMemTable.h"
#include "widgets/grid/TDataGrid.h"
#include "widgets/grid/TGridSearchPanel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {

// Field names used for the columns, the delegate's buttons, the filters and the dispatch of cell
// buttons; every use must name the same on-board fields.
const QString kPublished = QStringLiteral("PUBLISHED");
const QString kCorrectedToNo = QStringLiteral("CORRECTEDTO_NO");

// A grid of the editor: read-only rows, numbered, with a search panel, the
// editor's cell look and "NO DATA..." when empty.
TDataGrid* MakeGrid(QWidget* parent, const char* name, TMemTable& table,
                    const QVector<TGridColumn>& columns, TEditorGridDelegate*& delegate) {
    auto* grid = new TDataGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    // The delegate is parented to the grid and handed back through the reference, so the caller
    // can set its buttons and connect its signal.
    delegate = new TEditorGridDelegate(grid);
    grid->setItemDelegate(delegate);
    grid->SetDataSource(&table, columns);
    grid->SetEmptyDataText(QStringLiteral("NO DATA..."));
    grid->SetAutoFitColWidths(true);
    // Selected cells: bold black text on a light background.
    QPalette colours = grid->palette();
    // Both groups get the colours, so a selection looks the same after the grid loses focus.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Highlight, QColor(0xcc, 0xe4, 0xf7));
        colours.setColor(group, QPalette::HighlightedText, Qt::black);
    }
    grid->setPalette(colours);
    grid->ShowSearchPanel();
    // Tab leaves the grid for the next control instead of walking its cells.
    grid->setTabKeyNavigation(false);
    return grid;
}

// The least width of a column whose current cell shows the widest of the
// samples (in the bold font of the selected row) beside that many buttons.
int WidthBesideButtons(const QWidget& widget, const QStringList& samples, int buttons) {
    QFont bold = widget.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int widest = 0;
    for (const QString& sample : samples)
        widest = std::max(widest, metrics.horizontalAdvance(sample));
    // Example: a widest sample of 60 pixels and a focus margin of 2 give 60 + 2*3 + 2 = 68 pixels,
    // plus kButtonWidth for each button.
    const int margin =
        widget.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &widget) + 1;
    return widest + 2 * margin + 2 + buttons * TEditorGridDelegate::kButtonWidth;
}

// A late day of every month, as the grids show dates.
QStringList DateSamples() {
    QStringList samples;
    // Day 28 exists in every month, so each month's short-format date is shown with a two-digit
    // day; the samples differ only in how the locale writes the month.
    for (int month = 1; month <= 12; ++month)
        samples << QLocale().toString(QDate(2000, month, 28), QLocale::ShortFormat);
    return samples;
}

} // namespace

TfmEditCollection::TfmEditCollection(TddfSelectEdition& editions, TddfSelectNote& notes,
                                     QWidget* owner)
    : QDialog(owner), FData(std::make_unique<TCollectionEditorData>()), FEditions(editions),
      FNotes(notes) {
    setObjectName(QStringLiteral("fmEditCollection"));
    setWindowTitle(QStringLiteral("Edit note collection..."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                   Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    TEditorGridDelegate* catalogDelegate = nullptr;
    dbgCatalog = MakeGrid(this, "dbgCatalog", FData->Catalog(),
                          {{QStringLiteral("CHART_NO"), QStringLiteral("Chart No"), 70},
                           {QStringLiteral("FOLIO_NO"), QStringLiteral("Folio No"), 60},
                           {QStringLiteral("CHART_CAPTION"), QStringLiteral("Chart caption"), 250},
                           {QStringLiteral("FOLIO_CAPTION"), QStringLiteral("Folio caption"), 150,
                            Qt::AlignLeft | Qt::AlignVCenter, false, false}},
                          catalogDelegate);
    // The catalogue filters offer chart number, folio number and chart caption; the folio caption
    // column has none.
    CatalogFilters = new TTitleFilterBar(dbgCatalog, FData->CatalogFilter(), this);
    CatalogFilters->setObjectName(QStringLiteral("CatalogFilters"));
    CatalogFilters->SetFields(
        {QStringLiteral("CHART_NO"), QStringLiteral("FOLIO_NO"), QStringLiteral("CHART_CAPTION")});

    IncludeBtn = new QPushButton(QStringLiteral(">"), this);
    IncludeBtn->setObjectName(QStringLiteral("IncludeBtn"));
    RemoveBtn = new QPushButton(QStringLiteral("<"), this);
    RemoveBtn->setObjectName(QStringLiteral("RemoveBtn"));
    IncludeBtn->setToolTip(QStringLiteral("Include the chart (Ctrl+Right)"));
    RemoveBtn->setToolTip(QStringLiteral("Remove the chart (Ctrl+Left)"));
    for (QPushButton* button : {IncludeBtn, RemoveBtn})
        button->setFixedWidth(32);

    DstLabel = new QLabel(QStringLiteral("Collection:"), this);
    DstLabel->setObjectName(QStringLiteral("DstLabel"));
    QVector<TGridColumn> onBoardColumns{
        {QStringLiteral("CHART_NO"), QStringLiteral("Chart No"), 70},
        {QStringLiteral("FOLIO_NO"), QStringLiteral("Folio No"), 60},
        {kPublished, QStringLiteral("Published"), 100},
        {kCorrectedToNo, QStringLiteral("Corrected to"), 100},
        {QStringLiteral("TERMINATED"), QStringLiteral("Terminated"), 70, Qt::AlignCenter}};
    // Indices 2 and 3 are the Published and Corrected-to entries of the list above; the first cell
    // gets room for two buttons, the second for one.
    onBoardColumns[2].MinWidth = WidthBesideButtons(*this, DateSamples(), 2);
    // The sample has the number/year shape that the notes drop-down shows.
    onBoardColumns[3].MinWidth = WidthBesideButtons(*this, {QStringLiteral("9999/2099")}, 1);
    // The delegate comes back through the reference into OnBoardDelegate, which must be set before
    // the SetButtons calls below.
    gOnBoard = MakeGrid(this, "gOnBoard", FData->OnBoard(), onBoardColumns, OnBoardDelegate);
    gOnBoard->SetSearchPanelFilters(true);
    const TMemTable& onBoard = FData->OnBoard();
    // The ellipsis at the right end, the clearing button left of it.
    OnBoardDelegate->SetButtons(onBoard.FieldIndex(kPublished),
                                {QStringLiteral("..."), QStringLiteral("x")});
    OnBoardDelegate->SetButtons(onBoard.FieldIndex(kCorrectedToNo), {QStringLiteral("...")});
    // ButtonClicked reports the column and the button's index; index 0 is the ellipsis, listed
    // first above.
    connect(OnBoardDelegate, &TEditorGridDelegate::ButtonClicked, this,
            &TfmEditCollection::CellButtonClicked);
    gOnBoard->horizontalHeader()->setSectionsClickable(true);
    connect(gOnBoard->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TfmEditCollection::gOnBoardTitleClick);
    // The grid puts its own marker back whenever the rows are reset; the
    // editor's marker follows.
    connect(&FData->OnBoard(), &TMemTable::Reset, this, &TfmEditCollection::UpdateSortMarker);
    OnBoardFilters = new TTitleFilterBar(gOnBoard, FData->OnBoardFilter(), this);
    OnBoardFilters->setObjectName(QStringLiteral("OnBoardFilters"));
    OnBoardFilters->SetFields({QStringLiteral("CHART_NO"), QStringLiteral("FOLIO_NO"), kPublished,
                               kCorrectedToNo, QStringLiteral("TERMINATED")},
                              [this](const QString& field) {
                                  // Every field except FOLIO_NO offers the values found in the
                                  // on-board rows.
                                  if (field != QLatin1String("FOLIO_NO"))
                                      return TTitleFilter::Values(FData->OnBoard(), field);
                                  // The folio filter offers the admiralty's folios.
                                  const TMemTable& folios = FData->Folios();
                                  QStringList values;
                                  const int index = folios.FieldIndex(QStringLiteral("FOLIO_NO"));
                                  // An inactive folio table, or one without FOLIO_NO, gives an
                                  // empty list.
                                  if (folios.Active() && index >= 0)
                                      for (int r = 0; r < folios.RecordCount(); ++r)
                                          values << folios.RecordValue(r, index).toString();
                                  return values;
                              });

    btnSave = new QPushButton(QStringLiteral("Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Enter on a button that has the focus presses that button.
    for (QPushButton* button : {IncludeBtn, RemoveBtn, btnSave, btnClose})
        button->setAutoDefault(true);

    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    // The spacing equals the label and the gap under it on the right, so both filter bars and both
    // grids start at the same height.
    left->addSpacing(DstLabel->sizeHint().height() + 4);
    left->addWidget(CatalogFilters);
    left->addWidget(dbgCatalog);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(IncludeBtn);
    middle->addWidget(RemoveBtn);
    middle->addStretch();
    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    right->addWidget(DstLabel);
    right->addSpacing(4);
    right->addWidget(OnBoardFilters);
    right->addWidget(gOnBoard);
    auto* lists = new QHBoxLayout;
    // The two lists share the width equally; the button column takes only what it needs.
    lists->addLayout(left, 1);
    lists->addLayout(middle);
    lists->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(buttons);
    setFixedSize(1000, 600);

    connect(IncludeBtn, &QPushButton::clicked, this, &TfmEditCollection::IncludeBtnClick);
    // Double-clicking a catalogue row includes it, as the > button does.
    connect(dbgCatalog, &QAbstractItemView::doubleClicked, this,
            &TfmEditCollection::IncludeBtnClick);
    connect(RemoveBtn, &QPushButton::clicked, this, &TfmEditCollection::RemoveBtnClick);
    connect(btnSave, &QPushButton::clicked, this, &TfmEditCollection::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &TfmEditCollection::btnCloseClick);
    // Qt removes these connections when this window is destroyed, while the lent drop-downs live
    // on.
    connect(&FEditions, &TddfDropDown::Closed, this, &TfmEditCollection::EditionDropDownClosed);
    connect(&FNotes, &TddfDropDown::Closed, this, &TfmEditCollection::NoteDropDownClosed);
    // Both need the widgets created above: the shortcuts attach to gOnBoard, and the tab chain
    // lists every control.
    CreateKeys();
    SetTabOrder();
}

TfmEditCollection::~TfmEditCollection() = default;

// Keys of their own for ">" and "<", anywhere in the window (a text box
// keeps Ctrl+Left and Ctrl+Right for moving by words), and for the cells'
// drop-downs.
void TfmEditCollection::CreateKeys() {
    const auto key = [](QWidget* owner, const QKeySequence& keys, Qt::ShortcutContext context) {
        // Each shortcut is a child of its owner and is deleted with it.
        auto* shortcut = new QShortcut(keys, owner);
        shortcut->setContext(context);
        return shortcut;
    };
    connect(key(this, QKeySequence(Qt::CTRL | Qt::Key_Right), Qt::WindowShortcut),
            &QShortcut::activated, this, &TfmEditCollection::IncludeBtnClick);
    connect(key(this, QKeySequence(Qt::CTRL | Qt::Key_Left), Qt::WindowShortcut),
            &QShortcut::activated, this, &TfmEditCollection::RemoveBtnClick);
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_F4), QKeySequence(Qt::ALT | Qt::Key_Down)})
        connect(key(gOnBoard, keys, Qt::WidgetShortcut), &QShortcut::activated, this,
                &TfmEditCollection::DropDownOfCurrentCell);
}

// Left to right, as the window reads: the catalogue's filters, search and
// grid, the two move buttons, the collection's filters, search and grid,
// Save and Close.
void TfmEditCollection::SetTabOrder() {
    QList<QWidget*> chain;
    const auto addSide = [&chain](TTitleFilterBar* bar, const QStringList& fields,
                                  TDataGrid* grid) {
        for (const QString& field : fields)
            if (QWidget* box = bar->Box(field))
                chain << box;
        chain << grid->SearchPanel()->Edit() << grid;
    };
    addSide(
        CatalogFilters,
        {QStringLiteral("CHART_NO"), QStringLiteral("FOLIO_NO"), QStringLiteral("CHART_CAPTION")},
        dbgCatalog);
    chain << IncludeBtn << RemoveBtn;
    addSide(OnBoardFilters,
            {QStringLiteral("CHART_NO"), QStringLiteral("FOLIO_NO"), kPublished, kCorrectedToNo,
             QStringLiteral("TERMINATED")},
            gOnBoard);
    chain << btnSave << btnClose;
    // Each control is linked to the one before it, so N controls make N - 1 links.
    for (int i = 1; i < chain.size(); ++i)
        setTabOrder(chain.at(i - 1), chain.at(i));
}

void TfmEditCollection::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Swallowing the key keeps QDialog from pressing the default Save button; when a push button
    // has the focus, QDialog presses that button.
    if (enter && !qobject_cast<QPushButton*>(focusWidget())) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Properties.

QString TfmEditCollection::Collection() const {
    return FData->Collection();
}
void TfmEditCollection::SetCollection(const QString& value) {
    FData->SetCollection(value);
}
QString TfmEditCollection::Admiralty() const {
    return FData->Admiralty();
}
void TfmEditCollection::SetAdmiralty(const QString& value) {
    FData->SetAdmiralty(value);
}
TDatabase* TfmEditCollection::DataBase() const {
    return FData->DataBase();
}
void TfmEditCollection::SetDataBase(TDatabase* value) {
    FData->SetDataBase(value);
}
TTransaction* TfmEditCollection::UpdateTransaction() const {
    return FData->UpdateTransaction();
}
void TfmEditCollection::RefreshDataSet() {
    FData->RefreshDataSet();
}
void TfmEditCollection::RefreshCollection() {
    FData->RefreshCollection();
}

int TfmEditCollection::exec() {
    RefreshDataSet();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    return QDialog::exec();
}

// Moving charts.

void TfmEditCollection::IncludeBtnClick() {
    const int record = dbgCatalog->CurrentRecord();
    if (record < 0)
        return;
    // Include works on the tables' current records, so the grid's current catalogue row is made
    // current first, then the on-board current row when there is one; having no on-board row does
    // not stop the include.
    FData->Catalog().SetRecNo(record);
    TakeCurrentOnBoard();
    FData->Include();
}

void TfmEditCollection::RemoveBtnClick() {
    // Remove needs an on-board row; when the grid shows none, nothing is removed.
    if (TakeCurrentOnBoard())
        FData->Remove();
}

bool TfmEditCollection::TakeCurrentOnBoard() {
    const int record = gOnBoard->CurrentRecord();
    if (record < 0)
        return false;
    if (FData->OnBoard().RecNo() != record)
        FData->OnBoard().SetRecNo(record);
    return true;
}

// Edition and correction.

QRect TfmEditCollection::CurrentCellRect(const QString& field) const {
    const QModelIndex current = gOnBoard->currentIndex();
    // The row comes from the grid's current index but the column comes from the named field, so
    // the rectangle is that field's cell on the current row even when another column is current.
    const int column = FData->OnBoard().FieldIndex(field);
    if (!current.isValid() || column < 0)
        return {};
    // The rectangle is in the viewport's coordinates.
    return gOnBoard->visualRect(gOnBoard->model()->index(current.row(), column));
}

QRect TfmEditCollection::CellButtonRect(const QString& field, int button) const {
    const QRect cell = CurrentCellRect(field);
    // An empty cell rectangle gives an empty button rectangle rather than one computed from
    // nothing.
    return cell.isValid() ? TEditorGridDelegate::ButtonRect(cell, button) : QRect();
}

void TfmEditCollection::CellButtonClicked(int column, int button) {
    const TMemTable& onBoard = FData->OnBoard();
    // Button 0 is the ellipsis and any other is the clearing button; a click in any other column
    // does nothing.
    if (column == onBoard.FieldIndex(kPublished))
        button == 0 ? PublishedDropDownClick() : PublishedClearClick();
    else if (column == onBoard.FieldIndex(kCorrectedToNo))
        CorrectedToDropDownClick();
}

void TfmEditCollection::PublishedDropDownClick() {
    if (!TakeCurrentOnBoard())
        return;
    TMemTable& onBoard = FData->OnBoard();
    const QRect cell = CurrentCellRect(kPublished);
    // This row's REF_ID is kept so the choice lands on this row even if the current row moves
    // while the list is open.
    FEditionRef = onBoard.AsString(QStringLiteral("REF_ID"));
    // Database and chart are set on every opening, because the drop-down is shared and may last
    // have served another row.
    FEditions.SetDataBase(FData->DataBase());
    FEditions.SetChart(onBoard.AsString(QStringLiteral("CHART_ID")));
    // The cell's top-left is mapped from the viewport to the screen, so the drop-down opens over
    // the cell.
    FEditions.DropDown(this, QRect(gOnBoard->viewport()->mapToGlobal(cell.topLeft()), cell.size()));
}

void TfmEditCollection::DropDownOfCurrentCell() {
    const QModelIndex current = gOnBoard->currentIndex();
    if (!current.isValid())
        return;
    const TMemTable& onBoard = FData->OnBoard();
    // Any other current column ignores the key.
    if (current.column() == onBoard.FieldIndex(kPublished))
        PublishedDropDownClick();
    else if (current.column() == onBoard.FieldIndex(kCorrectedToNo))
        CorrectedToDropDownClick();
}

void TfmEditCollection::PublishedClearClick() {
    if (TakeCurrentOnBoard())
        FData->ClearEdition();
}

void TfmEditCollection::CorrectedToDropDownClick() {
    if (!TakeCurrentOnBoard())
        return;
    TMemTable& onBoard = FData->OnBoard();
    const QRect cell = CurrentCellRect(kCorrectedToNo);
    // As for the edition, the row's REF_ID ties the coming choice to this row.
    FNoteRef = onBoard.AsString(QStringLiteral("REF_ID"));
    FNotes.SetDataBase(FData->DataBase());
    FNotes.SetChart(onBoard.AsString(QStringLiteral("CHART_ID")));
    FNotes.DropDown(this, QRect(gOnBoard->viewport()->mapToGlobal(cell.topLeft()), cell.size()));
}

// The choice goes to the row whose cell opened the drop-down.
void TfmEditCollection::EditionDropDownClosed() {
    // The reference is taken and cleared at once, so a second Closed, or one after an opening by
    // another window, finds it empty and changes nothing.
    const QString ref = std::exchange(FEditionRef, QString());
    // A cancelled choice, or a row that Locate no longer finds, also changes nothing; SetEdition
    // runs only after Locate has succeeded.
    if (ref.isEmpty() || !FEditions.Accepted() || !FData->Locate(ref))
        return;
    FData->SetEdition(FEditions.Id(), FEditions.Publication());
}

void TfmEditCollection::NoteDropDownClosed() {
    const QString ref = std::exchange(FNoteRef, QString());
    // The same checks as for the edition apply, then the note's ID and number go to the row.
    if (ref.isEmpty() || !FNotes.Accepted() || !FData->Locate(ref))
        return;
    FData->SetCorrectedTo(FNotes.NoteId(), FNotes.NoteNo());
}

// Sorting.

void TfmEditCollection::gOnBoardTitleClick(int section) {
    const TMemTable& onBoard = FData->OnBoard();
    // Header sections are taken as field positions; a section outside the field list is ignored.
    if (section < 0 || section >= onBoard.FieldDefCount())
        return;
    FData->SortByTitle(onBoard.FieldDef(section).Name);
    // The header turns its marker on every click; it stays on the column the
    // list is sorted by.
    UpdateSortMarker();
}

void TfmEditCollection::UpdateSortMarker() {
    const int section =
        FData->SortColumn().isEmpty() ? -1 : FData->OnBoard().FieldIndex(FData->SortColumn());
    gOnBoard->horizontalHeader()->setSortIndicator(
        section, FData->SortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// Saving and closing.

void TfmEditCollection::btnSaveClick() {
    FData->Save(gOnBoard);
}

void TfmEditCollection::btnCloseClick() {
    reject();
}

// An active write transaction is rolled back; the window closes whatever
// happened, and unsaved changes go with it.
void TfmEditCollection::reject() {
    struct TClose {
        TfmEditCollection* Window;
        // The destructor closes the window even when releasing the transaction throws.
        ~TClose() { Window->QDialog::reject(); }
    } close{this};
    FData->ReleaseWriteTransaction();
}
