#include "exchange/TLoadedIssues.h"

#include "platform/memtable/TMemTable.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"

QString TLoadedIssues::Statement() {
    return QStringLiteral("SELECT\n"
                          "  \"YEAR\",\n"
                          "  LIST(ALL ISSUES.NUMBER, '; ') as ISSUES\n"
                          "FROM\n"
                          "  ISSUES\n"
                          "WHERE\n"
                          "  (ISSUES.ADMIRALTY = :ADMIRALTY_ID) and (ISSUES.VISIBLE > 0)\n"
                          "GROUP BY\n"
                          "  \"YEAR\"\n"
                          "ORDER BY\n"
                          "  \"YEAR\" DESC;");
}

void TLoadedIssues::Load(TDatabase& database, const QString& admiraltyId, TMemTable& table) {
    TQuery query(database, database.ReadTransaction(), Statement());
    query.SetParam(QStringLiteral("ADMIRALTY_ID"), admiraltyId.left(20));
    query.ExecQuery();
    table.LoadFromQuery(query, TMemTable::TLoadMode::Copy);
}
