/*
 * Gives a grid column a line editor whose completer pops up a table view over the lookup table's
 * rows, filtered by a case-insensitive proxy. createEditor builds the line, model, proxy,
 * completer and view. Typing narrows the proxy and resizes the popup. Choosing a row puts its key
 * and shown value on the line as dynamic properties. setModelData reads them back, walks down
 * through any proxies to the TMemTableModel and writes both values in one Edit and Post. Narrow
 * and Choose drive an editor from outside, as typing and a click would.
 */
#include "widgets/grid/TLookupDelegate.h"

#include "platform/memtable/TMemTable.h"
#include "platform/memtable/TMemTableModel.h"

#include <QAbstractItemModel>
#include <QCompleter>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTableView>

namespace {

// Unset until a row is chosen, so QObject::property returns an invalid QVariant and setModelData
// can tell a merely typed editor from a chosen one.
const char* const kChosenKey = "lookupChosenKey";
const char* const kChosenShown = "lookupChosenShown";
// Width in pixels of the strip at the right of each cell where paint draws the arrow.
constexpr int kArrowWidth = 16;

// Returns null when editor is not a line edit with a completer, or when the completer's model is
// not a proxy; Narrow and Choose both reach the list through it.
QSortFilterProxyModel* ListOf(QWidget* editor) {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line || !line->completer())
        return nullptr;
    return qobject_cast<QSortFilterProxyModel*>(line->completer()->model());
}

} // namespace

// The lookup is copied, but Table stays a plain pointer that every editor and its choose lambda
// use without owning it.
TLookupDelegate::TLookupDelegate(const TLookup& lookup, QObject* parent)
    : TGridDelegate(parent), FLookup(lookup) {}

QWidget* TLookupDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                       const QModelIndex&) const {
    auto* line = new QLineEdit(parent);
    line->setFrame(false);
    TMemTable* table = FLookup.Table;
    auto* rows = new TMemTableModel(table, line);
    auto* list = new QSortFilterProxyModel(line);
    list->setSourceModel(rows);
    // Column -1 makes the proxy match the text in any column of the table, listed in the view or
    // not.
    list->setFilterKeyColumn(-1);
    list->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // The completer shows the list as the proxy narrows it; it filters
    // nothing itself, so the text may match anywhere in a row.
    auto* completer = new QCompleter(list, line);
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    // No parent here: setPopup below hands the view to the completer, which takes ownership of it.
    auto* view = new QTableView;
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSortingEnabled(true);
    // Column -1 asks for no sort, so the list starts in the table's own order until a title is
    // clicked.
    view->sortByColumn(-1, Qt::AscendingOrder);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setMinimumWidth(FLookup.ListWidth);
    completer->setPopup(view);
    if (table) {
        // Field names are compared without case, so ListFields {"number"} keeps a field named
        // "NUMBER" visible.
        for (int i = 0; i < table->FieldDefCount(); ++i)
            view->setColumnHidden(
                i, !FLookup.ListFields.contains(table->FieldDef(i).Name, Qt::CaseInsensitive));
        // When ShownField is not found and FieldIndex gives a negative index, the completer falls
        // back to the first column.
        completer->setCompletionColumn(qMax(0, table->FieldIndex(FLookup.ShownField)));
    }
    line->setCompleter(completer);
    // Takes lookup by value, so the editor does not depend on the delegate's fields while it
    // lives.
    const auto choose = [line, list, table, lookup = FLookup](const QModelIndex& chosen) {
        if (!table || !chosen.isValid())
            return;
        // Once the list is narrowed or sorted, proxy rows no longer match record numbers. For
        // example, typing "10002" leaves proxy row 0, which mapToSource turns into that chart's
        // row in the table.
        const int recNo = list->mapToSource(list->index(chosen.row(), 0)).row();
        const QVariant key = table->RecordValue(recNo, table->FieldIndex(lookup.KeyField));
        const QVariant shown = table->RecordValue(recNo, table->FieldIndex(lookup.ShownField));
        line->setProperty(kChosenKey, key);
        line->setProperty(kChosenShown, shown);
        // setText emits textChanged but not textEdited, so choosing a row does not run the
        // narrowing lambda again.
        line->setText(shown.toString());
    };
    connect(completer, qOverload<const QModelIndex&>(&QCompleter::activated), line, choose);
    connect(line, &QLineEdit::textEdited, line, [line, view](const QString& text) {
        // The completer sizes its list for rows alone; the titles need room
        // too, or the one row found would hide behind them.
        const int rows = qBound(1, Narrow(line, text), 8);
        view->setMinimumHeight(view->horizontalHeader()->sizeHint().height() +
                               rows * view->verticalHeader()->defaultSectionSize() +
                               2 * view->frameWidth());
        // Reopens the popup so it shows the new rows at the new height.
        line->completer()->complete();
    });
    return line;
}

