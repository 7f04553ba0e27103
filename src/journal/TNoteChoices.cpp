/*
 * Loads the notices a chart of a collection can be marked corrected to into a memory table and
 * gives each row a sort key. Load runs the query from Statement with the collection, chart and
 * on-board edition, copies the result into the table, then calls Number. Number fills
 * NOTE_INT_NUMBER, sorts on it and leaves the table on its first row.
 */
#include "journal/TNoteChoices.h"

#include "platform/memtable/TMemTable.h"
#include "platform/regex/TRegex.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"

// Every notice linked to the chart, of any loaded issue, whose applicable
// edition is the edition on board.
QString TNoteChoices::Statement() {
    // The outer WHERE finds, for each notice, the chart's latest edition published no later than
    // the notice's issue, comparing year*100+week. Issue 7 of 2016 gives 201607, so an edition of
    // week 3 of 2016 (201603) qualifies and one of week 9 does not. Only notices whose edition
    // equals ON_BOARD remain, and a null ON_BOARD equals nothing in SQL, so it yields no rows.
    // NOTE_INT_NUMBER starts as -1 for Number to fill.
    return QStringLiteral(
        R"SQL(/*Select all notes linked with chart and last correction note identifier*/
SELECT
  NOTES.COLLECTION_REF,
  NOTES.COLLECTION_ID,
  NOTES.CORRECTED_TO_ID,
  NOTES.CHART_ID,
  NOTES.NOTE_REF_ID,
  NOTES.NOTE_ID,
  NOTES.NOTE_NUMBER,
  -1 as NOTE_INT_NUMBER,
  NOTES.ISSUE_ID,
  NOTES.NOTE_CANCELED,
  NOTES.ISSUE_NUMBER,
  NOTES.ISSUE_YEAR,
  NOTES.ADMIRALTY_ID,
  ADMIRALTIES.CAPTION as ADMIRALTY_CAPTION
FROM
  /*Select issue information*/
  (SELECT
    NOTES.COLLECTION_REF,
    NOTES.COLLECTION_ID,
    NOTES.CORRECTED_TO_ID,
    NOTES.CHART_ID,
    NOTES.NOTE_REF_ID,
    NOTES.NOTE_ID,
    NOTES.NOTE_NUMBER,
    NOTES.ISSUE_ID,
    NOTES.NOTE_CANCELED,
    ISSUES.NUMBER as ISSUE_NUMBER,
    ISSUES."YEAR" as ISSUE_YEAR,
    ISSUES.ADMIRALTY as ADMIRALTY_ID

  FROM
    /*Select all common information about noties of selected chart*/
    (SELECT
      NOTE_REFS.COLLECTION_REF,
      NOTE_REFS.COLLECTION_ID,
      NOTE_REFS.CORRECTED_TO_ID,
      NOTE_REFS.CHART_ID,
      NOTE_REFS.NOTE_REF_ID,
      NOTE_REFS.NOTE_ID,
      NOTES.NUMBER as NOTE_NUMBER,
      NOTES.ISSUE as ISSUE_ID,
      NOTES.CANCELED as NOTE_CANCELED
    FROM
      /*Select all notes linked with chart at collection and get last correction
        note number*/
      (SELECT
        COLLECTION_REFS.COLLECTION_REF,
        COLLECTION_REFS.COLLECTION_ID,
        COLLECTION_REFS.CORRECTED_TO_ID,
        NOTE_REFS.CHART_ID,
        NOTE_REFS.NOTE_REF_ID,
        NOTE_REFS.NOTE_ID
      FROM
         /*Select all chart at vessel collection*/
         (SELECT
           ID as COLLECTION_REF,
           COLLECTION as COLLECTION_ID,
           CHART as CHART_ID,
           CORRECTED_TO as CORRECTED_TO_ID
         FROM
           COLLECTION_REFS
         WHERE COLLECTION = :COLLECTION_ID) as COLLECTION_REFS
       INNER JOIN
         /*Select all linked notes with selected chart*/
         (SELECT
           NOTE_REFS.ID as NOTE_REF_ID,
           NOTE_REFS.NOTE as NOTE_ID,
           NOTE_REFS.CHART as CHART_ID
         FROM
           NOTE_REFS
         WHERE CHART = :CHART_ID) as NOTE_REFS
         ON COLLECTION_REFS.CHART_ID  = NOTE_REFS.CHART_ID) as NOTE_REFS
    LEFT OUTER JOIN
      NOTES
    ON NOTE_REFS.NOTE_ID = NOTES.ID) as NOTES
  LEFT OUTER JOIN
    ISSUES
  ON NOTES.ISSUE_ID = ISSUES.ID) as NOTES
LEFT OUTER JOIN
  ADMIRALTIES
ON NOTES.ADMIRALTY_ID = ADMIRALTIES.ID
WHERE
  (SELECT FIRST 1 PUBLISHED FROM EDITIONS WHERE ((CHART = :CHART_ID) and ((ISSUE_YEAR*100+ISSUE_NUMBER) >= (EXTRACT(YEAR FROM PUBLISHED) * 100 + EXTRACT(WEEK FROM PUBLISHED)))) ORDER BY PUBLISHED DESC) = :ON_BOARD
ORDER BY
  NOTES.ISSUE_YEAR DESC, NOTES.ISSUE_NUMBER DESC, NOTES.NOTE_ID DESC
)SQL");
}

void TNoteChoices::Load(TDatabase& database, const QString& collection, const QString& chart,
                        const QDateTime& onBoard, TMemTable& table) {
    // Parameters are cut to 20 characters; an invalid on-board time is passed as null, which the
    // WHERE clause matches to no row.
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
    // An inactive or empty table is left untouched and unsorted.
    if (!table.Active() || table.RecordCount() == 0)
        return;
    static const TRegex digits(QStringLiteral("\\d+"));
    table.DisableControls();
    for (table.First(); !table.Eof(); table.Next()) {
        const TRegex::TMatch match = digits.Search(table.AsString(QStringLiteral("NOTE_NUMBER")));
        if (!match.Found)
            continue;
        bool ok = false;
        // A run of digits too long for 64 bits fails the conversion and counts as 0, so the key is
        // the year alone.
        const qint64 number = match.Group(0).toLongLong(&ok);
        // The year outweighs any number below 100000: note 12 of 2016 gives 201600012, above note
        // 99999 of 2015 at 201599999.
        table.SetValue(QStringLiteral("NOTE_INT_NUMBER"),
                       (ok ? number : 0) +
                           qint64(table.AsInteger(QStringLiteral("ISSUE_YEAR"))) * 100000);
        table.Post();
    }
    // Sorting comes after every row is numbered, and First puts the cursor back on the top row
    // before controls are enabled again.
    table.SortOnFields({QStringLiteral("NOTE_INT_NUMBER")}, true, true);
    table.First();
    table.EnableControls();
}
