#include "widgets/grid/TDataGrid.h"

#include "platform/memtable/TMemTable.h"
#include "platform/memtable/TMemTableModel.h"
#include "widgets/grid/TGridColumnsProxy.h"
#include "widgets/grid/TGridDelegate.h"
#include "widgets/grid/TGridFindDialog.h"
#include "widgets/grid/TGridHeader.h"
#include "widgets/grid/TGridSearchFilter.h"
#include "widgets/grid/TGridSearchPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>

TDataGrid::TDataGrid(QWidget* parent) : QTableView(parent) {
    FHeader = new TGridHeader(Qt::Horizontal, this);
    setHorizontalHeader(FHeader);
    FHeader->setSectionsMovable(true);
    FHeader->setSectionsClickable(false);
    FHeader->setHighlightSections(false);
    FHeader->setSortIndicatorShown(true);
    FHeader->setSortIndicator(-1, Qt::AscendingOrder);
    connect(FHeader, &QHeaderView::sectionResized, this, &TDataGrid::SectionResized);
    connect(FHeader, &QHeaderView::sectionResized, this, &TDataGrid::ColumnWidthChanged);
    connect(FHeader, &QHeaderView::sectionMoved, this, &TDataGrid::SectionMoved);
    connect(FHeader, &QHeaderView::sectionClicked, this, &TDataGrid::TitleClicked);
    // The sorted column keeps room for its marker beside its title.
    connect(FHeader, &QHeaderView::sortIndicatorChanged, this, [this] { FitColumns(); });

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideRight);
    setWordWrap(false);
    // The selected row looks the same whether or not the grid has the focus.
    QPalette colours = palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    setPalette(colours);

    FDelegate = new TGridDelegate(this);
    setItemDelegate(FDelegate);

    // The view's own corner button (it would select everything) opens the
    // list of columns instead.
    FColumnsMenu = new QMenu(this);
    FColumnsMenu->setObjectName(QStringLiteral("ColumnsMenu"));
    FColumnsButton = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    if (FColumnsButton) {
        FColumnsButton->disconnect(this);
        FColumnsButton->setToolTip(QStringLiteral("Columns"));
        connect(FColumnsButton, &QAbstractButton::clicked, this, &TDataGrid::ShowColumnsMenu);
    }

    FSearchPanel = new TGridSearchPanel(this);
    FSearchPanel->hide();
    connect(FSearchPanel, &TGridSearchPanel::TextChanged, this, &TDataGrid::SearchTextChanged);
    connect(FSearchPanel, &TGridSearchPanel::FindNextRequested, this,
            [this] { FindNext(FSearchPanel->Text()); });
    connect(FSearchPanel, &TGridSearchPanel::CloseRequested, this, &TDataGrid::HideSearchPanel);

    const auto shortcut = [this](QKeySequence keys, auto slot) {
        auto* action = new QShortcut(keys, this);
        action->setContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { ShowSearchPanel(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), [this] { ShowFindDialog(); });
    shortcut(QKeySequence(Qt::Key_F3), [this] {
        if (!FLastSearch.isEmpty())
            FindNext(FLastSearch);
    });

    FRowFitTimer = new QTimer(this);
    FRowFitTimer->setSingleShot(true);
    FRowFitTimer->setInterval(0);
    connect(FRowFitTimer, &QTimer::timeout, this, &TDataGrid::FitRows);
    // Rows scrolled into view are fitted before they are painted.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TDataGrid::FitRows);
}

TDataGrid::~TDataGrid() = default;

void TDataGrid::SetRowColor(std::function<QColor(int row)> hook) {
    if (hook)
        FDelegate->SetRowColor(
            [this, hook = std::move(hook)](int row) { return hook(RecordOf(row)); });
    else
        FDelegate->SetRowColor(nullptr);
    viewport()->update();
}

// The busy notice and the empty text.

void TDataGrid::Show(const QString& caption) {
    FBusy = true;
    FBusyCaption = caption;
    FPercent = -1;
    Repaint();
}

void TDataGrid::Progress(qint64 done, qint64 total) {
    const int percent = total > 0 ? int(done * 100 / total) : -1;
    if (percent == FPercent)
        return;
    FPercent = percent;
    Repaint();
}

