#include "platform/export/TXlsWorkbook.h"

#include "base/TException.h"

#include <initializer_list>

namespace {

constexpr quint16 kBof = 0x0809;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kCodePage = 0x0042;
constexpr quint16 kWindow1 = 0x003D;
constexpr quint16 kDate1904 = 0x0022;
constexpr quint16 kPrecision = 0x000E;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kColInfo = 0x007D;
constexpr quint16 kDimensions = 0x0200;
constexpr quint16 kRow = 0x0208;
constexpr quint16 kLabelSst = 0x00FD;
constexpr quint16 kBlank = 0x0201;
constexpr quint16 kWindow2 = 0x023E;

constexpr quint16 kGlobalsKind = 0x0005;
constexpr quint16 kWorksheetKind = 0x0010;
constexpr quint16 kUtf16CodePage = 1200;

// Column widths count the width of a digit of the default font (7 pixels
// of Arial 10 pt) in 256ths, the cell's padding included.
constexpr int kDigitWidth = 7;
constexpr int kCellPadding = 5;
constexpr int kMaxColumnWidth = 255 * 256;
// Row heights in twips: a line of Arial 10 pt, and the tallest row.
constexpr int kLineHeight = 255;
constexpr int kMaxRowHeight = 8190;

void AddRecord(TBiffBuffer& stream, quint16 type, std::initializer_list<quint16> fields) {
    TBiffBuffer body;
    for (const quint16 field : fields)
        body.AddU16(field);
    stream.AddRecord(type, body);
}

void WriteBof(TBiffBuffer& stream, quint16 kind) {
    TBiffBuffer body;
    body.AddU16(0x0600); // BIFF8
    body.AddU16(kind);
    body.AddU16(0x0DBB); // build and year of the writing application
    body.AddU16(0x07CC);
    body.AddU32(0);      // file history
    body.AddU32(0x0006); // the lowest version that reads the file: BIFF8
    stream.AddRecord(kBof, body);
}

void WriteWindow1(TBiffBuffer& stream) {
    // Position and size in twips; scroll bars and sheet tabs shown; the
    // first sheet active and selected; the tabs take 60% of the bar.
    AddRecord(stream, kWindow1, {0, 0, 0x4000, 0x2000, 0x0038, 0, 0, 1, 600});
}

void WriteWindow2(TBiffBuffer& stream) {
    // Grid, headers, zeros and outline symbols shown; the sheet selected and
    // active; the grid in the automatic colour, zoom at its default.
    TBiffBuffer body;
    for (const quint16 field : {0x06B6, 0, 0, 0x40, 0, 0, 0})
        body.AddU16(field);
    body.AddU32(0);
    stream.AddRecord(kWindow2, body);
}

// A sheet name has at most 31 characters, none of : \ / ? * [ ], and does
// not start or end with an apostrophe.
QString SheetName(const QString& title) {
    QString name = title.simplified();
    for (const QChar c : QStringView(u":\\/?*[]"))
        name.replace(c, QLatin1Char('_'));
    while (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        name = name.startsWith(QLatin1Char('\'')) ? name.sliced(1) : name.chopped(1);
    name.truncate(31);
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

// Returns where the sheet's position goes, which is known only once the
// globals are complete.
qsizetype WriteBoundSheet(TBiffBuffer& stream, const QString& name) {
    TBiffBuffer body;
    body.AddU32(0);
    body.AddU8(0); // visible
    body.AddU8(0); // a worksheet
    body.AddU8(quint8(name.size()));
    body.AddU8(1); // 16-bit characters
    body.AddUtf16(name);
    const qsizetype at = stream.Size() + 4;
    stream.AddRecord(kBoundSheet, body);
    return at;
}

// Line ends as the sheet keeps them (a line feed), the text cut to what a
// cell holds without splitting a surrogate pair.
QString CellText(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.size() > TXlsWorkbook::kMaxCellText) {
        text.truncate(TXlsWorkbook::kMaxCellText);
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

// The lines wrapped text takes in a column, reckoned at a digit's width a
// character: the spreadsheet does not size rows on opening, so the height
// travels with the file.
int Lines(const QString& text, int width) {
    const qsizetype perLine = qMax(1, (width - kCellPadding) / kDigitWidth);
    int lines = 0;
    for (const QStringView line : QStringView(text).split(u'\n'))
        lines += int(qMax<qsizetype>(1, (line.size() + perLine - 1) / perLine));
    return lines;
}

} // namespace

TXlsWorkbook::TXlsWorkbook(const TExportTable& table, bool styled)
    : FTable(table), FStyled(styled), FPalette(table.RowColours()) {
    CheckLimits();
    // The sheet first: its cells fill the shared strings and the formats
    // that the globals then list.
    const TBiffBuffer sheet = Sheet();
    FStream = Globals().Bytes() + sheet.Bytes();
}

void TXlsWorkbook::CheckLimits() const {
    if (FTable.Rows.size() > kMaxRows)
        throw TException(
            QStringLiteral("The table has %1 rows; an Excel 97 sheet holds at most %2 below "
                           "the titles.")
                .arg(FTable.Rows.size())
                .arg(kMaxRows));
    if (FTable.Columns.size() > kMaxColumns)
        throw TException(
            QStringLiteral("The table has %1 columns; an Excel 97 sheet holds at most %2.")
                .arg(FTable.Columns.size())
                .arg(kMaxColumns));
}

TBiffBuffer TXlsWorkbook::Globals() {
    TBiffBuffer globals;
    WriteBof(globals, kGlobalsKind);
    AddRecord(globals, kCodePage, {kUtf16CodePage});
    WriteWindow1(globals);
    AddRecord(globals, kDate1904, {0});
    AddRecord(globals, kPrecision, {1});
    FStyles.Write(globals);
    if (FStyled)
        FPalette.Write(globals);
    const qsizetype sheetPosition = WriteBoundSheet(globals, SheetName(FTable.Title));
    FStrings.Write(globals);
    AddRecord(globals, kEof, {});
    globals.SetU32(sheetPosition, quint32(globals.Size()));
    return globals;
}

TBiffBuffer TXlsWorkbook::Sheet() {
    TBiffBuffer sheet;
    WriteBof(sheet, kWorksheetKind);
    if (FStyled)
        WriteColumns(sheet);
    WriteDimensions(sheet);
    if (!FTable.Columns.isEmpty()) {
        WriteTitles(sheet);
        for (qsizetype row = 0; row < FTable.Rows.size(); ++row)
            WriteRow(sheet, row);
    }
    WriteWindow2(sheet);
    AddRecord(sheet, kEof, {});
    return sheet;
}

// The used area: the title row and the rows below, all columns.
void TXlsWorkbook::WriteDimensions(TBiffBuffer& sheet) const {
    const bool empty = FTable.Columns.isEmpty();
    TBiffBuffer body;
    body.AddU32(0);
    body.AddU32(empty ? 0 : quint32(FTable.Rows.size() + 1));
    body.AddU16(0);
    body.AddU16(quint16(FTable.Columns.size()));
    body.AddU16(0);
    sheet.AddRecord(kDimensions, body);
}

void TXlsWorkbook::WriteColumns(TBiffBuffer& sheet) const {
    for (qsizetype column = 0; column < FTable.Columns.size(); ++column) {
        const int width = qMax(0, FTable.Columns.at(column).Width) * 256 / kDigitWidth;
        AddRecord(sheet, kColInfo,
                  {quint16(column), quint16(column), quint16(qMin(width, kMaxColumnWidth)),
                   TXlsStyles::kDefaultXf, 0, 0});
    }
}

void TXlsWorkbook::WriteTitles(TBiffBuffer& sheet) {
    QStringList titles;
    for (const TExportTable::TColumn& column : FTable.Columns)
        titles.append(column.Title);
    WriteRowHeight(sheet, 0, titles);
    for (qsizetype column = 0; column < FTable.Columns.size(); ++column)
        WriteCell(sheet, 0, quint16(column), titles.at(column),
                  {true, FTable.Columns.at(column).Alignment, TXlsStyles::kNoFill});
}

void TXlsWorkbook::WriteRow(TBiffBuffer& sheet, qsizetype row) {
    const TExportTable::TColour& background = FTable.Rows.at(row).Background;
    const quint16 fill = background.HasColour ? FPalette.IndexOf(background) : TXlsStyles::kNoFill;
    const quint16 at = quint16(row + 1);
    WriteRowHeight(sheet, at, FTable.Rows.at(row).Cells);
    for (qsizetype column = 0; column < FTable.Columns.size(); ++column)
        WriteCell(sheet, at, quint16(column), FTable.Cell(row, column),
                  {false, FTable.Columns.at(column).Alignment, fill});
}

void TXlsWorkbook::WriteCell(TBiffBuffer& sheet, quint16 row, quint16 column, const QString& text,
                             const TXlsStyles::TCellStyle& style) {
    const QString value = CellText(text);
    const bool fillOnly = value.isEmpty() && FStyled && style.Fill != TXlsStyles::kNoFill;
    if (value.isEmpty() && !fillOnly)
        return;
    TBiffBuffer body;
    body.AddU16(row);
    body.AddU16(column);
    body.AddU16(FStyled ? FStyles.Xf(style) : TXlsStyles::kDefaultXf);
    if (fillOnly) {
        sheet.AddRecord(kBlank, body);
        return;
    }
    body.AddU32(FStrings.Add(value));
    sheet.AddRecord(kLabelSst, body);
}

// Styled rows whose text wraps to more than one line get a ROW record with
// the height of their lines; the others keep the default height.
void TXlsWorkbook::WriteRowHeight(TBiffBuffer& sheet, quint16 row, const QStringList& cells) const {
    if (!FStyled)
        return;
    int lines = 1;
    for (qsizetype column = 0; column < FTable.Columns.size() && column < cells.size(); ++column)
        lines = qMax(lines, Lines(CellText(cells.at(column)), FTable.Columns.at(column).Width));
    if (lines == 1)
        return;
    TBiffBuffer body;
    for (const quint16 field :
         {row, quint16(0), quint16(FTable.Columns.size()),
          quint16(qMin(lines * kLineHeight, kMaxRowHeight)), quint16(0), quint16(0)})
        body.AddU16(field);
    body.AddU32(0x0100); // a reserved bit that is always set
    sheet.AddRecord(kRow, body);
}
