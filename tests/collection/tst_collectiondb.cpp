// The collection in the database: loading a stored collection, merging a
// collection into the database in one transaction, and every failure with
// what it leaves behind.

#include "TCollectionDbFixture.h"
#include "TCollectionTestKit.h"
#include "TTestRegistry.h"

#include "collection/TCollection.h"
#include "collection/TCollectionException.h"
#include "collection/TCollectionRows.h"
#include "platform/os/TCancellation.h"

#include <QTest>

using namespace TCollectionTestKit;

namespace {

// The Describe() lines of a collection after Hold(): the expected result wherever a load must
// leave held content untouched.
const QStringList kHeld = {QStringLiteral("OLD|Old collection"), QStringLiteral("C0/0/E0/N0")};

void Hold(TCollection& collection) {
    collection.SetId(QStringLiteral("OLD"));
    collection.SetCaption(QStringLiteral("Old collection"));
    AddCharts(collection, {QStringLiteral("C0/0/E0/N0")});
}

// Collection "A" ("Collection A"): C1 with its edition and corrected to N1,
// C2 with neither, and GHOST, a chart the catalogue does not hold. "EMPTY"
// ("Nothing") has no charts; a collection with a 20-character identifier
// carries C3.
void SeedCollections(TCollectionDbFixture& fixture) {
    // C1 alone gets a corrected-to notice, which is why only its expected line ends in N1; GHOST's
    // edition EX stays with it though the catalogue gives it no number.
    TJournalFixture& journal = fixture.Journal;
    journal.OnBoard("A", "C1", "E1-20150601", "N1");
    journal.OnBoard("A", "C2", "");
    journal.OnBoard("A", "GHOST", "EX");
    // Exactly 20 characters, so the load row that passes a 23-character identifier only finds this
    // collection if the identifier is cut to its first 20 characters before the search.
    journal.OnBoard("ABCDEFGHIJKLMNOPQRST", "C3", "");
    // EMPTY is inserted straight into COLLECTIONS with no reference rows, giving a stored
    // collection that has no charts.
    fixture.Execute(
        {QStringLiteral("INSERT INTO COLLECTIONS (ID, CAPTION) VALUES ('EMPTY', 'Nothing')")});
}

// Describe() with the charts after the first line sorted: the database
// returns its rows in no promised order.
QStringList Sorted(QStringList lines) {
    // begin() + 1 skips the "Id|Caption" header, which Describe() always produces, so the range is
    // never reversed even for a collection without charts.
    std::sort(lines.begin() + 1, lines.end());
    return lines;
}

// A "~text" link matches any message containing text.
void CompareChain(QStringList actual, const QStringList& expected) {
    // Checked first so that a shorter actual chain fails here rather than running past its end in
    // the loop below.
    QCOMPARE(actual.size() >= expected.size(), true);
    // Each "~text" entry that the actual message contains is overwritten with the pattern itself,
    // so the whole-list comparison below accepts it; e.g. "~refused by the test" against "...
    // refused by the test ..." becomes equal. Links deeper than the expected list are ignored.
    for (int i = 0; i < expected.size(); ++i)
        if (expected.at(i).startsWith(QLatin1Char('~')) &&
            actual.at(i).contains(expected.at(i).mid(1)))
            actual[i] = expected.at(i);
    QCOMPARE(actual.mid(0, expected.size()), expected);
}

} // namespace

// Loads a TCollection from, and saves it into, a fixture database, checking what each success or
// failure leaves in the collection and in the tables.
class TCollectionDbTest : public QObject {
    Q_OBJECT

