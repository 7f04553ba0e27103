#pragma once

#include "catalogue/TCatalogStatus.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

class TMemTable;

// "Calculate": lists in the new-editions table every entry of the loaded
// listing whose chart has no edition of that date among the charts in force
// (the editions table). The result is that of walking the editions table
// from its first row for each entry: a row is the same chart when its NUMBER
// and SUFFIX equal the entry's (the prefix is not compared); the walk stops
// at the first same-chart row with the entry's date; otherwise the entry is
// listed with the ID of the last same-chart row, or an empty CHART_ID when
// there is none. The rows of one chart are found through a hash, so the
// search takes time in proportion to the rows, not their product.
class TNewEditionSearch {
  public:
    TNewEditionSearch(TMemTable& catalog, TMemTable& dbEditions, TMemTable& dbCatalog,
                      TMemTable& newEditions);

    // Raises "Calculating chart edition failed!" with the failure as its
    // cause; the new-editions table keeps the rows found before it.
    void Run(const TCatalogStatus& status);

  private:
    struct TEdition {
        QString ChartId;
        QVariant Published;
    };
    using TChartKey = QPair<qint64, QString>;

    void Search(const TCatalogStatus& status);
    void IndexEditions();
    void IndexChartNumbers();
    // The remembered identifier of the walk for listing row recNo; false
    // when the walk found the edition.
    bool Missing(int recNo, QString& chartId) const;
    void AppendNewEdition(int recNo, const QString& chartId);
    QVariant Listing(int recNo, const QString& field) const;

    TMemTable& FCatalog;
    TMemTable& FDBEditions;
    TMemTable& FDBCatalog;
    TMemTable& FNewEditions;
    QHash<TChartKey, QVector<TEdition>> FEditions;
    QHash<QString, QString> FChartNumbers; // ID -> NUMBER of the first chart with that ID
};