void TDataGrid::Hide() {
    FBusy = false;
    FBusyCaption.clear();
    Repaint();
}

// Long work runs on the window's thread: the notice is painted now, and
// input stays queued until the work ends.
void TDataGrid::Repaint() {
    viewport()->update();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool TDataGrid::EmptyDataShown() const {
    if (FBusy)
        return false;
    return !FTable || !FTable->Active() || !model() || model()->rowCount() == 0;
}

void TDataGrid::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    PaintSelectionFrame();
    if (!FBusy && !EmptyDataShown())
        return;
    QPainter painter(viewport());
    QFont font = painter.font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.5);
    painter.setFont(font);
    QString text = FBusy ? FBusyCaption : FEmptyDataText;
    if (FBusy && FPercent >= 0)
        text += QStringLiteral("  %1%").arg(FPercent);
    const QRect box = painter.fontMetrics().boundingRect(text).adjusted(-16, -10, 16, 10);
    QRect frame(QPoint(0, 0), box.size());
    frame.moveCenter(viewport()->rect().center());
    if (FBusy) {
        painter.fillRect(frame, palette().toolTipBase());
        painter.setPen(palette().toolTipText().color());
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
    } else {
        painter.setPen(palette().placeholderText().color());
    }
    painter.drawText(frame, Qt::AlignCenter, text);
}

// Rows with colours of their own keep them when selected: a frame in the
// highlight colour marks the selected row instead.
void TDataGrid::PaintSelectionFrame() {
    if (!FDelegate->HasRowColor() || itemDelegate() != FDelegate || !selectionModel())
        return;
    const QItemSelection selection = selectionModel()->selection();
    if (selection.isEmpty())
        return;
    QPainter painter(viewport());
    QPen pen(palette().color(QPalette::Active, QPalette::Highlight));
    pen.setWidth(kSelectionFrameWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    const int inset = kSelectionFrameWidth / 2;
    for (const QItemSelectionRange& range : selection)
        for (int row = range.top(); row <= range.bottom(); ++row) {
            const QRect rect(-horizontalOffset(), rowViewportPosition(row),
                             horizontalHeader()->length(), rowHeight(row));
            painter.drawRect(rect.adjusted(inset, inset, -inset - 1, -inset - 1));
        }
}

// The data source and the column list.

void TDataGrid::SetDataSource(TMemTable* table, const QVector<TGridColumn>& columns) {
    if (FTable)
        disconnect(FTable, nullptr, this, nullptr);
    FTable = table;
    FColumns = columns;
    FOrder.resize(columns.size());
    std::iota(FOrder.begin(), FOrder.end(), 0);
    FSortedFields.clear();

    TMemTableModel* oldModel = FModel;
    TGridSearchFilter* oldFilter = FFilter;
    TGridColumnsProxy* oldProxy = FProxy;
    FModel = new TMemTableModel(table, this);
    FFilter = new TGridSearchFilter(this);
    FFilter->SetDisplayText(
        [this](const QVariant& value) { return FDelegate->displayText(value, locale()); });
    FFilter->setSourceModel(FModel);
    FFilter->SetText(FSearchPanelFilters && SearchPanelShown() ? FSearchPanel->Text() : QString());
    FModel->SetEditable(!FReadOnly);
    FProxy = new TGridColumnsProxy(this);
    FProxy->setSourceModel(FFilter);
    FProxy->SetColumns(columns);
    QItemSelectionModel* oldSelection = selectionModel();
    setModel(FProxy);
    delete oldSelection;
    delete oldProxy;
    delete oldFilter;
    delete oldModel;

    const auto changing = [this] { ++FRowsChanging; };
    const auto changed = [this] {
        FRowsChanging = std::max(0, FRowsChanging - 1);
        ResetRowHeights();
        ScheduleRowFit();
    };
    connect(FProxy, &QAbstractItemModel::modelAboutToBeReset, this, changing);
    connect(FProxy, &QAbstractItemModel::modelReset, this, [this, changed] {
        changed();
        ApplyColumns();
    });
    connect(FProxy, &QAbstractItemModel::rowsAboutToBeInserted, this, changing);
    connect(FProxy, &QAbstractItemModel::rowsInserted, this, changed);
    connect(FProxy, &QAbstractItemModel::rowsAboutToBeRemoved, this, changing);
    connect(FProxy, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(FProxy, &QAbstractItemModel::layoutAboutToBeChanged, this, changing);
    connect(FProxy, &QAbstractItemModel::layoutChanged, this, changed);
    connect(FProxy, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                ForgetRowFits(topLeft.row(), bottomRight.row());
                ScheduleRowFit();
            });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TDataGrid::CurrentRowChanged);
    if (table)
        connect(table, &TMemTable::CursorMoved, this, &TDataGrid::FollowCursor);
    ApplyColumns();
}

