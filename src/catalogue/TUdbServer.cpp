/*
 * Reads charts from the catalogue server over ODBC and turns each result row into a TUdbChart. The
 * charts statement is generated from kPropertyColumns. Each entry adds one select item and one
 * left join of a typed value table under alias V followed by its number. Ordinary properties are
 * keyed by the chart's ID_NUM; folio properties are keyed by the value of the chart's folio
 * reference, alias V5. FetchCharts selects the Statement member through the connection that
 * Connect opens, and converts every row by column name.
 */
#include "catalogue/TUdbServer.h"

#include "platform/odbc/TOdbcConnectionString.h"

#include <QStringList>
#include <algorithm>
#include <vector>

namespace {

// One output column of the charts statement: a property of the chart (or of
// its folio) in a typed value table under its alias, cut to Width characters
// when Width is not 0.
struct TPropertyColumn {
    // The output column name; ChartOf reads values back by these names.
    const char* Column;
    int Alias; // the table's alias is "V" followed by this number
    const char* Table;
    bool OfFolio; // owned by the folio that property 55 of the chart names
    // The ID_PROPERTY value the join matches.
    int Property;
    // The length passed to SubString; 0 leaves the value uncut.
    int Width;
};

// In the order of the select list.
const std::vector<TPropertyColumn> kPropertyColumns = {
    {"COD_INT", 20, "UN_INTEGER", false, 100, 0},
    {"COD", 0, "UN_STRING", false, 51, 20},
    {"CAPTION", 1, "UN_STRING", false, 13, 50},
    {"FOLIO_COD_INT", 21, "UN_INTEGER", true, 100, 0},
    {"FOLIO_COD", 22, "UN_STRING", true, 51, 20},
    {"CAPTION_ENG", 2, "UN_STRING", false, 52, 50},
    {"GOD", 3, "UN_INTEGER", false, 53, 0},
    {"DATE", 4, "UN_DATE", false, 54, 0},
    {"FOLIO", 5, "UN_REFERENCE", false, 55, 0},
    {"FOLIO_NAME", 6, "UN_STRING", true, 13, 50},
    {"FULL_NAME", 7, "UN_BLOB", false, 58, 0},
    {"FULL_NAME_ENG", 8, "UN_BLOB", false, 59, 0},
    {"MASHTAB", 9, "UN_INTEGER", false, 61, 0},
    {"LOW_LEFT_LONGITUDE", 10, "UN_FLOAT", false, 218, 0},
    {"UP_RIGHT_LONGITUDE", 11, "UN_FLOAT", false, 219, 0},
    {"LOW_LEFT_LATITUDE", 12, "UN_FLOAT", false, 220, 0},
    {"UP_RIGHT_LATITUDE", 13, "UN_FLOAT", false, 221, 0},
    {"CHART_FRAME_WIDTH", 14, "UN_FLOAT", false, 714, 0},
    {"CHART_FRAME_HEIGHT", 15, "UN_FLOAT", false, 715, 0},
    {"STANDARD_LATITUDE", 16, "UN_FLOAT", false, 716, 0},
    {"LATITUDE_STEP", 17, "UN_FLOAT", false, 717, 0},
    {"LONGITUDE_STEP", 18, "UN_FLOAT", false, 718, 0},
    {"OLD", 19, "UN_BOOLEAN", false, 60, 0},
    {"NOT_CHANGE", 23, "UN_BOOLEAN", false, 419, 0},
    {"PREFIX", 114, "UN_STRING", false, 898, 20},
};

QString Alias(const TPropertyColumn& column) {
    // For example, alias 114 gives "V114".
    return QStringLiteral("V%1").arg(column.Alias);
}

QString SelectItem(const TPropertyColumn& column) {
    const QString value = Alias(column) + QStringLiteral(".\"VALUE\"");
    // COD gives `SubString( V0."VALUE", 1, 20) as COD`, while COD_INT with width 0 gives
    // `V20."VALUE" as COD_INT`.
    const QString expression =
        column.Width == 0 ? value
                          : QStringLiteral("SubString( %1, 1, %2)").arg(value).arg(column.Width);
    return QStringLiteral("%1 as %2").arg(expression, QLatin1String(column.Column));
}

// The folio's properties hang on the folio that the chart's reference names.
QString Join(const TPropertyColumn& column) {
    // Folio joins compare against V5's value, so they only work once V5 is joined before them;
    // ChartsStatement sorts the joins by alias to make that so.
    const QString owner =
        column.OfFolio ? QStringLiteral("V5.\"VALUE\"") : QStringLiteral("D.ID_NUM");
    // For example, COD_INT gives `left join UN_INTEGER V20 (NOLOCK)  on ( D.ID_NUM = V20.ID_NUM
    // and V20.ID_PROPERTY = 100 )`.
    return QStringLiteral("left join %1 %2 (NOLOCK)  on ( %3 = %2.ID_NUM and %2.ID_PROPERTY = %4 )")
        .arg(QLatin1String(column.Table), Alias(column), owner)
        .arg(column.Property);
}

} // namespace

