/*
 * Finds the listing rows whose chart has no edition with the same publication date in the
 * database, and copies them into the new-editions table. Search first builds two lookups:
 * FEditions groups each database edition's chart id and date under its chart number and suffix,
 * and FChartNumbers maps chart id to chart number. Each listing row then looks up its key, and it
 * is new when no edition under that key shares its date. Run disables the controls of three tables
 * during the scan and turns any failure into one message.
 */
#include "catalogue/TNewEditionSearch.h"

#include "base/TException.h"
#include "base/TFormat.h"
#include "platform/memtable/TDisabledControls.h"
#include "platform/memtable/TMemTable.h"

namespace {

// A null text counts as empty text, a null number as 0.
QString Text(const QVariant& value) {
    // A null and an empty suffix therefore give the same key.
    return value.isNull() ? QStringLiteral("") : value.toString();
}

qint64 Number(const QVariant& value) {
    return value.isNull() ? 0 : value.toLongLong();
}

// Dates compare by their day; a null date equals only a null date.
bool SameDate(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.toDate() == b.toDate();
}

} // namespace

TNewEditionSearch::TNewEditionSearch(TMemTable& catalog, TMemTable& dbEditions,
                                     TMemTable& dbCatalog, TMemTable& newEditions)
    : FCatalog(catalog), FDBEditions(dbEditions), FDBCatalog(dbCatalog), FNewEditions(newEditions) {
}

// The controls of the catalogue, editions and new-editions tables stay disabled until Run returns
// or throws; the database catalogue table is not among them.
void TNewEditionSearch::Run(const TCatalogStatus& status) {
    const TDisabledControls catalogOff(FCatalog);
    const TDisabledControls editionsOff(FDBEditions);
    const TDisabledControls newEditionsOff(FNewEditions);
    try {
        Search(status);
    } catch (...) {
        // Raised inside the handler, so the search's own failure stays reachable as Previous.
        throw TException(QStringLiteral("Calculating chart edition failed!"));
    }
}

void TNewEditionSearch::Search(const TCatalogStatus& status) {
    FNewEditions.EmptyTable();
    const int count = FCatalog.RecordCount();
    // An empty listing leaves the new-editions table empty and reports no progress.
    if (count == 0)
        return;
    IndexEditions();
    IndexChartNumbers();
    // When the database has no editions at all, no row counts as new: Missing is never called,
    // found stays 0, and progress is still reported for every row.
    const bool haveEditions = FDBEditions.RecordCount() > 0;
    int found = 0;
    for (int recNo = 0; recNo < count; ++recNo) {
        QString chartId;
        if (haveEditions && Missing(recNo, chartId)) {
            ++found;
            AppendNewEdition(recNo, chartId);
        }
        if (status)
            status(TFormat::Format(
                QStringLiteral(
                    "Validated %d/%d charts at database catalog, new editions count: %d"),
                {recNo + 1, count, found}));
    }
}

void TNewEditionSearch::IndexEditions() {
    FEditions.clear();
    const int number = FDBEditions.FieldIndex(QStringLiteral("NUMBER"));
    const int suffix = FDBEditions.FieldIndex(QStringLiteral("SUFFIX"));
    const int id = FDBEditions.FieldIndex(QStringLiteral("ID"));
    const int published = FDBEditions.FieldIndex(QStringLiteral("PUBLISHED"));
    for (int recNo = 0; recNo < FDBEditions.RecordCount(); ++recNo) {
        const TChartKey key(Number(FDBEditions.RecordValue(recNo, number)),
                            Text(FDBEditions.RecordValue(recNo, suffix)));
        // A key may hold several editions; they keep the order of the editions table.
        FEditions[key].append(
            {Text(FDBEditions.RecordValue(recNo, id)), FDBEditions.RecordValue(recNo, published)});
    }
}

void TNewEditionSearch::IndexChartNumbers() {
    FChartNumbers.clear();
    const int id = FDBCatalog.FieldIndex(QStringLiteral("ID"));
    const int number = FDBCatalog.FieldIndex(QStringLiteral("NUMBER"));
    // The table is walked backwards and insert replaces an existing id, so when ids repeat, the
    // first row in table order wins.
    for (int recNo = FDBCatalog.RecordCount() - 1; recNo >= 0; --recNo)
        FChartNumbers.insert(Text(FDBCatalog.RecordValue(recNo, id)),
                             FDBCatalog.RecordValue(recNo, number).toString());
}

// A null chart number reads as 0. chartId ends as the id of the last edition examined: for key
// (12345, "A") with editions 7 dated 2010 and 9 dated 2015, a row dated 2020 is missing with
// chartId "9". A key without editions leaves chartId empty.
bool TNewEditionSearch::Missing(int recNo, QString& chartId) const {
    const TChartKey key(Number(Listing(recNo, QStringLiteral("CHART_NUMBER"))),
                        Text(Listing(recNo, QStringLiteral("CHART_SUFFIX"))));
    const QVariant published = Listing(recNo, QStringLiteral("PUBLISHED"));
    chartId.clear();
    for (const TEdition& edition : FEditions.value(key)) {
        chartId = edition.ChartId;
        if (SameDate(edition.Published, published))
            return false;
    }
    return true;
}

// A row that cannot be stored is left out; the count of found rows keeps it.
void TNewEditionSearch::AppendNewEdition(int recNo, const QString& chartId) {
    FNewEditions.Append();
    try {
        for (const char* field :
             {"CHART_NUMBER", "CHART_SUFFIX", "FOLIO_NUMBER", "FOLIO_SUFFIX", "PUBLISHED"})
            FNewEditions.SetValue(QLatin1String(field), Listing(recNo, QLatin1String(field)));
        // No chart found: the identifier stays empty (null).
        FNewEditions.SetValue(QStringLiteral("CHART_ID"),
                              chartId.isEmpty() ? QVariant() : QVariant(chartId));
        // An empty chartId finds a chart number only if some database catalogue row has a null or
        // empty ID.
        const auto number = FChartNumbers.constFind(chartId);
        if (number != FChartNumbers.constEnd())
            FNewEditions.SetValue(QStringLiteral("CHART"), *number);
        FNewEditions.Post();
    } catch (...) {
        FNewEditions.Cancel();
    }
}

// The field index is looked up again on every call.
QVariant TNewEditionSearch::Listing(int recNo, const QString& field) const {
    return FCatalog.RecordValue(recNo, FCatalog.FieldIndex(field));
}
