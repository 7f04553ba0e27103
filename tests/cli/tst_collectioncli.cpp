// vendra-cli's collection commands run in-process on real database files:
// "collection list", "collection export" and "collection import", their
// failures (exit 1, the chain on standard error) and wrong usage (exit 2).

#include "TCliRun.h"
#include "TCollectionDbFixture.h"
#include "TTestFiles.h"
#include "TTestRegistry.h"

#include "cli/TCliApplication.h"
#include "cli/TCliCollectionCommands.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

namespace {

// The declaration every exported file begins with, its CR LF included. The export rows compare
// whole files byte for byte, so this must match what the writer emits. The "merged" import row
// also uses it as the head of its input.
const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\r\n";

// "A" ("Collection A") with C1 (edition, corrected to N1) and C2; "T" whose
// caption holds a tab and a line break; "EMPTY" ("Nothing") without charts.
// The seeding connection is closed afterwards, as the command opens its own.
void Seed(TCollectionDbFixture& fixture) {
    // C1 gets edition "E1-20150601" and correction "N1", and C2 gets neither. The export rows
    // expect C2 as empty correctedto and edition attributes, and the import rows read the same
    // values back as "<null>".
    fixture.Journal.OnBoard("A", "C1", "E1-20150601", "N1");
    fixture.Journal.OnBoard("A", "C2", "");
    // These two collections have no charts, so they are inserted with plain SQL. ASCII_CHAR(9), 13
    // and 10 put a tab and a CR LF pair into T's caption. The list test expects "Tab and line", so
    // the tab becomes one blank and the CR LF pair also becomes a single blank, not two.
    fixture.Execute(
        {QStringLiteral("INSERT INTO COLLECTIONS (ID, CAPTION) VALUES ('EMPTY', 'Nothing')"),
         QStringLiteral(
             "INSERT INTO COLLECTIONS (ID, CAPTION) VALUES ('T', 'Tab' || ASCII_CHAR(9) || "
             "'and' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'line')")});
    // The command opens the database file itself. Tests that look at the data afterwards reopen
    // this connection first, as importCollection does.
    fixture.Db().Close();
}

} // namespace

class TCollectionCliTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs once before the first test function, so the collection commands are registered for
    // every RunCli call below.
    void initTestCase() { TCliCollectionCommands::Register(); }

    // "collection list": ID, a tab, CAPTION, one collection a line, breaks
    // inside a caption as one blank.
    void list() {
        // A fresh folder for each run. Its path, with a trailing slash, is RunCli's first
        // argument.
        QTemporaryDir program;
        TCollectionDbFixture fixture;
        Seed(fixture);

        const TRun run = RunCli(program.path() + QLatin1Char('/'),
                                {"--db", fixture.Database.FileName(), "collection", "list"});

        QVERIFY2(run.Status == 0, qPrintable(run.Err));
        QCOMPARE(run.Err, QString());
        QStringList lines = run.Out.split(QLatin1Char('\n'));
        // The output ends with a line break, so splitting leaves an empty last element. Taking it
        // off checks that the last line is terminated. Sorting then makes the comparison
        // independent of the order the command lists collections in.
        QCOMPARE(lines.takeLast(), QString());
        lines.sort();
        QCOMPARE(lines, QStringList({"A\tCollection A", "EMPTY\tNothing", "T\tTab and line"}));
    }

    // "collection export ID FILE": the file (".xml" appended as the window
    // does) and the window's message; an unknown identifier fails and
    // writes nothing.
    void exportCollection_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // The file name the command must leave in the target folder. When it is empty, the folder
        // must stay empty.
        QTest::addColumn<QString>("written"); // empty: no file
        QTest::addColumn<QByteArray>("bytes");

        // The name "empty" has no extension, so the command writes "empty.xml". The expected
        // output uses the caption "Nothing", not the identifier.
        QTest::newRow("collection without charts, name without extension")
            << "EMPTY"
            << "empty" << 0 << "Collection \"Nothing\" successful exported!\n"
            << ""
            << "empty.xml"
            << kDeclaration + "<collection><identifier>EMPTY</identifier><caption>Nothing</"
                              "caption><charts/></collection>";
        // Each chart's number attribute is its chart number, 1 and 2. C2's missing edition and
        // correction are written as empty strings.
        QTest::newRow("collection with charts")
            << "A"
            << "a.xml" << 0 << "Collection \"Collection A\" successful exported!\n"
            << ""
            << "a.xml"
            << kDeclaration +
                   "<collection><identifier>A</identifier><caption>Collection A</caption><charts>"
                   "<chart id=\"C1\" number=\"1\" correctedto=\"N1\" edition=\"E1-20150601\"/>"
                   "<chart id=\"C2\" number=\"2\" correctedto=\"\" "
                   "edition=\"\"/></charts></collection>";
        // Exit 1 with a two-line chain on standard error: the general failure, then the cause
        // naming "NOPE". Nothing goes to standard output and no file is written.
        QTest::newRow("unknown identifier") << "NOPE"
                                            << "nope.xml" << 1 << ""
                                            << "Loading collection from db failed!\nThere is no "
                                               "collection with the identifier \"NOPE\".\n"
                                            << "" << QByteArray();
    }
    void exportCollection() {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(QString, written);
        QFETCH(QByteArray, bytes);
        QTemporaryDir program;
        TCollectionDbFixture fixture;
        Seed(fixture);
        // A separate folder, so the entryList below sees only what the command wrote.
        QTemporaryDir target;

        const TRun run = RunCli(program.path() + QLatin1Char('/'),
                                {"--db", fixture.Database.FileName(), "collection", "export", id,
                                 target.filePath(name)});

        QCOMPARE(run.Status, status);
        QCOMPARE(run.Out, out);
        QCOMPARE(run.Err, err);
        // One check covers two cases: the appended extension on success and the absence of any
        // file on failure.
        QCOMPARE(QDir(target.path()).entryList(QDir::Files),
                 written.isEmpty() ? QStringList() : QStringList{written});
        if (!written.isEmpty())
            QCOMPARE(ReadAll(target.filePath(written)), bytes);
    }

    // "collection import FILE": merged as the window's import; a file that
    // is refused stores nothing.
    void importCollection_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // Collection A's charts after the run, as chart/edition/correction, with "<null>" for a
        // value that is absent.
        QTest::addColumn<QStringList>("refs");

        // The file carries only C3, yet C1 and C2 stay as they were, so the import adds rather
        // than replaces. C3's empty correctedto attribute is stored as null.
        QTest::newRow("merged")
            << kDeclaration +
                   "<collection><identifier>A</identifier><caption>Collection A</caption><charts>"
                   "<chart id=\"C3\" number=\"3\" correctedto=\"\" "
                   "edition=\"E3\"/></charts></collection>"
            << 0 << "Collection successful imported!\n"
            << "" << QStringList{"C1/E1-20150601/N1", "C2/<null>/<null>", "C3/E3/<null>"};
        // This input has no XML declaration, and C3 lacks correctedto. Chart nodes are counted
        // from 1. The refs are Seed's alone, which shows that a refused file stores no chart.
        QTest::newRow("chart without an attribute")
            << QByteArray("<collection><identifier>A</identifier><caption/><charts><chart "
                          "id=\"C3\"/></charts>"
                          "</collection>")
            << 1 << ""
            << "XML structure are wrong!\nChart node 1 has no \"correctedto\" attribute.\n"
            << QStringList{"C1/E1-20150601/N1", "C2/<null>/<null>"};
    }
    void importCollection() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(QStringList, refs);
        QTemporaryDir program;
        TCollectionDbFixture fixture;
        Seed(fixture);
        // The input is written into the program folder. The QVERIFY stops the test if it could not
        // be written.
        const QString file = program.filePath(QStringLiteral("in.xml"));
        QVERIFY(WriteFile(file, bytes));

        const TRun run =
            RunCli(program.path() + QLatin1Char('/'),
                   {"--db", fixture.Database.FileName(), "collection", "import", file});

        QCOMPARE(run.Status, status);
        QCOMPARE(run.Out, out);
        QCOMPARE(run.Err, err);
        // Seed closed this connection, so it is reopened before reading back the refs.
        fixture.Db().Open();
        QCOMPARE(fixture.Refs(QStringLiteral("A")), refs);
    }

    // Wrong usage: exit 2, the usage text (which lists the collection
    // commands), nothing on standard output.
    void wrongUsage_data() {
        QTest::addColumn<QStringList>("arguments");

        QTest::newRow("export without file") << QStringList{"collection", "export", "A"};
        QTest::newRow("export with three arguments")
            << QStringList{"collection", "export", "A", "a.xml", "b.xml"};
        QTest::newRow("import without file") << QStringList{"collection", "import"};
        QTest::newRow("list with an argument") << QStringList{"collection", "list", "A"};
        QTest::newRow("unknown option") << QStringList{"collection", "list", "--all"};
        QTest::newRow("no subcommand") << QStringList{"collection"};
    }
    void wrongUsage() {
        QFETCH(QStringList, arguments);
        QTemporaryDir program;

        // No --db is passed and nothing is seeded, so each row must end on its arguments alone.
        const TRun run = RunCli(program.path() + QLatin1Char('/'), arguments);

        QCOMPARE(run.Status, 2);
        QCOMPARE(run.Out, QString());
        // These are checked as substrings, so the rest of the usage text may change. The trailing
        // blank and the line breaks pin where each command's fragment stands within its line.
        for (const char* line :
             {"Usage: vendra-cli [--db DATABASE] COMMAND [ARGUMENTS]", "  collection list ",
              "  collection export ID FILE\n", "  collection import FILE\n"})
            QVERIFY2(run.Err.contains(QLatin1String(line)), qPrintable(run.Err));
    }
};

VENDRA_REGISTER_TEST(TCollectionCliTest)
#include "tst_collectioncli.moc"
