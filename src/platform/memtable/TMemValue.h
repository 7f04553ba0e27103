#pragma once

#include "platform/memtable/TExtended.h"
#include "platform/memtable/TMemFieldDef.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>

// Values of the in-memory table: the form each field type keeps, and the
// conversions behind the typed accessors. A null value is an invalid QVariant.
class TMemValue {
  public:
    enum class TKind {
        Text,     // ftString, ftWideString, ftFixedChar: QString
        Memo,     // ftMemo, ftFmtMemo: QByteArray of Windows-1251 text
        Integer,  // ftSmallint, ftInteger, ftWord, ftAutoInc: int; ftLargeint: qint64
        Boolean,  // bool
        Float,    // ftFloat, ftCurrency, ftBCD, ftSingle, ftFMTBcd: double
        Extended, // TExtended
        Date,     // QDate
        Time,     // QTime
        DateTime, // ftDateTime, ftTimeStamp: QDateTime
        Bytes,    // every other byte form: QByteArray
        Other     // kept as given (variant, ADT, ...)
    };
    static TKind KindOf(TFieldDataType type);

    static bool IsNull(const QVariant& value) { return !value.isValid() || value.isNull(); }

    // Converts a value to the form the field keeps: text cut to Size (a fixed
    // char to one character), integers wrapped to the field's width,
    // currency rounded to four decimals, single rounded to float. A value
    // that cannot be converted (an unreadable date) becomes null.
    static QVariant Coerce(const TMemFieldDef& def, const QVariant& value);

    // Typed readings of a kept value; null gives 0, empty text, false, an
    // invalid date-time or an empty byte array.
    static QString ToString(TFieldDataType type, const QVariant& value);
    static qint64 ToLargeInt(TFieldDataType type, const QVariant& value);
    static double ToDouble(TFieldDataType type, const QVariant& value);
    static bool ToBoolean(TFieldDataType type, const QVariant& value);
    static QDateTime ToDateTime(TFieldDataType type, const QVariant& value);
    static QByteArray ToBytes(TFieldDataType type, const QVariant& value);
    static TExtended ToExtended(TFieldDataType type, const QVariant& value);
    // The value as a grid shows and edits it: memo as text, extended as
    // double, dates as QDate/QTime/QDateTime.
    static QVariant Display(TFieldDataType type, const QVariant& value);
    // A displayed value as the grids write it: dates and times in the
    // locale's short form, whole numbers plainly (a year stays "2016", never
    // "2,016"), fractions in the locale's form without grouping, text
    // unchanged, a null empty.
    static QString DisplayText(const QVariant& shown, const QLocale& locale);

    // A double rounded to the nearest integer (ties to even), saturated to
    // the 64-bit range; NaN gives 0.
    static qint64 RoundToInt64(double value);
    // Text read as a date, a time or a date-time: ISO 8601 forms
    // ("2024-03-01", "2024-03-01 12:30:00", "2024-03-01T12:30:00") and
    // "dd.MM.yyyy".
    static QDateTime ParseDateTime(const QString& text);
};
