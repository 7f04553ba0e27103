/*
 * Adapts a TMemTable to Qt's item-model interface so grids can show and, when enabled, edit its
 * visible records. The model keeps its own copy of the row and column counts and answers views
 * from it. The table's Reset, RowInserted, RowRemoved and RowChanged signals arrive after the
 * table has already changed, and each is turned into the matching begin/end model notification.
 * TableRow bridges the short window in which views still expect the old rows. Edits go straight
 * into the table as SetRecNo, Edit, SetValue and Post.
 */
#include "platform/memtable/TMemTableModel.h"

#include "platform/memtable/TMemTable.h"
#include "platform/memtable/TMemValue.h"

TMemTableModel::TMemTableModel(TMemTable* table, QObject* parent)
    : QAbstractTableModel(parent), FTable(table) {
    // The shape is taken before connecting, so a null table leaves a model with no rows or columns
    // that never changes.
    FRows = TableRows();
    FColumns = TableColumns();
    if (!table)
        return;
    connect(table, &TMemTable::Reset, this, &TMemTableModel::TableReset);
    connect(table, &TMemTable::RowInserted, this, &TMemTableModel::TableRowInserted);
    connect(table, &TMemTable::RowRemoved, this, &TMemTableModel::TableRowRemoved);
    connect(table, &TMemTable::RowChanged, this, &TMemTableModel::TableRowChanged);
    // When the table goes away, the views are reset and the shape is queried again.
    connect(table, &QObject::destroyed, this, &TMemTableModel::TableReset);
}

int TMemTableModel::TableRows() const {
    return FTable && FTable->Active() ? FTable->RecordCount() : 0;
}

int TMemTableModel::TableColumns() const {
    return FTable ? FTable->FieldDefCount() : 0;
}

int TMemTableModel::TableRow(int row) const {
    // Example of an insertion at 2: the table already holds the new record at 2, so the view's old
    // row 2 is table row 3.
    if (FInsertingAt >= 0 && row >= FInsertingAt)
        return row + 1;
    // During a removal at 2, the view's row 2 is the deleted record, so it maps to -1 and yields
    // no data; later rows shift down by one.
    if (FRemovingAt >= 0 && row >= FRemovingAt)
        return row == FRemovingAt ? -1 : row - 1;
    return row;
}

int TMemTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FRows;
}

int TMemTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FColumns;
}

QVariant TMemTableModel::data(const QModelIndex& index, int role) const {
    if (!FTable || !index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const int row = TableRow(index.row());
    if (row < 0 || row >= FTable->RecordCount() || index.column() >= FTable->FieldDefCount())
        return QVariant();
    const TFieldDataType type = FTable->FieldDef(index.column()).DataType;
    return TMemValue::Display(type, FTable->RecordValue(row, index.column()));
}

QVariant TMemTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || section < 0)
        return QVariant();
    // Row headers are 1-based record numbers and are given even without a table.
    if (orientation == Qt::Vertical)
        return section + 1;
    if (!FTable || section >= FTable->FieldDefCount())
        return QVariant();
    return FTable->FieldDef(section).Name;
}

Qt::ItemFlags TMemTableModel::flags(const QModelIndex& index) const {
    const Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    return FEditable && index.isValid() ? flags | Qt::ItemIsEditable : flags;
}

bool TMemTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!FEditable || !FTable || !index.isValid() || role != Qt::EditRole)
        return false;
    const int row = TableRow(index.row());
    if (row < 0 || row >= FTable->RecordCount() || index.column() >= FTable->FieldDefCount())
        return false;
    const TFieldDataType type = FTable->FieldDef(index.column()).DataType;
    const bool isText = type == ftString || type == ftWideString || type == ftFixedChar ||
                        type == ftMemo || type == ftFmtMemo;
    // Example: clearing an integer cell hands over an empty string, which becomes null instead of
    // a conversion of "".
    const bool blank = value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty();
    // The cursor must sit on the row before Edit, or the change would land on whatever record was
    // current.
    FTable->SetRecNo(row);
    FTable->Edit();
    try {
        FTable->SetValue(index.column(), blank && !isText ? QVariant() : value);
        FTable->Post();
    } catch (...) {
        // Cancel leaves the table out of edit state before the table's error propagates to the
        // caller.
        FTable->Cancel();
        throw;
    }
    return true;
}

void TMemTableModel::TableReset() {
    beginResetModel();
    FRows = TableRows();
    FColumns = TableColumns();
    endResetModel();
}

void TMemTableModel::TableRowInserted(int recNo) {
    // The table must have grown by exactly one row with unchanged columns, with recNo at most the
    // old count. Anything else, such as notifications merged while controls were disabled, falls
    // back to a full reset.
    if (recNo < 0 || recNo > FRows || TableRows() != FRows + 1 || TableColumns() != FColumns) {
        TableReset();
        return;
    }
    // The table already holds the new row while views may query data during beginInsertRows.
    // FInsertingAt is set only for that call.
    FInsertingAt = recNo;
    beginInsertRows(QModelIndex(), recNo, recNo);
    FInsertingAt = -1;
    ++FRows;
    endInsertRows();
}

void TMemTableModel::TableRowRemoved(int recNo) {
    // recNo must name an existing old row, and the table must have shrunk by exactly one;
    // otherwise the model resets.
    if (recNo < 0 || recNo >= FRows || TableRows() != FRows - 1 || TableColumns() != FColumns) {
        TableReset();
        return;
    }
    FRemovingAt = recNo;
    beginRemoveRows(QModelIndex(), recNo, recNo);
    FRemovingAt = -1;
    --FRows;
    endRemoveRows();
}

void TMemTableModel::TableRowChanged(int recNo) {
    // A table without columns would produce an invalid last index, so nothing is announced.
    if (recNo < 0 || recNo >= FRows || FColumns == 0)
        return;
    emit dataChanged(index(recNo, 0), index(recNo, FColumns - 1), {Qt::DisplayRole, Qt::EditRole});
}
