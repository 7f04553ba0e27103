/*
 * Holds a lookup statement and fetches its rows for one chart into an owned in-memory table.
 * Setting the database or the chart closes the rows and reopens them only if they were open. Open
 * does nothing when the rows are already open or when no connected database is set.
 */
#include "collection/TChartLookup.h"

#include "platform/memtable/TMemTable.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"

TChartLookup::TChartLookup(const QString& statement)
    : FStatement(statement), FRows(std::make_unique<TMemTable>()) {}

TChartLookup::~TChartLookup() = default;

QString TChartLookup::EditionsStatement() {
    return QStringLiteral(
        "SELECT * FROM EDITIONS WHERE CHART = :CHART_ID ORDER BY PUBLISHED DESC;");
}

QString TChartLookup::NotesStatement() {
    return QStringLiteral(R"SQL(SELECT
  NOTES.*,
  ISSUES.NUMBER ISSUE_NUMBER,
  ISSUES."YEAR" as ISSUE_YEAR,
  NOTES.NUMBER||'/'||ISSUES."YEAR" as CAPTION
FROM
  (SELECT
    NOTES.*
  FROM
    (SELECT
      NOTE
    FROM
      NOTE_REFS
    WHERE CHART = :CHART_ID) as NOTE_REFS
  JOIN
    NOTES
  ON NOTES.ID = NOTE_REFS.NOTE) as NOTES
JOIN
  ISSUES
ON NOTES.ISSUE = ISSUES.ID
ORDER BY ISSUES."YEAR" DESC, ISSUES.NUMBER DESC, NOTES.NUMBER DESC)SQL");
}

void TChartLookup::SetDataBase(TDatabase* value) {
    if (value == FDataBase)
        return;
    const bool wasOpen = Active();
    Close();
    FDataBase = value;
    if (wasOpen)
        Open();
}

void TChartLookup::SetChart(const QString& value) {
    // Cut before comparing, so a longer value whose first 20 characters match the held chart
    // changes nothing.
    const QString chart = value.left(20);
    if (chart == FChart)
        return;
    const bool wasOpen = Active();
    Close();
    FChart = chart;
    if (wasOpen)
        Open();
}

void TChartLookup::Open() {
    if (Active() || !FDataBase || !FDataBase->Connected())
        return;
    // The query runs in the database's read transaction with CHART_ID bound to the held chart.
    TQuery query(*FDataBase, FDataBase->ReadTransaction(), FStatement);
    query.SetParam(QStringLiteral("CHART_ID"), FChart);
    query.ExecQuery();
    // If copying the rows fails, the table is closed so Active reports false before the exception
    // passes on.
    try {
        FRows->LoadFromQuery(query, TMemTable::TLoadMode::Copy);
    } catch (...) {
        FRows->Close();
        throw;
    }
}

void TChartLookup::Close() {
    FRows->Close();
}

void TChartLookup::Reopen() {
    Close();
    Open();
}

bool TChartLookup::Active() const {
    return FRows->Active();
}
