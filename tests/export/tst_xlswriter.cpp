/*
 * Checks the Excel 97 writer, in styled and plain mode, by writing journal.xls in a temporary
 * folder and reading it with an embedded Python script built on xlrd. The script prints JSON with
 * xlrd's warnings, the sheet names, the encoding, the row values, the column widths and the row
 * heights. When a second argument asks for it, the script also gives each cell's fill, weight,
 * alignment and wrapping. Read runs that round trip, and Rows and Formats pick values or one
 * property per cell out of the reply.
 */
#include "TExportTestKit.h"
#include "TTestRegistry.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace TExportTestKit;

namespace {

// xlrd with the formats: its warnings, the sheet names, the text encoding,
// the cell values, and with "formats" per cell the fill colour (null
// without a fill), weight, horizontal alignment and wrapping, the column
// widths and the rows that set a height.
const char* const kReader = R"(
import sys, json, io, xlrd
log = io.StringIO()
book = xlrd.open_workbook(sys.argv[1], formatting_info=True, logfile=log)
sheet = book.sheet_by_index(0)

def describe(row, column):
    xf = book.xf_list[sheet.cell_xf_index(row, column)]
    fill = None
    if xf.background.fill_pattern:
        fill = list(book.colour_map[xf.background.pattern_colour_index])
    return {'fill': fill, 'bold': book.font_list[xf.font_index].weight >= 700,
            'align': xf.alignment.hor_align, 'wrap': bool(xf.alignment.text_wrapped)}

result = {
    'log': log.getvalue(),
    'sheets': book.sheet_names(),
    'encoding': book.encoding,
    'rows': [sheet.row_values(row) for row in range(sheet.nrows)],
    'widths': {str(c): info.width for c, info in sheet.colinfo_map.items()},
    'heights': {str(r): info.height for r, info in sheet.rowinfo_map.items()},
}
if len(sys.argv) > 2:
    result['formats'] = [[describe(r, c) for c in range(sheet.ncols)] for r in range(sheet.nrows)]
print(json.dumps(result))
)";

