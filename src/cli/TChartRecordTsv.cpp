/*
 * Writes a chart's correction record as tab-separated text: a fixed header line, then one line for
 * each row in the record's own order.
 */
#include "cli/TChartRecordTsv.h"

#include "cli/TTsvCell.h"
#include "journal/TChartRecord.h"

#include <QStringList>

namespace {
// Flags are written as 1 or 0.
QString Flag(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}
} // namespace

QString TChartRecordTsv::Text(const TChartRecord& record) {
    QString text = QStringLiteral(
        "PART\tWEEK\tYEAR\tNOTE_NUMBER\tMARKS\tEDITION\tCORRECTED\tCORRECTED_TO\tNOTE_ID\n");
    for (const TChartRecord::TRow& row : record.Rows) {
        // A null edition date formats to an empty string, which gives an empty EDITION cell.
        const QStringList cells = {TChartRecord::PartName(row.Part),
                                   QString::number(row.Week),
                                   QString::number(row.Year),
                                   TTsvCell::OneLine(row.Number),
                                   TTsvCell::OneLine(row.Marks),
                                   row.Edition.toString(QStringLiteral("yyyy-MM-dd")),
                                   Flag(row.Corrected),
                                   Flag(row.CorrectedTo),
                                   TTsvCell::OneLine(row.NoteId)};
        // Every line, the last one included, ends in a newline. An empty record gives only the
        // header line.
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}
