#pragma once

#include "platform/grid/TGridColumn.h"

#include <QHash>
#include <QIdentityProxyModel>
#include <QVector>

// Gives the columns of a table model the titles and alignment of the grid's
// column list; columns not in the list keep the field name.
class TGridColumnsProxy : public QIdentityProxyModel {
    Q_OBJECT
public:
    explicit TGridColumnsProxy(QObject* parent = nullptr);
    // Source column of each listed field is found by the header's field name.
    void SetColumns(const QVector<TGridColumn>& columns);
    // The list entry of a source column, or nullptr.
    const TGridColumn* ColumnOf(int sourceColumn) const;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void MapColumns();
    QVector<TGridColumn> FColumns;
    QHash<int, int> FBySource; // source column -> index in FColumns
};
