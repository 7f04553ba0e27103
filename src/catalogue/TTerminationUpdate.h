#pragma once

#include "catalogue/TCatalogStatus.h"
#include "catalogue/TUdbChart.h"

#include <QVector>

class TBusyIndicator;
class TDatabase;
class TMemTable;
class TQuery;
class TUdbChartIndex;

// "Update terminations/reissues": in one run of the connection's write
// transaction, sets the TERMINATED flag of every chart of the admiralty's
// chart table to the OLD of the first catalogue server row with its prefix,
// number and suffix (charts the server does not list stay as they are),
// lists each change in the terms table, then adds the server's new charts
// (TUdbChartImport). Any failure rolls back everything of the run and passes
// on unchanged; the terms table may then list changes that were undone.
class TTerminationUpdate {
  public:
    TTerminationUpdate(TDatabase& database, TMemTable& dbCatalog, TMemTable& terms);

    static QString UpdateStatement();

    // Shows "CALCULATING..." on busy for the whole command and "Termination
    // checked: %d of %d" after every chart, then lets the window process
    // pending messages. Returns the number of charts added; nothing happens
    // when the chart table is empty.
    int Run(const QVector<TUdbChart>& rows, const TCatalogStatus& status, TBusyIndicator* busy,
            bool showMessage);

  private:
    int UpdateAll(const QVector<TUdbChart>& rows, const TCatalogStatus& status, bool showMessage);
    void CheckChart(const TUdbChartIndex& index, TQuery& update);
    void StoreTerminated(TQuery& update, bool terminated);
    void ListChange(bool terminated);

    TDatabase& FDataBase;
    TMemTable& FDBCatalog;
    TMemTable& FTerms;
};
