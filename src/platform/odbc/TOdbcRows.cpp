/*
 * Holds fetched rows as QVariant vectors with a name index that ignores case, and turns raw values
 * into typed reads. Every typed read goes through Value, which checks the column and the row. It
 * then returns nullopt for NULL, converts the types it accepts, and otherwise raises through
 * RaiseNotA, which reads the value again to quote it.
 */
#include "platform/odbc/TOdbcRows.h"

#include "platform/odbc/TOdbcException.h"

#include <QDateTime>
#include <cmath>

namespace {

// Integers within this bound convert to and from double without loss.
constexpr double kExactDoubleBound = 9007199254740992.0; // 2^53

// The text is trimmed and lower-cased, so " Yes " reads as true; any word outside the two lists
// gives nullopt, and the caller raises.
std::optional<bool> BooleanOfText(const QString& text) {
    const QString word = text.trimmed().toLower();
    if (word == QLatin1String("1") || word == QLatin1String("true") || word == QLatin1String("t") ||
        word == QLatin1String("yes") || word == QLatin1String("y"))
        return true;
    if (word == QLatin1String("0") || word == QLatin1String("false") ||
        word == QLatin1String("f") || word == QLatin1String("no") || word == QLatin1String("n"))
        return false;
    return std::nullopt;
}

} // namespace

TOdbcRows::TOdbcRows(const QStringList& columns) : FColumns(columns) {
    // Walking from the last column back lets an earlier column overwrite a later one of the same
    // upper-cased name: for "ID" and "id" the index keeps 0.
    for (int i = columns.size() - 1; i >= 0; --i)
        FIndex.insert(columns.at(i).toUpper(), i); // the first of equal names wins
}

void TOdbcRows::Append(const QVector<QVariant>& row) {
    FRows.append(row);
}

int TOdbcRows::ColumnIndex(const QString& column) const {
    return FIndex.value(column.toUpper(), -1);
}

QVariant TOdbcRows::Value(qsizetype row, const QString& column) const {
    const int index = ColumnIndex(column);
    if (index < 0)
        throw TOdbcException(QStringLiteral("Field %1 not found").arg(column));
    if (row < 0 || row >= FRows.size())
        throw TOdbcException(QStringLiteral("Row %1 out of range (%2 rows)").arg(row).arg(Count()));
    // A row shorter than the columns gives a null QVariant for the missing position, which reads
    // as NULL.
    return FRows.at(row).value(index);
}

void TOdbcRows::RaiseNotA(qsizetype row, const QString& column, const QString& kind) const {
    // The row is shown counted from 1, so row 0 appears as row 1.
    throw TOdbcException(QStringLiteral("Field %1 of row %2 holds \"%3\", which is not %4")
                             .arg(column)
                             .arg(row + 1)
                             .arg(Value(row, column).toString(), kind));
}

std::optional<qint64> TOdbcRows::Integer(qsizetype row, const QString& column) const {
    const QVariant value = Value(row, column);
    if (value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Double: {
        const double number = value.toDouble();
        // Only whole numbers within 2^53 pass: 3.0 gives 3, while 3.5 or 1e17 raise.
        if (number == std::trunc(number) && std::fabs(number) <= kExactDoubleBound)
            return qint64(number);
        break;
    }
    case QMetaType::QString: {
        bool ok = false;
        // After trimming, a text must hold a whole integer: " 12 " gives 12, and "12.0" raises.
        const qint64 number = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return number;
        break;
    }
    default:
        break;
    }
    RaiseNotA(row, column, QStringLiteral("an integer"));
}

std::optional<double> TOdbcRows::Float(qsizetype row, const QString& column) const {
    const QVariant value = Value(row, column);
    if (value.isNull())
        return std::nullopt;
    // Unlike Integer, this takes no bool, so a bit column read as a number raises.
    switch (value.typeId()) {
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::LongLong:
        return double(value.toLongLong());
    case QMetaType::QString: {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        if (ok)
            return number;
        break;
    }
    default:
        break;
    }
    RaiseNotA(row, column, QStringLiteral("a number"));
}

std::optional<bool> TOdbcRows::Boolean(qsizetype row, const QString& column) const {
    const QVariant value = Value(row, column);
    if (value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::LongLong:
        // Only 0 and 1 convert; 2 raises rather than being taken as true.
        if (value.toLongLong() == 0 || value.toLongLong() == 1)
            return value.toLongLong() == 1;
        break;
    case QMetaType::QString:
        if (const std::optional<bool> truth = BooleanOfText(value.toString()))
            return truth;
        break;
    default:
        break;
    }
    RaiseNotA(row, column, QStringLiteral("a boolean"));
}

std::optional<QDate> TOdbcRows::Date(qsizetype row, const QString& column) const {
    const QVariant value = Value(row, column);
    if (value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime:
        // The time of day is dropped.
        return value.toDateTime().date();
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        // Only the first 10 characters are parsed, so an ISO text with a time after the date gives
        // its date; a text whose first 10 characters are not an ISO date raises.
        const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
        if (date.isValid())
            return date;
        break;
    }
    default:
        break;
    }
    RaiseNotA(row, column, QStringLiteral("a date"));
}

QString TOdbcRows::Text(qsizetype row, const QString& column) const {
    const QVariant value = Value(row, column);
    if (value.isNull())
        return QString();
    // Unlike the typed reads, this never raises for a value's type: a byte array is read as UTF-8,
    // dates come in ISO form, and the rest go through QVariant's own text conversion.
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODate);
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}
