#pragma once

#include "widgets/grid/TGridColumn.h"

#include <QHash>
#include <QIdentityProxyModel>
#include <QVector>

// Gives the columns of a table model the titles, alignment, font and colour
// of the grid's column list, and numbers the rows from 1 in the vertical
// header whatever rows lie below. Columns not in the list keep the field
// name.
class TGridColumnsProxy : public QIdentityProxyModel {
    Q_OBJECT
  public:
    // Whether a cell's text wraps (bool), asked for by the grid's delegate.
    static constexpr int WordWrapRole = Qt::UserRole + 1;

    explicit TGridColumnsProxy(QObject* parent = nullptr);
    // Source column of each listed field is found by the header's field name.
    void SetColumns(const QVector<TGridColumn>& columns);
    // The list entry of a source column, or nullptr.
    const TGridColumn* ColumnOf(int sourceColumn) const;
    // Index in the list of a source column's entry, or -1.
    int ItemOf(int sourceColumn) const;
    // Source column showing a list entry, or -1 when the field is missing.
    int SourceOf(int item) const;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QVariant data(const QModelIndex& index, int role) const override;

  private:
    void MapColumns();
    QVector<TGridColumn> FColumns;
    QHash<int, int> FBySource; // source column -> index in FColumns
    QHash<int, int> FByItem;   // index in FColumns -> source column
};
