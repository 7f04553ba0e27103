/*
 * Wraps a QTableView over an in-memory table. SetDataSource stacks a table model and a column
 * proxy, and ApplyColumns then sets each header section's width, visibility and order from the
 * column list. A delegate paints the row colours. As a busy indicator, Show, Progress and Hide
 * change the busy state and repaint at once. paintEvent then draws over the rows either the busy
 * caption with its percentage in a framed box, or the empty-data text when there are no rows.
 */
#include "platform/grid/TDataGrid.h"

#include "platform/grid/TGridColumnsProxy.h"
#include "platform/grid/TGridDelegate.h"
#include "platform/memtable/TMemTable.h"
#include "platform/memtable/TMemTableModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>

// Whole rows are selected, one at a time; the delegate is parented to the grid, which owns it.
TDataGrid::TDataGrid(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTextElideMode(Qt::ElideRight);
    FDelegate = new TGridDelegate(this);
    setItemDelegate(FDelegate);
}

void TDataGrid::SetRowColor(std::function<QColor(int row)> hook) {
    FDelegate->SetRowColor(std::move(hook));
    viewport()->update();
}

void TDataGrid::Show(const QString& caption) {
    FBusy = true;
    FBusyCaption = caption;
    FPercent = -1;
    Repaint();
}

void TDataGrid::Progress(qint64 done, qint64 total) {
    // A non-positive total gives -1, a busy notice with no figure; e.g. 37 done of 200 gives 3700
    // / 200 = 18. An unchanged percentage skips the repaint, so frequent calls stay cheap.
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

void TDataGrid::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    // The notice is drawn after the table itself, over its rows; when the grid is neither busy nor
    // empty nothing more is drawn.
    const bool empty = !model() || model()->rowCount() == 0;
    if (!FBusy && !empty)
        return;
    QPainter painter(viewport());
    QFont font = painter.font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.5);
    painter.setFont(font);
    QString text = FBusy ? FBusyCaption : FEmptyDataText;
    if (FBusy && FPercent >= 0)
        text += QStringLiteral("  %1%").arg(FPercent);
    // The frame is the text's bounds widened by 16 pixels left and right and 10 above and below,
    // then centred in the viewport.
    const QRect box = painter.fontMetrics().boundingRect(text).adjusted(-16, -10, 16, 10);
    QRect frame(QPoint(0, 0), box.size());
    frame.moveCenter(viewport()->rect().center());
    // Only the busy notice gets the filled box in tooltip colours; the empty text is drawn bare in
    // the placeholder colour.
    if (FBusy) {
        painter.fillRect(frame, palette().toolTipBase());
        painter.setPen(palette().toolTipText().color());
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
    } else {
        painter.setPen(palette().placeholderText().color());
    }
    painter.drawText(frame, Qt::AlignCenter, text);
}

void TDataGrid::SetDataSource(TMemTable* table, const QVector<TGridColumn>& columns) {
    FTable = table;
    FColumns = columns;
    // The old proxy and model go before their replacements are made; on the first call both are
    // null, which delete accepts.
    delete FProxy;
    delete FModel;
    FModel = new TMemTableModel(table, this);
    FProxy = new TGridColumnsProxy(this);
    FProxy->setSourceModel(FModel);
    FProxy->SetColumns(columns);
    setModel(FProxy);
    // Each model reset reapplies the column layout after the header has rebuilt its sections.
    connect(FProxy, &QAbstractItemModel::modelReset, this, &TDataGrid::ApplyColumns);
    ApplyColumns();
}

// Columns follow the list: order, width, visibility; unlisted fields hide.
void TDataGrid::ApplyColumns() {
    QHeaderView* header = horizontalHeader();
    // sourceOf maps each list position to the source column that shows it, or -1 when no source
    // field matches that entry.
    QVector<int> sourceOf(FColumns.size(), -1);
    bool wrap = false;
    for (int source = 0; source < FProxy->columnCount(); ++source) {
        const TGridColumn* column = FProxy->ColumnOf(source);
        // Sections with no list entry are hidden, and so are listed columns marked not visible.
        header->setSectionHidden(source, !column || !column->Visible);
        if (!column)
            continue;
        header->resizeSection(source, column->Width);
        // The entry's list position is taken from its address: the proxy's copy of the list and
        // FColumns share one buffer through QVector's implicit sharing, since both are assigned
        // from the same list and only read afterwards.
        sourceOf[int(column - FColumns.constData())] = source;
        wrap = wrap || column->WordWrap;
    }
    // Matched columns are moved in list order to visual positions 0, 1, 2 and so on; e.g. a list
    // of fields C, A puts C's section first and A's second, with unlisted sections after them.
    for (int position = 0, visual = 0; position < sourceOf.size(); ++position)
        if (sourceOf.at(position) >= 0)
            header->moveSection(header->visualIndex(sourceOf.at(position)), visual++);
    // Word wrap is on for the whole view when any listed column asks for it.
    setWordWrap(wrap);
    FitRows();
}

void TDataGrid::FitRows() {
    // Without word wrap the rows keep their uniform height, and measuring every row is skipped.
    if (wordWrap())
        resizeRowsToContents();
}