TMemTable* TDataGrid::DataSource() const {
    return FTable;
}

QVector<TGridColumn> TDataGrid::Columns() const {
    QVector<TGridColumn> columns = FColumns;
    if (!FProxy)
        return columns;
    for (int item = 0; item < columns.size(); ++item) {
        const int section = FProxy->SourceOf(item);
        if (section >= 0 && !horizontalHeader()->isSectionHidden(section))
            columns[item].Width = horizontalHeader()->sectionSize(section);
    }
    return columns;
}

void TDataGrid::SetColumns(const QVector<TGridColumn>& columns) {
    if (columns.size() != FColumns.size()) {
        FOrder.resize(columns.size());
        std::iota(FOrder.begin(), FOrder.end(), 0);
    }
    FColumns = columns;
    if (FProxy)
        FProxy->SetColumns(columns);
    ApplyColumns();
}

void TDataGrid::SetColumnOrder(const QVector<int>& order) {
    QVector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < sorted.size(); ++i)
        if (sorted.at(i) != i)
            return;
    if (sorted.size() != FColumns.size())
        return;
    FOrder = order;
    ApplyColumns();
}

void TDataGrid::SetColumnVisible(int item, bool visible) {
    if (item < 0 || item >= FColumns.size() || FColumns.at(item).Visible == visible)
        return;
    // The shown widths become the proportions, so that the other columns
    // keep their look when one comes or goes.
    FColumns = Columns();
    FColumns[item].Visible = visible;
    if (FProxy)
        FProxy->SetColumns(FColumns);
    ApplyColumns();
}

void TDataGrid::ShowColumnsMenu() {
    FColumnsMenu->clear();
    int shown = 0;
    for (const TGridColumn& column : std::as_const(FColumns))
        shown += column.Visible ? 1 : 0;
    for (const int item : std::as_const(FOrder)) {
        const TGridColumn& column = FColumns.at(item);
        QAction* action =
            FColumnsMenu->addAction(column.Title.isEmpty() ? column.FieldName : column.Title);
        action->setCheckable(true);
        action->setChecked(column.Visible);
        action->setData(item);
        // The last visible column stays: a grid without columns shows nothing
        // to click on.
        action->setEnabled(!column.Visible || shown > 1);
        connect(action, &QAction::toggled, this,
                [this, item](bool on) { SetColumnVisible(item, on); });
    }
    QWidget* anchor = FColumnsButton ? static_cast<QWidget*>(FColumnsButton) : viewport();
    FColumnsMenu->popup(anchor->mapToGlobal(anchor->rect().bottomLeft()));
}

// Columns follow the list: order, visibility, widths; unlisted fields hide.
void TDataGrid::ApplyColumns() {
    if (!FProxy)
        return;
    {
        QScopedValueRollback<bool> arranging(FArranging, true);
        QHeaderView* header = horizontalHeader();
        bool wrap = false;
        for (int section = 0; section < header->count(); ++section) {
            const TGridColumn* column = FProxy->ColumnOf(section);
            header->setSectionHidden(section, !column || !column->Visible);
            wrap = wrap || (column && column->Visible && column->WordWrap);
        }
        int visual = 0;
        for (const int item : std::as_const(FOrder)) {
            const int section = FProxy->SourceOf(item);
            if (section >= 0)
                header->moveSection(header->visualIndex(section), visual++);
        }
        setWordWrap(wrap);
    }
    UpdateSearchColumns();
    FitColumns();
    UpdateSortMarker();
    // The view moves to the cursor's row first, so that the rows fitted are
    // those shown.
    ForgetRowFits();
    if (FTable && FTable->Active() && FTable->RecordCount() > 0)
        FollowCursor(FTable->RecNo());
    FitRows();
}

