// vendra-cli's package commands and the loaded-issues listing, run
// in-process on real database files: "package info", "package import",
// "package export" and "issues".

#include "TCliRun.h"
#include "TTestDatabase.h"
#include "TTestRegistry.h"

#include "cli/TCliApplication.h"
#include "cli/TCliBackupCommands.h"
#include "cli/TCliPackageCommands.h"
#include "exchange/TJEPackage.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"
#include "platform/sql/TTransaction.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <algorithm>
#include <sys/stat.h>

namespace {

// A small catalogue and NtM history of several admiralties, kept as plain
// rows so that a test can say which rows an export must carry.
struct TWorld {
    // A catalogue chart. Folio holds the ID of the folio it belongs to and Admiralty the ID of the
    // office owning that folio. Terminated marks the withdrawn chart, the only one that Fill also
    // gives a termination date.
    struct TChart {
        QString Id, Folio, Admiralty;
        bool Terminated = false;
    };
    // Chart holds a chart ID. The week key of Published decides whether ExpectedExport counts the
    // edition as new within a period.
    struct TEdition {
        QString Id, Chart;
        QDate Published;
    };
    // Week and Year become the issue's NUMBER and YEAR columns, and through Key they decide
    // whether the issue lies in an export period.
    struct TIssue {
        QString Id, Admiralty;
        int Week = 0, Year = 0;
    };
    // Issue holds the ID of the issue the notice belongs to.
    struct TNote {
        QString Id, Issue;
    };
    // Links one notice to one chart by their IDs; these become the NOTE_REFS rows.
    struct TRef {
        QString Id, Note, Chart;
    };
    // IDs in the order given to MakeWorld; that position sets the tag A0, A1, ... carried by the
    // admiralty's other rows.
    QStringList Admiralties;
    QList<QPair<QString, QString>> Folios; // ID, ADMIRALTY
    QList<TChart> Charts;
    QList<TEdition> Editions;
    QList<TIssue> Issues;
    QList<TNote> Notes;
    QList<TRef> Refs;
};

// Each admiralty: two folios, six charts (the sixth withdrawn), an old
// edition of every chart, a new edition of chart 2 in week 6 of 2016 and of
// chart 3 on 2 January 2016 (week 53 by the ISO count), issues 50-52/2015
// and 1-6/2016 with two notices each, every notice affecting two of the
// charts 1 to 5.
TWorld MakeWorld(const QStringList& admiralties) {
    // Each admiralty adds 2 folios, 6 charts, 8 editions, 9 issues, 18 notices and 36 links. Two
    // admiralties thus give 2, 4, 12, 16, 18, 36 and 72 rows, the sizes the info and import tests
    // compare counts against.
    TWorld world;
    world.Admiralties = admiralties;
    for (int a = 0; a < admiralties.size(); ++a) {
        const QString adm = admiralties.at(a);
        // Row IDs carry the admiralty's position rather than its ID. They stay distinct between
        // admiralties and never contain characters of the admiralty ID, such as the quote in IT'S.
        const QString tag = QStringLiteral("A%1").arg(a);
        for (int f = 1; f <= 2; ++f)
            world.Folios.append({QStringLiteral("F%1-%2").arg(f).arg(tag), adm});
        for (int c = 1; c <= 6; ++c) {
            const QString chart = QStringLiteral("C%1-%2").arg(c).arg(tag);
            world.Charts.append(
                {chart, QStringLiteral("F%1-%2").arg(1 + c % 2).arg(tag), adm, c == 6});
            // Old editions are published on 1 to 6 January 2010. Their keys, at most 201053, lie
            // below every period the tests export, so an old edition never makes a chart count as
            // new.
            world.Editions.append({QStringLiteral("E1-%1").arg(chart), chart, QDate(2010, 1, c)});
        }
        // 10 February 2016 falls in ISO week 6, giving key 201606.
        world.Editions.append({QStringLiteral("E2-C2-%1").arg(tag),
                               QStringLiteral("C2-%1").arg(tag), QDate(2016, 2, 10)});
        // This date falls in ISO week 53, but Key counts it in calendar year 2016, giving 201653.
        // That is above every real week of early 2016, and the week-53 export row relies on it.
        world.Editions.append({QStringLiteral("E2-C3-%1").arg(tag),
                               QStringLiteral("C3-%1").arg(tag), QDate(2016, 1, 2)});
        // Nine week/year pairs in time order, crossing the year end.
        QList<QPair<int, int>> weeks;
        for (int w = 50; w <= 52; ++w)
            weeks.append({w, 2015});
        for (int w = 1; w <= 6; ++w)
            weeks.append({w, 2016});
        for (const auto& [week, year] : weeks) {
            // For example I2016W6-A0; notices and links extend this ID further.
            const QString issue = QStringLiteral("I%1W%2-%3").arg(year).arg(week).arg(tag);
            world.Issues.append({issue, adm, week, year});
            for (int n = 1; n <= 2; ++n) {
                const QString note = QStringLiteral("N%1-%2").arg(n).arg(issue);
                world.Notes.append({note, issue});
                // Example for week 50: notice 1 gets charts 1 + 51 % 5 = 2 and 1 + 53 % 5 = 4, and
                // notice 2 gets charts 3 and 1. The values cover charts 1 to 5 and never the
                // withdrawn chart 6.
                const int first = 1 + (week + n) % 5;
                const int second = 1 + (week + 2 * n + 1) % 5;
                // The two values are equal only when n + 1 is a multiple of 5, which n = 1 or 2
                // never is, so every notice gets two links. The set's iteration order does not
                // matter because the tests compare sorted IDs.
                for (int chart : QSet<int>{first, second})
                    world.Refs.append({QStringLiteral("R%1-%2").arg(chart).arg(note), note,
                                       QStringLiteral("C%1-%2").arg(chart).arg(tag)});
            }
        }
    }
    return world;
}

// Every table is opened before Fill appends to it; tables that are already active are not opened
// again.
void OpenTables(TJEPackage& package) {
    for (int kind : TJEPackage::TableOrder())
        if (!package.Table(kind).Active())
            package.Table(kind).Open();
}

// Copies the world into the package's in-memory tables, with fixed values for the columns the
// world does not model (chart number 100, scale 50000, folio number 1). Parent tables are filled
// before the tables that point at them.
void Fill(TJEPackage& package, const TWorld& world) {
    OpenTables(package);
    for (const QString& id : world.Admiralties) {
        TMemDataSet& t = package.Admiralties();
        t.Append();
        t.SetValue("ID", id);
        // These "Office ID" captions are what "package info" lists on its Admiralties line.
        t.SetValue("CAPTION", QStringLiteral("Office %1").arg(id));
        t.SetValue("PRESETED", false);
        t.SetValue("VISIBLE", true);
        t.SetValue("UPDNUM", 1);
        t.Post();
    }
    for (const auto& [id, admiralty] : world.Folios) {
        TMemDataSet& t = package.Folios();
        t.Append();
        t.SetValue("ID", id);
        t.SetValue("CAPTION", id);
        t.SetValue("NUMBER", 1);
        t.SetValue("ADMIRALTY", admiralty);
        t.SetValue("VISIBLE", true);
        t.Post();
    }
    for (const TWorld::TChart& chart : world.Charts) {
        TMemDataSet& t = package.Charts();
        t.Append();
        t.SetValue("ID", chart.Id);
        t.SetValue("NUMBER", 100);
        t.SetValue("CAPTION", QStringLiteral("Chart %1").arg(chart.Id));
        t.SetValue("FOLIO", chart.Folio);
        t.SetValue("SCALE", 50000);
        t.SetValue("LLAT", 59.25);
        t.SetValue("TERMINATED", chart.Terminated);
        // Only the withdrawn chart carries a termination date; the others get a null value.
        t.SetValue("TERMINATION_DATE", chart.Terminated ? QVariant(QDate(2015, 6, 1)) : QVariant());
        t.SetValue("PRESETED", false);
        t.SetValue("VISIBLE", true);
        t.Post();
    }
    for (const TWorld::TEdition& edition : world.Editions) {
        TMemDataSet& t = package.Editions();
        t.Append();
        t.SetValue("ID", edition.Id);
        t.SetValue("CHART", edition.Chart);
        t.SetValue("PUBLISHED", edition.Published);
        t.Post();
    }
    for (const TWorld::TIssue& issue : world.Issues) {
        TMemDataSet& t = package.Issues();
        t.Append();
        t.SetValue("ID", issue.Id);
        t.SetValue("NUMBER", issue.Week);
        t.SetValue("YEAR", issue.Year);
        t.SetValue("ADMIRALTY", issue.Admiralty);
        t.SetValue("VISIBLE", true);
        t.Post();
    }
    for (const TWorld::TNote& note : world.Notes) {
        TMemDataSet& t = package.Notes();
        t.Append();
        t.SetValue("ID", note.Id);
        // The notice number is the first two characters of its ID, "N1" or "N2".
        t.SetValue("NUMBER", note.Id.left(2));
        t.SetValue("ISSUE", note.Issue);
        t.Post();
    }
    for (const TWorld::TRef& ref : world.Refs) {
        TMemDataSet& t = package.NoteRefs();
        t.Append();
        t.SetValue("ID", ref.Id);
        t.SetValue("NOTE", ref.Note);
        t.SetValue("CHART", ref.Chart);
        t.Post();
    }
}

// The package is bound to the database and its rows are written straight in, with no package file
// or CLI involved. The export and issues tests seed their databases this way.
void ImportWorld(TDatabase& db, const TWorld& world) {
    TJEPackage package(&db);
    Fill(package, world);
    package.ImportToDataBase();
}

// Week keys as the database compares them: year * 100 + week, the week of a
// date being its ISO week within its calendar year.
int Key(int week, int year) {
    // Week 6 of 2016 gives 201606. Keys sort in time order as long as the week stays below 100.
    return year * 100 + week;
}
// Without a year argument, weekNumber returns the ISO week while year() is the calendar year. So 2
// January 2016, in ISO week 53 of 2015, gives 201653, and 10 February 2016 gives 201606.
int Key(const QDate& date) {
    return date.year() * 100 + date.weekNumber();
}

// The identifiers each table of an export must hold.
QMap<QString, QStringList> ExpectedExport(const TWorld& world, const QStringList& admiralties,
                                          int from, int to, bool fullCatalog) {
    // from and to are inclusive Key values. A table gets an entry only when at least one ID is
    // added, matching PackageIds, which leaves empty tables out.
    QMap<QString, QStringList> ids;
    // Only admiralties that are both in the world and named are kept, so an unknown ID such as
    // NONE yields an empty map.
    for (const QString& id : world.Admiralties)
        if (admiralties.contains(id))
            ids[QStringLiteral("ADMIRALTIES")] << id;
    // Folios travel with their admiralty whether or not any of their charts is exported.
    for (const auto& [id, admiralty] : world.Folios)
        if (admiralties.contains(admiralty))
            ids[QStringLiteral("FOLIOS")] << id;
    QSet<QString> issues, notes, charts;
    // An issue needs a named admiralty and a key between from and to. With from 201551 and to
    // 201601, weeks 51 and 52 of 2015 and week 1 of 2016 pass.
    for (const TWorld::TIssue& issue : world.Issues)
        if (admiralties.contains(issue.Admiralty) && from <= Key(issue.Week, issue.Year) &&
            Key(issue.Week, issue.Year) <= to) {
            issues << issue.Id;
            ids[QStringLiteral("ISSUES")] << issue.Id;
        }
    // Notices and links follow only from the selected issues, never from charts.
    for (const TWorld::TNote& note : world.Notes)
        if (issues.contains(note.Issue)) {
            notes << note.Id;
            ids[QStringLiteral("NOTES")] << note.Id;
        }
    QSet<QString> referenced;
    for (const TWorld::TRef& ref : world.Refs)
        if (notes.contains(ref.Note)) {
            referenced << ref.Chart;
            ids[QStringLiteral("NOTE_REFS")] << ref.Id;
        }
    // Here editions count as new by date alone; the admiralty check in the chart loop below keeps
    // other admiralties' charts out.
    QSet<QString> newEdition;
    for (const TWorld::TEdition& edition : world.Editions)
        if (from <= Key(edition.Published) && Key(edition.Published) <= to)
            newEdition << edition.Chart;
    for (const TWorld::TChart& chart : world.Charts)
        if (admiralties.contains(chart.Admiralty) &&
            (fullCatalog || chart.Terminated || newEdition.contains(chart.Id) ||
             referenced.contains(chart.Id))) {
            charts << chart.Id;
            ids[QStringLiteral("CHARTS")] << chart.Id;
        }
    // Every edition of the charts the package carries, and no other.
    for (const TWorld::TEdition& edition : world.Editions)
        if (charts.contains(edition.Chart))
            ids[QStringLiteral("EDITIONS")] << edition.Id;
    // Sorting makes the comparison independent of the package's row order.
    for (QStringList& list : ids)
        list.sort();
    return ids;
}

// Reads the ID column of each active table in the package's table order, keyed by TableName.
// Inactive or empty tables are left out, so the map compares directly with ExpectedExport.
QMap<QString, QStringList> PackageIds(TJEPackage& package) {
    QMap<QString, QStringList> ids;
    for (int kind : TJEPackage::TableOrder()) {
        TMemDataSet& table = package.Table(kind);
        QStringList list;
        if (table.Active())
            for (table.First(); !table.Eof(); table.Next())
                list << table.AsString(QStringLiteral("ID"));
        list.sort();
        if (!list.isEmpty())
            ids[TJEPackage::TableName(kind)] = list;
    }
    return ids;
}

// Every row of a table, ordered by ID, one text line a row.
QStringList TableRows(const QString& dbFile, const QString& table) {
    // Opens its own connection to the file, so it can read databases the tests have closed or
    // never opened in this process.
    TDatabase db;
    db.DBName = dbFile;
    db.RoleName = QStringLiteral("SYSDBA");
    db.Password = QStringLiteral("quillfern");
    db.Open();
    QStringList rows;
    {
        // The query lives in its own block so it is destroyed before the connection is closed.
        TQuery query(db, db.ReadTransaction(),
                     QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(table));
        for (query.ExecQuery(); !query.Eof(); query.Next()) {
            QStringList cells;
            for (int c = 0; c < query.FieldCount(); ++c)
                cells << query.Value(c).toString();
            // Cells are joined with '|' in column order, and null cells become empty text.
            // exportedPackageTravels reads the first cell as the row's ID.
            rows << cells.join(QLatin1Char('|'));
        }
    }
    db.Close();
    return rows;
}

// The generator built beside the test program run with arguments, writing
// file; false when it failed.
bool Generate(const QStringList& arguments, const QString& file) {
    QProcess generator;
    // The generator is looked up in the folder of the running test program, and the output file is
    // passed as the last argument.
    generator.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vendra-generate"),
                    arguments + QStringList{file});
    // Waits at most 120000 ms. A generator that fails to start, times out, crashes or exits
    // non-zero gives false.
    return generator.waitForFinished(120000) && generator.exitStatus() == QProcess::NormalExit &&
           generator.exitCode() == 0;
}

