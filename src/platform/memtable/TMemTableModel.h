#pragma once

#include <QAbstractTableModel>
#include <QPointer>

class TMemTable;

// A read-only table model over an in-memory table, for the grids: one row per
// visible record, one column per field definition (header: the field name),
// values for DisplayRole and EditRole in their natural Qt form (memo as text,
// dates as QDate, QTime and QDateTime). It follows the table's notifications.
class TMemTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit TMemTableModel(TMemTable* table, QObject* parent = nullptr);

    TMemTable* Table() const { return FTable; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    void TableReset();
    void TableRowInserted(int recNo);
    void TableRowRemoved(int recNo);
    void TableRowChanged(int recNo);
    int TableRows() const;
    int TableColumns() const;
    // The table row of a row as the views know it: while a row insertion or
    // removal is being announced, the views still see the rows as they were.
    int TableRow(int row) const;

    QPointer<TMemTable> FTable;
    // The shape the attached views know; the table has already changed when
    // it notifies, so the model answers from these until it has told them.
    int FRows = 0;
    int FColumns = 0;
    int FInsertingAt = -1;
    int FRemovingAt = -1;
};