// Widths. The set widths are the columns' shares of the grid's width; a
// column with AutoFitColWidth off, or the one the user has just resized,
// keeps its width; MinWidth and MaxWidth bound every column, and a column
// that fits is at least as wide as its title.
void TDataGrid::FitColumns(int pinnedItem) {
    if (!FProxy)
        return;
    QHeaderView* header = horizontalHeader();
    struct TPart {
        int Section;
        double Weight;
        int Min;
        int Max;
        bool Fixed;
        double Size;
    };
    QVector<TPart> parts;
    for (const int item : std::as_const(FOrder)) {
        const int section = FProxy->SourceOf(item);
        const TGridColumn& column = FColumns.at(item);
        if (section < 0 || header->isSectionHidden(section))
            continue;
        const int width = std::max(column.Width, 1);
        const bool fitting = FAutoFitColWidths && column.AutoFitColWidth;
        // A column that fits the grid is never narrower than its title.
        const int min = std::max(
            column.MinWidth > 0 ? column.MinWidth : std::min(header->minimumSectionSize(), width),
            fitting ? FHeader->TitleWidth(section) : 0);
        const int max = column.MaxWidth > 0 ? std::max(column.MaxWidth, min) : INT_MAX;
        const bool fixed = !fitting || item == pinnedItem;
        parts.append(
            {section, double(width), min, max, fixed, double(std::clamp(width, min, max))});
    }
    // Kept as a real number: fixed widths near the int range would overflow
    // a sum of ints.
    double available = viewport()->width();
    for (const TPart& part : std::as_const(parts))
        if (part.Fixed)
            available -= part.Size;
    // Share out what is left in proportion; a column that a bound stops is
    // fixed at the bound and the rest share again.
    for (bool again = FAutoFitColWidths; again;) {
        again = false;
        double weight = 0;
        for (const TPart& part : std::as_const(parts))
            weight += part.Fixed ? 0 : part.Weight;
        if (weight <= 0)
            break;
        for (TPart& part : parts) {
            if (part.Fixed)
                continue;
            part.Size = std::max(available, 0.0) * part.Weight / weight;
            if (part.Size < part.Min || part.Size > part.Max) {
                part.Size = part.Size < part.Min ? part.Min : part.Max;
                part.Fixed = true;
                available -= part.Size;
                again = true;
                break;
            }
        }
    }
    // Whole pixels that add up to the shared width.
    QScopedValueRollback<bool> arranging(FArranging, true);
    double shared = 0;
    int given = 0;
    for (const TPart& part : std::as_const(parts)) {
        int size = int(part.Size);
        if (FAutoFitColWidths && !part.Fixed) {
            shared += part.Size;
            size = int(std::lround(shared)) - given;
            given += size;
        }
        header->resizeSection(part.Section, std::max(size, 1));
    }
}

void TDataGrid::SetAutoFitColWidths(bool value) {
    FAutoFitColWidths = value;
    FitColumns();
    ScheduleRowFit();
}

void TDataGrid::SectionResized(int section, int, int newSize) {
    if (FArranging || FRowsChanging > 0 || !FProxy || newSize <= 0)
        return;
    const int item = FProxy->ItemOf(section);
    if (item < 0)
        return;
    // The shown widths become the proportions; the resized column keeps its
    // new width within its bounds and the others share the rest.
    FColumns = Columns();
    TGridColumn& column = FColumns[item];
    column.Width = std::max(newSize, std::max(column.MinWidth, 1));
    if (column.MaxWidth > 0)
        column.Width = std::min(column.Width, std::max(column.MaxWidth, column.MinWidth));
    FitColumns(item);
    ScheduleRowFit();
}

// The user moved a column: the display order follows the titles; columns
// whose fields the table lacks keep their places among the others.
void TDataGrid::SectionMoved() {
    if (FArranging || FRowsChanging > 0 || !FProxy)
        return;
    QHeaderView* header = horizontalHeader();
    QVector<int> shown;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int item = FProxy->ItemOf(header->logicalIndex(visual));
        if (item >= 0)
            shown.append(item);
    }
    int next = 0;
    for (int& item : FOrder)
        if (FProxy->SourceOf(item) >= 0 && next < shown.size())
            item = shown.at(next++);
}

void TDataGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    FitColumns();
    ScheduleRowFit();
}