  private slots:
    // Loading: identifier and caption through the setters (notifying), one
    // chart per stored reference, appended to the charts already held.
    void load_data() {
        // The identifier passed to LoadFromDataBase; "held" runs Hold() first; "expected" is the
        // sorted Describe(); "changes" counts OnChange calls.
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("held");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("changes");

        // C2's null edition and correction come out as empty strings; GHOST gets no number since
        // the catalogue lacks it. The two notifications are one from each setter, identifier and
        // caption.
        QTest::newRow("charts with numbers; missing chart without number; nulls as empty")
            << "A" << false
            << QStringList{"A|Collection A", "C1/1/E1-20150601/N1", "C2/2//", "GHOST//EX/"} << 2;
        QTest::newRow("collection without charts")
            << "EMPTY" << false << QStringList{"EMPTY|Nothing"} << 2;
        // "|" is what Describe() gives for an empty identifier, an empty caption and no charts; no
        // notification shows that the setters are not called when nothing is found.
        QTest::newRow("unknown identifier: a fresh collection stays empty")
            << "NOPE" << false << QStringList{"|"} << 0;
        QTest::newRow("unknown identifier: held content stays") << "NOPE" << true << kHeld << 0;
        // The 23-character identifier finds the 20-character collection seeded above.
        QTest::newRow("identifier cut to 20 before the search")
            << "ABCDEFGHIJKLMNOPQRSTXYZ" << false
            << QStringList{"ABCDEFGHIJKLMNOPQRST|Collection ABCDEFGHIJKLMNOPQRST", "C3/3//"} << 2;
        // C0 stays ahead of the loaded charts; load() checks that order separately, because
        // Sorted() would hide it.
        QTest::newRow("charts appended to those held")
            << "A" << true
            << QStringList{"A|Collection A", "C0/0/E0/N0", "C1/1/E1-20150601/N1", "C2/2//",
                           "GHOST//EX/"}
            << 2;
    }
    void load() {
        QFETCH(QString, id);
        QFETCH(bool, held);
        QFETCH(QStringList, expected);
        QFETCH(int, changes);
        TCollectionDbFixture fixture;
        SeedCollections(fixture);
        TCollection collection(&fixture.Db());
        if (held)
            Hold(collection);
        int notified = 0;
        collection.OnChange = [&](TCollection*) { ++notified; };

        // Loads straight into the collection, which may already hold content from Hold().
        collection.LoadFromDataBase(id);

        QCOMPARE(Sorted(Describe(collection)), expected);
        if (held)
            QCOMPARE(collection.Charts().front()->Id, QStringLiteral("C0"));
        QCOMPARE(notified, changes);
        // A load reads only: it must leave no write transaction open behind it.
        QVERIFY(!fixture.Db().WriteTransaction().InTransaction());
    }

    // A failing load empties the collection and names the cause.
    void loadFailure_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QStringList>("chain");

