/*
 * Builds an RTF document as ASCII bytes. It writes a header with the font table, colour table,
 * title and landscape page, then, when there are columns, a bold title row and one row per table
 * row, each a row definition followed by its cells, then a closing paragraph. ColourIndexes
 * numbers the row colours in the order ColourTable lists them, and DataRow looks each row's
 * shading up there. All text enters the document through Escaped.
 */
#include "platform/export/TRtfWriter.h"

#include "platform/os/TAtomicFile.h"

#include <QHash>
#include <QIODevice>

namespace {

// Twips per screen pixel at 96 pixels to the inch.
constexpr int kTwipsPerPixel = 15;

// A4 landscape with 1 cm margins, Arial 10 pt.
const char* const kPage = "\\paperw16838\\paperh11906\\landscape"
                          "\\margl567\\margr567\\margt567\\margb567\n";
// Top vertical alignment and a single 10-twip border on all four sides, repeated for every cell.
const char* const kCellBorders = "\\clvertalt\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                                 "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";

// Indexes into the colour table by colour: entry 0 is the automatic
// colour, then the row colours in order of first appearance.
using TColourIndexes = QHash<quint32, int>;

QByteArray ColourTable(const QList<TExportTable::TColour>& colours) {
    // The ';' right after \colortbl is entry 0, the automatic colour, which moves the row colours
    // to 1 and up.
    QByteArray rtf = "{\\colortbl;";
    for (const TExportTable::TColour& colour : colours)
        rtf += QStringLiteral("\\red%1\\green%2\\blue%3;")
                   .arg(colour.Red)
                   .arg(colour.Green)
                   .arg(colour.Blue)
                   .toLatin1();
    return rtf + "}\n";
}

TColourIndexes ColourIndexes(const QList<TExportTable::TColour>& colours) {
    TColourIndexes indexes;
    for (qsizetype i = 0; i < colours.size(); ++i)
        indexes.insert(colours.at(i).Rgb(), int(i) + 1);
    return indexes;
}

int ColourIndex(const TColourIndexes& indexes, const TExportTable::TColour& colour) {
    // A row without colour, or a colour missing from the indexes, gets 0, which RowDefinition
    // leaves unshaded.
    return colour.HasColour ? indexes.value(colour.Rgb()) : 0;
}

QByteArray Header(const TExportTable& table) {
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
           "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\n" +
           ColourTable(table.RowColours()) + "{\\info{\\title " + TRtfWriter::Escaped(table.Title) +
           "}}\n" + kPage;
}

QByteArray Alignment(TExportTable::TAlignment alignment) {
    switch (alignment) {
    case TExportTable::TAlignment::Centre:
        return "\\qc";
    case TExportTable::TAlignment::Right:
        return "\\qr";
    case TExportTable::TAlignment::Left:
        break;
    }
    return "\\ql";
}

// \trowd with the cell definitions: borders, shading and right edges.
QByteArray RowDefinition(const TExportTable& table, int colour, bool titles) {
    QByteArray rtf =
        titles ? "\\trowd\\trgaph57\\trleft0\\trhdr\n" : "\\trowd\\trgaph57\\trleft0\n";
    // Right edges are absolute: widths of 100 and 50 pixels give \cellx1500 and \cellx2250. qMax
    // keeps each edge beyond the previous one when a width is zero or negative.
    int right = 0;
    for (const TExportTable::TColumn& column : table.Columns) {
        right += qMax(column.Width, 1) * kTwipsPerPixel;
        rtf += kCellBorders;
        if (colour > 0)
            rtf += "\\clcbpat" + QByteArray::number(colour);
        rtf += "\\cellx" + QByteArray::number(right) + '\n';
    }
    return rtf;
}

QByteArray Cell(TExportTable::TAlignment alignment, const QString& text, bool bold) {
    // The leading space ends the alignment control word, so text that starts with a letter is not
    // read as part of it. The space in "{\b " does the same after \b.
    const QByteArray body =
        bold ? "{\\b " + TRtfWriter::Escaped(text) + "}" : " " + TRtfWriter::Escaped(text);
    return "\\pard\\plain\\intbl\\f0\\fs20" + Alignment(alignment) + body + "\\cell\n";
}

QByteArray TitleRow(const TExportTable& table) {
    QByteArray rtf = RowDefinition(table, 0, true);
    for (const TExportTable::TColumn& column : table.Columns)
        rtf += Cell(column.Alignment, column.Title, true);
    return rtf + "\\row\n";
}

QByteArray DataRow(const TExportTable& table, qsizetype row, const TColourIndexes& colours) {
    QByteArray rtf =
        RowDefinition(table, ColourIndex(colours, table.Rows.at(row).Background), false);
    for (qsizetype column = 0; column < table.Columns.size(); ++column)
        rtf += Cell(table.Columns.at(column).Alignment, table.Cell(row, column), false);
    return rtf + "\\row\n";
}

void AppendUnit(QByteArray& rtf, char16_t unit) {
    if (unit == u'\\' || unit == u'{' || unit == u'}')
        rtf += '\\' + QByteArray(1, char(unit));
    else if (unit == u'\n')
        rtf += "\\line ";
    else if (unit == u'\t')
        rtf += "\\tab ";
    else if (unit < 0x20)
        return;
    else if (unit < 0x80)
        rtf += char(unit);
    else
        rtf += "\\u" + QByteArray::number(qint16(unit)) + '?';
}

} // namespace

QByteArray TRtfWriter::Escaped(QStringView text) {
    QByteArray rtf;
    rtf.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // A lone \r is mapped to \n below, so \r, \n and \r\n each yield one \line.
        if (unit == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue; // the \n that follows makes the one line break
        AppendUnit(rtf, unit == u'\r' ? u'\n' : unit);
    }
    return rtf;
}

void TRtfWriter::Write(const TExportTable& table, QIODevice& device) {
    const TColourIndexes colours = ColourIndexes(table.RowColours());
    QByteArray rtf = Header(table);
    // With no columns no table is written, only the header and the closing paragraph.
    if (!table.Columns.isEmpty()) {
        rtf += TitleRow(table);
        for (qsizetype row = 0; row < table.Rows.size(); ++row)
            rtf += DataRow(table, row, colours);
    }
    // A plain paragraph after the last \row ends the table before the document's closing brace.
    rtf += "\\pard\\plain\\f0\\fs20\\par\n}\n";
    TAtomicFile::WriteAll(device, rtf);
}

void TRtfWriter::WriteFile(const TExportTable& table, const QString& fileName) {
    TAtomicFile::Save(fileName, [&table](QIODevice& device) { Write(table, device); });
}