// Row heights. Fitting a row asks every shown cell of it for its wrapped
// height, which costs far more than painting it; so only the rows in view
// are fitted, each once until its text, the rows or the column widths
// change. Going down from the top row, each fitted row pushes the next ones
// down, and the rows it pushes out of view are left for later.
void TDataGrid::FitRows() {
    FRowFitTimer->stop();
    if (!wordWrap() || !model() || FFittingRows || FRowsChanging > 0)
        return;
    QScopedValueRollback<bool> fitting(FFittingRows, true);
    const int rows = model()->rowCount();
    if (FFittedRows.size() != rows)
        ForgetRowFits();
    // No row at the top: the view is scrolled past rows that are gone, and
    // is scrolled back (and fitted then) once its geometry follows.
    const int top = rowAt(0);
    if (top < 0)
        return;
    const int height = viewport()->height();
    for (int row = top; row < rows; ++row) {
        if (isRowHidden(row))
            continue;
        if (rowViewportPosition(row) >= height)
            break;
        FitRow(row);
    }
}

bool TDataGrid::RowFitted(int row) const {
    return row >= 0 && row < FFittedRows.size() && FFittedRows.testBit(row);
}

void TDataGrid::FitRow(int row) {
    if (FFittedRows.testBit(row))
        return;
    resizeRowToContents(row);
    FFittedRows.setBit(row);
}

// Fits a row about to be scrolled to, and the rows that will be shown with
// it: those below when it comes to the top, those above when it comes to the
// bottom, half a view of each when it comes to the centre. The scroll then
// places it by the heights it is shown with.
void TDataGrid::FitRowsAround(int row, ScrollHint hint) {
    if (!wordWrap() || !model() || FFittingRows)
        return;
    QScopedValueRollback<bool> fitting(FFittingRows, true);
    const int rows = model()->rowCount();
    if (FFittedRows.size() != rows)
        ForgetRowFits();
    if (row < 0 || row >= rows)
        return;
    const int height = viewport()->height();
    if (hint == EnsureVisible) {
        const int top = rowAt(0);
        const int position = rowViewportPosition(row);
        if (top >= 0 && row >= top && position + rowHeight(row) <= height) {
            FitRow(row); // already in view: no scroll
            return;
        }
        hint = top >= 0 && row > top ? PositionAtBottom : PositionAtTop;
    }
    const int above = hint == PositionAtTop ? 0 : (hint == PositionAtCenter ? height / 2 : height);
    const int below = height - above;
    int filled = 0;
    for (int r = row; r >= 0 && (filled < above || r == row); --r)
        if (!isRowHidden(r)) {
            FitRow(r);
            filled += rowHeight(r);
        }
    filled = rowHeight(row);
    for (int r = row + 1; r < rows && filled < below; ++r)
        if (!isRowHidden(r)) {
            FitRow(r);
            filled += rowHeight(r);
        }
    // The scroll range follows the new heights before the scroll.
    updateGeometries();
}

// Other rows: every row has the default height until it is fitted, not the
// height of the row that was in its place.
void TDataGrid::ResetRowHeights() {
    QHeaderView* rows = verticalHeader();
    const int size = rows->defaultSectionSize();
    // With the header's updates off a resize does not work out where the row
    // is on the screen, which would cost a pass over every row.
    rows->setUpdatesEnabled(false);
    for (int row = 0; row < rows->count(); ++row)
        if (rows->sectionSize(row) != size && !rows->isSectionHidden(row))
            rows->resizeSection(row, size);
    rows->setUpdatesEnabled(true);
    ForgetRowFits();
}

void TDataGrid::ForgetRowFits() {
    FFittedRows = QBitArray(model() ? model()->rowCount() : 0);
}

void TDataGrid::ForgetRowFits(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, int(FFittedRows.size()) - 1);
    if (first <= last)
        FFittedRows.fill(false, first, last + 1);
}

// A column of another width wraps its text into other heights.
void TDataGrid::ColumnWidthChanged(int, int oldSize, int newSize) {
    if (oldSize == newSize)
        return;
    ForgetRowFits();
    ScheduleRowFit();
}

void TDataGrid::ScheduleRowFit() {
    if (wordWrap())
        FRowFitTimer->start();
}

void TDataGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (index.isValid())
        FitRowsAround(index.row(), hint);
    QTableView::scrollTo(index, hint);
}

