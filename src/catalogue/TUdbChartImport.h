#pragma once

#include "catalogue/TUdbChart.h"

#include <QPair>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>

class TDatabase;
class TMemTable;
class TQuery;

// ImportNewCharts: adds to CHARTS, in the connection's write transaction that
// the caller has started, every chart of the catalogue server that the
// admiralty's chart table lacks (by ID, the server's key followed by "-RU")
// and that the server does not mark old, and appends it to that table too.
// A chart that cannot be stored ends the import with its error; the caller
// rolls back.
class TUdbChartImport {
  public:
    TUdbChartImport(TDatabase& database, TMemTable& dbCatalog);

    // Returns the number of charts added. With showMessage, and at least one
    // added, shows "Найдены %d новые карты: %s" with the count and the chart
    // numbers, each followed by ";".
    int ImportNewCharts(const QVector<TUdbChart>& rows, bool showMessage);
    // The chart numbers added by the last run, each followed by ";".
    QString AddedList() const { return FAddedList; }

    static QString ChartId(const TUdbChart& row);
    static QString FolioId(const TUdbChart& row);
    static QString InsertStatement();

  private:
    void IndexCatalog();
    using TColumnValue = QPair<QString, QVariant>;
    // Stores the chart in CHARTS and in the chart table.
    void Store(TQuery& insert, const TUdbChart& row);
    // The CHARTS columns the server's chart fills, with their values.
    static QVector<TColumnValue> ChartColumns(const TUdbChart& row);

    TDatabase& FDataBase;
    TMemTable& FDBCatalog;
    QSet<QString> FIds;
    QString FAddedList;
};
