#include "exchange/TLoadedIssues.h"

#include "platform/memtable/TMemTable.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"

QString TLoadedIssues::Statement() {
    return QStringLiteral(R"SQL(SELECT
  "YEAR",
  LIST(ALL ISSUES.NUMBER, '; ') as ISSUES
FROM
  ISSUES
WHERE
  (ISSUES.ADMIRALTY = :ADMIRALTY_ID) and (ISSUES.VISIBLE > 0)
GROUP BY
  "YEAR"
ORDER BY
  "YEAR" DESC;)SQL");
}

void TLoadedIssues::Load(TDatabase& database, const QString& admiraltyId, TMemTable& table) {
    TQuery query(database, database.ReadTransaction(), Statement());
    query.SetParam(QStringLiteral("ADMIRALTY_ID"), admiraltyId.left(20));
    query.ExecQuery();
    table.LoadFromQuery(query, TMemTable::TLoadMode::Copy);
}