// Counts the rows of the text after FROM, which is spliced in as given. A caller can therefore
// pass a join with a WHERE clause, as exportedPackageTravels does.
qint64 CountRows(const QString& dbFile, const QString& table) {
    TDatabase db;
    db.DBName = dbFile;
    db.RoleName = QStringLiteral("SYSDBA");
    db.Password = QStringLiteral("quillfern");
    db.Open();
    TQuery query(db, db.ReadTransaction(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    const qint64 count = query.ExecScalar().toLongLong();
    // The query is closed before the connection.
    query.Close();
    db.Close();
    return count;
}

// Order matters: info and import pair these names by index with counts built in the same order.
// info's expected output lists the table lines in this order, so it must match the package's table
// order.
const QStringList kTables = {QStringLiteral("ADMIRALTIES"), QStringLiteral("FOLIOS"),
                             QStringLiteral("CHARTS"),      QStringLiteral("EDITIONS"),
                             QStringLiteral("ISSUES"),      QStringLiteral("NOTES"),
                             QStringLiteral("NOTE_REFS")};

} // namespace

// Each test makes its own temporary folder and test database and runs the commands in-process
// through RunCli.
class TPackageCliTest : public QObject {
    Q_OBJECT

  private slots:
    // Both command sets are registered once, before any test runs a command.
    void initTestCase() {
        TCliBackupCommands::Register();
        TCliPackageCommands::Register();
    }

    // "package info": the four summary lines, then one line per table in
    // package order with its row count, then each filter after an empty line
    // and its caption ("PRE-FILTER 1:"), its SQL as the import would run it.
    // No database is needed.
    void info_data() {
        // Only the four summary lines are given per row; info builds the table and filter lines
        // from the same data.
        QTest::addColumn<QStringList>("admiralties");
        QTest::addColumn<QStringList>("preFilters");
        QTest::addColumn<QStringList>("postFilters");
        QTest::addColumn<QStringList>("summary");

        // Two admiralties double every count. The Issues line lists each week twice in week order,
        // although Fill appends all of the first admiralty's issues before the second's, so the
        // command has to order issues by year and week.
        QTest::newRow("two admiralties, filters on both sides")
            << QStringList{QStringLiteral("UKHO"), QStringLiteral("NOAA")}
            << QStringList{QStringLiteral("DELETE FROM NOTE_REFS WHERE 1 = 0")}
            << QStringList{QStringLiteral("SELECT 1 FROM RDB$DATABASE"),
                           QStringLiteral("SELECT 2 FROM RDB$DATABASE")}
            << QStringList{
                   QStringLiteral("Pre-filter count: 1"), QStringLiteral("Post-filter count: 2"),
                   QStringLiteral("Admiralties: Office UKHO; Office NOAA; "),
                   QStringLiteral("Issues: 50/2015; 50/2015; 51/2015; 51/2015; 52/2015; 52/2015; "
                                  "1/2016; 1/2016; 2/2016; 2/2016; 3/2016; 3/2016; 4/2016; 4/2016; "
                                  "5/2016; 5/2016; 6/2016; 6/2016; ")};
        // With no admiralties the world is empty: each label stands alone, and the seven table
        // lines still follow with 0 rows.
        QTest::newRow("empty package")
            << QStringList() << QStringList() << QStringList()
            << QStringList{QStringLiteral("Pre-filter count: 0"),
                           QStringLiteral("Post-filter count: 0"), QStringLiteral("Admiralties: "),
                           QStringLiteral("Issues: ")};
        // The post-filter's SQL holds a newline and must come out verbatim, as two output lines
        // after its caption.
        QTest::newRow("a pre-filter that empties every collection, a post-filter of two lines")
            << QStringList{QStringLiteral("UKHO")}
            << QStringList{QStringLiteral("DELETE FROM COLLECTION_REFS")}
            << QStringList{QStringLiteral("UPDATE CHARTS SET VISIBLE = 0\n  WHERE ID LIKE 'C6-%'")}
            << QStringList{QStringLiteral("Pre-filter count: 1"),
                           QStringLiteral("Post-filter count: 1"),
                           QStringLiteral("Admiralties: Office UKHO; "),
                           QStringLiteral("Issues: 50/2015; 51/2015; 52/2015; 1/2016; 2/2016; "
                                          "3/2016; 4/2016; 5/2016; 6/2016; ")};
    }
    void info() {
        QFETCH(QStringList, admiralties);
        QFETCH(QStringList, preFilters);
        QFETCH(QStringList, postFilters);
        QFETCH(QStringList, summary);
        // RunCli gets this folder's path ending in a slash, and the package file is written into
        // the same folder.
        QTemporaryDir program;
        const TWorld world = MakeWorld(admiralties);
        // This package has no database; it is only filled and saved for the command to read.
        TJEPackage package;
        Fill(package, world);
        package.PreFilters() = preFilters;
        package.PostFilters() = postFilters;
        const QString file = program.filePath(QStringLiteral("info.jep"));
        package.SaveToFile(file);

        const TRun run = RunCli(program.path() + QLatin1Char('/'),
                                {QStringLiteral("package"), QStringLiteral("info"), file});

        QVERIFY2(run.Status == 0, qPrintable(run.Err));
        QCOMPARE(run.Err, QString());
        // Counts follow kTables order; for two admiralties they are 2, 4, 12, 16, 18, 36 and 72.
        const QList<qsizetype> counts = {world.Admiralties.size(), world.Folios.size(),
                                         world.Charts.size(),      world.Editions.size(),
                                         world.Issues.size(),      world.Notes.size(),
                                         world.Refs.size()};
        // Expected output: the summary, one "TABLE: N rows" line per table, then for each filter
        // an empty line, its 1-based caption and its SQL. Pre-filters come before post-filters.
        QStringList expected = summary;
        for (int i = 0; i < kTables.size(); ++i)
            expected << QStringLiteral("%1: %2 rows").arg(kTables.at(i)).arg(counts.at(i));
        for (int i = 0; i < preFilters.size(); ++i)
            expected << QString() << QStringLiteral("PRE-FILTER %1:").arg(i + 1)
                     << preFilters.at(i);
        for (int i = 0; i < postFilters.size(); ++i)
            expected << QString() << QStringLiteral("POST-FILTER %1:").arg(i + 1)
                     << postFilters.at(i);
        // Every line, the last included, ends in a newline.
        QCOMPARE(run.Out, expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }

    // What is no regular file is refused before it is opened: a named pipe
    // would hold the command for ever, a device feed it without end.
    void infoRefusesWhatIsNoRegularFile_data() {
        QTest::addColumn<QString>("kind");

        QTest::newRow("a named pipe with no writer") << "pipe";
        QTest::newRow("a device giving bytes without end") << "device";
    }
    void infoRefusesWhatIsNoRegularFile() {
        QFETCH(QString, kind);
        QTemporaryDir program;
        // The device row uses /dev/zero, which reads zero bytes without end; the pipe row replaces
        // this path.
        QString file = QStringLiteral("/dev/zero");
        if (kind == QLatin1String("pipe")) {
            file = program.filePath(QStringLiteral("pipe.jep"));
            // The FIFO is made with mode 0600, and no process ever opens it for writing, so
            // opening it for reading would block.
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        }

        const TRun run = RunCli(program.path() + QLatin1Char('/'),
                                {QStringLiteral("package"), QStringLiteral("info"), file});

        QCOMPARE(run.Status, 1);
        QCOMPARE(run.Out, QString());
        // Exactly one error line, naming the path in quotes.
        QCOMPARE(
            run.ErrLines(),
            QStringList{QStringLiteral("Cannot open file \"%1\". Not a regular file").arg(file)});
    }

    // A file that is no package: exit 1, the package's failure on standard
    // error, nothing on standard output.
    void infoOfDamagedFile() {
        QTemporaryDir program;
        const QString file = program.filePath(QStringLiteral("damaged.jep"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // Eight bytes that do not form a package are written, so loading has to fail.
        out.write(QByteArray("\x09\x00\x00\x00\xff\xff\xff\x7f", 8));
        out.close();

        const TRun run = RunCli(program.path() + QLatin1Char('/'),
                                {QStringLiteral("package"), QStringLiteral("info"), file});

        QCOMPARE(run.Status, 1);
        QCOMPARE(run.Out, QString());
        // Only the first error line is checked. value(0) gives an empty string when there is none,
        // and the comparison then fails.
        QCOMPARE(run.ErrLines().value(0), QStringLiteral("Package load from stream are failed!"));
    }

    // "package import": the success line, and the rows in the database; a
    // pre-filter runs before the rows are written. A failing import leaves
    // the database as it was.
    void import_data() {
        QTest::addColumn<QStringList>("preFilters");
        QTest::addColumn<QStringList>("postFilters");
        QTest::addColumn<bool>("succeeds");

        // With no filters, the stored issue survives the import.
        QTest::newRow("plain") << QStringList() << QStringList() << true;
        // STORED can only disappear if the pre-filter runs against the database, since the package
        // holds no row with that ID.
        QTest::newRow("pre-filter removes a stored issue")
            << QStringList{QStringLiteral("DELETE FROM ISSUES WHERE ID = 'STORED'")}
            << QStringList() << true;
        // This post-filter fails after the rows are written, so the whole import must be undone.
        QTest::newRow("post-filter on a missing table")
            << QStringList() << QStringList{QStringLiteral("DELETE FROM NO_SUCH_TABLE")} << false;
    }
    void import() {
        QFETCH(QStringList, preFilters);
        QFETCH(QStringList, postFilters);
        QFETCH(bool, succeeds);
        QTemporaryDir program;
        // The test database starts empty apart from the STORED issue inserted below.
        TTestDatabase db;
        {
            TDatabase& connection = db.Database();
            connection.WriteTransaction().StartTransaction();
            // YEAR is a reserved word in SQL, hence the quotes.
            TQuery insert(
                connection, connection.WriteTransaction(),
                QStringLiteral("INSERT INTO ISSUES (ID, NUMBER, \"YEAR\", ADMIRALTY, VISIBLE) "
                               "VALUES ('STORED', 7, 2014, 'UKHO', 1)"));
            insert.ExecQuery();
            connection.WriteTransaction().Commit();
            // The connection is closed after the commit, before the command opens the same file.
            connection.Close();
        }
        // Two admiralties give the package 18 issues, none of them with the ID STORED.
        const TWorld world = MakeWorld({QStringLiteral("UKHO"), QStringLiteral("BSH")});
        TJEPackage package;
        Fill(package, world);
        package.PreFilters() = preFilters;
        package.PostFilters() = postFilters;
        const QString file = program.filePath(QStringLiteral("import.jep"));
        package.SaveToFile(file);

        const TRun run = RunCli(program.path() + QLatin1Char('/'),
                                {QStringLiteral("--db"), db.FileName(), QStringLiteral("package"),
                                 QStringLiteral("import"), file});

        // stored is 1 for the plain row, where STORED is kept, and for the failing row, where it
        // is rolled back. It is 0 when the pre-filter deleted it.
        const qsizetype stored = preFilters.isEmpty() || !succeeds ? 1 : 0;
        if (succeeds) {
            QVERIFY2(run.Status == 0, qPrintable(run.Err));
            QCOMPARE(run.Out, QStringLiteral("Package successful loaded to database!\n"));
            // Only ISSUES differs from the package sizes, by the stored issue.
            const QList<qsizetype> counts = {
                world.Admiralties.size(), world.Folios.size(),          world.Charts.size(),
                world.Editions.size(),    world.Issues.size() + stored, world.Notes.size(),
                world.Refs.size()};
            for (int i = 0; i < kTables.size(); ++i)
                QCOMPARE(CountRows(db.FileName(), kTables.at(i)), qint64(counts.at(i)));
        } else {
            QCOMPARE(run.Status, 1);
            QCOMPARE(run.Out, QString());
            QCOMPARE(run.ErrLines().value(0), QStringLiteral("Import to database failed!"));
            // After the failed import every table is as it was: empty, except ISSUES with just the
            // STORED row.
            for (const QString& table : kTables)
                QCOMPARE(CountRows(db.FileName(), table),
                         qint64(table == QLatin1String("ISSUES") ? stored : 0));
        }
    }

    // "package export": the admiralties named, the issues of the period with
    // their notices and links, and the charts the period concerns (or the
    // whole catalogue of those admiralties) with all their editions. The
    // package imports into an empty database.
    void exportPackage_data() {
        QTest::addColumn<QStringList>("admiralties");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("fullCatalog");

        // The second ID contains a quote, so the export must pass it to its queries intact; that
        // admiralty's rows carry tag A2.
        const QStringList two{QStringLiteral("UKHO"), QStringLiteral("IT'S")};
        // Weeks 2 to 4 link notices to every chart from 1 to 5, and chart 6 is withdrawn. This row
        // and the full-catalogue row therefore expect the same six charts per admiralty.
        QTest::newRow("two admiralties, weeks 2-4 of 2016")
            << two << QStringLiteral("2/2016") << QStringLiteral("4/2016") << false;
        QTest::newRow("two admiralties, full catalogue")
            << two << QStringLiteral("2/2016") << QStringLiteral("4/2016") << true;
        // Keys 201551 to 201601 cover weeks 51 and 52 of 2015 and week 1 of 2016. The 2 January
        // edition, key 201653, stays outside.
        QTest::newRow("one admiralty across the year end")
            << QStringList{QStringLiteral("NOAA")} << QStringLiteral("51/2015")
            << QStringLiteral("1/2016") << false;
        // Key 201606 takes in the one issue of week 6 and the new edition of chart 2.
        QTest::newRow("week of a new edition")
            << QStringList{QStringLiteral("UKHO")} << QStringLiteral("6/2016")
            << QStringLiteral("6/2016") << false;
        // NONE matches nothing stored, so the package is empty and the output reports 0 rows.
        QTest::newRow("admiralty not stored, full catalogue")
            << QStringList{QStringLiteral("NONE")} << QStringLiteral("1/2016")
            << QStringLiteral("6/2016") << true;
        QTest::newRow("admiralty not stored, period")
            << QStringList{QStringLiteral("NONE")} << QStringLiteral("1/2016")
            << QStringLiteral("6/2016") << false;
        // No issues lie between 7/2016 and 53/2016, but the 2 January edition's key 201653 does.
        // Chart 3 therefore joins the withdrawn chart 6, with all editions of both.
        QTest::newRow("edition of 2 January in week 53 of its year")
            << QStringList{QStringLiteral("NOAA")} << QStringLiteral("7/2016")
            << QStringLiteral("53/2016") << false;
    }
    void exportPackage() {
        QFETCH(QStringList, admiralties);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, fullCatalog);
        QTemporaryDir program;
        TTestDatabase db;
        // Three admiralties with tags A0, A1 and A2 are imported directly, and the connection is
        // closed before the command uses the file.
        const TWorld world =
            MakeWorld({QStringLiteral("UKHO"), QStringLiteral("NOAA"), QStringLiteral("IT'S")});
        ImportWorld(db.Database(), world);
        db.Database().Close();
        const QString file = program.filePath(QStringLiteral("export.jep"));
        QStringList arguments{QStringLiteral("--db"), db.FileName(), QStringLiteral("package"),
                              QStringLiteral("export"), file};
        // One --admiralty option is added per ID.
        for (const QString& admiralty : admiralties)
            arguments << QStringLiteral("--admiralty") << admiralty;
        arguments << QStringLiteral("--from") << from << QStringLiteral("--to") << to;
        if (fullCatalog)
            arguments << QStringLiteral("--full-catalog");

        const TRun run = RunCli(program.path() + QLatin1Char('/'), arguments);

        QVERIFY2(run.Status == 0, qPrintable(run.Err));
        QCOMPARE(run.Err, QString());
        // Turns "WEEK/YEAR" into a Key, so "51/2015" becomes 201551.
        const auto week = [](const QString& text) {
            return Key(text.section(QLatin1Char('/'), 0, 0).toInt(),
                       text.section(QLatin1Char('/'), 1).toInt());
        };
        const QMap<QString, QStringList> expected =
            ExpectedExport(world, admiralties, week(from), week(to), fullCatalog);
        TJEPackage exported;
        // Reading the written file back checks its content, not just the command's report.
        exported.LoadFromFile(file);
        QCOMPARE(PackageIds(exported), expected);
        qsizetype total = 0;
        for (const QStringList& list : expected)
            total += list.size();
        // The command prints the file path and the total number of rows across all tables.
        QCOMPARE(run.Out, QStringLiteral("%1: %2 rows\n").arg(file).arg(total));

        // A second, empty test database shows the package imports on its own. Table counts must
        // match the expected ID lists, with 0 for tables absent from the map.
        TTestDatabase empty;
        const TRun import = RunCli(program.path() + QLatin1Char('/'),
                                   {QStringLiteral("--db"), empty.FileName(),
                                    QStringLiteral("package"), QStringLiteral("import"), file});
        QVERIFY2(import.Status == 0, qPrintable(import.Err));
        for (const QString& table : kTables)
            QCOMPARE(CountRows(empty.FileName(), table), qint64(expected.value(table).size()));
    }

    // A package exported from a database that holds two admiralties, one
    // with a withdrawn chart, is imported into an empty database:
    // the import succeeds and the database then holds the package's rows as
    // the exporting database holds them.
    void exportedPackageTravels_data() {
        QTest::addColumn<QStringList>("options");
        const QString a = QStringLiteral("--admiralty"), f = QStringLiteral("--from"),
                      t = QStringLiteral("--to");
        // These admiralty IDs and periods refer to the generated data. This test builds no
        // expected ID lists and compares against the source database instead.
        QTest::newRow("first admiralty, weeks 10-12 of 2016")
            << QStringList{a, "UKHO", f, "10/2016", t, "12/2016"};
        QTest::newRow("second admiralty, across the year end")
            << QStringList{a, "RU-UNiO", f, "50/2015", t, "2/2016"};
        // 2030 holds no issues, so no issue, notice or link may travel.
        QTest::newRow("both admiralties, a period without issues")
            << QStringList{a, "UKHO", a, "RU-UNiO", f, "1/2030", t, "2/2030"};
        QTest::newRow("first admiralty, full catalogue")
            << QStringList{a, "UKHO", f, "10/2016", t, "12/2016", "--full-catalog"};
    }
    void exportedPackageTravels() {
        QFETCH(QStringList, options);
        QTemporaryDir program;
        const QString generated = program.filePath(QStringLiteral("gen.jep"));
        // Two admiralties over 2015 and 2016, 40 charts, 4 folios, 3 notices and seed 7; the test
        // stops if the generator fails.
        QVERIFY(Generate({"--admiralties", "2", "--first-year", "2015", "--years", "2", "--charts",
                          "40", "--folios", "4", "--notices", "3", "--seed", "7"},
                         generated));
        const QString folder = program.path() + QLatin1Char('/');
        TTestDatabase source;
        // The generated package is loaded into the source database through the CLI itself.
        const TRun load =
            RunCli(folder, {"--db", source.FileName(), "package", "import", generated});
        QVERIFY2(load.Status == 0, qPrintable(load.Err));
        // The second admiralty has a withdrawn chart, whose editions a
        // package for the first one must leave out.
        QVERIFY(CountRows(source.FileName(),
                          QStringLiteral("CHARTS JOIN FOLIOS ON CHARTS.FOLIO = FOLIOS.ID "
                                         "WHERE TERMINATED > 0 AND ADMIRALTY = 'RU-UNiO'")) > 0);

        const QString file = program.filePath(QStringLiteral("per.jep"));
        const TRun exported = RunCli(
            folder, QStringList{"--db", source.FileName(), "package", "export", file} + options);
        QVERIFY2(exported.Status == 0, qPrintable(exported.Err));
        TTestDatabase target;
        const TRun import = RunCli(folder, {"--db", target.FileName(), "package", "import", file});

        QVERIFY2(import.Status == 0, qPrintable(import.Err));
        QCOMPARE(import.Out, QStringLiteral("Package successful loaded to database!\n"));
        // The exported file is read back to learn which IDs it carries.
        TJEPackage package;
        package.LoadFromFile(file);
        const QMap<QString, QStringList> ids = PackageIds(package);
        for (const QString& table : kTables) {
            const QStringList list = ids.value(table);
            // For each table, the source rows whose first cell is a packaged ID, in ID order, must
            // equal the target's rows exactly, in every column.
            const QSet<QString> packaged(list.cbegin(), list.cend());
            QStringList expected;
            for (const QString& row : TableRows(source.FileName(), table))
                if (packaged.contains(row.section(QLatin1Char('|'), 0, 0)))
                    expected << row;
            QCOMPARE(TableRows(target.FileName(), table), expected);
        }
    }

    // Weeks not written WEEK/YEAR (or out of range), or missing options:
    // exit 2 with the usage text, and no file written.
    void exportWrongUsage_data() {
        QTest::addColumn<QStringList>("options");

        const QString a = QStringLiteral("--admiralty"), f = QStringLiteral("--from"),
                      t = QStringLiteral("--to");
        QTest::newRow("dash instead of slash") << QStringList{a, "UKHO", f, "5-2016", t, "6/2016"};
        QTest::newRow("year first") << QStringList{a, "UKHO", f, "5/2016", t, "2016/6"};
        QTest::newRow("week 55") << QStringList{a, "UKHO", f, "55/2016", t, "6/2016"};
        QTest::newRow("week 0") << QStringList{a, "UKHO", f, "0/2016", t, "6/2016"};
        QTest::newRow("letters") << QStringList{a, "UKHO", f, "W5/2016", t, "6/2016"};
        // The week is passed as an empty string.
        QTest::newRow("empty week") << QStringList{a, "UKHO", f, "", t, "6/2016"};
        QTest::newRow("no --to") << QStringList{a, "UKHO", f, "5/2016"};
        // --from is the last argument, with no value after it.
        QTest::newRow("--from without value") << QStringList{a, "UKHO", t, "6/2016", f};
    }
    void exportWrongUsage() {
        QFETCH(QStringList, options);
        QTemporaryDir program;
        TTestDatabase db;
        // The path is only named; no file may exist there after the run.
        const QString file = program.filePath(QStringLiteral("never.jep"));

        const TRun run =
            RunCli(program.path() + QLatin1Char('/'),
                   QStringList{QStringLiteral("--db"), db.FileName(), QStringLiteral("package"),
                               QStringLiteral("export"), file} +
                       options);

        // Usage errors exit with 2, while the failures tested above exit with 1.
        QCOMPARE(run.Status, 2);
        QVERIFY2(run.Err.contains(
                     QStringLiteral("Usage: vendra-cli [--db DATABASE] COMMAND [ARGUMENTS]")),
                 qPrintable(run.Err));
        QCOMPARE(run.Out, QString());
        // The command must refuse before creating the output file.
        QVERIFY(!QFile::exists(file));
    }

    // "issues --admiralty ID": one line per year with a visible issue,
    // newest first: the year, a tab, the weeks joined by "; ".
    void issues_data() {
        QTest::addColumn<QString>("admiralty");
        QTest::addColumn<QStringList>("lines"); // "YEAR\tweeks" with the weeks sorted

        QTest::newRow("UKHO") << QStringLiteral("UKHO")
                              << QStringList{QStringLiteral("2016\t1; 2; 3; 4; 5; 6"),
                                             QStringLiteral("2015\t50; 51; 52")};
        QTest::newRow("a quote in the identifier")
            << QStringLiteral("IT'S")
            << QStringList{QStringLiteral("2016\t1; 2; 3; 4; 5; 6"),
                           QStringLiteral("2015\t50; 51; 52")};
        // Every HIDDEN issue is stored with VISIBLE 0, so no line is printed.
        QTest::newRow("hidden issues only") << QStringLiteral("HIDDEN") << QStringList();
        QTest::newRow("unknown admiralty") << QStringLiteral("NONE") << QStringList();
    }
    void issues() {
        QFETCH(QString, admiralty);
        QFETCH(QStringList, lines);
        QTemporaryDir program;
        TTestDatabase db;
        // Two admiralties are loaded, so the IT'S row reads issues stored under an ID with a
        // quote.
        ImportWorld(db.Database(), MakeWorld({QStringLiteral("UKHO"), QStringLiteral("IT'S")}));
        {
            TDatabase& connection = db.Database();
            connection.WriteTransaction().StartTransaction();
            // Copies every issue to admiralty HIDDEN with VISIBLE 0 and an H before the ID, so the
            // copies keep the same weeks and years but are hidden.
            TQuery hide(
                connection, connection.WriteTransaction(),
                QStringLiteral("INSERT INTO ISSUES (ID, NUMBER, \"YEAR\", ADMIRALTY, VISIBLE) "
                               "SELECT 'H' || ID, NUMBER, \"YEAR\", 'HIDDEN', 0 FROM ISSUES"));
            hide.ExecQuery();
            // A hidden issue of the first admiralty in 2017. No 2017 line is expected, so hidden
            // issues must be left out even for an admiralty that has visible ones.
            TQuery hidden(
                connection, connection.WriteTransaction(),
                QStringLiteral("INSERT INTO ISSUES (ID, NUMBER, \"YEAR\", ADMIRALTY, VISIBLE) "
                               "VALUES ('UKHO-HIDDEN', 3, 2017, 'UKHO', 0)"));
            hidden.ExecQuery();
            connection.WriteTransaction().Commit();
            connection.Close();
        }

        const TRun run = RunCli(program.path() + QLatin1Char('/'),
                                {QStringLiteral("--db"), db.FileName(), QStringLiteral("issues"),
                                 QStringLiteral("--admiralty"), admiralty});

        QVERIFY2(run.Status == 0, qPrintable(run.Err));
        QCOMPARE(run.Err, QString());
        // The weeks of a year come in the engine's order: sort them to compare.
        QStringList sorted;
        // A line is a four-digit year, a tab, and one or more week numbers separated by "; ". A
        // line of any other form fails the test.
        static const QRegularExpression form(QStringLiteral("^(\\d{4})\\t(\\d+(?:; \\d+)*)$"));
        for (const QString& line : run.OutLines()) {
            const QRegularExpressionMatch match = form.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line));
            QList<int> weeks;
            for (const QString& item : match.captured(2).split(QStringLiteral("; ")))
                weeks << item.toInt();
            // Weeks are sorted as numbers, so 10 comes after 9. Lines keep the command's order, so
            // newest-year-first is still checked.
            std::sort(weeks.begin(), weeks.end());
            QStringList items;
            for (int week : weeks)
                items << QString::number(week);
            sorted << match.captured(1) + QLatin1Char('\t') + items.join(QStringLiteral("; "));
        }
        QCOMPARE(sorted, lines);
    }

    // "issues --admiralty ID --missing": the weeks from the first loaded one
    // to the present week without an issue, one WEEK/YEAR a line, oldest
    // first; hidden issues count as loaded.
    void issuesMissing_data() {
        QTest::addColumn<QString>("admiralty");
        QTest::addColumn<bool>("missing");

        QTest::newRow("UKHO") << QStringLiteral("UKHO") << true;
        // The copies keep the same weeks as the visible issues, and hidden issues count as loaded,
        // so the same weeks are missing.
        QTest::newRow("hidden issues only, the same weeks") << QStringLiteral("HIDDEN") << true;
        QTest::newRow("unknown admiralty: nothing loaded, nothing missing")
            << QStringLiteral("NONE") << false;
    }
    void issuesMissing() {
        QFETCH(QString, admiralty);
        QFETCH(bool, missing);
        QTemporaryDir program;
        TTestDatabase db;
        // Only one admiralty is loaded; its HIDDEN copies are added below.
        ImportWorld(db.Database(), MakeWorld({QStringLiteral("UKHO")}));
        {
            TDatabase& connection = db.Database();
            connection.WriteTransaction().StartTransaction();
            TQuery hide(
                connection, connection.WriteTransaction(),
                QStringLiteral("INSERT INTO ISSUES (ID, NUMBER, \"YEAR\", ADMIRALTY, VISIBLE) "
                               "SELECT 'H' || ID, NUMBER, \"YEAR\", 'HIDDEN', 0 FROM ISSUES"));
            hide.ExecQuery();
            connection.WriteTransaction().Commit();
            connection.Close();
        }
        // Loaded: 50-52/2015 and 1-6/2016. Missing: week 53 of 2015, then
        // every week from 7/2016 (Monday 15 February) to this week.
        QStringList expected;
        if (missing) {
            // 2015 has 53 ISO weeks, and week 53 has no issue.
            expected << QStringLiteral("53/2015");
            // Steps seven days at a time from Monday 15 February 2016 to today, so the current
            // week is included. weekNumber with a year pointer gives the ISO year, so weeks near a
            // year end carry their ISO year. The expected list grows as time passes.
            for (QDate day(2016, 2, 15); day <= QDate::currentDate(); day = day.addDays(7)) {
                int year = 0;
                const int week = day.weekNumber(&year);
                expected << QStringLiteral("%1/%2").arg(week).arg(year);
            }
        }

        const TRun run =
            RunCli(program.path() + QLatin1Char('/'),
                   {QStringLiteral("--db"), db.FileName(), QStringLiteral("issues"),
                    QStringLiteral("--admiralty"), admiralty, QStringLiteral("--missing")});

        QVERIFY2(run.Status == 0, qPrintable(run.Err));
        QCOMPARE(run.Err, QString());
        QCOMPARE(run.OutLines(), expected);
    }

    // "issues" without --admiralty is a usage error: exit 2 with the usage text and nothing on
    // standard output.
    void issuesWithoutAdmiralty() {
        QTemporaryDir program;
        TTestDatabase db;
        const TRun run = RunCli(program.path() + QLatin1Char('/'),
                                {QStringLiteral("--db"), db.FileName(), QStringLiteral("issues")});
        QCOMPARE(run.Status, 2);
        QVERIFY(run.Err.contains(QStringLiteral("Usage: vendra-cli")));
        QCOMPARE(run.Out, QString());
    }
};

VENDRA_REGISTER_TEST(TPackageCliTest)

#include "tst_packagecli.moc"
