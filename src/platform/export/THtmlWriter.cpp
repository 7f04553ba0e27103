/*
 * Renders a TExportTable as one HTML page. Write joins the head with the escaped title, a colgroup
 * of pixel widths, the header row, one row per table row and the tail, then hands the UTF-8 bytes
 * to TAtomicFile::WriteAll; WriteFile sends the same output through TAtomicFile::Save. The pieces
 * must be joined in this order: the head opens the table, HeaderRow opens the tbody and the tail
 * closes both.
 */
#include "platform/export/THtmlWriter.h"

#include "platform/os/TAtomicFile.h"

#include <QIODevice>
#include <QRegularExpression>

namespace {

// %1 takes the already escaped title. The fixed table layout makes the col widths hold, and
// overflow-wrap breaks long words inside them.
const char* const kHead = "<!DOCTYPE html>\n"
                          "<html>\n"
                          "<head>\n"
                          "<meta charset=\"utf-8\">\n"
                          "<title>%1</title>\n"
                          "<style>\n"
                          "table { border-collapse: collapse; table-layout: fixed; }\n"
                          "th, td { border: 1px solid #a0a0a0; padding: 2px 4px; "
                          "vertical-align: top; overflow-wrap: break-word; }\n"
                          "</style>\n"
                          "</head>\n"
                          "<body>\n"
                          "<table>\n";

// Closes the tbody that HeaderRow opens, so a table with no rows still has balanced tags.
const char* const kTail = "</tbody>\n"
                          "</table>\n"
                          "</body>\n"
                          "</html>\n";

QString Escaped(const QString& text) {
    // The \r\n alternative comes first so that a Windows line end becomes one <br>, not two.
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|[\\r\\n]"));
    QString escaped = text.toHtmlEscaped();
    // Escaping runs before the <br> tags go in, so the tags stay markup. The apostrophe is
    // replaced here on top of toHtmlEscaped's own replacements.
    escaped.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return escaped.replace(breaks, QStringLiteral("<br>"));
}

// A title is one line: the page's title cannot hold a line break.
QString EscapedTitle(const QString& title) {
    // simplified turns every run of whitespace, line breaks included, into one space and trims the
    // ends, so Escaped finds no break to turn into <br>.
    return Escaped(title.simplified());
}

QString AlignStyle(TExportTable::TAlignment alignment) {
    switch (alignment) {
    case TExportTable::TAlignment::Centre:
        return QStringLiteral(" style=\"text-align: center\"");
    case TExportTable::TAlignment::Right:
        return QStringLiteral(" style=\"text-align: right\"");
    case TExportTable::TAlignment::Left:
        break;
    }
    return QString();
}

QString ColourStyle(const TExportTable::TColour& colour) {
    if (!colour.HasColour)
        return QString();
    // Six hex digits, zero padded: an Rgb of 0x00FF80 gives #00ff80.
    return QStringLiteral(" style=\"background-color: #%1\"")
        .arg(colour.Rgb(), 6, 16, QLatin1Char('0'));
}

QString Columns(const TExportTable& table) {
    QString html = QStringLiteral("<colgroup>");
    for (const TExportTable::TColumn& column : table.Columns)
        html += QStringLiteral("<col style=\"width: %1px\">").arg(column.Width);
    return html + QStringLiteral("</colgroup>\n");
}

QString HeaderRow(const TExportTable& table) {
    QString html = QStringLiteral("<thead>\n<tr>");
    for (const TExportTable::TColumn& column : table.Columns)
        html += QStringLiteral("<th%1>%2</th>")
                    .arg(AlignStyle(column.Alignment), Escaped(column.Title));
    return html + QStringLiteral("</tr>\n</thead>\n<tbody>\n");
}

QString DataRow(const TExportTable& table, qsizetype row) {
    // The loop runs over the columns, so every row gets exactly one td per column.
    QString html = QStringLiteral("<tr%1>").arg(ColourStyle(table.Rows.at(row).Background));
    for (qsizetype column = 0; column < table.Columns.size(); ++column)
        html += QStringLiteral("<td%1>%2</td>")
                    .arg(AlignStyle(table.Columns.at(column).Alignment),
                         Escaped(table.Cell(row, column)));
    return html + QStringLiteral("</tr>\n");
}

} // namespace

void THtmlWriter::Write(const TExportTable& table, QIODevice& device) {
    QString html = QString::fromLatin1(kHead).arg(EscapedTitle(table.Title));
    html += Columns(table) + HeaderRow(table);
    for (qsizetype row = 0; row < table.Rows.size(); ++row)
        html += DataRow(table, row);
    html += QLatin1String(kTail);
    TAtomicFile::WriteAll(device, html.toUtf8());
}

void THtmlWriter::WriteFile(const TExportTable& table, const QString& fileName) {
    TAtomicFile::Save(fileName, [&table](QIODevice& device) { Write(table, device); });
}
