#pragma once

#include <QAbstractTableModel>
#include <QPointer>

class TMemTable;

// A table model over an in-memory table, for the grids: one row per visible
// record, one column per field definition (header: the field name), values
// for DisplayRole and EditRole in their natural Qt form (memo as text, dates
// as QDate, QTime and QDateTime). It follows the table's notifications. It is
// read-only unless made editable.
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

    // Editing, off by default. An edited value is stored in its record at
    // once (Edit, the value, Post); an empty text stores null in a field that
    // is not text. A value the field refuses cancels the change and raises
    // the table's error.
    bool Editable() const { return FEditable; }
    void SetEditable(bool value) { FEditable = value; }
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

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
    bool FEditable = false;
    int FRemovingAt = -1;
};
