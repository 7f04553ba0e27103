#pragma once

#include "journal/TJournalState.h"
#include "journal/TOrderBy.h"
#include "platform/memtable/TMemTable.h"

#include <QVariant>

class TDatabase;
class TPeriod;
class TQuery;

// The journal: for the open collection, the current admiralty and the
// period, every chart with the notices of the period that apply to it, per
// NtM year and applicable edition, in an in-memory table. The rows are
// copied from one query; on the way the notices list is put in number order
// and the corrected-to text is derived from the edition state. Edits of the
// in-memory rows are never written back.
class TJournal {
  public:
    TJournal();
    ~TJournal();

    static QString Statement();
    // The value of a column of the statement's current row. A list or text
    // too long to come as text with the row comes as a blob in the column
    // of the same name ending in "_LONG", which this reads in its place.
    static QVariant StatementValue(TQuery& query, int column);
    // A column that only carries a long text for StatementValue.
    static bool IsLongListColumn(const QString& name);
    // The 23 fields of a journal row, in order.
    static void DefineFields(TMemTable& table);
    static QStringList SortKeys(TOrderBy order);
    // The value the copy stores for one field of the query's current row.
    static QVariant AssignFieldValue(const TMemFieldDef& field, TQuery& query,
                                     const QVariant& value);

    TMemTable& Table() { return FTable; }
    const TMemTable& Table() const { return FTable; }
    // The query ran: a collection counts as open.
    bool IsOpen() const { return FQueryOpen; }
    // Reloads; the table keeps its filter and is sorted by order.
    void Refresh(TDatabase& database, const QString& collectionId, const QString& admiraltyId,
                 const TPeriod& period, TOrderBy order);
    void Sort(TOrderBy order);
    void Close();

    // State of a row of the table (visible record number).
    TJournalState StateOf(int recNo) const;

  private:
    TMemTable FTable;
    bool FQueryOpen = false;
};