// Sorting.

void TDataGrid::SetReadOnly(bool value) {
    FReadOnly = value;
    setEditTriggers(value ? QAbstractItemView::NoEditTriggers
                          : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
    if (FModel)
        FModel->SetEditable(!value);
}

bool TDataGrid::EditCurrentCell() {
    if (FReadOnly)
        return false;
    QModelIndex cell = currentIndex();
    if (!cell.isValid() && model()->rowCount() > 0)
        cell = model()->index(0, 0);
    if (cell.isValid() && isColumnHidden(cell.column()))
        cell = model()->index(cell.row(), FirstShownSection());
    if (!cell.isValid())
        return false;
    setCurrentIndex(cell);
    return edit(cell, QAbstractItemView::AllEditTriggers, nullptr);
}

// The view keeps its editors to itself; an open one is the focused widget
// inside the viewport.
QWidget* TDataGrid::OpenEditor() const {
    if (state() != QAbstractItemView::EditingState)
        return nullptr;
    QWidget* focused = QApplication::focusWidget();
    return focused && viewport()->isAncestorOf(focused) ? focused : nullptr;
}

void TDataGrid::PostEdit() {
    if (QWidget* editor = OpenEditor()) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TDataGrid::CancelEdit() {
    if (QWidget* editor = OpenEditor())
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void TDataGrid::SetTitleClickSorts(bool value) {
    FTitleClickSorts = value;
    FHeader->setSectionsClickable(value);
}

void TDataGrid::TitleClicked(int section) {
    if (!FTitleClickSorts || !FTable || !FTable->Active() || section < 0 ||
        section >= FTable->FieldDefCount())
        return;
    const QString field = FTable->FieldDef(section).Name;
    const bool same = FTable->SortFields() == FSortedFields && FSortedFields == QStringList{field};
    FSortDescending = same && !FSortDescending;
    FSortedFields = {field};
    FTable->SortOnFields(FSortedFields, true, FSortDescending);
    UpdateSortMarker();
}

// The marker sits on the first field the table is sorted on; the direction
// is known when the grid made the sort, and taken as ascending otherwise.
void TDataGrid::UpdateSortMarker() {
    int section = -1;
    Qt::SortOrder order = Qt::AscendingOrder;
    if (FTable && FTable->Active()) {
        const QStringList fields = FTable->SortFields();
        if (!fields.isEmpty()) {
            section = FTable->FieldIndex(fields.first());
            if (fields == FSortedFields && FSortDescending)
                order = Qt::DescendingOrder;
        }
    }
    FHeader->setSortIndicator(section, order);
}

// Rows and the table's cursor.

int TDataGrid::RecordOf(int row) const {
    if (!FProxy || row < 0 || row >= FProxy->rowCount())
        return -1;
    return FFilter->mapToSource(FFilter->index(row, 0)).row();
}

int TDataGrid::RowOf(int record) const {
    if (!FModel || record < 0 || record >= FModel->rowCount())
        return -1;
    return FFilter->mapFromSource(FModel->index(record, 0)).row();
}

int TDataGrid::CurrentRecord() const {
    return RecordOf(currentIndex().row());
}

int TDataGrid::FirstShownSection() const {
    const QHeaderView* header = horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual)
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            return header->logicalIndex(visual);
    return -1;
}

// The table's cursor moved: its row becomes the grid's current row.
void TDataGrid::FollowCursor(int recNo) {
    if (FSyncing || !FProxy)
        return;
    const int row = RowOf(recNo);
    if (row < 0 || row == currentIndex().row())
        return;
    const int column = currentIndex().isValid() ? currentIndex().column() : FirstShownSection();
    if (column < 0)
        return;
    QScopedValueRollback<bool> syncing(FSyncing, true);
    selectionModel()->setCurrentIndex(FProxy->index(row, column),
                                      QItemSelectionModel::ClearAndSelect |
                                          QItemSelectionModel::Rows);
}

// The user chose a row: the table's cursor moves to its record. Rows that
// the model moves about while it changes are not the user's choice.
void TDataGrid::CurrentRowChanged(const QModelIndex& current) {
    if (FSyncing || FRowsChanging > 0 || !FTable || !FTable->Active() || FTable->Editing())
        return;
    const int record = RecordOf(current.row());
    if (record < 0 || record == FTable->RecNo())
        return;
    QScopedValueRollback<bool> syncing(FSyncing, true);
    FTable->SetRecNo(record);
}

void TDataGrid::MoveToRow(int row) {
    const int column = currentIndex().isValid() ? currentIndex().column() : FirstShownSection();
    if (row < 0 || column < 0)
        return;
    const QModelIndex index = model()->index(row, column);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    scrollTo(index);
}

// Searching.

void TDataGrid::UpdateSearchColumns() {
    if (!FFilter)
        return;
    QSet<int> columns;
    for (int section = 0; section < horizontalHeader()->count(); ++section)
        if (!horizontalHeader()->isSectionHidden(section))
            columns.insert(section);
    FFilter->SetSearchColumns(columns);
}

bool TDataGrid::SearchPanelShown() const {
    return FSearchPanel->isVisibleTo(this);
}

void TDataGrid::ShowSearchPanel() {
    if (!SearchPanelShown()) {
        FSearchPanel->show();
        FHeader->SetTopMargin(FSearchPanel->sizeHint().height());
        updateGeometries();
    }
    FSearchPanel->raise();
    FSearchPanel->Edit()->setFocus();
    FSearchPanel->Edit()->selectAll();
}

void TDataGrid::HideSearchPanel() {
    if (!SearchPanelShown())
        return;
    FSearchPanel->Edit()->clear();
    FSearchPanel->hide();
    FHeader->SetTopMargin(0);
    updateGeometries();
    setFocus();
}

void TDataGrid::SetSearchPanelFilters(bool value) {
    FSearchPanelFilters = value;
    if (FFilter)
        FFilter->SetText(value && SearchPanelShown() ? FSearchPanel->Text() : QString());
}

void TDataGrid::SearchTextChanged(const QString& text) {
    if (FSearchPanelFilters) {
        if (FFilter)
            FFilter->SetText(text);
        ScheduleRowFit();
        viewport()->update();
        return;
    }
    if (!text.isEmpty())
        Locate(text, Qt::CaseInsensitive, true);
}

bool TDataGrid::FindNext(const QString& text, Qt::CaseSensitivity sensitivity) {
    FLastSearch = text;
    return Locate(text, sensitivity, false);
}

// Looks from the current row (itself included or not) to the end and on
// from the top.
bool TDataGrid::Locate(const QString& text, Qt::CaseSensitivity sensitivity, bool fromCurrent) {
    const int rows = model() ? model()->rowCount() : 0;
    if (text.isEmpty() || rows == 0)
        return false;
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    const int first = current < 0 ? 0 : (fromCurrent ? current : current + 1);
    for (int i = 0; i < rows; ++i) {
        const int row = (first + i) % rows;
        if (RowShows(row, text, sensitivity)) {
            MoveToRow(row);
            return true;
        }
    }
    return false;
}

bool TDataGrid::RowShows(int row, const QString& text, Qt::CaseSensitivity sensitivity) const {
    const QHeaderView* header = horizontalHeader();
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section))
            continue;
        const QVariant value = model()->index(row, section).data(Qt::DisplayRole);
        if (FDelegate->displayText(value, locale()).contains(text, sensitivity))
            return true;
    }
    return false;
}

void TDataGrid::ShowFindDialog() {
    if (!FFindDialog)
        FFindDialog =
            new TGridFindDialog(this, [this](const QString& text, Qt::CaseSensitivity sensitivity) {
                return FindNext(text, sensitivity);
            });
    if (FFindDialog->FindText->text().isEmpty())
        FFindDialog->FindText->setText(FLastSearch);
    FFindDialog->show();
    FFindDialog->raise();
    FFindDialog->activateWindow();
    FFindDialog->FindText->setFocus();
    FFindDialog->FindText->selectAll();
}

// The search panel takes the room the titles leave free above them.
void TDataGrid::updateGeometries() {
    QTableView::updateGeometries();
    if (!FSearchPanel || !SearchPanelShown())
        return;
    const QRect titles = horizontalHeader()->geometry();
    const int left = contentsRect().left();
    FSearchPanel->setGeometry(left, titles.top(), titles.right() + 1 - left, FHeader->TopMargin());
    FSearchPanel->raise();
}
