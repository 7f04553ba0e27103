/*
 * Keeps the visible admiralties from the ADMIRALTIES table in memory, with a current row index
 * that Open sets to the first row and Locate moves.
 */
#include "db/TAdmiraltyList.h"

#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"

void TAdmiraltyList::Open(TDatabase& database) {
    // Closing first means a failing query leaves the list closed and empty.
    Close();
    TQuery query(database, database.ReadTransaction(),
                 QStringLiteral("SELECT ID as ADMIRALTY_ID, CAPTION as ADMIRALTY_CAPTION\n"
                                " FROM ADMIRALTIES WHERE VISIBLE > 0;"));
    for (query.ExecQuery(); !query.Eof(); query.Next())
        FRows.append({query.AsString(QStringLiteral("ADMIRALTY_ID")),
                      query.AsString(QStringLiteral("ADMIRALTY_CAPTION"))});
    FOpen = true;
    FCurrent = FRows.isEmpty() ? -1 : 0;
}

void TAdmiraltyList::Close() {
    FRows.clear();
    FCurrent = -1;
    FOpen = false;
}

QString TAdmiraltyList::CurrentId() const {
    // The identifier is cut to its first 20 characters.
    return (FOpen && FCurrent >= 0) ? FRows.at(FCurrent).Id.left(20) : QString();
}

bool TAdmiraltyList::Locate(const QString& id) {
    for (int i = 0; i < FRows.size(); ++i)
        if (FRows.at(i).Id == id) {
            FCurrent = i;
            return true;
        }
    return false;
}
