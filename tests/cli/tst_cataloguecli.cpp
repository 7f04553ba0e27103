// vendra-cli's catalogue commands run in-process on real database files:
// "catalogue listing" and "catalogue import-editions", their refusals
// (exit 1, the chain on standard error) and wrong usage (exit 2).

#include "TCatalogueFixture.h"
#include "TCliRun.h"
#include "TTestFiles.h"
#include "TTestRegistry.h"

#include "catalogue/TUdbChart.h"
#include "cli/TCliCatalogueCommands.h"
#include "cli/TCliContext.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds one pipe-separated listing row: the chart field, a fixed folio field "12 Б", then the
// date field padded as in the listing. The expected rows show how the fields split: "10002 Д"
// becomes number 10002 with suffix Д, and "12 Б" becomes folio 12 with suffix Б.
QString Entry(const QString& chart, const QString& date) {
    return chart + QStringLiteral("|12 Б  |") + date + QLatin1Char('|');
}

// Header line that opens the tab-separated output of every successful "catalogue listing" row
// below.
const QString kHeader =
    QStringLiteral("CHART_NUMBER\tCHART_SUFFIX\tFOLIO_NUMBER\tFOLIO_SUFFIX\tCHART_ID\tPUBLISHED\n");

// Charts 10001-RU (edition 1 March 2015) and 10002-RU; the seeding
// connection is closed afterwards, as the command opens its own.
void Seed(TCatalogueFixture& fixture) {
    fixture.AddChart("10001-RU", "", 10001, "");
    fixture.AddEdition("10001-RU", QDate(2015, 3, 1));
    // The second chart has the suffix "Д" and no edition at all, so any edition the listing gives
    // it is new.
    fixture.AddChart("10002-RU", "", 10002, "Д");
    fixture.Db().Close();
}

} // namespace

class TCatalogueCliTest : public QObject {
    Q_OBJECT

  private slots:
    // Registered once before the test functions, which reach the catalogue commands through RunCli
    // or TCliCatalogueCommands directly.
    void initTestCase() { TCliCatalogueCommands::Register(); }

    // Each row holds the command words, the listing text, the exit status, the exact standard
    // output, the expected start of standard error, and the editions left in the database as
    // "chart|date".
    void run_data() {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("listing");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("errStart"); // the first lines of standard error
        QTest::addColumn<QStringList>("editions");

        // The editions that Seed leaves behind; each row that must change nothing expects exactly
        // this list afterwards.
        const QStringList before = {"10001-RU|2015-03-01"};
        // The "Head" line is not an entry. The 10001 entry dated 01.03.2015 repeats the seeded
        // edition, and the expected output leaves it out.
        const QString listing = QStringLiteral("Head\r\n") + Entry("10001", "01.03.2015 ") +
                                Entry("10002 Д", "2016       ") + Entry("10001", "1.3.2016   ");
        // Worked dates: "2016" alone comes out as 2016-01-01 and "1.3.2016" as 2016-03-01. The
        // 10002 row is expected before the 10001 row.
        QTest::newRow("listing") << QStringList{"catalogue", "listing"} << listing << 0
                                 << kHeader + "10002\tД\t12\tБ\t10002-RU\t2016-01-01\n"
                                              "10001\t\t12\tБ\t10001-RU\t2016-03-01\n"
                                 << "" << before;
        // A chart unknown to the database still lists, with an empty CHART_ID, and its blank date
        // comes out as 1899-01-01; the status stays 0.
        QTest::newRow("listing with a chart the database lacks")
            << QStringList{"catalogue", "listing"} << Entry("10099", "           ") << 0
            << kHeader + "10099\t\t12\tБ\t\t1899-01-01\n"
            << "" << before;
        // February 31 is rejected with status 1 and nothing on standard output.
        QTest::newRow("listing with a bad date")
            << QStringList{"catalogue", "listing"} << Entry("10001", "31.02.2015 ") << 1 << ""
            << "'31.02.2015' is not a valid date\n"
            << before;
        // Two editions are added and printed as "2"; the seeded 2015 edition is not stored a
        // second time.
        QTest::newRow("import") << QStringList{"catalogue", "import-editions"} << listing << 0
                                << "2\n"
                                << ""
                                << QStringList{"10001-RU|2015-03-01", "10001-RU|2016-03-01",
                                               "10002-RU|2016-01-01"};
        QTest::newRow("import of nothing new") << QStringList{"catalogue", "import-editions"}
                                               << Entry("10001", "01.03.2015 ") << 0 << "0\n"
                                               << "" << before;
        // One row naming an unknown chart refuses the whole import: neither of the two editions
        // the plain import would add is stored.
        QTest::newRow("import refused: a row without a chart")
            << QStringList{"catalogue", "import-editions"}
            << listing + Entry("10099", "01.03.2016 ") << 1 << ""
            << "Failed to import charts publications\n"
            << before;
    }
    void run() {
        QFETCH(QStringList, command);
        QFETCH(QString, listing);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, errStart);
        QFETCH(QStringList, editions);
        QTemporaryDir program;
        TCatalogueFixture fixture;
        Seed(fixture);
        const QString file = program.filePath(QStringLiteral("listing.txt"));
        // The listing goes to disk encoded as Windows-1251, which carries the Cyrillic suffixes.
        QVERIFY(WriteFile(file, TWin1251Codec::Encode(listing)));

        // The program folder path ends in '/', and the listing path comes last, after the command
        // words.
        const TRun run =
            RunCli(program.path() + QLatin1Char('/'),
                   QStringList{"--db", fixture.Database.FileName()} + command + QStringList{file});

