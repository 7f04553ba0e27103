/*
 * Checks the RTF writer in two ways. Some tests write journal.rtf in a temporary folder and run
 * unrtf on it, then read its text output line by line or strip its HTML output down to text.
 * Others write into a buffer and inspect the RTF source directly, matching control words with
 * regular expressions. Escaped is also checked on its own against the exact bytes that each kind
 * of character must become.
 */
#include "TExportTestKit.h"
#include "TTestRegistry.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace TExportTestKit;

// The RTF writer, read back by unrtf. Its text output gives a line per
// table row with a tab before each cell, but prints a \u character's
// fallback; its HTML output carries the characters themselves.
class TRtfWriterTest : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

    bool Convert(const TExportTable& table, const QString& mode, QByteArray& output) {
        const QString fileName = FDir.filePath(QStringLiteral("journal.rtf"));
        TRtfWriter::WriteFile(table, fileName);
        return Run(QStringLiteral("unrtf"), {mode, fileName}, output);
    }

    // The lines of unrtf's text after the line that opens the body.
    static QStringList BodyLines(const QByteArray& output) {
        QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
        // indexOf gives -1 when the dashes line is missing, so the +1 then keeps every line from
        // the start.
        lines = lines.mid(lines.indexOf(QStringLiteral("-----------------")) + 1);
        lines.removeAll(QString());
        return lines;
    }

    // unrtf's HTML as text: tags dropped, character references resolved.
    static QString HtmlText(const QByteArray& output) {
        QString html = QString::fromUtf8(output);
        html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        static const QRegularExpression reference(QStringLiteral("&#(\\d+);"));
        // Each pass matches from the start again after a replacement, because the replacement
        // shifts later positions; &#1041;, for example, becomes Б.
        for (auto match = reference.match(html); match.hasMatch(); match = reference.match(html))
            html.replace(match.capturedStart(), match.capturedLength(),
                         QChar(match.captured(1).toInt()));
        // &amp; is resolved last, so text such as &amp;lt; yields &lt; and not <.
        return html.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    }

    static QByteArray Document(const TExportTable& table) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        TRtfWriter::Write(table, buffer);
        return buffer.data();
    }

    static QList<int> Numbers(const QString& text, const QString& controlWord) {
        QList<int> numbers;
        // This matches a control word followed directly by digits, so \cellx900 yields 900;
        // controlWord may itself be a regex group.
        const QRegularExpression pattern(QStringLiteral("\\\\%1(\\d+)").arg(controlWord));
        for (const auto& match : pattern.globalMatch(text))
            numbers << match.captured(1).toInt();
        return numbers;
    }

  private slots:
    void readsBackAsRowsOfCells() {
        TExportTable table;
        table.AddColumn(QStringLiteral("Chart"), 60);
        table.AddColumn(QStringLiteral("Edition"), 70, TAlignment::Centre);
        table.AddColumn(QStringLiteral("Note"), 220);
        table.AddColumn(QStringLiteral("Date"), 90, TAlignment::Right);
        table.AddRow({"5011", "3", "Light Fl(2) 10s <b>&\"", "12.01.2026"}, kPink);
        // Backslash and braces are RTF's own syntax, so they must reach unrtf escaped to read back
        // as typed.
        table.AddRow({"5012", "", "see C:\\charts\\{draft}", "19.01.2026"});
        table.AddRow({"0001"}, kWhite);
        QByteArray output;
        QVERIFY2(Convert(table, QStringLiteral("--text"), output), output.constData());
        QCOMPARE(BodyLines(output),
                 QStringList({"\tChart\tEdition\tNote\tDate",
                              "\t5011\t3\tLight Fl(2) 10s <b>&\"\t12.01.2026",
                              "\t5012\t\tsee C:\\charts\\{draft}\t19.01.2026", "\t0001\t\t\t"}));
    }

    // unrtf writes a \u character that opens a cell ahead of the cell, and
    // skips the text that follows a fallback '?' up to the next blank, so
    // here each Cyrillic run follows Latin text and ends at a blank or at
    // the end of its cell.
    void keepsCyrillicText() {
        TExportTable table;
        table.AddColumn(QStringLiteral("No Примечание"), 200);
        table.AddColumn(QStringLiteral("Chart"), 200);
        table.AddRow({"Light Огонь", "5011 Финский залив"}, kPink);
        QByteArray output;
        QVERIFY2(Convert(table, QStringLiteral("--html"), output), output.constData());
        const QString text = HtmlText(output);
        for (const QString& expected :
             QStringList{"No Примечание", "Light Огонь", "5011 Финский залив"})
            QVERIFY2(text.contains(expected), qPrintable(expected + " missing in " + text));
    }

    void escapesText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("ascii") << "Chart 5011 (3)" << QByteArray("Chart 5011 (3)");
        QTest::newRow("backslash and braces") << "a\\b{c}" << QByteArray("a\\\\b\\{c\\}");
        QTest::newRow("cyrillic") << "Буй" << QByteArray("\\u1041?\\u1091?\\u1081?");
        QTest::newRow("latin-1") << "é°" << QByteArray("\\u233?\\u176?");
        // N is a signed 16-bit number, so U+FFFD, which is 65533, is written as 65533 - 65536 =
        // -3.
        QTest::newRow("above 32767, negative") << QString(QChar(0xFFFD)) << QByteArray("\\u-3?");
        QTest::newRow("surrogate pair")
            << QString::fromUcs4(U"\U0001F30A") << QByteArray("\\u-10180?\\u-8438?");
        // \r\n counts as one break, and each \line and \tab is followed by a blank that ends the
        // control word.
        QTest::newRow("line ends") << "a\r\nb\rc\nd" << QByteArray("a\\line b\\line c\\line d");
        QTest::newRow("tab") << "a\tb" << QByteArray("a\\tab b");
        // The literal is split so that b is not read as part of the hex escape \x1f.
        QTest::newRow("other control characters") << "a\x01\x1f"
                                                     "b"
                                                  << QByteArray("ab");
    }
    void escapesText() {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(TRtfWriter::Escaped(text), expected);
        // The same bytes must also appear inside a full document, so Write has to use this
        // escaping for cells.
        QVERIFY(Document(Column({text})).contains(expected));
    }

    void describesColumnsAndShading() {
        const QString document = QString::fromLatin1(Document(Sample()));
        // These are the numbers of the colour table, read between "{\colortbl;" and its closing
        // brace; the leading ';' is the default entry 0.
        QList<int> palette = Numbers(
            document.section(QStringLiteral("{\\colortbl;"), 1).section(QLatin1Char('}'), 0, 0),
            QStringLiteral("(?:red|green|blue)"));
        // The list holds pink, pale green and white in row order, so the rows refer to them as 1,
        // 2 and 3.
        QCOMPARE(palette, QList<int>({255, 200, 200, 200, 255, 200, 255, 255, 255}));
        // Splitting at \trowd and dropping the part before the first one gives one piece per table
        // row: the titles plus four rows.
        const QStringList rows = document.split(QStringLiteral("\\trowd")).mid(1);
        QCOMPARE(rows.size(), 5);
        const QList<QList<int>> shading = {{}, {1, 1, 1, 1}, {2, 2, 2, 2}, {}, {3, 3, 3, 3}};
        for (int row = 0; row < rows.size(); ++row) {
            // Right cell edges are in twips, 15 per pixel and cumulative: 60 px gives 900, then
            // 900 + 70 × 15 = 1950, and so on to 5250 and 6600.
            QCOMPARE(Numbers(rows[row], QStringLiteral("cellx")),
                     QList<int>({900, 1950, 5250, 6600}));
            // The title row and the third data row have no colour and so no shading, while the
            // other rows shade each of their four cells.
            QCOMPARE(Numbers(rows[row], QStringLiteral("clcbpat")), shading[row]);
            QCOMPARE(rows[row].contains(QStringLiteral("\\trhdr")), row == 0);
            QCOMPARE(rows[row].count(QStringLiteral("{\\b ")), row == 0 ? 4 : 0);
            QCOMPARE(rows[row].count(QStringLiteral("\\qc")), 1);
            QCOMPARE(rows[row].count(QStringLiteral("\\qr")), 1);
        }
    }
};

VENDRA_REGISTER_TEST(TRtfWriterTest)
#include "tst_rtfwriter.moc"
