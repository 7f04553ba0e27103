/*
 * Builds the export table row by row and answers cell and colour questions for the writers. A row
 * added without a colour carries the default TColour, whose HasColour is false.
 */
#include "platform/export/TExportTable.h"

#include <QSet>

TExportTable::TColour TExportTable::TColour::FromRgb(quint8 red, quint8 green, quint8 blue) {
    return TColour{red, green, blue, true};
}

quint32 TExportTable::TColour::Rgb() const {
    // Red 255, green 128, blue 0 gives 0xFF8000.
    return (quint32(Red) << 16) | (quint32(Green) << 8) | Blue;
}

void TExportTable::AddColumn(const QString& title, int width, TAlignment alignment) {
    Columns.append(TColumn{title, width, alignment});
}

void TExportTable::AddRow(const QStringList& cells) {
    Rows.append(TRow{cells, TColour()});
}

void TExportTable::AddRow(const QStringList& cells, TColour background) {
    Rows.append(TRow{cells, background});
}

QString TExportTable::Cell(qsizetype row, qsizetype column) const {
    const QStringList& cells = Rows.at(row).Cells;
    // Columns past the end of a short row read as empty text.
    return column < cells.size() ? cells.at(column) : QString();
}

QList<TExportTable::TColour> TExportTable::RowColours() const {
    QList<TColour> colours;
    QSet<quint32> seen;
    for (const TRow& row : Rows)
        if (row.Background.HasColour && !seen.contains(row.Background.Rgb())) {
            seen.insert(row.Background.Rgb());
            colours.append(row.Background);
        }
    return colours;
}
