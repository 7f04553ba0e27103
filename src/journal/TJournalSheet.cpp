/*
 * Turns the journal table into an export table. Each given grid column becomes one sheet column,
 * and each table record becomes one row holding each cell's display text for the locale, coloured
 * by the row's state.
 */
#include "journal/TJournalSheet.h"

#include "journal/TJournal.h"
#include "platform/memtable/TMemValue.h"

namespace {
// Horizontal centring wins over right alignment; anything else, vertical flags included, maps to
// left.
TExportTable::TAlignment AlignmentOf(Qt::Alignment alignment) {
    if (alignment & Qt::AlignHCenter)
        return TExportTable::TAlignment::Centre;
    if (alignment & Qt::AlignRight)
        return TExportTable::TAlignment::Right;
    return TExportTable::TAlignment::Left;
}
} // namespace

TExportTable TJournalSheet::Build(const TJournal& journal, const QVector<TJournalColumn>& columns,
                                  const QString& title, const QLocale& locale) {
    TExportTable sheet;
    sheet.Title = title;
    const TMemTable& table = journal.Table();
    QVector<int> fields;
    for (const TJournalColumn& column : columns) {
        sheet.AddColumn(column.Title, column.Width, AlignmentOf(column.Alignment));
        // Field indexes are looked up once. A name the table lacks gives -1 and an empty cell in
        // every row.
        fields << table.FieldIndex(column.FieldName);
    }
    // A closed table yields the column titles and no rows.
    if (!table.Active())
        return sheet;
    for (int row = 0; row < table.RecordCount(); ++row) {
        QStringList cells;
        for (int field : fields)
            cells << (field < 0 ? QString()
                                : TMemValue::DisplayText(
                                      TMemValue::Display(table.FieldDef(field).DataType,
                                                         table.RecordValue(row, field)),
                                      locale));
        // The row position is passed to StateOf as its record number.
        const TRgb rgb = TJournalStates::ColorOf(journal.StateOf(row));
        sheet.AddRow(cells, TExportTable::TColour::FromRgb(quint8(rgb.Red), quint8(rgb.Green),
                                                           quint8(rgb.Blue)));
    }
    return sheet;
}
