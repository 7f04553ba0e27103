/*
 * Turns per-field texts into a filter expression for one in-memory table. Texts are kept per
 * upper-cased field name, and each becomes an exact integer match, an exact date match or a
 * substring match, depending on the field's kind. The conditions are joined with "and". Apply
 * reinstalls the expression after every change. Values and DisplayText list a column's distinct
 * shown values in an order suited to its kind.
 */
#include "collection/TTitleFilter.h"

#include "platform/memtable/TMemTable.h"
#include "platform/memtable/TMemValue.h"

#include <QLocale>
#include <QPair>
#include <QSet>
#include <QVector>
#include <algorithm>

namespace {

// Inner quotes are doubled so the text stays one literal, so it's becomes 'it''s'.
QString Quoted(const QString& text) {
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

// A date as the user may write it: the locale's short form (two-digit years
// taken in 1950..2049), or the forms the filter language reads.
QDate ReadDate(const QString& text) {
    const QLocale locale;
    QDate date = locale.toDate(text, QLocale::ShortFormat);
    if (date.isValid()) {
        const QString format = locale.dateFormat(QLocale::ShortFormat);
        // A short format without four-digit years can read a year below 1950, which moves a
        // century forward: 1945 becomes 2045, while 1987 stays.
        if (!format.contains(QStringLiteral("yyyy")) && date.year() < 1950)
            date = date.addYears(100);
        return date;
    }
    // Condition rejects an invalid result from this fallback.
    return TMemValue::ParseDateTime(text).date();
}

// Texts in the order a reader expects: runs of digits by their value, the
// rest without regard to case ("2" before "10A").
bool NaturalLess(const QString& a, const QString& b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // Digit runs compare as numbers: for "x10" against "x9" the letters tie, then the run "10"
        // is longer than "9", so "x9" comes first.
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a.at(ei).isDigit())
                ++ei;
            while (ej < b.size() && b.at(ej).isDigit())
                ++ej;
            // Without leading zeros, the longer run is the larger number.
            QStringView x = QStringView(a).mid(i, ei - i), y = QStringView(b).mid(j, ej - j);
            // Leading zeros are stripped down to one digit, so "007" and "7" tie and the scan goes
            // on past both runs.
            while (x.size() > 1 && x.front() == QLatin1Char('0'))
                x = x.mid(1);
            while (y.size() > 1 && y.front() == QLatin1Char('0'))
                y = y.mid(1);
            if (x.size() != y.size())
                return x.size() < y.size();
            if (const int c = x.compare(y); c != 0)
                return c < 0;
            i = ei;
            j = ej;
            continue;
        }
        // Case-folded, so "a" and "A" tie.
        const QChar x = a.at(i).toCaseFolded(), y = b.at(j).toCaseFolded();
        if (x != y)
            return x < y;
        ++i;
        ++j;
    }
    // When one side runs out, the shorter remaining tail sorts first, so "12" comes before "12A".
    // Equal tails give false both ways, which keeps the order strict.
    return a.size() - i < b.size() - j;
}

QString Condition(const TMemFieldDef& def, const QString& text) {
    const QString field = QLatin1Char('[') + def.Name + QLatin1Char(']');
    switch (TMemValue::KindOf(def.DataType)) {
    case TMemValue::TKind::Integer: {
        bool ok = false;
        const qint64 number = text.trimmed().toLongLong(&ok);
        // A text that is not a whole number makes the condition false, which hides every row
        // instead of ignoring the text.
        return ok ? QStringLiteral("%1 = %2").arg(field).arg(number) : QStringLiteral("false");
    }
    case TMemValue::TKind::Date:
    case TMemValue::TKind::DateTime: {
        const QDate date = ReadDate(text.trimmed());
        // The date is compared as its ISO yyyy-MM-dd text.
        return date.isValid()
                   ? QStringLiteral("%1 = %2").arg(field, Quoted(date.toString(Qt::ISODate)))
                   : QStringLiteral("false");
    }
    default:
        // The text is quoted untrimmed, so leading and trailing spaces are part of the substring.
        return QStringLiteral("%1 containing %2").arg(field, Quoted(text));
    }
}

} // namespace

TTitleFilter::TTitleFilter(TMemTable& table) : FTable(table) {}

void TTitleFilter::SetText(const QString& field, const QString& text) {
    // Upper-casing lets "Name" and "NAME" share one entry; an empty text removes the entry instead
    // of storing it.
    if (text.isEmpty())
        FTexts.remove(field.toUpper());
    else
        FTexts.insert(field.toUpper(), text);
    Apply();
}

void TTitleFilter::Clear() {
    FTexts.clear();
    Apply();
}

// The grid hears of the change once.
void TTitleFilter::Apply() {
    const QString expression = Expression(FTable, FTexts);
    // Controls stay disabled across all three steps, so the grid redraws once. On a throw they are
    // enabled again before the exception is rethrown, which keeps the disable and enable calls
    // paired.
    FTable.DisableControls();
    try {
        FTable.SetFiltered(false);
        FTable.SetFilter(expression);
        // An empty expression leaves the table unfiltered.
        FTable.SetFiltered(!expression.isEmpty());
    } catch (...) {
        FTable.EnableControls();
        throw;
    }
    FTable.EnableControls();
}

QString TTitleFilter::Expression(const TMemTable& table, const QMap<QString, QString>& texts) {
    QStringList conditions;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        // A text for a field the table lacks is skipped rather than failing.
        const TMemFieldDef* def = table.FindFieldDef(it.key());
        if (def && !it.value().isEmpty())
            conditions << Condition(*def, it.value());
    }
    return conditions.join(QStringLiteral(" and "));
}

QString TTitleFilter::DisplayText(const QVariant& value) {
    // Nulls show as empty, so Values never lists them.
    if (TMemValue::IsNull(value))
        return QString();
    // Dates use the locale's short form, the first form ReadDate tries.
    if (value.typeId() == QMetaType::QDate)
        return QLocale().toString(value.toDate(), QLocale::ShortFormat);
    return value.toString();
}

QStringList TTitleFilter::Values(const TMemTable& table, const QString& field) {
    const int index = table.FieldIndex(field);
    if (index < 0 || !table.Active())
        return {};
    QSet<QString> seen;
    QVector<QPair<QVariant, QString>> found;
    for (int r = 0; r < table.RecordCount(); ++r) {
        const QVariant value = table.RecordValue(r, index);
        const QString text = DisplayText(value);
        // Entries are distinct by shown text: of several values that display alike, only the first
        // is kept.
        if (!text.isEmpty() && !seen.contains(text)) {
            seen.insert(text);
            found.append({value, text});
        }
    }
    // Dates and numbers in their own order, texts as a reader sorts them.
    const TMemValue::TKind kind = TMemValue::KindOf(table.FieldDef(index).DataType);
    std::sort(found.begin(), found.end(), [&](const auto& a, const auto& b) {
        // Only the Date kind sorts by value; DateTime and every other kind sort with NaturalLess
        // on the shown text.
        if (kind == TMemValue::TKind::Date)
            return a.first.toDate() < b.first.toDate();
        if (kind == TMemValue::TKind::Integer)
            return a.first.toLongLong() < b.first.toLongLong();
        return NaturalLess(a.second, b.second);
    });
    QStringList values;
    for (const auto& item : std::as_const(found))
        values << item.second;
    return values;
}
