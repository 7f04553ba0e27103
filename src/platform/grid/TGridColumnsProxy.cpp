/*
 * Passes a table model through unchanged, except for the horizontal display titles and the text
 * alignment of the columns found in the grid's column list. MapColumns matches each source
 * column's header text against the list's field names, ignoring case. It runs again on every reset
 * and on every column insertion or removal, so ColumnOf follows the current source columns.
 */
#include "platform/grid/TGridColumnsProxy.h"

TGridColumnsProxy::TGridColumnsProxy(QObject* parent) : QIdentityProxyModel(parent) {
    connect(this, &QAbstractItemModel::modelReset, this, &TGridColumnsProxy::MapColumns);
    connect(this, &QAbstractItemModel::columnsInserted, this, &TGridColumnsProxy::MapColumns);
    connect(this, &QAbstractItemModel::columnsRemoved, this, &TGridColumnsProxy::MapColumns);
}

void TGridColumnsProxy::SetColumns(const QVector<TGridColumn>& columns) {
    FColumns = columns;
    MapColumns();
}

void TGridColumnsProxy::MapColumns() {
    FBySource.clear();
    if (!sourceModel())
        return;
    for (int source = 0; source < sourceModel()->columnCount(); ++source) {
        const QString field = sourceModel()->headerData(source, Qt::Horizontal, Qt::DisplayRole).toString();
        for (int i = 0; i < FColumns.size(); ++i)
            if (FColumns.at(i).FieldName.compare(field, Qt::CaseInsensitive) == 0)
                FBySource.insert(source, i);
    }
}

const TGridColumn* TGridColumnsProxy::ColumnOf(int sourceColumn) const {
    const auto found = FBySource.constFind(sourceColumn);
    // The pointer points into FColumns and no longer holds once SetColumns assigns a new list.
    return found == FBySource.constEnd() ? nullptr : &FColumns.at(*found);
}

QVariant TGridColumnsProxy::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        if (const TGridColumn* column = ColumnOf(section))
            return column->Title;
    return QIdentityProxyModel::headerData(section, orientation, role);
}

QVariant TGridColumnsProxy::data(const QModelIndex& index, int role) const {
    if (role == Qt::TextAlignmentRole)
        if (const TGridColumn* column = ColumnOf(index.column()))
            return QVariant::fromValue(column->Alignment);
    return QIdentityProxyModel::data(index, role);
}