        QCOMPARE(run.Status, status);
        QCOMPARE(run.Out, out);
        // An empty errStart means standard error must be completely empty; otherwise only its
        // first lines are checked.
        if (errStart.isEmpty())
            QCOMPARE(run.Err, QString());
        else
            QVERIFY2(run.Err.startsWith(errStart), qPrintable(run.Err));
        // Reopened because Seed closed the fixture's connection; the editions are read after the
        // command.
        fixture.Db().Open();
        QCOMPARE(fixture.Editions(), editions);
    }

    // A missing listing fails with the file's error; a missing argument is
    // wrong usage.
    void failures() {
        QTemporaryDir program;
        TCatalogueFixture fixture;
        Seed(fixture);
        const QString folder = program.path() + QLatin1Char('/');
        const QStringList db = {"--db", fixture.Database.FileName()};

        // A listing path that does not exist gives status 1, with the file error first on standard
        // error.
        const TRun missing =
            RunCli(folder, db + QStringList{"catalogue", "listing", program.filePath("none.txt")});
        QCOMPARE(missing.Status, 1);
        QVERIFY2(missing.Err.startsWith("Cannot open file"), qPrintable(missing.Err));

        // Leaving out the FILE argument is wrong usage, status 2, and the usage text names the
        // expected form.
        const TRun usage = RunCli(folder, db + QStringList{"catalogue", "import-editions"});
        QCOMPARE(usage.Status, 2);
        QVERIFY2(usage.Err.contains("catalogue import-editions FILE"), qPrintable(usage.Err));
        // Neither failure may touch the seeded edition.
        fixture.Db().Open();
        QCOMPARE(fixture.Editions(), QStringList{"10001-RU|2015-03-01"});
    }

    // "catalogue update-terms" with the server's rows in hand: one line per
    // changed flag, then the number of charts added, all in the database.
    void updateTermsPrintsTheChanges() {
        QTemporaryDir program;
        TCatalogueFixture fixture;
        fixture.AddChart("10001-RU", "", 10001, "");
        fixture.AddChart("10002-RU", "", 10002, "", true);
        fixture.AddChart("10003-RU", "", 10003, "");
        fixture.Db().Close();
        // Builds a server row whose IdNum and CodInt are both the id, with empty codes and folio
        // 1; old is the terminated flag, and nullopt means the row carries none.
        const auto chart = [](qint64 id, std::optional<bool> old) {
            TUdbChart row;
            row.IdNum = id;
            row.CodInt = id;
            row.Cod = QStringLiteral("");
            row.Prefix = QStringLiteral("");
            row.CaptionEng = QStringLiteral("Chart %1").arg(id);
            row.FolioCodInt = 1;
            row.FolioCod = QStringLiteral("");
            row.Old = old;
            return row;
        };
        QString out;
        QString err;
        {
            QTextStream outStream(&out);
            QTextStream errStream(&err);
            TCliContext context(program.path() + QLatin1Char('/'), fixture.Database.FileName(),
                                outStream, errStream);
            // Worked case: 10001 changes 0→1 and 10002 changes 1→0, giving one line each. 10003 is
            // unchanged and prints nothing. 777 is unknown and gets added with TERMINATED 0, while
            // 778 is unknown but flagged and is not added, hence "added: 1".
            TCliCatalogueCommands::UpdateTerms(
                context, {chart(10001, true), chart(10002, false), chart(10003, false),
                          chart(777, std::nullopt), chart(778, true)});
        }
        QCOMPARE(out, QStringLiteral("\t10001\t\t1\n\t10002\t\t0\nadded: 1\n"));
        QCOMPARE(err, QString());
        fixture.Db().Open();
        // Every chart, the added 777-RU included, is expected with folio "1-RU".
        QCOMPARE(fixture.Rows("SELECT ID, TERMINATED, FOLIO FROM CHARTS ORDER BY ID"),
                 (QStringList{"10001-RU|1|1-RU", "10002-RU|0|1-RU", "10003-RU|0|1-RU",
                              "777-RU|0|1-RU"}));
    }

    // A server that cannot be reached ends the command with the driver's
    // message, never with the password, and the database unchanged.
    void updateTermsFailsWithTheDriversMessage() {
        QTemporaryDir program;
        TCatalogueFixture fixture;
        fixture.AddChart("10001-RU", "", 10001, "");
        fixture.Db().Close();
        // A driver name that does not exist makes the connection fail; the password in the
        // connection string must not reach standard error.
        const TRun run = RunCli(program.path() + QLatin1Char('/'),
                                {"--db", fixture.Database.FileName(), "catalogue", "update-terms",
                                 "--conn", "Driver=NoSuchDriver;UID=reader;PWD=s3cret-word"});
        QCOMPARE(run.Status, 1);
        QVERIFY2(!run.Err.trimmed().isEmpty(), "no message");
        QVERIFY2(!run.Err.contains("s3cret-word"), qPrintable(run.Err));
        QCOMPARE(run.Out, QString());
        fixture.Db().Open();
        QCOMPARE(fixture.Rows("SELECT ID, TERMINATED FROM CHARTS"), QStringList{"10001-RU|0"});

        // A stray positional argument is wrong usage, status 2.
        const TRun usage =
            RunCli(program.path() + QLatin1Char('/'),
                   {"--db", fixture.Database.FileName(), "catalogue", "update-terms", "extra"});
        QCOMPARE(usage.Status, 2);
    }
};

VENDRA_REGISTER_TEST(TCatalogueCliTest)

#include "tst_cataloguecli.moc"
