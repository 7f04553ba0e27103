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
    return QStringLiteral("SELECT\n"
                          "  NOTES.*,\n"
                          "  ISSUES.NUMBER ISSUE_NUMBER,\n"
                          "  ISSUES.\"YEAR\" as ISSUE_YEAR,\n"
                          "  NOTES.NUMBER||'/'||ISSUES.\"YEAR\" as CAPTION\n"
                          "FROM\n"
                          "  (SELECT\n"
                          "    NOTES.*\n"
                          "  FROM\n"
                          "    (SELECT\n"
                          "      NOTE\n"
                          "    FROM\n"
                          "      NOTE_REFS\n"
                          "    WHERE CHART = :CHART_ID) as NOTE_REFS\n"
                          "  JOIN\n"
                          "    NOTES\n"
                          "  ON NOTES.ID = NOTE_REFS.NOTE) as NOTES\n"
                          "JOIN\n"
                          "  ISSUES\n"
                          "ON NOTES.ISSUE = ISSUES.ID\n"
                          "ORDER BY ISSUES.\"YEAR\" DESC, ISSUES.NUMBER DESC, NOTES.NUMBER DESC");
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
    TQuery query(*FDataBase, FDataBase->ReadTransaction(), FStatement);
    query.SetParam(QStringLiteral("CHART_ID"), FChart);
    query.ExecQuery();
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
