// "vendra-cli chart-record": a chart's correction record as tab-separated
// rows and as printed pages, read back by pdftotext.

#include "TChartRecordFixture.h"
#include "TCliRun.h"
#include "TExternalReaders.h"
#include "TJournalFixture.h"
#include "TTestDatabase.h"
#include "TTestRegistry.h"

#include "cli/TCliJournalCommands.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The fixture's chart C100 on board of "A" with its edition of 2015,
// corrected to notice 5 of 2016.
class TChartRecordCliFixture {
  public:
    // Members are initialized in declaration order, so Database exists before Journal uses its
    // connection, and Journal before Record. The new edition goes on board corrected to notice
    // 5/2016, and then the connection is closed before any command runs.
    TChartRecordCliFixture() : Journal(Database.Database()), Record(Journal) {
        Record.OnBoard(Record.NewEdition, QStringLiteral("5/2016"));
        Database.Database().Close();
    }

    // Every call targets chart-record on this fixture's database; the arguments follow the command
    // name.
    TRun Run(const QStringList& arguments) {
        return RunCli(Program.path() + QLatin1Char('/'),
                      QStringList{"--db", Database.FileName(), "chart-record"} + arguments);
    }

    // Program is the folder handed to RunCli, and Work holds the files written with --output.
    QTemporaryDir Program;
    QTemporaryDir Work;
    TTestDatabase Database;
    TJournalFixture Journal;
    TChartRecordFixture Record;
};

} // namespace

class TChartRecordCliTest : public QObject {
    Q_OBJECT

  private slots:
    // chart-record is one of the journal commands, so registering them once makes it reachable for
    // every test here.
    void initTestCase() { TCliJournalCommands::Register(); }

    // One line per notice, current edition first, the part as a field, the
    // corrected-to notice flagged; the same text in a file with --output.
    void tsv() {
        TChartRecordCliFixture fixture;
        const TRun run = fixture.Run({"--collection", "A", "--chart", "C100"});
        QVERIFY2(run.Status == 0, qPrintable(run.Err));
        QStringList lines = run.OutLines();
        QCOMPARE(lines.value(0), QStringLiteral("PART\tWEEK\tYEAR\tNOTE_NUMBER\tMARKS\tEDITION\t"
                                                "CORRECTED\tCORRECTED_TO\tNOTE_ID"));
        // Keeps only the first eight fields, dropping NOTE_ID, whose values come from the fixture
        // rather than from fixed text.
        for (QString& line : lines)
            line = line.section(QLatin1Char('\t'), 0, 7); // the notice IDs aside
        // Current-edition notices come first, then the earlier edition's. (P) and (T) numbers
        // carry the mark P or T. Only 5/2016 has CORRECTED_TO set, and the notices after it
        // (88/2016, 15/2017) show CORRECTED 0.
        QCOMPARE(lines.mid(1), (QStringList{"current\t30\t2015\t12\t\t2015-06-03\t1\t0",
                                            "current\t30\t2015\t(P)700\tP\t2015-06-03\t1\t0",
                                            "current\t3\t2016\t5\t\t2015-06-03\t1\t1",
                                            "current\t20\t2016\t(T)88\tT\t2015-06-03\t0\t0",
                                            "current\t2\t2017\t15\t\t2015-06-03\t0\t0",
                                            "earlier\t10\t2012\t500\t\t2010-03-01\t1\t0",
                                            "earlier\t5\t2014\t(T)42\tT\t2010-03-01\t1\t0",
                                            "earlier\t22\t2015\t300\t\t2010-03-01\t1\t0"}));
        QVERIFY(run.OutLines().at(3).endsWith(QLatin1Char('\t') +
                                              fixture.Record.Notices.value("5/2016")));

        const QString file = fixture.Work.filePath("record.tsv");
        const TRun saved = fixture.Run({"--collection", "A", "--chart", "C100", "--output", file});
        QVERIFY2(saved.Status == 0, qPrintable(saved.Err));
        QVERIFY(saved.Out.isEmpty());
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // With --output, nothing goes to standard output, and the file holds the same text as the
        // plain run, read as UTF-8.
        QCOMPARE(QString::fromUtf8(written.readAll()), run.Out);
    }

