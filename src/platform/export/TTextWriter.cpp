/*
 * Writes the table as tab-separated UTF-8 lines. Write builds the title line from Titles and one
 * line per row from Cells; Line flattens each cell with OneLine and joins the cells. The bytes go
 * to TAtomicFile::WriteAll, and WriteFile goes through TAtomicFile::Save.
 */
#include "platform/export/TTextWriter.h"

#include "platform/os/TAtomicFile.h"

#include <QIODevice>
#include <QRegularExpression>

namespace {

QString OneLine(QString text) {
    // \r\n is tried first so that a Windows line end becomes one blank, not two.
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|[\\t\\r\\n]"));
    return text.replace(breaks, QStringLiteral(" "));
}

QByteArray Line(const QStringList& cells) {
    QStringList line;
    line.reserve(cells.size());
    for (const QString& cell : cells)
        line.append(OneLine(cell));
    return (line.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8();
}

QStringList Titles(const TExportTable& table) {
    QStringList titles;
    for (const TExportTable::TColumn& column : table.Columns)
        titles.append(column.Title);
    return titles;
}

QStringList Cells(const TExportTable& table, qsizetype row) {
    QStringList cells;
    for (qsizetype column = 0; column < table.Columns.size(); ++column)
        cells.append(table.Cell(row, column));
    return cells;
}

} // namespace

void TTextWriter::Write(const TExportTable& table, QIODevice& device) {
    // The title line is always written, so a table without columns still yields one empty line.
    QByteArray text = Line(Titles(table));
    for (qsizetype row = 0; row < table.Rows.size(); ++row)
        text += Line(Cells(table, row));
    TAtomicFile::WriteAll(device, text);
}

void TTextWriter::WriteFile(const TExportTable& table, const QString& fileName) {
    TAtomicFile::Save(fileName, [&table](QIODevice& device) { Write(table, device); });
}
