// Filling a package from the database.
#include "exchange/TJEPackage.h"

#include "exchange/TJEPException.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"

namespace {

const QString kStatementA = QStringLiteral("SELECT * FROM ADMIRALTIES WHERE ID IN (%s);");

const QString kStatementF = QStringLiteral("SELECT * FROM FOLIOS WHERE ADMIRALTY IN (%s);");

const QString kStatementCFull =
    QStringLiteral("SELECT   CHARTS.* FROM   CHARTS JOIN   FOLIOS ON CHARTS.FOLIO = FOLIOS.ID "
                   "WHERE FOLIOS.ADMIRALTY IN (%s); ");

const QString kStatementCPeriod = QStringLiteral(
    R"SQL(SELECT CHARTS.* FROM 
  /*All terminated charts*/ 
  (SELECT * FROM CHARTS WHERE TERMINATED > 0
     UNION DISTINCT 
  /*All charts with new edition*/ 
   SELECT charts.* FROM 
        CHARTS 
      JOIN 
        (SELECT 
          EDITIONS.CHART as CHART_ID 
        FROM 
          EDITIONS 
        WHERE 
          (:FROM_YEAR*100+:FROM_WEEK) <= (EXTRACT(YEAR FROM PUBLISHED) * 100  + EXTRACT(WEEK FROM PUBLISHED)) AND 
          (EXTRACT(YEAR FROM PUBLISHED) * 100  + EXTRACT(WEEK FROM PUBLISHED)) <= (:TO_YEAR*100+:TO_WEEK) 
      ) as EDITIONS 
     ON 
        CHARTS.ID = EDITIONS.CHART_ID 
  UNION DISTINCT 
  /*All charts witn*/ 
    SELECT charts.* FROM 
      CHARTS 
    JOIN 
      (SELECT 
        NOTE_REFS.CHART as CHART_ID 
      FROM 
        (SELECT NOTES.ID as NOTE_ID 
        FROM 
          (SELECT 
            ISSUES.ID as ISSUE_ID 
          FROM 
            ISSUES 
          WHERE 
            ((:FROM_YEAR*100+:FROM_WEEK) <= ("YEAR" * 100  + NUMBER)) AND 
            (("YEAR" * 100  + NUMBER) <= (:TO_YEAR*100+:TO_WEEK))) as ISSUES 
          JOIN 
            NOTES 
          ON NOTES.ISSUE = ISSUES.ISSUE_ID) as NOTES 
        JOIN 
          NOTE_REFS 
        ON NOTE_REFS.NOTE = NOTES.NOTE_ID) as CHARTS_IDs 
      ON 
        CHARTS.ID = CHARTS_IDs.CHART_ID) As CHARTS 
JOIN 
  FOLIOS 
ON CHARTS.FOLIO = FOLIOS.ID 
WHERE FOLIOS.ADMIRALTY IN (%s); 
)SQL");

const QString kStatementEFull =
    QStringLiteral("SELECT   EDITIONS.* FROM   (SELECT     CHARTS.*    FROM     CHARTS   JOIN     "
                   "FOLIOS   ON CHARTS.FOLIO = "
                   "FOLIOS.ID   WHERE FOLIOS.ADMIRALTY IN (%s)) as CHARTS JOIN   EDITIONS ON   "
                   "EDITIONS.CHART = CHARTS.ID; ");

// The editions of the charts that kStatementCPeriod selects: every edition,
// of any date, of the admiralties' charts that are terminated, or that have
// an edition or a note within the period. The terminated charts are limited to
// the admiralties' folios like the others: an edition of another admiralty's
// withdrawn chart would name a chart the package does not carry, and the
// receiving database refuses an edition whose chart it does not hold, so the
// package would not import into an empty database.
const QString kStatementEPeriod = QStringLiteral(
    R"SQL(SELECT 
  EDITIONS.* 
FROM 
  (SELECT CHARTS.* FROM 
    /*All terminated charts*/ 
    (SELECT * FROM CHARTS WHERE TERMINATED > 0
       UNION DISTINCT 
    /*All charts with new edition*/ 
    SELECT charts.* FROM 
          CHARTS 
        JOIN  
          (SELECT 
            EDITIONS.CHART as CHART_ID 
          FROM 
            EDITIONS 
          WHERE 
            (:FROM_YEAR*100+:FROM_WEEK) <= (EXTRACT(YEAR FROM PUBLISHED) * 100  + EXTRACT(WEEK FROM PUBLISHED)) AND 
            (EXTRACT(YEAR FROM PUBLISHED) * 100  + EXTRACT(WEEK FROM PUBLISHED)) <= (:TO_YEAR*100+:TO_WEEK) 
        ) as EDITIONS 
        ON 
          CHARTS.ID = EDITIONS.CHART_ID 
    UNION DISTINCT 
    /*All charts witn*/ 
      SELECT charts.* FROM 
        CHARTS 
      JOIN 
        (SELECT 
          NOTE_REFS.CHART as CHART_ID 
        FROM 
          (SELECT NOTES.ID as NOTE_ID 
          FROM 
            (SELECT 
              ISSUES.ID as ISSUE_ID 
            FROM 
              ISSUES 
            WHERE 
              ((:FROM_YEAR*100+:FROM_WEEK) <= ("YEAR" * 100  + NUMBER)) AND 
              (("YEAR" * 100  + NUMBER) <= (:TO_YEAR*100+:TO_WEEK))) as ISSUES 
            JOIN 
              NOTES 
            ON NOTES.ISSUE = ISSUES.ISSUE_ID) as NOTES 
          JOIN 
            NOTE_REFS 
          ON NOTE_REFS.NOTE = NOTES.NOTE_ID) as CHARTS_IDs 
        ON 
          CHARTS.ID = CHARTS_IDs.CHART_ID) as CHARTS 
  JOIN 
    FOLIOS 
  ON CHARTS.FOLIO = FOLIOS.ID 
  WHERE ADMIRALTY IN (%s)) as CHARTS 
JOIN 
  EDITIONS 
ON CHARTS.ID = EDITIONS.CHART; 
)SQL");

const QString kStatementI = QStringLiteral(
    R"SQL(SELECT
  ISSUES.* 
FROM
  ISSUES
WHERE
  ADMIRALTY IN (%s) and 
  ((:FROM_YEAR*100+:FROM_WEEK) <= ("YEAR" * 100  + NUMBER) AND
  ("YEAR" * 100  + NUMBER) <= (:TO_YEAR*100+:TO_WEEK))
)SQL");

const QString kStatementN = QStringLiteral(
    R"SQL(SELECT
  NOTES.* 
FROM
  (SELECT
    ID as ISSUE_ID
  FROM
    ISSUES
  WHERE
    ADMIRALTY IN (%s) and 
    (:FROM_YEAR*100+:FROM_WEEK) <= ("YEAR" * 100  + NUMBER) AND
    ("YEAR" * 100  + NUMBER) <= (:TO_YEAR*100+:TO_WEEK)) AS ISSUES
JOIN
  NOTES
ON
  ISSUES.ISSUE_ID = NOTES.ISSUE
)SQL");

const QString kStatementR = QStringLiteral(
    R"SQL(SELECT
  NOTE_REFS.* 
FROM
  (SELECT
    NOTES.ID as NOTE_ID
  FROM
    (SELECT
      ID as ISSUE_ID
    FROM
      ISSUES
    WHERE
      ADMIRALTY IN (%s) and 
      (:FROM_YEAR*100+:FROM_WEEK) <= ("YEAR" * 100  + NUMBER) AND
      ("YEAR" * 100  + NUMBER) <= (:TO_YEAR*100+:TO_WEEK)) AS ISSUES
  JOIN
    NOTES
  ON
    ISSUES.ISSUE_ID = NOTES.ISSUE) as NOTES
JOIN
  NOTE_REFS
ON NOTES.NOTE_ID = NOTE_REFS.NOTE;
)SQL");

// Puts the admiralty list in place of %s (the statements hold no other
// percent sign).
QString WithAdmiralties(const QString& statement, const QString& list) {
    QString text = statement;
    return text.replace(QStringLiteral("%s"), list);
}

// The database's flags are small integers of which only a value above 0
// means yes. The access layer presents a flag column as a boolean only where
// it can tell the column's table; a flag that reaches the result through a
// union (the period statements' chart lists) arrives as its number, and is
// read here by the same rule, so that a package's flags read the same
// whichever statement fetched them.
QVariant FlagAsBoolean(const TMemFieldDef& field, TQuery&, int, const QVariant& value) {
    if (field.DataType != ftBoolean || value.isNull() || value.typeId() == QMetaType::Bool)
        return value;
    return value.toLongLong() > 0;
}

} // namespace

