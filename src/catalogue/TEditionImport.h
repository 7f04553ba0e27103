#pragma once

#include "catalogue/TCatalogStatus.h"

class TDatabase;
class TMemTable;

// "Import new editions": stores every row of the new-editions table in
// EDITIONS (chart CHART_ID, date PUBLISHED; the database gives the edition
// its identifier) in one run of the connection's write transaction. A row
// without a chart fails on the reference of EDITIONS.CHART, so the whole
// import fails and nothing of it stays.
class TEditionImport {
  public:
    static QString InsertStatement();

    // Shows "Imported %d/%d charts to database." after every row; with
    // showMessage, "Import edition successfuly done!" after the commit.
    // Returns the number of editions stored. Any failure after the start
    // rolls back and raises "Failed to import charts publications" with the
    // failure as its cause; a write transaction that is already running is
    // refused unchanged and left alone.
    static int Run(TDatabase& database, TMemTable& newEditions, const TCatalogStatus& status,
                   bool showMessage);

  private:
    static int StoreAll(TDatabase& database, TMemTable& newEditions, const TCatalogStatus& status);
};
