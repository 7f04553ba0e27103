/*
 * Checks the HTML writer by writing each table to journal.html in a temporary folder and handing
 * the file to an embedded Python script built on html.parser. The script prints JSON with the
 * declared charset, the title and, for each table row, its style and its cells. Read runs that
 * round trip, and Texts flattens the reply into rows of cell texts while it collects the tag of
 * each cell. The tests compare these against the expected cells, tags, row colours and column
 * alignments.
 */
#include "TExportTestKit.h"
#include "TTestRegistry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace TExportTestKit;

namespace {

// Python's own HTML parser: the declared charset, the title, and per table
// row its style and its cells (tag, style, text with <br> as a line feed).
const char* const kReader = R"(
import sys, json
from html.parser import HTMLParser

class Reader(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.charset, self.title, self.rows, self.cell, self.in_title = None, None, [], None, False
    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == 'meta' and 'charset' in attrs:
            self.charset = attrs['charset']
        elif tag == 'title':
            self.in_title, self.title = True, ''
        elif tag == 'tr':
            self.rows.append({'style': attrs.get('style') or '', 'cells': []})
        elif tag in ('th', 'td'):
            self.cell = {'tag': tag, 'style': attrs.get('style') or '', 'text': ''}
        elif tag == 'br' and self.cell is not None:
            self.cell['text'] += '\n'
    def handle_endtag(self, tag):
        if tag == 'title':
            self.in_title = False
        elif tag in ('th', 'td') and self.cell is not None:
            self.rows[-1]['cells'].append(self.cell)
            self.cell = None
    def handle_data(self, data):
        if self.in_title:
            self.title += data
        elif self.cell is not None:
            self.cell['text'] += data

reader = Reader()
with open(sys.argv[1], encoding='utf-8') as page:
    reader.feed(page.read())
reader.close()
print(json.dumps({'charset': reader.charset, 'title': reader.title, 'rows': reader.rows}))
)";

} // namespace

// The HTML writer, read back by Python's HTML parser.
class THtmlWriterTest : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

    // The page of the table as the parser reads it.
    bool Read(const TExportTable& table, QJsonObject& page, QByteArray& output) {
        // Every test writes to the same file name in the shared folder, and each run replaces the
        // last.
        const QString fileName = FDir.filePath(QStringLiteral("journal.html"));
        THtmlWriter::WriteFile(table, fileName);
        QJsonDocument document;
        // On failure, output holds what the script printed, and the callers pass it to QVERIFY2 as
        // the message.
        if (!RunPython(kReader, {fileName}, document, output))
            return false;
        page = document.object();
        return true;
    }

    static QList<QStringList> Texts(const QJsonObject& page, QStringList& tags) {
        QList<QStringList> rows;
        for (const QJsonValue row : page.value("rows").toArray()) {
            QStringList cells;
            for (const QJsonValue cell : row["cells"].toArray()) {
                cells << cell["text"].toString();
                // Tags gather across all rows in reading order, so the first four belong to the
                // title row.
                tags << cell["tag"].toString();
            }
            rows << cells;
        }
        return rows;
    }

  private slots:
    void readsBackTitlesAndCells() {
        QJsonObject page;
        QByteArray output;
        QVERIFY2(Read(Sample(), page, output), output.constData());
        QCOMPARE(page["charset"].toString().toLower(), QStringLiteral("utf-8"));
        QCOMPARE(page["title"].toString(), QStringLiteral("Журнал корректуры"));
        QStringList tags;
        // Matching SampleCells means the one-cell row must come back with four cells.
        QCOMPARE(Texts(page, tags), SampleCells());
        QCOMPARE(tags.mid(0, 4), QStringList({"th", "th", "th", "th"}));
        // Every tag after the four titles must be td: the count of td has to equal the number of
        // remaining tags.
        QCOMPARE(tags.mid(4).count(QStringLiteral("td")), tags.size() - 4);
    }

    void keepsTextAsText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("markup characters") << "<b>&\"'"
                                           << "<b>&\"'";
        // The cell 'after' still reads back as its own row only if the closing tags in the text
        // were escaped rather than ending the table early.
        QTest::newRow("closing tags") << "</td></tr></table>x"
                                      << "</td></tr></table>x";
        // An entity in the text must come back literally, so the '&' itself has to be escaped and
        // not passed through.
        QTest::newRow("entity") << "&amp; &#65;"
                                << "&amp; &#65;";
        // Each of \r\n, \r and \n becomes one line break, which reads back as one line feed.
        QTest::newRow("line breaks") << "a\nb\r\nc\rd"
                                     << "a\nb\nc\nd";
        QTest::newRow("cyrillic") << "Огонь Fl(3)R 15с"
                                  << "Огонь Fl(3)R 15с";
    }
    void keepsTextAsText() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        TExportTable table = Column({text, QStringLiteral("after")});
        table.Title = text;
        QJsonObject page;
        QByteArray output;
        QVERIFY2(Read(table, page, output), output.constData());
        QStringList tags;
        QCOMPARE(Texts(page, tags), QList<QStringList>({{"Text"}, {expected}, {"after"}}));
        // The title must read as the text with its whitespace runs collapsed, for example "a b c
        // d" for the line-breaks row.
        QCOMPARE(page["title"].toString(), expected.simplified());
    }

    void colourRowsAndAlignColumns() {
        QJsonObject page;
        QByteArray output;
        QVERIFY2(Read(Sample(), page, output), output.constData());
        const QJsonArray rows = page["rows"].toArray();
        QCOMPARE(rows.size(), 5);
        // Fill colours are written in lower-case hex: 200 is c8, so the pink 255,200,200 is
        // #ffc8c8. The title row and the row without a colour carry no style.
        const QStringList expected = {"", "background-color: #ffc8c8", "background-color: #c8ffc8",
                                      "", "background-color: #ffffff"};
        for (int row = 0; row < rows.size(); ++row)
            QCOMPARE(rows[row]["style"].toString(), expected[row]);
        // The title row is included, so header cells must carry their column's alignment as well,
        // and the default column carries no style at all.
        for (const QJsonValue row : rows) {
            const QJsonArray cells = row["cells"].toArray();
            QCOMPARE(cells[0]["style"].toString(), QString());
            QCOMPARE(cells[1]["style"].toString(), QStringLiteral("text-align: center"));
            QCOMPARE(cells[3]["style"].toString(), QStringLiteral("text-align: right"));
        }
    }
};

VENDRA_REGISTER_TEST(THtmlWriterTest)
#include "tst_htmlwriter.moc"