TUdbServer::TUdbServer() = default;

TUdbServer::~TUdbServer() = default;

void TUdbServer::Connect(const QString& connectionString) {
    // The configured connection string is converted to ODBC form before opening.
    FConnection.Open(TOdbcConnectionString::ToOdbc(connectionString));
}

void TUdbServer::Disconnect() {
    FConnection.Close();
}

QVector<TUdbChart> TUdbServer::FetchCharts(const TOdbcStatement::TProgress& progress) {
    return ChartsOf(FConnection.Select(Statement, progress));
}

QVector<TUdbChart> TUdbServer::ChartsOf(const TOdbcRows& rows) {
    QVector<TUdbChart> charts;
    // The charts keep the order of the server rows, which is the order that TUdbChartIndex later
    // uses to pick the first matching row.
    charts.reserve(rows.Count());
    for (qsizetype row = 0; row < rows.Count(); ++row)
        charts.append(ChartOf(rows, row));
    return charts;
}

TUdbChart TUdbServer::ChartOf(const TOdbcRows& rows, qsizetype row) {
    TUdbChart chart;
    // A missing ID_NUM becomes 0; every other missing value stays an empty optional or a null
    // string. Only some of the selected columns are read here.
    chart.IdNum = rows.Integer(row, QStringLiteral("ID_NUM")).value_or(0);
    chart.CodInt = rows.Integer(row, QStringLiteral("COD_INT"));
    chart.Cod = rows.Text(row, QStringLiteral("COD"));
    chart.CaptionEng = rows.Text(row, QStringLiteral("CAPTION_ENG"));
    chart.FolioCodInt = rows.Integer(row, QStringLiteral("FOLIO_COD_INT"));
    chart.FolioCod = rows.Text(row, QStringLiteral("FOLIO_COD"));
    chart.Mashtab = rows.Integer(row, QStringLiteral("MASHTAB"));
    chart.LowLeftLatitude = rows.Float(row, QStringLiteral("LOW_LEFT_LATITUDE"));
    chart.LowLeftLongitude = rows.Float(row, QStringLiteral("LOW_LEFT_LONGITUDE"));
    chart.UpRightLatitude = rows.Float(row, QStringLiteral("UP_RIGHT_LATITUDE"));
    chart.UpRightLongitude = rows.Float(row, QStringLiteral("UP_RIGHT_LONGITUDE"));
    chart.Old = rows.Boolean(row, QStringLiteral("OLD"));
    chart.Prefix = rows.Text(row, QStringLiteral("PREFIX"));
    return chart;
}

QString TUdbServer::ChartsStatement() {
    QStringList lines{QStringLiteral("select D.ID_NUM,")};
    for (const TPropertyColumn& column : kPropertyColumns)
        lines << QStringLiteral("  ") + SelectItem(column) + QLatin1Char(',');
    // This removes the comma after the last select item, since the from clause comes next.
    lines.last().chop(1);
    lines << QStringLiteral("from UN_DATA D (NOLOCK)");
    std::vector<TPropertyColumn> joins = kPropertyColumns;
    // The joins are ordered by alias number so that V5, the chart's folio reference, comes before
    // the folio joins V6, V21 and V22 that use its value.
    std::stable_sort(joins.begin(), joins.end(),
                     [](const auto& a, const auto& b) { return a.Alias < b.Alias; });
    for (const TPropertyColumn& column : joins)
        lines << QStringLiteral("  ") + Join(column);
    // V22 is FOLIO_COD, so only charts whose folio letter is empty or 'A' are kept; a NULL letter
    // fails both comparisons and drops the row. Rows are ordered by the chart number, then the
    // prefix.
    lines << QStringLiteral("where D.ID_TYPE = 169 and (V22.\"VALUE\" = '' or V22.\"VALUE\" = 'A') "
                            "order by V20.\"VALUE\", V114.\"VALUE\"");
    return lines.join(QLatin1Char('\n'));
}
