#include "journal/TNoteChoices.h"

#include "platform/memtable/TMemTable.h"
#include "platform/regex/TRegex.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"

// Every notice linked to the chart, of any loaded issue, whose applicable
// edition is the edition on board.
QString TNoteChoices::Statement() {
    return QStringLiteral(
    "/*Select all notes linked with chart and last correction note identifier*/\n"
    "SELECT\n"
    "  NOTES.COLLECTION_REF,\n"
    "  NOTES.COLLECTION_ID,\n"
    "  NOTES.CORRECTED_TO_ID,\n"
    "  NOTES.CHART_ID,\n"
    "  NOTES.NOTE_REF_ID,\n"
    "  NOTES.NOTE_ID,\n"
    "  NOTES.NOTE_NUMBER,\n"
    "  -1 as NOTE_INT_NUMBER,\n"
    "  NOTES.ISSUE_ID,\n"
    "  NOTES.NOTE_CANCELED,\n"
    "  NOTES.ISSUE_NUMBER,\n"
    "  NOTES.ISSUE_YEAR,\n"
    "  NOTES.ADMIRALTY_ID,\n"
    "  ADMIRALTIES.CAPTION as ADMIRALTY_CAPTION\n"
    "FROM\n"
    "  /*Select issue information*/\n"
    "  (SELECT\n"
    "    NOTES.COLLECTION_REF,\n"
    "    NOTES.COLLECTION_ID,\n"
    "    NOTES.CORRECTED_TO_ID,\n"
    "    NOTES.CHART_ID,\n"
    "    NOTES.NOTE_REF_ID,\n"
    "    NOTES.NOTE_ID,\n"
    "    NOTES.NOTE_NUMBER,\n"
    "    NOTES.ISSUE_ID,\n"
    "    NOTES.NOTE_CANCELED,\n"
    "    ISSUES.NUMBER as ISSUE_NUMBER,\n"
    "    ISSUES.\"YEAR\" as ISSUE_YEAR,\n"
    "    ISSUES.ADMIRALTY as ADMIRALTY_ID\n"
    "\n"
    "  FROM\n"
    "    /*Select all common information about noties of selected chart*/\n"
    "    (SELECT\n"
    "      NOTE_REFS.COLLECTION_REF,\n"
    "      NOTE_REFS.COLLECTION_ID,\n"
    "      NOTE_REFS.CORRECTED_TO_ID,\n"
    "      NOTE_REFS.CHART_ID,\n"
    "      NOTE_REFS.NOTE_REF_ID,\n"
    "      NOTE_REFS.NOTE_ID,\n"
    "      NOTES.NUMBER as NOTE_NUMBER,\n"
    "      NOTES.ISSUE as ISSUE_ID,\n"
    "      NOTES.CANCELED as NOTE_CANCELED\n"
    "    FROM\n"
    "      /*Select all notes linked with chart at collection and get last correction\n"
    "        note number*/\n"
    "      (SELECT\n"
    "        COLLECTION_REFS.COLLECTION_REF,\n"
    "        COLLECTION_REFS.COLLECTION_ID,\n"
    "        COLLECTION_REFS.CORRECTED_TO_ID,\n"
    "        NOTE_REFS.CHART_ID,\n"
    "        NOTE_REFS.NOTE_REF_ID,\n"
    "        NOTE_REFS.NOTE_ID\n"
    "      FROM\n"
    "         /*Select all chart at vessel collection*/\n"
    "         (SELECT\n"
    "           ID as COLLECTION_REF,\n"
    "           COLLECTION as COLLECTION_ID,\n"
    "           CHART as CHART_ID,\n"
    "           CORRECTED_TO as CORRECTED_TO_ID\n"
    "         FROM\n"
    "           COLLECTION_REFS\n"
    "         WHERE COLLECTION = :COLLECTION_ID) as COLLECTION_REFS\n"
    "       INNER JOIN\n"
    "         /*Select all linked notes with selected chart*/\n"
    "         (SELECT\n"
    "           NOTE_REFS.ID as NOTE_REF_ID,\n"
    "           NOTE_REFS.NOTE as NOTE_ID,\n"
    "           NOTE_REFS.CHART as CHART_ID\n"
    "         FROM\n"
    "           NOTE_REFS\n"
    "         WHERE CHART = :CHART_ID) as NOTE_REFS\n"
    "         ON COLLECTION_REFS.CHART_ID  = NOTE_REFS.CHART_ID) as NOTE_REFS\n"
    "    LEFT OUTER JOIN\n"
    "      NOTES\n"
    "    ON NOTE_REFS.NOTE_ID = NOTES.ID) as NOTES\n"
    "  LEFT OUTER JOIN\n"
    "    ISSUES\n"
    "  ON NOTES.ISSUE_ID = ISSUES.ID) as NOTES\n"
    "LEFT OUTER JOIN\n"
    "  ADMIRALTIES\n"
    "ON NOTES.ADMIRALTY_ID = ADMIRALTIES.ID\n"
    "WHERE\n"
    "  (SELECT FIRST 1 PUBLISHED FROM EDITIONS WHERE ((CHART = :CHART_ID) and ((ISSUE_YEAR*100+ISSUE_NUMBER) >= (EXTRACT(YEAR FROM PUBLISHED) * 100 + EXTRACT(WEEK FROM PUBLISHED)))) ORDER BY PUBLISHED DESC) = :ON_BOARD\n"
    "ORDER BY\n"
    "  NOTES.ISSUE_YEAR DESC, NOTES.ISSUE_NUMBER DESC, NOTES.NOTE_ID DESC\n"    );
}

void TNoteChoices::Load(TDatabase& database, const QString& collection, const QString& chart,
                        const QDateTime& onBoard, TMemTable& table) {
    TQuery query(database, database.ReadTransaction(), Statement());
    query.SetParam(QStringLiteral("COLLECTION_ID"), collection.left(20));
    query.SetParam(QStringLiteral("CHART_ID"), chart.left(20));
    query.SetParam(QStringLiteral("ON_BOARD"), onBoard.isValid() ? QVariant(onBoard) : QVariant());
    query.ExecQuery();
    table.LoadFromQuery(query, TMemTable::TLoadMode::Copy);
    Number(table);
}

// NOTE_INT_NUMBER becomes the first run of digits of the note number plus
// the issue year times 100000; rows without digits keep -1 and sort last.
void TNoteChoices::Number(TMemTable& table) {
    if (!table.Active() || table.RecordCount() == 0)
        return;
    static const TRegex digits(QStringLiteral("\\d+"));
    table.DisableControls();
    for (table.First(); !table.Eof(); table.Next()) {
        const TRegex::TMatch match = digits.Search(table.AsString(QStringLiteral("NOTE_NUMBER")));
        if (!match.Found)
            continue;
        bool ok = false;
        const qint64 number = match.Group(0).toLongLong(&ok);
        table.SetValue(QStringLiteral("NOTE_INT_NUMBER"),
                       (ok ? number : 0) + qint64(table.AsInteger(QStringLiteral("ISSUE_YEAR"))) * 100000);
        table.Post();
    }
    table.SortOnFields({QStringLiteral("NOTE_INT_NUMBER")}, true, true);
    table.First();
    table.EnableControls();
}
