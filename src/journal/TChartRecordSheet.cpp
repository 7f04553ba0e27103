/*
 * Turns a TChartRecord into rows of an in-memory table, and from there into an export sheet. Fill
 * defines the fields and writes one row per notice, with a divider row between the parts. Columns
 * names the six fields shown, ColorOf picks a row's background from its PART and CORRECTED_TO
 * fields, and Build reads the filled table in the columns' order with those colours. HeaderLines
 * gives the text printed above the rows. Build and ColorOf read the table by field name, so the
 * table must have the fields that DefineFields creates.
 */
#include "journal/TChartRecordSheet.h"

#include "platform/memtable/TDisabledControls.h"

#include "platform/memtable/TMemTable.h"
#include "platform/memtable/TMemValue.h"

namespace {

// A missing date prints as "none", for example when there is no edition on board.
QString DateText(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("none");
}

// Reads by visible record number without moving the cursor, and converts the value through the
// field's declared type.
QString FieldText(const TMemTable& table, int recNo, const QString& name) {
    const int field = table.FieldIndex(name);
    return TMemValue::ToString(table.FieldDef(field).DataType, table.RecordValue(recNo, field));
}

} // namespace

// The field list is cleared first, so a table filled before is defined from scratch. PART,
// CORRECTED_TO and NOTE_ID are not among Columns; ColorOf reads the first two.
void TChartRecordSheet::DefineFields(TMemTable& table) {
    table.ClearFieldDefs();
    table.AddFieldDef(QStringLiteral("PART"), ftString, 10);
    table.AddFieldDef(QStringLiteral("YEAR"), ftInteger);
    table.AddFieldDef(QStringLiteral("WEEK"), ftInteger);
    table.AddFieldDef(QStringLiteral("NOTE_NUMBER"), ftString, 50);
    table.AddFieldDef(QStringLiteral("MARKS"), ftString, 20);
    table.AddFieldDef(QStringLiteral("EDITION"), ftDate);
    table.AddFieldDef(QStringLiteral("CORRECTED"), ftString, 3);
    table.AddFieldDef(QStringLiteral("CORRECTED_TO"), ftBoolean);
    table.AddFieldDef(QStringLiteral("NOTE_ID"), ftString, 20);
}

void TChartRecordSheet::Fill(const TChartRecord& record, TMemTable& table) {
    // The table is closed before its fields are redefined and reopened empty, so no earlier row
    // remains.
    table.Close();
    DefineFields(table);
    table.Open();
    // This guard is held until Fill returns, around every append and post.
    const TDisabledControls quiet(table);
    bool dividerAdded = false;
    for (const TChartRecord::TRow& row : record.Rows) {
        // Rows arrive with the current part first, so the divider lands once, just before the
        // first earlier notice. A record without earlier notices gets no divider.
        if (row.Part == TChartRecord::TPart::Earlier && !dividerAdded) {
            table.Append();
            table.SetValue(QStringLiteral("PART"), kDivider);
            table.SetValue(QStringLiteral("NOTE_NUMBER"), kDividerText);
            // The divider's CORRECTED_TO is set to false rather than left empty. ColorOf returns
            // grey for the divider before it reads this field.
            table.SetValue(QStringLiteral("CORRECTED_TO"), false);
            table.Post();
            dividerAdded = true;
        }
        table.Append();
        table.SetValue(QStringLiteral("PART"), TChartRecord::PartName(row.Part));
        table.SetValue(QStringLiteral("YEAR"), row.Year);
        table.SetValue(QStringLiteral("WEEK"), row.Week);
        table.SetValue(QStringLiteral("NOTE_NUMBER"), row.Number);
        table.SetValue(QStringLiteral("MARKS"), row.Marks);
        // An invalid edition date is stored as a null value, not as an invalid date.
        table.SetValue(QStringLiteral("EDITION"),
                       row.Edition.isValid() ? QVariant(row.Edition) : QVariant());
        table.SetValue(QStringLiteral("CORRECTED"),
                       row.Corrected ? QStringLiteral("Yes") : QStringLiteral("No"));
        table.SetValue(QStringLiteral("CORRECTED_TO"), row.CorrectedTo);
        table.SetValue(QStringLiteral("NOTE_ID"), row.NoteId);
        table.Post();
    }
    // The cursor ends on the first row.
    table.First();
}