        // The chain runs outermost first: the collection's own message, then its cause.
        QTest::newRow("connection closed")
            << "closed"
            << QStringList{"Loading collection from db failed!", "Database not connected"};
        QTest::newRow("no database")
            << "none"
            << QStringList{"Loading collection from db failed!", "The collection has no database."};
    }
    void loadFailure() {
        QFETCH(QString, situation);
        QFETCH(QStringList, chain);
        TCollectionDbFixture fixture;
        SeedCollections(fixture);
        if (situation == QLatin1String("closed"))
            fixture.Db().Close();
        // The "none" row builds the collection with no database at all.
        TCollection collection(situation == QLatin1String("none") ? nullptr : &fixture.Db());
        // Held content is given first so the test can see that the failure clears it.
        Hold(collection);

        QCOMPARE(Failure([&] { collection.LoadFromDataBase(QStringLiteral("A")); }), chain);
        // After a failure Describe() is just "|": identifier, caption and held charts are all
        // gone.
        QCOMPARE(Describe(collection), QStringList{"|"});
    }

    // Saving: one procedure call per chart in one transaction; the database
    // makes the collection row; with ClearBeforeImport the stored charts go
    // first.
    void save_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("charts");
        QTest::addColumn<bool>("clear");
        QTest::addColumn<int>("times");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QStringList>("refs");
        QTest::addColumn<int>("calls");

        // Stored before each row: "A" ("Collection A") with C1 (edition, no
        // correction) and C2 (nothing).
        QTest::newRow("new collection; numbers not written; empty values stored as null")
            << "NEW"
            << "New one" << QStringList{"C1/99/E1-20150601/N1", "C2/2//"} << false << 1
            << "New one|<null>" << QStringList{"C1/E1-20150601/N1", "C2/<null>/<null>"} << 2;
        // With no charts no procedure is called, so the database never creates the collection row.
        QTest::newRow("no charts: nothing stored, not even the collection")
            << "NEW"
            << "New one" << QStringList() << false << 1 << "<none>" << QStringList() << 0;
        // C2, not listed, is kept; C1 is overwritten with E9/N5; C3 is added; the two calls are
        // one per listed chart.
        QTest::newRow("known collection: stored charts kept, listed chart updated, caption taken")
            << "A"
            << "Renamed" << QStringList{"C1/1/E9/N5", "C3/3//"} << false << 1 << "Renamed|<null>"
            << QStringList{"C1/E9/N5", "C2/<null>/<null>", "C3/<null>/<null>"} << 2;
        QTest::newRow("clear before import: stored charts removed first")
            << "A"
            << "Renamed" << QStringList{"C1/1/E9/N5", "C3/3//"} << true << 1 << "Renamed|<null>"
            << QStringList{"C1/E9/N5", "C3/<null>/<null>"} << 2;
        // The stored charts are removed, but with no procedure call the caption is not taken, so
        // the row still reads "Collection A".
        QTest::newRow("clear before import without charts: only the removal")
            << "A"
            << "Renamed" << QStringList() << true << 1 << "Collection A|<null>" << QStringList()
            << 0;
        // Three charts saved twice make six calls, yet the references stay three: a repeated call
        // updates rather than adds.
        QTest::newRow("saved twice: every chart called again, nothing doubled")
            << "NEW"
            << "New one" << QStringList{"C1/1//", "C2/2//", "C3/3//"} << false << 2
            << "New one|<null>"
            << QStringList{"C1/<null>/<null>", "C2/<null>/<null>", "C3/<null>/<null>"} << 6;
    }
    void save() {
        QFETCH(QString, id);
        QFETCH(QString, caption);
        QFETCH(QStringList, charts);
        QFETCH(bool, clear);
        QFETCH(int, times);
        QFETCH(QString, row);
        QFETCH(QStringList, refs);
        QFETCH(int, calls);
        TCollectionDbFixture fixture;
        // Collection A holds C1 with its edition and C2 with nothing before each row runs.
        fixture.Journal.OnBoard("A", "C1", "E1-20150601");
        fixture.Journal.OnBoard("A", "C2", "");
        // Counting starts here, and the count is read at once, so the difference below holds only
        // the calls the saves made.
        fixture.CountCalls();
        const qint64 before = fixture.Calls();
        TCollection collection(&fixture.Db());
        collection.SetId(id);
        collection.SetCaption(caption);
        AddCharts(collection, charts);
        collection.ClearBeforeImport = clear;

        for (int i = 0; i < times; ++i)
            collection.SaveToDataBase();

        // Every save ends its transaction, whether committed or not.
        QVERIFY(!fixture.Db().WriteTransaction().InTransaction());
        QCOMPARE(fixture.Row(id), row);
        QCOMPARE(fixture.Refs(id), refs);
        QCOMPARE(fixture.Calls() - before, qint64(calls));
        // A save of another collection must leave A's references as seeded.
        if (id != QLatin1String("A"))
            QCOMPARE(fixture.Refs(QStringLiteral("A")),
                     QStringList({"C1/E1-20150601/<null>", "C2/<null>/<null>"}));
    }

    // A failing save changes nothing: every change of the save is rolled
    // back; a busy write transaction is refused and left as it was.
    void saveFailure_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("charts");
        QTest::addColumn<bool>("clear");
        QTest::addColumn<QStringList>("chain"); // "~text": a message containing text

        // Another operation already holds the write transaction, so the save is refused before it
        // writes anything.
        QTest::newRow("write transaction busy")
            << "busy"
            << "A" << QStringList{"C3/3//"} << false
            << QStringList{"Chart collection import failed!",
                           "Updating data transaction already in used! Pls, try later!"};
        // The first two charts have already been called when BAD is refused; the checks below show
        // their writes rolled back too.
        QTest::newRow("third chart refused")
            << "refuse"
            << "A" << QStringList{"C2/2/E2/N2", "C3/3//", "BAD/0//"} << false
            << QStringList{"Chart collection import failed!", "~refused by the test"};
        QTest::newRow("third chart refused after clearing")
            << "refuse"
            << "A" << QStringList{"C2/2/E2/N2", "C3/3//", "BAD/0//"} << true
            << QStringList{"Chart collection import failed!", "~refused by the test"};
        // The empty identifier reaches the database, whose refusal becomes the cause in the chain.
        QTest::newRow("empty identifier refused by the database")
            << ""
            << "" << QStringList{"C3/3//"} << false
            << QStringList{"Chart collection import failed!",
                           "~A collection identifier is required."};
        // With the connection closed the save returns quietly: the expected chain is empty.
        QTest::newRow("no connection: nothing written, nothing raised")
            << "closed"
            << "A" << QStringList{"C3/3//"} << true << QStringList();
        // A stop is requested before the save, which fails with "Interrupted." below its own
        // message.
        QTest::newRow("process asked to stop")
            << "interrupted"
            << "A" << QStringList{"C2/2/E2/N2", "C3/3//"} << true
            << QStringList{"Chart collection import failed!", "Interrupted."};
    }
    void saveFailure() {
        QFETCH(QString, situation);
        QFETCH(QString, id);
        QFETCH(QStringList, charts);
        QFETCH(bool, clear);
        QFETCH(QStringList, chain);
        TCollectionDbFixture fixture;
        fixture.Journal.OnBoard("A", "C1", "E1-20150601");
        // Makes the database refuse the chart BAD, the third chart of the "refuse" rows.
        if (situation == QLatin1String("refuse"))
            fixture.RefuseChartBad();
        TDatabase& db = fixture.Db();
        TCollection collection(&db);
        collection.SetId(id);
        collection.SetCaption(QStringLiteral("Renamed"));
        AddCharts(collection, charts);
        collection.ClearBeforeImport = clear;
        if (situation == QLatin1String("busy"))
            db.WriteTransaction().StartTransaction();
        if (situation == QLatin1String("closed"))
            db.Close();
        if (situation == QLatin1String("interrupted"))
            TCancellation::Request();

        // Failure() catches whatever the save throws, so the cancellation is always cleared and
        // cannot leak into later tests.
        const QStringList failure = Failure([&] { collection.SaveToDataBase(); });
        TCancellation::Clear();

        CompareChain(failure, chain);
        // The busy transaction belongs to the test, not the save: it must still be open, and the
        // test rolls it back itself.
        if (situation == QLatin1String("busy")) {
            QVERIFY(db.WriteTransaction().InTransaction());
            db.WriteTransaction().Rollback();
        }
        // Reopened so the checks below can query the tables.
        if (situation == QLatin1String("closed"))
            db.Open();
        QVERIFY(!db.WriteTransaction().InTransaction());
        // A is exactly as seeded: its caption, only C1, and one reference row in the whole table,
        // so nothing from the failed save survived.
        QCOMPARE(fixture.Row(QStringLiteral("A")), QStringLiteral("Collection A|<null>"));
        QCOMPARE(fixture.Refs(QStringLiteral("A")), QStringList{"C1/E1-20150601/<null>"});
        QCOMPARE(fixture.AllRefs(), qint64(1));
    }

    // A new collection's name longer than the column fails with a message
    // that names it, the engine's refusal below it, and stores nothing.
    void newCollectionNameTooLong() {
        TCollectionDbFixture fixture;
        TDatabase& db = fixture.Db();
        // A six-character prefix with non-ASCII letters plus 250 'x' makes 256 characters, one
        // more than the limit named in the message.
        const QString name = QStringLiteral("Судно ") + QString(250, QLatin1Char('x'));
        try {
            // Called directly on the rows class rather than through a TCollection.
            TCollectionRows::Add(db, name, QString());
            QFAIL("a name of 256 characters was stored");
        } catch (const TCollectionException& e) {
            // The message quotes only the first 60 characters of the name, followed by "...".
            QCOMPARE(e.Message(),
                     QStringLiteral("The collection name \"%1...\" is longer than 255 characters.")
                         .arg(name.left(60)));
            // The cause is rethrown into Failure() to read its chain: exactly one link, the
            // engine's truncation error.
            const QStringList chain = Failure([&] { std::rethrow_exception(e.Previous()); });
            QCOMPARE(chain.size(), 1);
            QVERIFY2(chain.first().contains(QLatin1String("string right truncation")),
                     qPrintable(chain.first()));
        }
        // The failed insert leaves no transaction open and no row behind.
        QVERIFY(!db.WriteTransaction().InTransaction());
        QCOMPARE(fixture.Scalar(QStringLiteral("SELECT COUNT(*) FROM COLLECTIONS")).toInt(), 0);
        // Cut to 255 characters the same name is stored unchanged, so the limit is exactly 255.
        TCollectionRows::Add(db, name.left(255), QString());
        QCOMPARE(fixture.Scalar(QStringLiteral("SELECT CAPTION FROM COLLECTIONS")).toString(),
                 name.left(255));
    }
};

// Registers the test class so the test runner can find it.
VENDRA_REGISTER_TEST(TCollectionDbTest)
#include "tst_collectiondb.moc"
