/*
 * Builds CHARTS rows from catalogue server charts and inserts the ones the admiralty's chart table
 * lacks. ImportNewCharts first collects the table's IDs into a set. For each server row it then
 * derives the ID and skips charts that are known or old. Each remaining chart goes through one
 * insert query reused for every chart, is appended to the table with the same values, and has its
 * ID added to the set, so a server key that repeats among the rows is inserted once. The
 * anonymous-namespace helpers turn missing values into null variants.
 */
#include "catalogue/TUdbChartImport.h"

#include "base/TFormat.h"
#include "platform/memtable/TMemTable.h"
#include "platform/os/TDialogs.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"

namespace {

template <typename T> QVariant Value(const std::optional<T>& value) {
    // An empty optional becomes a null QVariant, which binds as NULL.
    return value ? QVariant::fromValue(*value) : QVariant();
}

QVariant Value(const QString& text) {
    // Only a null string becomes NULL; an empty but non-null string is kept as empty text.
    return text.isNull() ? QVariant() : QVariant(text);
}

QString NumberText(const std::optional<qint64>& number) {
    // A missing number gives a null string; 1234 gives "1234".
    return number ? QString::number(*number) : QString();
}

} // namespace

TUdbChartImport::TUdbChartImport(TDatabase& database, TMemTable& dbCatalog)
    : FDataBase(database), FDBCatalog(dbCatalog) {}

QString TUdbChartImport::InsertStatement() {
    return QStringLiteral(
        "INSERT INTO CHARTS (ID, PREFIX, NUMBER, SUFFIX, CAPTION, FOLIO, SCALE, LLAT, LLNG, RLAT, "
        "RLNG)\nVALUES(:ID, :PREFIX, :NUMBER, :SUFFIX, :CAPTION, :FOLIO, :SCALE, :LLAT, :LLNG, "
        ":RLAT, :RLNG)");
}

QString TUdbChartImport::ChartId(const TUdbChart& row) {
    // For example, IdNum 5012 gives "5012-RU". A row read without ID_NUM has IdNum 0 and so gives
    // "0-RU".
    return QString::number(row.IdNum) + QStringLiteral("-RU");
}

QString TUdbChartImport::FolioId(const TUdbChart& row) {
    // For example, folio number 12 and letter "a" give "12A-RU"; with no folio number this becomes
    // "A-RU".
    return NumberText(row.FolioCodInt) + row.FolioCod.toUpper() + QStringLiteral("-RU");
}

int TUdbChartImport::ImportNewCharts(const QVector<TUdbChart>& rows, bool showMessage) {
    IndexCatalog();
    FAddedList.clear();
    int added = 0;
    TQuery insert(FDataBase, FDataBase.WriteTransaction(), InsertStatement());
    for (const TUdbChart& row : rows) {
        // A missing OLD counts as not old, so such charts are imported.
        if (FIds.contains(ChartId(row)) || row.Old.value_or(false))
            continue;
        Store(insert, row);
        // Two added charts numbered 101 and 102 give "101;102;". A chart without a number adds
        // only ";".
        FAddedList += NumberText(row.CodInt) + QLatin1Char(';');
        ++added;
    }
    if (showMessage && added > 0)
        TDialogs::Current().MessageDlg(
            TFormat::Format(QStringLiteral("Найдены %d новые карты: %s"), {added, FAddedList}),
            TMsgDlgType::mtCustom, mbOK);
    return added;
}

void TUdbChartImport::IndexCatalog() {
    FIds.clear();
    const int id = FDBCatalog.FieldIndex(QStringLiteral("ID"));
    for (int recNo = 0; recNo < FDBCatalog.RecordCount(); ++recNo)
        FIds.insert(FDBCatalog.RecordValue(recNo, id).toString());
}

void TUdbChartImport::Store(TQuery& insert, const TUdbChart& row) {
    const QVector<TColumnValue> columns = ChartColumns(row);
    for (const TColumnValue& column : columns)
        insert.SetParam(column.first, column.second);
    insert.ExecQuery();
    // The row is appended only after ExecQuery succeeded, so a failed insert leaves the table
    // without that chart.
    FDBCatalog.Append();
    for (const TColumnValue& column : columns)
        FDBCatalog.SetValue(column.first, column.second);
    FDBCatalog.Post();
    // Adding the new ID means a later row with the same server key is skipped.
    FIds.insert(ChartId(row));
}

QVector<TUdbChartImport::TColumnValue> TUdbChartImport::ChartColumns(const TUdbChart& row) {
    return {{QStringLiteral("ID"), ChartId(row)},
            {QStringLiteral("PREFIX"), Value(row.Prefix)},
            {QStringLiteral("NUMBER"), Value(row.CodInt)},
            {QStringLiteral("SUFFIX"), Value(row.Cod)},
            {QStringLiteral("CAPTION"), Value(row.CaptionEng)},
            {QStringLiteral("FOLIO"), FolioId(row)},
            {QStringLiteral("SCALE"), Value(row.Mashtab)},
            {QStringLiteral("LLAT"), Value(row.LowLeftLatitude)},
            {QStringLiteral("LLNG"), Value(row.LowLeftLongitude)},
            {QStringLiteral("RLAT"), Value(row.UpRightLatitude)},
            {QStringLiteral("RLNG"), Value(row.UpRightLongitude)}};
}
