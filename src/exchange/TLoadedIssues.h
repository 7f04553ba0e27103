#pragma once

#include <QDate>
#include <QString>

class TDatabase;
class TMemTable;

// The weekly issues of an admiralty loaded into the database: one row per
// year with a visible issue, newest first, with the year's week numbers.
class TLoadedIssues {
  public:
    static QString Statement();
    // Fills table (fields YEAR and ISSUES) for the admiralty.
    static void Load(TDatabase& database, const QString& admiraltyId, TMemTable& table);
    // As Load, with a third field MISSING: the year's weeks without a loaded
    // issue up to the present week of today (TMissingWeeks), joined by "; ".
    static void LoadWithMissing(TDatabase& database, const QString& admiraltyId, TMemTable& table,
                                const QDate& today = QDate::currentDate());
};
