#pragma once

#include <QString>
#include <QVector>

class TDatabase;

// The visible admiralties in the database's natural order, with a current
// row: the current admiralty of the journal.
class TAdmiraltyList {
  public:
    struct Row {
        QString Id;
        QString Caption;
    };

    void Open(TDatabase& database);
    void Close();
    bool IsOpen() const { return FOpen; }
    const QVector<Row>& Rows() const { return FRows; }
    int CurrentIndex() const { return FCurrent; }
    // The current admiralty's identifier; empty when closed or empty.
    QString CurrentId() const;
    // Makes the row with that identifier current; false (and no move) when
    // there is none.
    bool Locate(const QString& id);

  private:
    QVector<Row> FRows;
    int FCurrent = -1;
    bool FOpen = false;
};