// A fixed string, not a pattern, so characters like '.' match only themselves. Returns 0 for an
// editor built by another delegate.
int TLookupDelegate::Narrow(QWidget* editor, const QString& text) {
    QSortFilterProxyModel* list = ListOf(editor);
    if (!list)
        return 0;
    list->setFilterFixedString(text);
    return list->rowCount();
}

void TLookupDelegate::Choose(QWidget* editor, int row) {
    auto* line = qobject_cast<QLineEdit*>(editor);
    QSortFilterProxyModel* list = ListOf(editor);
    if (!line || !list || row < 0 || row >= list->rowCount())
        return;
    // Uses the completion column's index so that the same choose lambda runs as on a click. Rows
    // outside the narrowed list are ignored.
    emit line->completer()->activated(list->index(row, line->completer()->completionColumn()));
}

void TLookupDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // Only the text is set; a fresh editor has no chosen properties, so leaving it unchanged
    // writes nothing.
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(index.data(Qt::EditRole).toString());
}

// Only a chosen row changes the record: a typed text that names no row of
// the list leaves it as it was.
void TLookupDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                   const QModelIndex& index) const {
    const QVariant key = editor->property(kChosenKey);
    if (!key.isValid())
        return;
    QModelIndex source = index;
    const QAbstractItemModel* at = model;
    // Maps the index down one proxy at a time and stops at the first model that is not a proxy.
    while (auto* proxy = qobject_cast<const QAbstractProxyModel*>(at)) {
        source = proxy->mapToSource(source);
        at = proxy->sourceModel();
    }
    auto* rows = qobject_cast<const TMemTableModel*>(at);
    TMemTable* target = rows ? rows->Table() : nullptr;
    if (!target || !source.isValid())
        return;
    // Takes the model's row as the record number, the same mapping the choose lambda relies on.
    target->SetRecNo(source.row());
    target->Edit();
    // Any failure while the record is in edit cancels the edit before the exception goes on, so
    // the record is not left half written.
    try {
        target->SetValue(FLookup.TargetKeyField, key);
        // The key goes to TargetKeyField by name; the shown value goes to the edited column by
        // index.
        target->SetValue(source.column(), editor->property(kChosenShown));
        target->Post();
    } catch (...) {
        target->Cancel();
        throw;
    }
}

void TLookupDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    TGridDelegate::paint(painter, option, index);
    QStyleOption arrow;
    // right() is inclusive, hence the +1: for a cell at x 100 with width 80, right() is 179 and
    // the arrow covers 164 to 179.
    arrow.rect = QRect(option.rect.right() - kArrowWidth + 1, option.rect.top(), kArrowWidth,
                       option.rect.height());
    arrow.palette = option.palette;
    arrow.state = QStyle::State_Enabled;
    const QWidget* widget = option.widget;
    // Without a widget there is no style, and the cell is painted without the arrow.
    QStyle* style = widget ? widget->style() : nullptr;
    if (style)
        style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, widget);
}
