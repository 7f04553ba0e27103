/*
 * Lays the grid's column list over a table model without moving any column. MapColumns pairs each
 * source column with a list entry by its header text, and headerData and data then take titles,
 * alignment, font, colour and wrapping from that entry. The pairing lives in two hashes, which
 * must be rebuilt whenever the list or the source's columns change; the constructor and SetColumns
 * arrange that.
 */
#include "widgets/grid/TGridColumnsProxy.h"

TGridColumnsProxy::TGridColumnsProxy(QObject* parent) : QIdentityProxyModel(parent) {
    // These are the proxy's own signals, which pass on the source's. Setting a source model resets
    // the proxy, so the pairing is also built when the source is first given.
    connect(this, &QAbstractItemModel::modelReset, this, &TGridColumnsProxy::MapColumns);
    connect(this, &QAbstractItemModel::columnsInserted, this, &TGridColumnsProxy::MapColumns);
    connect(this, &QAbstractItemModel::columnsRemoved, this, &TGridColumnsProxy::MapColumns);
}

void TGridColumnsProxy::SetColumns(const QVector<TGridColumn>& columns) {
    FColumns = columns;
    MapColumns();
    // Every cell and title may look different under the new list, so views are told to repaint
    // them all. The guards skip the ranges an empty model would give.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void TGridColumnsProxy::MapColumns() {
    FBySource.clear();
    FByItem.clear();
    if (!sourceModel())
        return;
    for (int source = 0; source < sourceModel()->columnCount(); ++source) {
        const QString field =
            sourceModel()->headerData(source, Qt::Horizontal, Qt::DisplayRole).toString();
        // The first entry not already taken wins. Two source columns with the same name therefore
        // pair with two matching entries in list order, and a surplus one stays unlisted.
        for (int i = 0; i < FColumns.size(); ++i)
            if (!FByItem.contains(i) &&
                FColumns.at(i).FieldName.compare(field, Qt::CaseInsensitive) == 0) {
                FBySource.insert(source, i);
                FByItem.insert(i, source);
                break;
            }
    }
}

const TGridColumn* TGridColumnsProxy::ColumnOf(int sourceColumn) const {
    const auto found = FBySource.constFind(sourceColumn);
    return found == FBySource.constEnd() ? nullptr : &FColumns.at(*found);
}

int TGridColumnsProxy::ItemOf(int sourceColumn) const {
    return FBySource.value(sourceColumn, -1);
}

int TGridColumnsProxy::SourceOf(int item) const {
    return FByItem.value(item, -1);
}

QVariant TGridColumnsProxy::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        // The row's place among the rows shown, whatever the models below
        // number it.
        if (role == Qt::DisplayRole)
            return section >= 0 && section < rowCount() ? QVariant(section + 1) : QVariant();
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    }
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        if (const TGridColumn* column = ColumnOf(section))
            return column->Title;
    return QIdentityProxyModel::headerData(section, orientation, role);
}

QVariant TGridColumnsProxy::data(const QModelIndex& index, int role) const {
    const TGridColumn* column = index.isValid() ? ColumnOf(index.column()) : nullptr;
    if (column) {
        switch (role) {
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(column->Alignment);
        case Qt::FontRole:
            return column->Font ? QVariant(*column->Font) : QVariant();
        case Qt::BackgroundRole:
            return column->Color.isValid() ? QVariant(column->Color) : QVariant();
        case WordWrapRole:
            return column->WordWrap;
        default:
            break;
        }
    } else if (role == WordWrapRole) {
        return false;
    }
    return QIdentityProxyModel::data(index, role);
}
