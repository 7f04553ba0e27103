/*
 * Converts between the form the in-memory table keeps for each field type and the values callers
 * supply or ask for. Anonymous helpers first read any incoming QVariant as a double, a 64-bit
 * integer, a string or a date-time. Coerce then narrows the result to the kept form chosen by
 * KindOf, and the To* readers convert kept values back, decoding memo bytes from Windows-1251
 * before reading them as numbers, booleans or dates. Dates and numbers convert into each other as
 * OLE day counts from TOleDate's epoch. Display and DisplayText supply what the grid model shows.
 */
#include "platform/memtable/TMemValue.h"

#include "platform/memtable/TOleDate.h"
#include "platform/text/TWin1251Codec.h"

#include <cmath>
#include <limits>

namespace {

bool IsExtended(const QVariant& value) {
    // TExtended is a custom meta type, so it is caught by an exact meta-type match before any
    // typeId switch.
    return value.metaType() == QMetaType::fromType<TExtended>();
}

// Any incoming value as a double: numbers, booleans, extended values, text
// holding a number, dates as day counts.
double IncomingDouble(const QVariant& value, bool* ok = nullptr) {
    if (ok)
        *ok = true;
    if (IsExtended(value))
        return value.value<TExtended>().ToDouble();
    switch (value.typeId()) {
    // A date becomes whole days since 1899-12-30, for example 1900-01-01 gives 2.0.
    case QMetaType::QDate:
        return TOleDate::FromDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        // A time alone sits on the epoch date, so it reads as a day fraction, for example 12:00
        // gives 0.5.
        return TOleDate::FromDateTime(TOleDate::Epoch(), value.toTime());
    case QMetaType::QDateTime:
        return TOleDate::FromDateTime(value.toDateTime());
    case QMetaType::QString: {
        bool parsed = false;
        // Text is trimmed, so " 3.5 " reads as 3.5. Unparsable text yields 0 and reports failure
        // through ok.
        const double d = value.toString().trimmed().toDouble(&parsed);
        if (ok)
            *ok = parsed;
        return parsed ? d : 0.0;
    }
    default: {
        bool converted = false;
        const double d = value.toDouble(&converted);
        if (ok)
            *ok = converted;
        return converted ? d : 0.0;
    }
    }
}

qint64 IncomingInt64(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return value.toLongLong();
    // Unsigned 64-bit values are cast to qint64, so their bit pattern is kept.
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return qint64(value.toULongLong());
    case QMetaType::QString: {
        bool ok = false;
        // Text is first tried as a whole number, so a large integer such as "9007199254740993"
        // keeps every digit. Text like "2.5" goes through double and rounds to even, giving 2.
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return n;
        return TMemValue::RoundToInt64(IncomingDouble(value));
    }
    default:
        return TMemValue::RoundToInt64(IncomingDouble(value));
    }
}

QString IncomingString(const QVariant& value) {
    if (IsExtended(value))
        return QString::number(value.value<TExtended>().ToDouble(), 'g', 15);
    switch (value.typeId()) {
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::Float:
        return QString::number(value.toFloat(), 'g', 7);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        // These date and time shapes are among the formats ParseDateTime reads back.
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return value.toString();
    }
}

QDateTime IncomingDateTime(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return value.toDate().startOfDay();
    case QMetaType::QTime:
        // A time alone is placed on the epoch date, matching how IncomingDouble counts it.
        return QDateTime(TOleDate::Epoch(), value.toTime());
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return TMemValue::ParseDateTime(value.toString());
    default: {
        bool ok = false;
        // Numbers are OLE day counts, for example 2.5 gives 1900-01-01 12:00. Values outside
        // TOleDate's range yield an invalid date-time.
        const double days = IncomingDouble(value, &ok);
        QDate date;
        QTime time;
        if (!ok || !TOleDate::ToDateTime(days, date, time))
            return QDateTime();
        return QDateTime(date, time);
    }
    }
}

} // namespace

TMemValue::TKind TMemValue::KindOf(TFieldDataType type) {
    switch (type) {
    case ftString:
    case ftWideString:
    case ftFixedChar:
        return TKind::Text;
    case ftMemo:
    case ftFmtMemo:
        return TKind::Memo;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        return TKind::Integer;
    case ftBoolean:
        return TKind::Boolean;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftSingle:
    case ftFMTBcd:
        return TKind::Float;
    case ftExtended:
        return TKind::Extended;
    case ftDate:
        return TKind::Date;
    case ftTime:
        return TKind::Time;
    case ftDateTime:
    case ftTimeStamp:
        return TKind::DateTime;
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
    case ftOraClob:
    case ftGuid:
        return TKind::Bytes;
    // Any type not listed is kept exactly as given by Coerce and the readers.
    default:
        return TKind::Other;
    }
}

