#include "journal/TJournal.h"

// The journal statement: for a collection, an admiralty and a range of
// weeks, one row per chart, NtM year and applicable edition.
//
// The entries inside NOTES_ID_LIST and NOTES_LIST come out in the order in
// which the engine's grouping sort leaves rows of equal keys, and that order
// depends on the rows fed to it, their order and their layout. So the
// grouping and everything after it stay as they are, fed the period's note
// links in link order. The savings are all before it: only links to the
// collection's charts go on to the applicable-edition lookup and the sort by
// link, and the join with the edition found keeps that order without a
// second sort. The test for a link's chart is a subquery, not a join: a
// joined stream would widen the rows the grouping sorts, and with them the
// order of equal keys. The subquery finds the chart by its own index alone
// ("||''" keeps the engine from also walking the collection's index for
// every link).
//
// The chart's PREVIOUS text and the two lists leave the engine as text with
// their row when they hold up to 4000 characters; only a longer one comes as
// a blob, in the column of the same name ending in "_LONG". The client reads
// a blob with round trips of its own, for every row on a server.
QString TJournal::Statement() {
    return QStringLiteral(
        R"SQL(SELECT
  CHART_INFO.CHART_ID,
  CHART_INFO.COLLECTION_ID,
  CHART_INFO.CORRECTED_TO_ID,
  CHART_INFO.ON_BOARD,
  CHART_INFO.CORRECTED_TO_NUMBER,
  CHART_INFO.CORRECTED_TO_YEAR,
  CHART_INFO.CHART_PREFIX,
  CHART_INFO.CHART_NUMBER,
  CHART_INFO.CHART_SUFFIX,
  CHART_INFO.CHART_SCALE,
  CHART_INFO.CHART_LLAT,
  CHART_INFO.CHART_LLNG,
  CHART_INFO.CHART_RLAT,
  CHART_INFO.CHART_RLNG,
  CHART_INFO.FOLIO_ID,
  CHART_INFO.CHART_TERMINATED,
  CHART_INFO.CHART_TERM_DATE,
  /*Texts that fit go out with their row; longer ones as blobs*/
  CASE WHEN CHAR_LENGTH(CHART_INFO.CHART_PREVIOUS) <= 4000 THEN CAST(CHART_INFO.CHART_PREVIOUS AS VARCHAR(4000)) END as CHART_PREVIOUS,
  CASE WHEN CHAR_LENGTH(CHART_INFO.CHART_PREVIOUS) > 4000 THEN CHART_INFO.CHART_PREVIOUS END as CHART_PREVIOUS_LONG,
  CHART_INFO.ADMIRALTY_ID,
  CHART_INFO.FOLIO_NUMBER,
  CHART_INFO.FOLIO_SUFFIX,
  CHART_INFO.CORRECTED_TO,
  CHART_INFO.FOLIO_FULLNUMBER,
  CHART_INFO.ISSUE_YEAR,
  CHART_INFO.EDITION_ID,
  CHART_INFO.CHART_PUBLISHED,
  CHART_INFO.EDITION_YEAR,
  CASE WHEN CHAR_LENGTH(CHART_INFO.NOTES_ID_LIST) <= 4000 THEN CAST(CHART_INFO.NOTES_ID_LIST AS VARCHAR(4000)) END as NOTES_ID_LIST,
  CASE WHEN CHAR_LENGTH(CHART_INFO.NOTES_ID_LIST) > 4000 THEN CHART_INFO.NOTES_ID_LIST END as NOTES_ID_LIST_LONG,
  CASE WHEN CHAR_LENGTH(CHART_INFO.NOTES_LIST) <= 4000 THEN CAST(CHART_INFO.NOTES_LIST AS VARCHAR(4000)) END as NOTES_LIST,
  CASE WHEN CHAR_LENGTH(CHART_INFO.NOTES_LIST) > 4000 THEN CHART_INFO.NOTES_LIST END as NOTES_LIST_LONG,
  CHART_INFO.CHART_CAPTION,
  CHART_INFO.FOLIO_CAPTION,
  ADMIRALTIES.CAPTION as ADMIRALTY_CAPTION
FROM
  (SELECT
    CHART_INFO.*,
    FOLIOS.CAPTION as FOLIO_CAPTION
  FROM
    (SELECT
      CHART_INFO.*,
      CHARTS.CAPTION as CHART_CAPTION
    FROM
      (SELECT
        COLLECTION.*,
        COLLECTION.CORRECTED_TO_NUMBER||'/'||COLLECTION.CORRECTED_TO_YEAR as CORRECTED_TO,
        COLLECTION.FOLIO_NUMBER||COLLECTION.FOLIO_SUFFIX as FOLIO_FULLNUMBER,
        NOTES_COLLECTION.ISSUE_YEAR as ISSUE_YEAR,
        NOTES_COLLECTION.EDITION_ID,
        NOTES_COLLECTION.CHART_PUBLISHED,
        EXTRACT(YEAR FROM NOTES_COLLECTION.CHART_PUBLISHED) as EDITION_YEAR,
        /*
        NOTES_COLLECTION.EDITION_YEAR as EDITION_YEAR,
        NOTES_COLLECTION.CHART_PUBLISHED as CHART_PUBLISHED,   */
        /*Cut all note reference for sorting on client side*/
        LIST(SUBSTRING(NOTES_COLLECTION.NOTE_REF FROM 1 FOR CHAR_LENGTH(NOTES_COLLECTION.NOTE_REF) - 3),';') as NOTES_ID_LIST,
        LIST(NOTES_COLLECTION.NOTE_NUMBER||'/'||NOTES_COLLECTION.ISSUE_NUMBER, '; ') as NOTES_LIST
      FROM
          /*Select folio information*/
         (SELECT
            COLLECTION.*,
            FOLIOS.ADMIRALTY as ADMIRALTY_ID,
            FOLIOS.NUMBER as FOLIO_NUMBER,
            FOLIOS.SUFFIX as FOLIO_SUFFIX
         FROM
            /*Select chart information*/
            (SELECT
              COLLECTION.CHART_ID,
              COLLECTION.COLLECTION_ID,
              COLLECTION.CORRECTED_TO_ID,
              COLLECTION.ON_BOARD,
              COLLECTION.CORRECTED_TO_NUMBER as CORRECTED_TO_NUMBER,
              COLLECTION.CORRECTED_TO_YEAR as CORRECTED_TO_YEAR,
              CHARTS.prefix as CHART_PREFIX,
              CHARTS.NUMBER as CHART_NUMBER,
              CHARTS.SUFFIX as CHART_SUFFIX,
              CHARTS.SCALE as CHART_SCALE,
              CHARTS.LLAT as CHART_LLAT,
              CHARTS.LLNG as CHART_LLNG,
              CHARTS.RLAT as CHART_RLAT,
              CHARTS.RLNG as CHART_RLNG,
              CHARTS.FOLIO as FOLIO_ID,
              CHARTS.TERMINATED as CHART_TERMINATED,
              CHARTS.TERMINATION_DATE as CHART_TERM_DATE,
              CHARTS.PREVIOUS as CHART_PREVIOUS
            FROM
              /*Get collection chart list*/
              (SELECT
                 COLLECTION.CHART_ID,
                 COLLECTION.COLLECTION_ID,
                 COLLECTION.CORRECTED_TO_ID,
                 COLLECTION.CORRECTED_TO_NUMBER,
                 COLLECTION.ISSUE_ID,
                 COLLECTION.ON_BOARD,
                 ISSUES."YEAR" as CORRECTED_TO_YEAR
               FROM
                 (SELECT
                   COLLECTION.*,
                   EDITIONS.PUBLISHED as ON_BOARD
                 FROM
                   (SELECT
                     COLLECTION_REFS.CHART as CHART_ID,
                     COLLECTION_REFS.ID as COLLECTION_ID,
                     COLLECTION_REFS.CORRECTED_TO as CORRECTED_TO_ID,
                     COLLECTION_REFS.EDITION as EDITION_ID,
                     NOTES.NUMBER as CORRECTED_TO_NUMBER,
                     NOTES.ISSUE as ISSUE_ID
                   FROM
                     COLLECTION_REFS
                   LEFT OUTER JOIN
                     NOTES
                   ON
                     COLLECTION_REFS.CORRECTED_TO = NOTES.ID
                   WHERE COLLECTION = :COLLECTION) as COLLECTION
                 LEFT OUTER JOIN
                   EDITIONS
                 ON EDITIONS.ID = COLLECTION.EDITION_ID
                ) as COLLECTION

              LEFT OUTER JOIN
                ISSUES
              ON COLLECTION.ISSUE_ID = ISSUES.ID) as COLLECTION
            LEFT OUTER JOIN
              CHARTS
            ON COLLECTION.CHART_ID = CHARTS.ID) as COLLECTION
          LEFT OUTER JOIN
            FOLIOS
          ON COLLECTION.FOLIO_ID = FOLIOS.ID
          WHERE FOLIOS.ADMIRALTY = :ADMIRALTY_ID) as COLLECTION
      JOIN
        /*Get reference between chart edition and note*/
        (SELECT
          NOTES.NOTE_ID as NOTE_ID,
          NOTES.NOTE_NUMBER as NOTE_NUMBER,
          NOTES.NOTE_CANCELED as NOTE_CANCELED,
          NOTES.ISSUE_ID as ISSUE_ID,
          NOTES.ISSUE_NUMBER as ISSUE_NUMBER,
          NOTES.ISSUE_YEAR as ISSUE_YEAR,
          NOTES.ADMIRALTY_ID as ADMIRALTY_ID,
          NOTES.CHART_ID as CHART_ID,
          NOTES.NOTE_REF as NOTE_REF,
          EDITIONS.ID as EDITION_ID,
          EDITIONS.PUBLISHED as CHART_PUBLISHED
        FROM
          /*Assign references "notes <-> charts"*/
          (SELECT
            NOTES.NOTE_ID as NOTE_ID,
            NOTES.NOTE_NUMBER as NOTE_NUMBER,
            NOTES.NOTE_CANCELED as NOTE_CANCELED,
            NOTES.ISSUE_ID as ISSUE_ID,
            NOTES.ISSUE_NUMBER as ISSUE_NUMBER,
            NOTES.ISSUE_YEAR as ISSUE_YEAR,
            NOTES.ADMIRALTY_ID as ADMIRALTY_ID,
            NOTE_REFS.CHART as CHART_ID,
            NOTE_REFS.ID as NOTE_REF,
            (SELECT FIRST 1 ID FROM EDITIONS WHERE (CHART = NOTE_REFS.CHART) AND ((NOTES.ISSUE_YEAR * 100 + NOTES.ISSUE_NUMBER) >= (EXTRACT(YEAR FROM PUBLISHED) * 100 + EXTRACT(WEEK FROM PUBLISHED))) ORDER BY PUBLISHED DESC) as EDITION_ID
          FROM
            /*Select all notes for issues of selected period*/
            (SELECT
              NOTES.ID as NOTE_ID,
              NOTES.NUMBER as NOTE_NUMBER,
              NOTES.CANCELED as NOTE_CANCELED,
              ISSUES.ISSUE_ID as ISSUE_ID,
              ISSUES.ISSUE_NUMBER as ISSUE_NUMBER,
              ISSUES.ISSUE_YEAR as ISSUE_YEAR,
              ISSUES.ADMIRALTY_ID as ADMIRALTY_ID
            FROM
              NOTES
            JOIN
              /*Select all issues for period*/
              (SELECT
                ISSUES.ID AS ISSUE_ID,
                ISSUES.NUMBER as ISSUE_NUMBER,
                ISSUES."YEAR" as ISSUE_YEAR,
                ISSUES.ADMIRALTY as ADMIRALTY_ID
              FROM
                ISSUES
              WHERE
                ((:FROM_YEAR*100+:FROM_NUM) <= (ISSUES."YEAR"*100+NUMBER)) AND
                ((ISSUES."YEAR"*100+NUMBER) <= (:TO_YEAR*100+:TO_NUM))) as ISSUES
            ON NOTES.ISSUE = ISSUES.ISSUE_ID) as NOTES
          JOIN
            NOTE_REFS
          ON NOTES.NOTE_ID = NOTE_REFS.NOTE
          /*Only links to the collection's charts can join below*/
          WHERE NOTE_REFS.CHART IN
            (SELECT COLLECTION_REFS.CHART FROM COLLECTION_REFS
             WHERE COLLECTION_REFS.COLLECTION||'' = :COLLECTION)
          ORDER BY NOTE_REFS.ID) as NOTES
        LEFT OUTER JOIN
          EDITIONS
        ON NOTES.EDITION_ID = EDITIONS.ID) as NOTES_COLLECTION
      ON COLLECTION.CHART_ID = NOTES_COLLECTION.CHART_ID
      GROUP BY
        COLLECTION.CHART_ID,
        COLLECTION.COLLECTION_ID,
        COLLECTION.CORRECTED_TO_ID,
        COLLECTION.CORRECTED_TO_NUMBER,
        COLLECTION.CORRECTED_TO_YEAR,
        COLLECTION.CHART_NUMBER,
        COLLECTION.CHART_PREFIX,
        COLLECTION.CHART_SUFFIX,
        COLLECTION.CHART_SCALE,
        COLLECTION.CHART_LLAT,
        COLLECTION.CHART_LLNG,
        COLLECTION.CHART_RLAT,
        COLLECTION.CHART_RLNG,
        COLLECTION.FOLIO_ID,
        COLLECTION.CHART_TERMINATED,
        COLLECTION.CHART_TERM_DATE,
        COLLECTION.CHART_PREVIOUS,
        COLLECTION.ADMIRALTY_ID,
        COLLECTION.FOLIO_NUMBER,
        COLLECTION.FOLIO_SUFFIX,
        COLLECTION.ON_BOARD,
        NOTES_COLLECTION.ISSUE_YEAR,
        NOTES_COLLECTION.EDITION_ID,
        NOTES_COLLECTION.CHART_PUBLISHED) as CHART_INFO
   JOIN
      CHARTS
    ON CHART_INFO.CHART_ID = CHARTS.ID) as CHART_INFO
 JOIN
    FOLIOS
  ON CHART_INFO.FOLIO_ID = FOLIOS.ID) as CHART_INFO
JOIN
  ADMIRALTIES
ON CHART_INFO.ADMIRALTY_ID = ADMIRALTIES.ID
ORDER BY CHART_NUMBER, FOLIO_NUMBER, EDITION_YEAR, ISSUE_YEAR;
)SQL");
}
