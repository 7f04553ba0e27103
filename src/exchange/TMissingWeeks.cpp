/*
 * Works out, for one admiralty, which weeks between its oldest loaded issue and the present ISO
 * week have no issue row, and turns such lists into text. Load reads the distinct week keys from
 * ISSUES and passes them to Find, which walks forward one week at a time with NextKey; NextKey
 * relies on WeeksInYear to roll over after week 52 or 53. InPeriod, OfYear, WeekText and Warning
 * only filter or format a list already found, so they need no database.
 */
#include "exchange/TMissingWeeks.h"

#include "collection/TPeriod.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"

#include <QStringList>
#include <algorithm>

namespace {

// Week 1 of 1900, the first week a year of the program can hold.
constexpr int kFirstKey = 190001;

} // namespace

int TMissingWeeks::WeeksInYear(int year) {
    // 28 December always lies in the last ISO week of its year, so its week number is the year's
    // week count: 2020 gives 53, 2021 gives 52.
    return QDate(year, 12, 28).weekNumber();
}

int TMissingWeeks::PresentKey(const QDate& today) {
    int isoYear = 0;
    const int week = today.weekNumber(&isoYear);
    // 1 January 2027 is a Friday in ISO week 53 of 2026, so it gives 202653 rather than a key in
    // 2027.
    return isoYear * 100 + week;
}

int TMissingWeeks::NextKey(int key) {
    const int year = key / 100;
    const int week = key % 100;
    // 202652 becomes 202653 because 2026 has 53 weeks; 202653 becomes 202701, and 202152 becomes
    // 202201.
    return week >= WeeksInYear(year) ? (year + 1) * 100 + 1 : key + 1;
}

QList<int> TMissingWeeks::Find(const QSet<int>& loaded, int presentKey) {
    QList<int> missing;
    if (loaded.isEmpty())
        return missing;
    const int first = *std::min_element(loaded.cbegin(), loaded.cend());
    // A week number 0 or a year before 1900 stored by mistake starts the
    // count at a week that exists.
    const int start = std::max({first, first / 100 * 100 + 1, kFirstKey});
    // A present key older than the start yields an empty list, and loaded keys after the present
    // week are never visited.
    for (int key = start; key <= presentKey; key = NextKey(key))
        if (!loaded.contains(key))
            missing << key;
    return missing;
}

QSet<int> TMissingWeeks::LoadedKeys(TDatabase& database, const QString& admiraltyId) {
    TQuery query(database, database.ReadTransaction(),
                 QStringLiteral("SELECT DISTINCT \"YEAR\" * 100 + NUMBER AS WEEK_KEY FROM ISSUES "
                                "WHERE ISSUES.ADMIRALTY = :ADMIRALTY_ID"));
    // Only the first 20 characters of the id are bound to the parameter.
    query.SetParam(QStringLiteral("ADMIRALTY_ID"), admiraltyId.left(20));
    query.ExecQuery();
    QSet<int> keys;
    for (; !query.Eof(); query.Next())
        keys.insert(query.AsInt32(QStringLiteral("WEEK_KEY")));
    return keys;
}

QList<int> TMissingWeeks::Load(TDatabase& database, const QString& admiraltyId,
                               const QDate& today) {
    return Find(LoadedKeys(database, admiraltyId), PresentKey(today));
}

QList<int> TMissingWeeks::InPeriod(const QList<int>& missing, const TPeriod& period) {
    QList<int> within;
    // Keys are Year * 100 + Week, so comparing whole keys orders weeks correctly across a year
    // boundary.
    for (int key : missing)
        if (key >= period.From().Key() && key <= period.To().Key())
            within << key;
    return within;
}

QList<int> TMissingWeeks::OfYear(const QList<int>& missing, int year) {
    QList<int> weeks;
    for (int key : missing)
        if (key / 100 == year)
            weeks << key % 100;
    return weeks;
}

QString TMissingWeeks::WeekText(int key) {
    // 202612 gives "12/2026".
    return QStringLiteral("%1/%2").arg(key % 100).arg(key / 100);
}

QString TMissingWeeks::Warning(const QList<int>& missing, int listed) {
    if (missing.isEmpty())
        return QString();
    // A listed value of 0 or below still names one week.
    const QList<int> named = missing.mid(0, std::max(listed, 1));
    QStringList groups;
    QStringList weeks;
    for (int i = 0; i < named.size(); ++i) {
        weeks << QString::number(named.at(i) % 100);
        const int year = named.at(i) / 100;
        // A group closes when the next key has another year, so the weeks of a year must lie next
        // to each other in missing; a year that comes back later forms a second group.
        if (i + 1 == named.size() || named.at(i + 1) / 100 != year) {
            groups << weeks.join(QStringLiteral(", ")) + QStringLiteral("/%1").arg(year);
            weeks.clear();
        }
    }
    QString text = QStringLiteral("Not loaded: ") + groups.join(QStringLiteral("; "));
    // With 40 missing and listed 12, twelve weeks are named and " ... (40 weeks)" is appended.
    if (named.size() < missing.size())
        text += QStringLiteral(" ... (%1 weeks)").arg(missing.size());
    return text;
}