qint64 TMemValue::RoundToInt64(double value) {
    if (std::isnan(value))
        return 0;
    // nearbyint follows the current rounding mode, which by default rounds ties to even (2.5 gives
    // 2, 3.5 gives 4).
    const double rounded = std::nearbyint(value);
    // 2^63 itself does not fit in qint64, so any rounded value at or above it saturates. -2^63
    // does fit, which is why the lower test is strict.
    if (rounded >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    if (rounded < -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(rounded);
}

QDateTime TMemValue::ParseDateTime(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QDateTime();
    static const char* const formats[] = {"yyyy-MM-dd",
                                          "yyyy-MM-dd HH:mm:ss",
                                          "yyyy-MM-dd HH:mm",
                                          "yyyy-MM-ddTHH:mm:ss",
                                          "yyyy-MM-dd HH:mm:ss.zzz",
                                          "dd.MM.yyyy",
                                          "dd.MM.yyyy HH:mm:ss",
                                          "HH:mm:ss",
                                          "HH:mm"};
    // Formats are tried in order and the first valid reading wins, for example "01.03.2024" gives
    // 2024-03-01 at midnight.
    for (const char* format : formats) {
        const QString f = QString::fromLatin1(format);
        // Time-only formats are parsed as QTime and placed on the epoch date.
        if (f.startsWith(QLatin1String("HH"))) {
            const QTime time = QTime::fromString(trimmed, f);
            if (time.isValid())
                return QDateTime(TOleDate::Epoch(), time);
            continue;
        }
        const QDateTime value = QDateTime::fromString(trimmed, f);
        if (value.isValid())
            return value;
        // Formats without an hour field are also read as a plain date at the start of its day.
        if (!f.contains(QLatin1Char('H'))) {
            const QDate date = QDate::fromString(trimmed, f);
            if (date.isValid())
                return date.startOfDay();
        }
    }
    return QDateTime();
}

QVariant TMemValue::Coerce(const TMemFieldDef& def, const QVariant& value) {
    if (IsNull(value))
        return QVariant();
    switch (KindOf(def.DataType)) {
    case TKind::Text: {
        // Non-text input goes through IncomingString, for example a double 1.5 becomes "1.5".
        QString text =
            value.typeId() == QMetaType::QString ? value.toString() : IncomingString(value);
        // A Size of 0 or less means no limit, except that a fixed char always keeps one character.
        const qsizetype limit = def.DataType == ftFixedChar ? 1 : def.Size;
        if (limit > 0 && text.size() > limit)
            text.truncate(limit);
        return text;
    }
    case TKind::Memo:
        // A byte array is taken as already Windows-1251 memo text and stored unchanged.
        if (value.typeId() == QMetaType::QByteArray)
            return value;
        return TWin1251Codec::Encode(IncomingString(value));
    case TKind::Integer: {
        const qint64 n = IncomingInt64(value);
        // Values wrap to the field's width through unsigned casts. For example, 70000 gives 4464
        // in a word or smallint, 40000 gives -25536 in a smallint, and -1 gives 65535 in a word.
        // ftInteger and ftAutoInc wrap to 32 bits.
        switch (def.DataType) {
        case ftSmallint:
            return int(qint16(quint16(quint64(n))));
        case ftWord:
            return int(quint16(quint64(n)));
        case ftLargeint:
            return n;
        default:
            return int(qint32(quint32(quint64(n))));
        }
    }
    case TKind::Boolean:
        if (value.typeId() == QMetaType::QString) {
            const QString text = value.toString().trimmed();
            // Only "true" in any case or a nonzero whole number counts as true, so "false", "0"
            // and "abc" are false.
            return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                   (text.toLongLong() != 0);
        }
        return IncomingDouble(value) != 0.0;
    case TKind::Float: {
        const double d = IncomingDouble(value);
        if (def.DataType == ftSingle)
            return double(float(d));
        // Currency is rounded to four decimals (1.23456 gives 1.2346), but only for finite values
        // under 9.2e14 in magnitude; others pass unchanged.
        if (def.DataType == ftCurrency && std::isfinite(d) && std::fabs(d) < 9.2e14)
            return std::nearbyint(d * 10000.0) / 10000.0;
        return d;
    }
    case TKind::Extended:
        // An incoming TExtended keeps all 80 bits, and any other value is widened from double.
        if (IsExtended(value))
            return value;
        return QVariant::fromValue(TExtended::FromDouble(IncomingDouble(value)));
    case TKind::Date: {
        const QDate date =
            value.typeId() == QMetaType::QDate ? value.toDate() : IncomingDateTime(value).date();
        // A value that cannot be read as a date is stored as null, not as an invalid QDate.
        return date.isValid() ? QVariant(date) : QVariant();
    }
    case TKind::Time: {
        const QTime time =
            value.typeId() == QMetaType::QTime ? value.toTime() : IncomingDateTime(value).time();
        return time.isValid() ? QVariant(time) : QVariant();
    }
    case TKind::DateTime: {
        const QDateTime dt = IncomingDateTime(value);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case TKind::Bytes:
        // Text stored in a byte field is encoded as UTF-8.
        if (value.typeId() == QMetaType::QString)
            return value.toString().toUtf8();
        return value.toByteArray();
    case TKind::Other:
        break;
    }
    return value;
}

QString TMemValue::ToString(TFieldDataType type, const QVariant& value) {
    if (IsNull(value))
        return QString();
    switch (KindOf(type)) {
    case TKind::Text:
        return value.toString();
    case TKind::Memo:
    case TKind::Bytes:
        // Byte fields are decoded as Windows-1251 text, like memos.
        return TWin1251Codec::Decode(value.toByteArray());
    default:
        return IncomingString(value);
    }
}

qint64 TMemValue::ToLargeInt(TFieldDataType type, const QVariant& value) {
    if (IsNull(value))
        return 0;
    switch (KindOf(type)) {
    case TKind::Integer:
        // Kept integers are read directly. Floats and other kinds go through IncomingInt64, so 2.5
        // gives 2.
        return value.toLongLong();
    case TKind::Boolean:
        return value.toBool() ? 1 : 0;
    case TKind::Memo:
        // A memo holding "42" reads as 42.
        return IncomingInt64(TWin1251Codec::Decode(value.toByteArray()));
    default:
        return IncomingInt64(value);
    }
}

double TMemValue::ToDouble(TFieldDataType type, const QVariant& value) {
    if (IsNull(value))
        return 0.0;
    if (KindOf(type) == TKind::Memo)
        return IncomingDouble(TWin1251Codec::Decode(value.toByteArray()));
    return IncomingDouble(value);
}

bool TMemValue::ToBoolean(TFieldDataType type, const QVariant& value) {
    if (IsNull(value))
        return false;
    // A throwaway boolean definition reuses Coerce's rules, so reading matches how booleans are
    // stored. A memo is decoded to text first.
    TMemFieldDef def;
    def.DataType = ftBoolean;
    const QVariant text = KindOf(type) == TKind::Memo ? QVariant(ToString(type, value)) : value;
    return Coerce(def, text).toBool();
}

QDateTime TMemValue::ToDateTime(TFieldDataType type, const QVariant& value) {
    if (IsNull(value))
        return QDateTime();
    if (KindOf(type) == TKind::Memo)
        return IncomingDateTime(ToString(type, value));
    return IncomingDateTime(value);
}

QByteArray TMemValue::ToBytes(TFieldDataType type, const QVariant& value) {
    if (IsNull(value))
        return QByteArray();
    switch (KindOf(type)) {
    case TKind::Memo:
    case TKind::Bytes:
        return value.toByteArray();
    case TKind::Text:
        return value.toString().toUtf8();
    default:
        return IncomingString(value).toUtf8();
    }
}

TExtended TMemValue::ToExtended(TFieldDataType type, const QVariant& value) {
    // A kept TExtended is returned whole. Every other value is widened from double.
    if (IsExtended(value))
        return value.value<TExtended>();
    return TExtended::FromDouble(ToDouble(type, value));
}

QVariant TMemValue::Display(TFieldDataType type, const QVariant& value) {
    if (IsNull(value))
        return QVariant();
    switch (KindOf(type)) {
    case TKind::Memo:
        return ToString(type, value);
    case TKind::Extended:
        // Extended values are shown as double, a form the views can display and edit.
        return value.value<TExtended>().ToDouble();
    default:
        return value;
    }
}

QString TMemValue::DisplayText(const QVariant& shown, const QLocale& locale) {
    if (!shown.isValid() || shown.isNull())
        return QString();
    switch (shown.typeId()) {
    case QMetaType::QDate:
        return locale.toString(shown.toDate(), QLocale::ShortFormat);
    case QMetaType::QDateTime:
        return locale.toString(shown.toDateTime(), QLocale::ShortFormat);
    case QMetaType::QTime:
        return locale.toString(shown.toTime(), QLocale::ShortFormat);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Whole numbers skip locale formatting, so a year stays "2016" with no group separator.
        return shown.toString();
    case QMetaType::Double:
    case QMetaType::Float: {
        QLocale plain = locale;
        // Doubles keep the locale's decimal separator without grouping, for example 1234.5 becomes
        // "1234,5" in a German locale.
        plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
        return plain.toString(shown.toDouble(), 'g', 15);
    }
    default:
        return shown.toString();
    }
}
