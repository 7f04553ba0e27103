#include "cli/TJournalTsv.h"

#include "journal/TJournal.h"
#include "platform/text/TWin1251Codec.h"

#include <QRegularExpression>

namespace {

QString Cell(const TMemFieldDef& field, const QVariant& value) {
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

QString OneLine(QString text) {
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|[\\t\\r\\n]"));
    return text.replace(breaks, QStringLiteral(" "));
}

} // namespace

QString TJournalTsv::Text(TJournal& journal) {
    const TMemTable& table = journal.Table();
    QStringList header;
    for (int f = 0; f < table.FieldDefCount(); ++f)
        header << table.FieldDef(f).Name;
    header << QStringLiteral("STATE");
    QString text = header.join(QLatin1Char('\t')) + QLatin1Char('\n');
    if (!table.Active())
        return text;
    for (int row = 0; row < table.RecordCount(); ++row) {
        QStringList cells;
        for (int f = 0; f < table.FieldDefCount(); ++f)
            cells << OneLine(Cell(table.FieldDef(f), table.RecordValue(row, f)));
        cells << TJournalStates::NameOf(journal.StateOf(row));
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}
