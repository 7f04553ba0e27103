/*
 * Reads the visible weekly issues of one admiralty, grouped per year with the newest year first.
 * Each year's issue numbers are joined by "; " in ISSUES. LoadWithMissing copies that result into
 * the caller's table and adds a MISSING memo field. MISSING holds the week numbers that
 * TMissingWeeks reports for that row's year.
 */
#include "exchange/TLoadedIssues.h"

#include "exchange/TMissingWeeks.h"

#include "platform/memtable/TMemTable.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"

#include <QStringList>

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
    // The identifier is cut to 20 characters, as the package export also does.
    query.SetParam(QStringLiteral("ADMIRALTY_ID"), admiraltyId.left(20));
    query.ExecQuery();
    table.LoadFromQuery(query, TMemTable::TLoadMode::Copy);
}

void TLoadedIssues::LoadWithMissing(TDatabase& database, const QString& admiraltyId,
                                    TMemTable& table, const QDate& today) {
    // The missing weeks are fetched once for every year and split per year by OfYear below.
    const QList<int> missing = TMissingWeeks::Load(database, admiraltyId, today);
    TMemTable loaded;
    Load(database, admiraltyId, loaded);
    // The table's earlier definitions are dropped and rebuilt from loaded's, in loaded's order,
    // which lets the copy below go by field position.
    table.Close();
    table.ClearFieldDefs();
    for (int field = 0; field < loaded.FieldDefCount(); ++field)
        table.AddFieldDef(loaded.FieldDef(field).Name, loaded.FieldDef(field).DataType,
                          loaded.FieldDef(field).Size);
    table.AddFieldDef(QStringLiteral("MISSING"), ftMemo);
    table.Open();
    // The grid hears of the rows once, when they are all in.
    struct TControlsBack {
        TMemTable& Table;
        ~TControlsBack() { Table.EnableControls(); }
    };
    table.DisableControls();
    const TControlsBack controlsBack{table};
    for (loaded.First(); !loaded.Eof(); loaded.Next()) {
        table.Append();
        for (int field = 0; field < loaded.FieldDefCount(); ++field)
            table.SetValue(field, loaded.Value(field));
        QStringList weeks;
        for (int week : TMissingWeeks::OfYear(missing, loaded.AsInteger(QStringLiteral("YEAR"))))
            weeks << QString::number(week);
        table.SetValue(QStringLiteral("MISSING"), weeks.join(QStringLiteral("; ")));
        table.Post();
    }
    // The cursor is left on the first row, the newest year.
    table.First();
}
