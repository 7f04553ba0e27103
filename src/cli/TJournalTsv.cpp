/*
 * Renders the journal table as tab-separated text: a header of every field name plus STATE, then
 * one line per record with each value formatted by TTsvCell and the row's state name appended. An
 * inactive table yields just the header line.
 */
#include "cli/TJournalTsv.h"

#include "cli/TTsvCell.h"
#include "journal/TJournal.h"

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
            cells << TTsvCell::Text(table.FieldDef(f), table.RecordValue(row, f));
        cells << TJournalStates::NameOf(journal.StateOf(row));
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}