    // The printed record: the header lines, the rows in order with the
    // divider before the earlier editions.
    void pdf() {
        TChartRecordCliFixture fixture;
        const QString pdf = fixture.Work.filePath("record.pdf");
        const TRun run = fixture.Run(
            {"--collection", "A", "--chart", "C100", "--format", "pdf", "--output", pdf});
        QVERIFY2(run.Status == 0, qPrintable(run.Err));
        QByteArray text;
        // The -layout option keeps each table row on one text line, and "-" sends the text into
        // text; if the reader fails, text holds its message.
        QVERIFY2(TExternalReaders::Run("pdftotext", {"-layout", pdf, "-"}, text), text.constData());
        const QString page = QString::fromUtf8(text);
        // The "Printed" line carries the date of the run, so the expected value is computed rather
        // than fixed.
        const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
        for (const QString& line :
             {QStringLiteral("Collection: Collection A"), QStringLiteral("Chart: 100"),
              QStringLiteral("Title: Chart C100"), QStringLiteral("Edition on board: 03.06.2015"),
              QStringLiteral("Corrected to: 5/2016"), QStringLiteral("Printed: ") + today,
              QStringLiteral("Notice No"), QStringLiteral("T&P"), QStringLiteral("Page 1 of 1")})
            QVERIFY2(page.contains(line), qPrintable(line + " not in:\n" + page));
        // The notices' rows, top to bottom, with the divider in its place.
        QStringList order;
        // Matches either a row that starts with a four-digit year, a week and a notice number, or
        // the divider. For example, "  2015  30  (P)700 ..." yields "(P)700/2015".
        static const QRegularExpression cell(
            QStringLiteral("^\\s*(\\d{4})\\s+(\\d+)\\s+(\\S+)|(Earlier editions)"));
        for (const QString& line : page.split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch match = cell.match(line);
            if (match.hasMatch())
                order << (match.captured(4).isEmpty()
                              ? match.captured(3) + QLatin1Char('/') + match.captured(1)
                              : match.captured(4));
        }
        // The same order as the tab-separated rows, with the divider between the two editions.
        QCOMPARE(order, (QStringList{"12/2015", "(P)700/2015", "5/2016", "(T)88/2016", "15/2017",
                                     "Earlier editions", "500/2012", "(T)42/2014", "300/2015"}));
    }

    // Data refusals end with status 1 and wrong usage with status 2; the message only has to
    // appear within the first line of standard error.
    void refusals_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown collection") << QStringList{"--collection", "B", "--chart", "C100"}
                                            << 1 << "Collection B does not exist!";
        QTest::newRow("chart not in the collection")
            << QStringList{"--collection", "A", "--chart", "C300"} << 1
            << "Chart C300 is not in collection A!";
        QTest::newRow("no chart") << QStringList{"--collection", "A"} << 2 << "--chart";
        QTest::newRow("unknown format")
            << QStringList{"--collection", "A", "--chart", "C100", "--format", "xls"} << 2
            << "--format is tsv or pdf";
        QTest::newRow("pdf without a file")
            << QStringList{"--collection", "A", "--chart", "C100", "--format", "pdf"} << 2
            << "give --output FILE";
    }

    void refusals() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, message);
        TChartRecordCliFixture fixture;
        const TRun run = fixture.Run(arguments);
        QCOMPARE(run.Status, status);
        // A refused command must write nothing to standard output.
        QVERIFY(run.Out.isEmpty());
        QVERIFY2(run.ErrLines().value(0).contains(message), qPrintable(run.Err));
    }
};

VENDRA_REGISTER_TEST(TChartRecordCliTest)
#include "tst_chartrecordcli.moc"