QVector<TJournalColumn> TChartRecordSheet::Columns() {
    const Qt::Alignment centred = Qt::AlignCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    // Each entry holds the field, title, width, alignment and two flags. The three fields that
    // only DefineFields adds are left out.
    return {{QStringLiteral("YEAR"), QStringLiteral("NtM Year"), 60, centred, false, true},
            {QStringLiteral("WEEK"), QStringLiteral("Week"), 50, centred, false, true},
            {QStringLiteral("NOTE_NUMBER"), QStringLiteral("Notice No"), 120, left, false, true},
            {QStringLiteral("MARKS"), QStringLiteral("T&P"), 40, centred, false, true},
            {QStringLiteral("EDITION"), QStringLiteral("Edition"), 80, centred, false, true},
            {QStringLiteral("CORRECTED"), QStringLiteral("Corrected"), 70, centred, false, true}};
}

TRgb TChartRecordSheet::ColorOf(const TMemTable& table, int recNo) {
    // The divider test comes first, so the divider is grey whatever its CORRECTED_TO holds.
    if (FieldText(table, recNo, QStringLiteral("PART")) == kDivider)
        return TJournalStates::ColorOf(TJournalState::Grey);
    if (table.RecordValue(recNo, table.FieldIndex(QStringLiteral("CORRECTED_TO"))).toBool())
        return TJournalStates::ColorOf(TJournalState::Green);
    return TJournalStates::ColorOf(TJournalState::White);
}

TExportTable TChartRecordSheet::Build(const TChartRecord& record, const TMemTable& table,
                                      const QLocale& locale) {
    TExportTable sheet;
    sheet.Title = record.ChartNumber;
    QVector<int> fields;
    // Field indexes are collected once, in column order, so each row's cells line up with the
    // header. Centred columns include AlignHCenter and export as Centre; the left-aligned ones
    // export as Left.
    for (const TJournalColumn& column : Columns()) {
        sheet.AddColumn(column.Title, column.Width,
                        column.Alignment & Qt::AlignHCenter ? TExportTable::TAlignment::Centre
                                                            : TExportTable::TAlignment::Left);
        fields << table.FieldIndex(column.FieldName);
    }
    // A closed table yields the header columns with no rows.
    if (!table.Active())
        return sheet;
    for (int row = 0; row < table.RecordCount(); ++row) {
        QStringList cells;
        for (int field : fields)
            cells << TMemValue::DisplayText(
                TMemValue::Display(table.FieldDef(field).DataType, table.RecordValue(row, field)),
                locale);
        const TRgb rgb = ColorOf(table, row);
        // A pure white background is left off the row, so only rows of another colour, such as the
        // divider and the corrected-to notice, carry one.
        if (rgb.Red == 255 && rgb.Green == 255 && rgb.Blue == 255)
            sheet.AddRow(cells);
        else
            sheet.AddRow(cells, TExportTable::TColour::FromRgb(quint8(rgb.Red), quint8(rgb.Green),
                                                               quint8(rgb.Blue)));
    }
    return sheet;
}

// An invalid printed day prints as "none", and so does an empty corrected-to text.
QStringList TChartRecordSheet::HeaderLines(const TChartRecord& record, const QDate& printed) {
    return {QStringLiteral("Collection: ") + record.CollectionCaption,
            QStringLiteral("Chart: ") + record.ChartNumber,
            QStringLiteral("Title: ") + record.ChartTitle,
            QStringLiteral("Edition on board: ") + DateText(record.OnBoard),
            QStringLiteral("Corrected to: ") + (record.CorrectedToText.isEmpty()
                                                    ? QStringLiteral("none")
                                                    : record.CorrectedToText),
            QStringLiteral("Printed: ") + DateText(printed)};
}
