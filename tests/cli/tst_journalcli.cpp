// "vendra-cli journal" writing the files of "Save as..." and the printed
// pages, read back by programs outside the project: the spreadsheet by
// python3-xlrd, the page by python's HTML parser, the document by unrtf, the
// PDF by pdftotext and pdftoppm.

#include "TCliRun.h"
#include "TExternalReaders.h"
#include "TJournalFixture.h"
#include "TTestDatabase.h"
#include "TTestFiles.h"
#include "TTestRegistry.h"

#include "cli/TCliJournalCommands.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Prints the first sheet's name and every cell as JSON. xlrd returns numeric cells as floats, so
// str() would turn a number 2 into "2.0". The "2" compared in tableFiles therefore expects the
// chart number stored as text.
const char* kReadXls = R"PY(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
sheet = book.sheet_by_index(0)
print(json.dumps({"name": sheet.name, "rows": [[str(sheet.cell_value(r, c)) for c in range(sheet.ncols)] for r in range(sheet.nrows)]}))
)PY";

// Builds one list per tr and collects the text of each td or th, including text inside nested
// tags. The title text becomes "name", giving the same JSON shape as kReadXls so tableFiles reads
// both formats alike. Text outside cells and the title is dropped.
const char* kReadHtml = R"PY(
import json, sys
from html.parser import HTMLParser
class Cells(HTMLParser):
    def __init__(self):
        super().__init__(); self.rows = []; self.cell = None; self.title = ""; self.intitle = False
    def handle_starttag(self, tag, attrs):
        if tag == "tr": self.rows.append([])
        if tag in ("td", "th"): self.cell = ""
        if tag == "title": self.intitle = True
    def handle_endtag(self, tag):
        if tag in ("td", "th"): self.rows[-1].append(self.cell); self.cell = None
        if tag == "title": self.intitle = False
    def handle_data(self, data):
        if self.cell is not None: self.cell += data
        if self.intitle: self.title += data
p = Cells(); p.feed(open(sys.argv[1], encoding="utf-8").read())
print(json.dumps({"name": p.title, "rows": p.rows}))
)PY";

// Two charts in two folios with a notice each in week 3 of 2016, on board
// of collection "A", captioned in Cyrillic.
class TJournalCliFixture {
  public:
    // For n = 1 and 2: folio n, chart n with an edition of 2010-01-04, and notice "10n" for that
    // chart in week 3 of 2016. For example, n = 2 gives chart C2 and notice "102".
    TJournalCliFixture() : Journal(Database.Database()) {
        for (int n = 1; n <= 2; ++n) {
            const QString chart = Journal.AddChart(n, Journal.AddFolio(n));
            Journal.AddEdition(chart, QDate(2010, 1, 4));
            Journal.AddNotice(2016, 3, QStringLiteral("10%1").arg(n), {chart});
        }
        Journal.Import();
        // Each chart goes on board of "A" with edition "E1-20100104" or "E2-20100104" and no
        // correction. That is why identifierTooLong can expect C1's correction to read "<null>".
        for (int n = 1; n <= 2; ++n)
            Journal.OnBoard("A", QStringLiteral("C%1").arg(n),
                            QStringLiteral("E%1-20100104").arg(n));
        // A Cyrillic caption, so the name checks below also show that non-ASCII text survives each
        // output format.
        Journal.Execute(QStringLiteral("UPDATE COLLECTIONS SET CAPTION = 'Мостик' WHERE ID = 'A'"));
        // Each command opens the file itself. A test that queries afterwards reopens this
        // connection first.
        Database.Database().Close();
    }

    // Runs "journal" for collection A, the fixture's admiralty and weeks 1/2016 to 5/2016. The
    // extra arguments are appended after these fixed ones.
    TRun Journal_(const QStringList& extra) {
        return RunCli(Program.path() + QLatin1Char('/'),
                      QStringList{"--db", Database.FileName(), "journal", "--collection", "A",
                                  "--admiralty", TJournalFixture::kAdmiralty, "--from", "1/2016",
                                  "--to", "5/2016"} +
                          extra);
    }

    // Output files go in Work, kept apart from Program, so pdfPages' listing of "page*.png" sees
    // only rendered pages.
    QString File(const QString& name) const { return Work.filePath(name); }

    QTemporaryDir Program;
    QTemporaryDir Work;
    TTestDatabase Database;
    TJournalFixture Journal;
};

const QStringList kTitles = {"Chart No", "Folio No",     "Edition year",
                             "NtM Year", "Corrected to", "Notes"};

// Converts the readers' JSON rows into string lists. Each cell is trimmed so that padding does not
// matter, and a value that is not a string becomes empty.
QList<QStringList> Rows(const QJsonArray& rows) {
    QList<QStringList> result;
    for (const QJsonValue& row : rows) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells << cell.toString().trimmed();
        result << cells;
    }
    return result;
}

} // namespace

class TJournalCliTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { TCliJournalCommands::Register(); }

    // The spreadsheet and the page hold the titles, one row a journal row
    // (the filter applied), and the collection's caption as their name.
    void tableFiles_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("reader");
        QTest::newRow("xls") << "xls" << QByteArray(kReadXls);
        QTest::newRow("xls97") << "xls97" << QByteArray(kReadXls);
        QTest::newRow("html") << "html" << QByteArray(kReadHtml);
    }

    void tableFiles() {
        QFETCH(QString, format);
        QFETCH(QByteArray, reader);
        TJournalCliFixture fixture;
        const QString file = fixture.File("journal." + format);
        const TRun run = fixture.Journal_(
            {"--format", format, "--output", file, "--filter", "(CHART_ID in ('C2'))"});
        QVERIFY2(run.Status == 0, qPrintable(run.Err));

        QJsonDocument read;
        QByteArray output;
        QVERIFY2(TExternalReaders::RunPython(reader.constData(), {file}, read, output),
                 output.constData());
        QCOMPARE(read.object().value("name").toString(), QStringLiteral("Мостик"));
        const QList<QStringList> rows = Rows(read.object().value("rows").toArray());
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0), kTitles);
        QCOMPARE(rows.at(1).value(0), QStringLiteral("2"));
        // Only the first four characters are compared, so anything after the year does not fail
        // the check.
        QCOMPARE(rows.at(1).value(3).left(4), QStringLiteral("2016"));
        QVERIFY2(rows.at(1).value(5).contains("102"), qPrintable(rows.at(1).join('|')));
    }

    // Weeks of the period without a loaded issue are warned of on standard
    // error; the journal is written all the same. The one issue is week 3.
    void missingWeeksWarning_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("err");
        // Week 3 is the only loaded issue. 1–5/2016 warns of weeks 4 and 5 but not weeks 1 and 2,
        // and 1–2/2016 warns of nothing. In that last period no chart row comes out, only the
        // field names, so one line.
        QTest::addColumn<int>("lines"); // the field names and a line per chart
        QTest::newRow("weeks after the issue") << "1/2016"
                                               << "5/2016"
                                               << "Not loaded: 4, 5/2016\n"
                                               << 3;
        QTest::newRow("only the loaded week") << "3/2016"
                                              << "3/2016"
                                              << "" << 3;
        QTest::newRow("before the first loaded week") << "1/2016"
                                                      << "2/2016"
                                                      << "" << 1;
    }
    void missingWeeksWarning() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, err);
        QFETCH(int, lines);
        TJournalCliFixture fixture;
        // Calls RunCli directly, because Journal_ fixes the period to 1–5/2016.
        const TRun run =
            RunCli(fixture.Program.path() + QLatin1Char('/'),
                   {"--db", fixture.Database.FileName(), "journal", "--collection", "A",
                    "--admiralty", TJournalFixture::kAdmiralty, "--from", from, "--to", to});
        QVERIFY2(run.Status == 0, qPrintable(run.Err));
        QCOMPARE(run.Err, err);
        // No --format or --output is given, so the journal is counted in the lines of standard
        // output.
        QCOMPARE(run.OutLines().size(), lines);
    }

    void textAndRtf() {
        TJournalCliFixture fixture;
        const QString text = fixture.File("journal.txt");
        const QString rtf = fixture.File("journal.rtf");
        QCOMPARE(fixture.Journal_({"--format", "txt", "--output", text}).Status, 0);
        QCOMPARE(fixture.Journal_({"--format", "rtf", "--output", rtf}).Status, 0);

        // Splitting on tabs and line breaks with empty parts skipped leaves three lines: the
        // titles, then C1 and C2, since no filter is given.
        const QStringList lines = QString::fromUtf8(ReadAll(text)).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0).split('\t'), kTitles);
        QCOMPARE(lines.at(1).split('\t').value(0), QStringLiteral("1"));
        QCOMPARE(lines.at(2).split('\t').value(0), QStringLiteral("2"));

        QByteArray converted;
        // unrtf converts the RTF to text. The titles and both notice numbers must appear in what
        // it prints.
        QVERIFY2(TExternalReaders::Run("unrtf", {"--text", rtf}, converted), converted.constData());
        for (const QString& title : kTitles)
            QVERIFY2(converted.contains(title.toUtf8()), qPrintable(title));
        QVERIFY(converted.contains("101"));
        QVERIFY(converted.contains("102"));
    }

    // The PDF holds the printed header and the rows, on a landscape page.
    void pdfPages() {
        TJournalCliFixture fixture;
        const QString pdf = fixture.File("journal.pdf");
        // The folios are given in the order F2, F1, and the header is expected to list them as "1,
        // 2".
        const TRun run = fixture.Journal_({"--format", "pdf", "--output", pdf, "--order", "folio",
                                           "--filter", "(FOLIO_ID in ('F2', 'F1'))"});
        QVERIFY2(run.Status == 0, qPrintable(run.Err));

        QByteArray text;
        QVERIFY2(TExternalReaders::Run("pdftotext", {"-layout", pdf, "-"}, text), text.constData());
        const QString page = QString::fromUtf8(text);
        for (const QString& line :
             {"Collection: Мостик", "Admiralty: Admiralty GB", "Period: form 1/2016 to 5/2016",
              "NTM type: All", "Folios: 1, 2", "Result: Seq. notice (cumulative)",
              "Sort by: Folio No", "Chart No", "Notes", "Page 1 of 1"})
            QVERIFY2(page.contains(line), qPrintable(line + " not in:\n" + page));

        QByteArray ignored;
        const QString prefix = fixture.File("page");
        // Renders only page 1, at 30 dpi, into files starting with "page". Exactly one PNG must
        // result, and its width must exceed its height.
        QVERIFY2(TExternalReaders::Run(
                     "pdftoppm", {"-png", "-r", "30", "-f", "1", "-l", "1", pdf, prefix}, ignored),
                 ignored.constData());
        const QStringList pngs = QDir(fixture.Work.path()).entryList({"page*.png"});
        QCOMPARE(pngs.size(), 1);
        const QImage image(fixture.Work.filePath(pngs.first()));
        QVERIFY(!image.isNull());
        QVERIFY2(image.width() > image.height(), "the page is not landscape");
    }

    // An identifier longer than the database takes fails with a first
    // message that names it and the parameter it went to, the engine's
    // refusal below it.
    void identifierTooLong_data() {
        QTest::addColumn<QStringList>("arguments"); // %L: the long identifier
        QTest::addColumn<QString>("field");

        const QStringList period{"--from", "1/2016", "--to", "5/2016"};
        QTest::newRow("journal --collection")
            << QStringList{"journal", "--collection", "%L", "--admiralty", "GB"} + period
            << "COLLECTION";
        QTest::newRow("journal --admiralty")
            << QStringList{"journal", "--collection", "A", "--admiralty", "%L"} + period
            << "ADMIRALTY_ID";
        QTest::newRow("correct --chart")
            << QStringList{"correct", "--collection", "A", "--chart", "%L", "--note", "N1"}
            << "CHART";
        QTest::newRow("correct-all --collection")
            << QStringList{"correct-all", "--collection", "%L", "--admiralty", "GB"} + period
            << "COLLECTION";
    }
    void identifierTooLong() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, field);
        TJournalCliFixture fixture;
        // Ш followed by 39 sevens makes 40 characters. The expected message states a limit of 21
        // for every field.
        const QString id = QStringLiteral("Ш") + QString(39, QLatin1Char('7'));
        // Puts the long identifier in place of each "%L" argument, so one test function serves
        // every command and parameter in the data rows.
        arguments.replaceInStrings(QStringLiteral("%L"), id);

        const TRun run = RunCli(fixture.Program.path() + QLatin1Char('/'),
                                QStringList{"--db", fixture.Database.FileName()} + arguments);

        QCOMPARE(run.Status, 1);
        QCOMPARE(run.Out, QString());
        const QStringList lines = run.ErrLines();
        // Exactly two lines: the message naming the value and the field, then the engine's "string
        // right truncation".
        QVERIFY2(lines.size() == 2, qPrintable(run.Err));
        QCOMPARE(lines.first(),
                 QStringLiteral("The value \"%1\" is longer than the field %2 allows (21 "
                                "characters).")
                     .arg(id, field));
        QVERIFY2(lines.last().contains(QLatin1String("string right truncation")),
                 qPrintable(run.Err));
        // C1's correction is still null afterwards, so no row checks that the failing command
        // stored anything.
        fixture.Database.Database().Open();
        QCOMPARE(fixture.Journal.CorrectedTo("A", "C1"), QStringLiteral("<null>"));
    }

    // A file format needs a file; an unknown format is wrong usage.
    void wrongUsage_data() {
        QTest::addColumn<QStringList>("extra");
        QTest::newRow("xls without --output") << QStringList{"--format", "xls"};
        // One row lacks the file its format needs, and the other names a format that does not
        // exist. Both must exit with status 2.
        QTest::newRow("unknown format") << QStringList{"--format", "doc", "--output", "x.doc"};
    }

    void wrongUsage() {
        QFETCH(QStringList, extra);
        TJournalCliFixture fixture;
        QCOMPARE(fixture.Journal_(extra).Status, 2);
    }
};

VENDRA_REGISTER_TEST(TJournalCliTest)
#include "tst_journalcli.moc"