QList<QStringList> Rows(const QJsonObject& book) {
    QList<QStringList> rows;
    for (const QJsonValue row : book["rows"].toArray()) {
        QStringList cells;
        for (const QJsonValue cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}

// Text of the given length that changes all along, half Cyrillic.
QString LongText(qsizetype length, int seed) {
    QString text;
    // Whole pieces are added until the length is reached and the last one is cut off; seed 1
    // starts "1 Огонь light 0; 1 Огонь light 1; ", and the seed makes different cells differ.
    for (int word = 0; text.size() < length; ++word)
        text += QStringLiteral("%1 Огонь light %2; ").arg(seed).arg(word);
    return text.left(length);
}

QJsonArray Rgb(const TExportTable::TColour& colour) {
    // The three numbers come in the order xlrd's colour map gives them, so fills compare directly.
    return QJsonArray{colour.Red, colour.Green, colour.Blue};
}

} // namespace

// The Excel writer, read back by xlrd.
class TXlsWriterTest : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

    bool Read(const QString& format, const TExportTable& table, bool formats, QJsonObject& book,
              QByteArray& output) {
        const QString fileName = FDir.filePath(QStringLiteral("journal.xls"));
        WriteFile(format, table, fileName);
        QStringList arguments{fileName};
        // The script computes per-cell formats only with this second argument, and the tests that
        // need values only leave it out.
        if (formats)
            arguments << QStringLiteral("formats");
        QJsonDocument document;
        if (!RunPython(kReader, arguments, document, output))
            return false;
        book = document.object();
        return true;
    }

    static QJsonArray Formats(const QJsonObject& book, const QString& key, int row) {
        QJsonArray values;
        // This gives one value of the given key per cell of the row; for example, 'bold' on row 0
        // of the sample gives four trues.
        for (const QJsonValue cell : book["formats"].toArray()[row].toArray())
            values << cell[key];
        return values;
    }

  private slots:
    void readsBackValuesAndTitles_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("content");
        for (const QString format : {"xls", "xls-plain"}) {
            QTest::addRow("%s, sample", qPrintable(format)) << format << "sample";
            QTest::addRow("%s, titles only", qPrintable(format)) << format << "titles";
            QTest::addRow("%s, no columns", qPrintable(format)) << format << "nothing";
        }
    }
    void readsBackValuesAndTitles() {
        QFETCH(QString, format);
        QFETCH(QString, content);
        TExportTable table = content == "nothing" ? TExportTable() : Sample();
        QList<QStringList> expected = content == "nothing" ? QList<QStringList>() : SampleCells();
        // 'titles' and 'nothing' clear the rows. The expected list then keeps only the title row,
        // or stays empty for the table without columns.
        if (content != "sample") {
            table.Rows.clear();
            expected = expected.mid(0, 1);
        }
        QJsonObject book;
        QByteArray output;
        QVERIFY2(Read(format, table, false, book, output), output.constData());
        // An empty log means xlrd reported no problem while reading the file.
        QCOMPARE(book["log"].toString(), QString());
        QCOMPARE(book["encoding"].toString(), QStringLiteral("utf_16_le"));
        // The sheet takes the table's title; the columnless table has none, and its sheet is named
        // Sheet1.
        const QString sheet = content == "nothing" ? "Sheet1" : "Журнал корректуры";
        QCOMPARE(book["sheets"].toArray(), QJsonArray({sheet}));
        QCOMPARE(Rows(book), expected);
    }

    void styledSheetKeepsTheLookOfTheGrid() {
        QJsonObject book;
        QByteArray output;
        QVERIFY2(Read("xls", Sample(), true, book, output), output.constData());
        const QJsonArray noFill = {QJsonValue(), QJsonValue(), QJsonValue(), QJsonValue()};
        const QList<QJsonArray> fills = {
            noFill,
            {Rgb(kPink), Rgb(kPink), Rgb(kPink), Rgb(kPink)},
            {Rgb(kPaleGreen), Rgb(kPaleGreen), Rgb(kPaleGreen), Rgb(kPaleGreen)},
            noFill,
            {Rgb(kWhite), Rgb(kWhite), Rgb(kWhite), Rgb(kWhite)}};
        for (int row = 0; row < fills.size(); ++row) {
            QCOMPARE(Formats(book, "fill", row), fills[row]);
            QCOMPARE(Formats(book, "bold", row),
                     QJsonArray({row == 0, row == 0, row == 0, row == 0}));
            // These are xlrd's horizontal alignment codes, 1 left, 2 centred and 3 right: the
            // default columns read 1, and Edition and Date read 2 and 3.
            QCOMPARE(Formats(book, "align", row), QJsonArray({1, 2, 1, 3}));
            QCOMPARE(Formats(book, "wrap", row), QJsonArray({true, true, true, true}));
        }
        // Pixels in 256ths of a 7-pixel digit; the two-line note doubles its row.
        QCOMPARE(book["widths"].toObject(),
                 QJsonObject({{"0", 2194}, {"1", 2560}, {"2", 8045}, {"3", 3291}}));
        // The widths above are pixels × 256 / 7 truncated: 60 px gives 2194, 70 gives 2560, 220
        // gives 8045 and 90 gives 3291. Only row 2, the note with a line break, sets a height.
        QCOMPARE(book["heights"].toObject(), QJsonObject({{"2", 510}}));
    }

    void plainSheetHoldsValuesOnly() {
        QJsonObject book;
        QByteArray output;
        QVERIFY2(Read("xls-plain", Sample(), true, book, output), output.constData());
        for (int row = 0; row < 5; ++row) {
            QCOMPARE(Formats(book, "fill", row),
                     QJsonArray({QJsonValue(), QJsonValue(), QJsonValue(), QJsonValue()}));
            QCOMPARE(Formats(book, "bold", row), QJsonArray({false, false, false, false}));
            // Alignment 0 is xlrd's general alignment, which an unformatted cell has.
            QCOMPARE(Formats(book, "align", row), QJsonArray({0, 0, 0, 0}));
            QCOMPARE(Formats(book, "wrap", row), QJsonArray({false, false, false, false}));
        }
        // No column or row settings are written in plain mode.
        QCOMPARE(book["widths"].toObject(), QJsonObject());
        QCOMPARE(book["heights"].toObject(), QJsonObject());
    }

    // The palette has 56 entries: as many distinct colours are filled
    // exactly, and one more takes the nearest.
    void fillsRowsWithTheirOwnColours() {
        TExportTable table = Column({});
        for (int i = 0; i < 57; ++i)
            table.AddRow({QString::number(i)},
                         TColour::FromRgb(quint8(i * 4), quint8(255 - i * 4), 77));
        QJsonObject book;
        QByteArray output;
        QVERIFY2(Read("xls", table, true, book, output), output.constData());
        for (int i = 0; i < 56; ++i)
            QCOMPARE(Formats(book, "fill", i + 1), QJsonArray({Rgb(table.Rows[i].Background)}));
        const QJsonArray last = Formats(book, "fill", 57)[0].toArray();
        QCOMPARE(last.size(), 3);
        // The colour taken instead of 224, 31 may be off by at most 8 in red and in green.
        QVERIFY(qAbs(last[0].toInt() - 224) <= 8 && qAbs(last[1].toInt() - 31) <= 8);
    }

    void continuesLongTexts_data() {
        QTest::addColumn<qsizetype>("length");
        QTest::addColumn<qsizetype>("kept");
        QTest::newRow("beyond one record") << qsizetype(4200) << qsizetype(4200);
        QTest::newRow("over several records") << qsizetype(20000) << qsizetype(20000);
        QTest::newRow("at the cell's limit") << qsizetype(32767) << qsizetype(32767);
        // Text beyond 32767 characters is cut to 32767, so 40000 keeps 32767 from each long cell.
        QTest::newRow("cut at the cell's limit") << qsizetype(40000) << qsizetype(32767);
    }
    void continuesLongTexts() {
        QFETCH(qsizetype, length);
        QFETCH(qsizetype, kept);
        // The empty cell between the long ones must still read as empty. The second text is 7
        // characters shorter and uses another seed, so the two long cells differ.
        const QStringList cells = {"before", LongText(length, 1), "", LongText(length - 7, 2),
                                   "after"};
        QJsonObject book;
        QByteArray output;
        QVERIFY2(Read("xls", Column(cells), false, book, output), output.constData());
        QCOMPARE(book["log"].toString(), QString());
        const QList<QStringList> rows = Rows(book);
        // Column adds the title row, so five cells give six rows.
        QCOMPARE(rows.size(), 6);
        QCOMPARE(rows[1][0], QStringLiteral("before"));
        QCOMPARE(rows[2][0].size(), kept);
        QCOMPARE(rows[2][0], cells[1].left(kept));
        QCOMPARE(rows[3][0], QString());
        QCOMPARE(rows[4][0], cells[3].left(kept));
        QCOMPARE(rows[5][0], QStringLiteral("after"));
    }

    // Some 8 MB of notes: the allocation table outgrows the 109 sectors the
    // file's header lists.
    void holdsTwoThousandRowsWithLongNotes() {
        TExportTable table;
        table.AddColumn(QStringLiteral("Chart"), 60);
        table.AddColumn(QStringLiteral("Date"), 90, TAlignment::Right);
        table.AddColumn(QStringLiteral("Примечание"), 400);
        const QList<TColour> colours = {kPink, kPaleGreen, TColour()};
        // The 2000 notes of 2100 characters hold 4.2 million characters, about 8.4 MB as UTF-16.
        for (int i = 0; i < 2000; ++i)
            table.AddRow({QString::number(1000 + i), QStringLiteral("%1.01.2026").arg(i % 28 + 1),
                          LongText(2100, i)},
                         colours[i % 3]);
        QJsonObject book;
        QByteArray output;
        QVERIFY2(Read("xls", table, true, book, output), output.constData());
        // Each allocation sector maps 128 sectors of 512 bytes, so 109 of them cover 7,135,232
        // bytes. A larger file needs more allocation sectors than the header lists.
        QVERIFY(QFileInfo(FDir.filePath("journal.xls")).size() > 109 * 128 * 512);
        QCOMPARE(book["log"].toString(), QString());
        const QList<QStringList> rows = Rows(book);
        QCOMPARE(rows.size(), 2001);
        for (int i = 0; i < 2000; ++i) {
            QCOMPARE(rows[i + 1], table.Rows[i].Cells);
            const QJsonValue fill = Formats(book, "fill", i + 1)[2];
            QCOMPARE(fill, i % 3 == 2 ? QJsonValue() : QJsonValue(Rgb(colours[i % 3])));
        }
    }

    void holdsTheLargestSheet() {
        QStringList cells;
        for (int i = 0; i < 65535; ++i)
            cells << QStringLiteral("r%1").arg(i);
        QJsonObject book;
        QByteArray output;
        QVERIFY2(Read("xls-plain", Column(cells), false, book, output), output.constData());
        const QList<QStringList> rows = Rows(book);
        // The 65535 data rows plus the titles fill all 65536 rows of the sheet.
        QCOMPARE(rows.size(), 65536);
        for (int i = 0; i < 65535; ++i)
            QCOMPARE(rows[i + 1][0], cells[i]);
    }

    void refusesTablesBeyondTheSheet_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("message");
        QTest::newRow("rows") << 65536 << 1
                              << "The table has 65536 rows; an Excel 97 sheet holds at most 65535 "
                                 "below the titles.";
        QTest::newRow("columns")
            << 1 << 257 << "The table has 257 columns; an Excel 97 sheet holds at most 256.";
    }
    void refusesTablesBeyondTheSheet() {
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(QString, message);
        TExportTable table;
        for (int i = 0; i < columns; ++i)
            table.AddColumn(QString::number(i), 50);
        // The rows are empty, because only their count matters for the check.
        table.Rows.resize(rows);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QCOMPARE(Failure([&] { TXlsWriter::Write(table, buffer); }), message);
        // The size is refused before anything reaches the buffer.
        QCOMPARE(buffer.size(), 0);
    }
};

VENDRA_REGISTER_TEST(TXlsWriterTest)
#include "tst_xlswriter.moc"