QString TJEPackage::AdmiraltyListText() const {
    if (FAdmiraltiesId.isEmpty())
        return QStringLiteral("''");
    QStringList quoted;
    for (const QString& id : FAdmiraltiesId) {
        QString text = id.left(20);
        // A quote inside an identifier is doubled, so no identifier can end
        // the literal and change the statement.
        quoted << QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) +
                      QLatin1Char('\'');
    }
    return quoted.join(QLatin1Char(','));
}

void TJEPackage::FetchTable(const QString& statement, TMemDataSet& table) {
    CheckDataBase();
    table.DisableControls();
    struct Enable {
        TMemDataSet& Table;
        ~Enable() { Table.EnableControls(); }
    } enable{table};
    TQuery query(*FDataBase, FDataBase->ReadTransaction(),
                 WithAdmiralties(statement, AdmiraltyListText()));
    query.ExecQuery();
    table.LoadFromQuery(query, TMemTable::TLoadMode::Copy);
}

void TJEPackage::FetchTableForPeriod(const QString& statement, TMemDataSet& table) {
    CheckDataBase();
    table.DisableControls();
    table.SetAssignFieldValue(&FlagAsBoolean);
    struct Enable {
        TMemDataSet& Table;
        ~Enable() {
            Table.SetAssignFieldValue(nullptr);
            Table.EnableControls();
        }
    } enable{table};
    TQuery query(*FDataBase, FDataBase->ReadTransaction(),
                 WithAdmiralties(statement, AdmiraltyListText()));
    query.SetParam(QStringLiteral("FROM_WEEK"), int(FPeriod->From().Week()));
    query.SetParam(QStringLiteral("FROM_YEAR"), int(FPeriod->From().Year()));
    query.SetParam(QStringLiteral("TO_WEEK"), int(FPeriod->To().Week()));
    query.SetParam(QStringLiteral("TO_YEAR"), int(FPeriod->To().Year()));
    query.ExecQuery();
    if (!table.Active())
        table.Open();
    table.LoadFromQuery(query, TMemTable::TLoadMode::Append);
}

void TJEPackage::ExportFromDataBase() {
    try {
        CheckDataBase();
        ClearTables();
        F_RecNum = 0;
        F_RecCount = 7;
        Fire(OnExportFromDb, 0, 7);
        auto step = [this] { Fire(OnExportFromDb, ++F_RecNum, 7); };
        FetchTable(kStatementA, *FAdmiralties);
        step();
        FetchTable(kStatementF, *FFolios);
        step();
        if (FFullCatalog)
            FetchTable(kStatementCFull, *FCharts);
        else
            FetchTableForPeriod(kStatementCPeriod, *FCharts);
        step();
        if (FFullCatalog)
            FetchTable(kStatementEFull, *FEditions);
        else
            FetchTableForPeriod(kStatementEPeriod, *FEditions);
        step();
        FetchTableForPeriod(kStatementI, *FIssues);
        step();
        FetchTableForPeriod(kStatementN, *FNotes);
        step();
        FetchTableForPeriod(kStatementR, *FNoteRefs);
        step();
        Fire(OnExportFromDbSuccess);
    } catch (...) {
        Fire(OnExportFromDbFailed);
        try {
            ClearTables();
        } catch (...) {
        }
        throw TJEPException(QStringLiteral("Exporting data from database are failed!"));
    }
}
