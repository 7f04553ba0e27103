/*
 * Formats one table value as a tab-separated cell: Plain turns it into text according to the
 * field's data type, then OneLine folds tabs and line ends into blanks.
 */
#include "cli/TTsvCell.h"

#include "platform/text/TWin1251Codec.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

QString TTsvCell::Text(const TMemFieldDef& field, const QVariant& value) {
    return OneLine(Plain(field, value));
}

QString TTsvCell::Plain(const TMemFieldDef& field, const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return QString();
    switch (field.DataType) {
    case ftDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case ftDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case ftBoolean:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case ftMemo:
    case ftFmtMemo:
        return TWin1251Codec::Decode(value.toByteArray());
    default:
        return value.toString();
    }
}

QString TTsvCell::OneLine(QString text) {
    // CRLF is tried first, so "a\r\nb" becomes "a b" with one blank, not two.
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|[\\t\\r\\n]"));
    return text.replace(breaks, QStringLiteral(" "));
}
