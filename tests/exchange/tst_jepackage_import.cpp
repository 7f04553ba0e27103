/*
 * Tests writing a TJEPackage into a real test database. The slots expect one write transaction for
 * the whole import that is rolled back on any failure, rows written by update-or-insert on ID in
 * TableOrder, pre-filters run before the tables and post-filters after, and one progress call per
 * row. Packages are filled with TPackageFixture catalogues or rows, with the database sometimes
 * changed first by DDL or seeding. TImportEvents records the import callbacks, and RowCounts reads
 * the seven tables through a chosen transaction, so a progress callback can look at rows not yet
 * committed.
 */
#include "TPackageFixture.h"
#include "TTestDatabase.h"
#include "TTestRegistry.h"

#include "exchange/TJEPackage.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"
#include "platform/sql/TTransaction.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// Outer message of every failed import, first in each expected chain except for the too-long
// value, where it comes second.
const QString kImportFailed = QStringLiteral("Import to database failed!");
// The message the rows expect after the outer one when a pre- or post-filter fails.
const QString kFilterFailed = QStringLiteral("Execution of package filter script are failed!");

// Records import progress pairs and counts success and failure callbacks. Watch must run before
// ImportToDataBase, and the recorder must outlive the import because the lambdas capture this.
struct TImportEvents {
    QVector<QPair<int, int>> Progress;
    int Success = 0;
    int Failed = 0;

    void Watch(TJEPackage& package) {
        package.OnImportToDb = [this](TJEPackage*, qint32 num, qint32 count) {
            Progress << qMakePair(num, count);
        };
        package.OnImportToDbSuccess = [this](TJEPackage*) { ++Success; };
        package.OnImportToDbFailed = [this](TJEPackage*) { ++Failed; };
    }
};

// Rows in each of the seven tables, as the given transaction sees them.
QVector<int> RowCounts(TDatabase& db, TTransaction& transaction) {
    // One scalar subquery per table in TableOrder, selected from Firebird's one-row RDB$DATABASE,
    // so a single row returns all seven counts in TableOrder order.
    QStringList columns;
    for (int kind : TJEPackage::TableOrder())
        columns << QStringLiteral("(SELECT COUNT(*) FROM %1)").arg(TJEPackage::TableName(kind));
    TQuery query(db, transaction,
                 QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(columns.join(", ")));
    query.ExecQuery();
    QVector<int> counts;
    for (int c = 0; c < query.FieldCount(); ++c)
        counts << query.Value(c).toInt();
    return counts;
}

} // namespace

// Writing a package into a real database: one transaction, update-or-insert
// on ID, filters around the tables, progress and failures.
class TJEPackageImportTest : public QObject {
    Q_OBJECT

  private slots:
    // Whatever fails, the database holds what it held before.
    void failureRollsEverythingBack_data() {
        // Each row gives the pre-filters, the post-filters, an optional chart ID for an extra
        // edition, and the two messages the failure chain must start with.
        QTest::addColumn<QStringList>("pre");
        QTest::addColumn<QStringList>("post");
        QTest::addColumn<QString>("badEditionChart"); // an edition naming a missing chart
        QTest::addColumn<QStringList>("chain");
        // The pre-filter and every row succeed first; the post-filter then fails on a missing
        // table, so the deletion and all rows must be undone.
        QTest::newRow("post-filter fails after every row")
            << QStringList{"DELETE FROM NOTES WHERE ID = 'N1-RU'"}
            << QStringList{"DELETE FROM NO_SUCH_TABLE"} << QString()
            << QStringList{kImportFailed, kFilterFailed};
        // The first post-filter changes every chart before the second fails; the change must be
        // rolled back too.
        QTest::newRow("second post-filter fails")
            << QStringList()
            << QStringList{"UPDATE CHARTS SET SCALE = 1", "UPDATE NO_SUCH_TABLE SET X = 1"}
            << QString() << QStringList{kImportFailed, kFilterFailed};
        // A deletion runs before text that is not SQL fails, so even a pre-filter's own work must
        // be undone.
        QTest::newRow("pre-filter fails")
            << QStringList{"DELETE FROM ADMIRALTIES", "NOT SQL AT ALL"} << QStringList()
            << QString() << QStringList{kImportFailed, kFilterFailed};
        // After the pre-filter deletes issues, an edition naming a chart that neither the package
        // nor the database holds makes the EDITIONS table fail.
        QTest::newRow("an edition row fails")
            << QStringList{"DELETE FROM ISSUES"} << QStringList() << "NO-SUCH-CHART"
            << QStringList{kImportFailed, "Import table [EDITIONS] are failed!"};
        // Rows are cut to the sizes of the package's fields when they are
        // read; a filter can still make a value longer than its column.
        QTest::newRow("post-filter makes a value too long")
            << QStringList()
            << QStringList{"UPDATE FOLIOS SET SUFFIX = SUFFIX || RPAD('-', 40, 'z')"} << QString()
            << QStringList{"A value is longer than the field allows.", kImportFailed};
    }
    void failureRollsEverythingBack() {
        QFETCH(QStringList, pre);
        QFETCH(QStringList, post);
        QFETCH(QString, badEditionChart);
        QFETCH(QStringList, chain);
        TTestDatabase fixture;
        TDatabase& db = fixture.Database();
        TJEPackage seed;
        TPackageFixture::AddCatalogue(seed, "GB");
        TPackageFixture::Seed(db, seed);
        // Snapshot of every table after seeding; after the failure the database must match it row
        // for row.
        const QStringList before = TPackageFixture::DumpAll(db);

        TJEPackage package(&db);
        // The package adds a new RU catalogue and rewrites seeded GB rows, so the rollback must
        // undo both inserts and updates.
        TPackageFixture::AddCatalogue(package, "RU");
        TPackageFixture::AddCatalogue(package, "GB",
                                      TPackageFixture::EditionChart); // changes seeded rows
        package.Charts().First();
        package.Charts().SetValue("CAPTION", "changed");
        package.Charts().Post();
        if (!badEditionChart.isEmpty())
            TPackageFixture::AddRow(package.Editions(), {{"ID", "E-BAD"},
                                                         {"CHART", badEditionChart},
                                                         {"PUBLISHED", QDate(2020, 1, 1)},
                                                         {"UPDNUM", 1}});
        package.PreFilters() = pre;
        package.PostFilters() = post;
        TImportEvents events;
        events.Watch(package);
        const QStringList failure = TPackageFixture::FailureOf([&] { package.ImportToDataBase(); });
        QCOMPARE(failure.mid(0, 2), chain);
        QVERIFY(failure.size() > 2); // the database's own error comes last
        QCOMPARE(events.Failed, 1);
        QCOMPARE(events.Success, 0);
        // The import's write transaction must be closed once the failure is reported.
        QVERIFY(!db.WriteTransaction().InTransaction());
        QCOMPARE(TPackageFixture::DumpAll(db), before);
    }

    // Every table's statement is prepared, with rows or without, so a table
    // the database no longer matches fails the import.
    void rejectedStatementFailsEvenWithoutRows_data() {
        QTest::addColumn<QString>("ddl");
        QTest::addColumn<int>("charts");
        QTest::addColumn<QString>("cause");
        // A catalogue with no charts leaves CHARTS without rows, yet dropping its SCALE column
        // still fails the import at that table.
        QTest::newRow("CHARTS without rows")
            << "ALTER TABLE CHARTS DROP SCALE" << 0 << "Import table [CHARTS] are failed!";
        QTest::newRow("ISSUES with rows")
            << "ALTER TABLE ISSUES DROP VISIBLE" << int(TPackageFixture::AllCharts)
            << "Import table [ISSUES] are failed!";
    }
    void rejectedStatementFailsEvenWithoutRows() {
        QFETCH(QString, ddl);
        QFETCH(int, charts);
        QFETCH(QString, cause);
        TTestDatabase fixture;
        TDatabase& db = fixture.Database();
        // The DDL is committed before the snapshot, so the snapshot already reflects the altered
        // table.
        db.WriteTransaction().StartTransaction();
        TQuery alter(db, db.WriteTransaction(), ddl);
        alter.ExecQuery();
        db.WriteTransaction().Commit();
        const QStringList before = TPackageFixture::DumpAll(db);
        TJEPackage package(&db);
        TPackageFixture::AddCatalogue(package, "RU", charts);
        TImportEvents events;
        events.Watch(package);
        // Only the first two messages are fixed; further ones come from the database.
        QCOMPARE(TPackageFixture::FailureOf([&] { package.ImportToDataBase(); }).mid(0, 2),
                 QStringList({kImportFailed, cause}));
        QCOMPARE(events.Failed, 1);
        QCOMPARE(TPackageFixture::DumpAll(db), before);
    }

    void importingTwiceLeavesTheSameDatabase_data() {
        QTest::addColumn<QStringList>("admiralties");
        QTest::addColumn<QStringList>("post");
        QTest::newRow("one admiralty") << QStringList{"RU"} << QStringList();
        // The post-filter bumps one chart's SCALE after each import. The second import writes
        // SCALE back from the package before the filter adds 1 again, so both imports end with the
        // same value.
        QTest::newRow("two admiralties and a post-filter")
            << QStringList{"RU", "GB"}
            << QStringList{"UPDATE CHARTS SET SCALE = SCALE + 1 WHERE ID = 'C-ED-GB'"};
    }
    void importingTwiceLeavesTheSameDatabase() {
        QFETCH(QStringList, admiralties);
        QFETCH(QStringList, post);
        TTestDatabase fixture;
        TDatabase& db = fixture.Database();
        TJEPackage package(&db);
        for (const QString& admiralty : admiralties)
            TPackageFixture::AddCatalogue(package, admiralty);
        package.PostFilters() = post;
        // One string summing up CHARTS: row count, total scale and a list of ID, caption and
        // UPDNUM per row joined with Firebird's LIST aggregate.
        const QString checksum =
            QStringLiteral("SELECT COUNT(*) || ':' || SUM(SCALE) || ':' || LIST(ID || '/' || "
                           "CAPTION || '/' || UPDNUM, ',') FROM CHARTS");
        package.ImportToDataBase();
        const QStringList once = TPackageFixture::DumpAll(db);
        const QString onceSum = TPackageFixture::Scalar(db, checksum).toString();
        // One database row per package chart: nothing is duplicated, even with two admiralties.
        QCOMPARE(TPackageFixture::Dump(db, "CHARTS").size(), package.Charts().RecordCount());
        package.ImportToDataBase();
        // Importing the same package again rewrites rows by ID, so every table and the chart
        // checksum stay as they were.
        QCOMPARE(TPackageFixture::DumpAll(db), once);
        QCOMPARE(TPackageFixture::Scalar(db, checksum).toString(), onceSum);
    }

    void existingIdIsReplacedNewIdIsAdded_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QDate>("published");
        QTest::addColumn<qint64>("updnum");
        QTest::addColumn<int>("rows"); // editions afterwards
        // E-TERM-RU already exists: it moves to C-IDLE-RU with new values and the count stays at
        // the catalogue's 4. E-NEW is added, giving 5, and its UPDNUM of 2 to the 50th needs a
        // 64-bit column.
        QTest::newRow("existing ID") << "E-TERM-RU"
                                     << "C-IDLE-RU" << QDate(2021, 2, 3) << qint64(1) << 4;
        QTest::newRow("new ID") << "E-NEW"
                                << "C-ED-RU" << QDate(1999, 12, 31) << (qint64(1) << 50) << 5;
    }
    void existingIdIsReplacedNewIdIsAdded() {
        QFETCH(QString, id);
        QFETCH(QString, chart);
        QFETCH(QDate, published);
        QFETCH(qint64, updnum);
        QFETCH(int, rows);
        TTestDatabase fixture;
        TDatabase& db = fixture.Database();
        TJEPackage seed;
        TPackageFixture::AddCatalogue(seed, "RU");
        TPackageFixture::Seed(db, seed);
        const QStringList chartsBefore = TPackageFixture::Dump(db, "CHARTS");
        // Dump lines not starting with the ID and a bar, that is every edition other than the one
        // the package writes, kept to check they are untouched.
        const QStringList othersBefore =
            TPackageFixture::Dump(db, "EDITIONS").filter(QRegularExpression("^(?!" + id + "\\|)"));

        // A package holding a single edition row and nothing else: only that row is written.
        TJEPackage package(&db);
        TPackageFixture::AddRow(
            package.Editions(),
            {{"ID", id}, {"CHART", chart}, {"PUBLISHED", published}, {"UPDNUM", updnum}});
        package.ImportToDataBase();
        TQuery query(db, db.ReadTransaction(),
                     "SELECT CHART, PUBLISHED, UPDNUM FROM EDITIONS WHERE ID = :ID");
        query.SetParam("ID", id);
        query.ExecQuery();
        QVERIFY(!query.Eof());
        QCOMPARE(query.AsString("CHART"), chart);
        QCOMPARE(query.AsDate("PUBLISHED"), published);
        QCOMPARE(query.AsInt64("UPDNUM"), updnum);
        query.Close();
        QCOMPARE(TPackageFixture::Scalar(db, "SELECT COUNT(*) FROM EDITIONS").toInt(), rows);
        // Rows the package does not hold stay as they were.
        QCOMPARE(
            TPackageFixture::Dump(db, "EDITIONS").filter(QRegularExpression("^(?!" + id + "\\|)")),
            othersBefore);
        // The edition's new chart reference leaves the charts themselves unchanged.
        QCOMPARE(TPackageFixture::Dump(db, "CHARTS"), chartsBefore);
    }

    // Progress after every row, counting rows of all tables, with the rows
    // written table by table in reference order.
    void progressFollowsEveryRowInTableOrder() {
        TTestDatabase fixture;
        TDatabase& db = fixture.Database();
        TJEPackage package(&db);
        // 250 rows in all; 2 admiralties, 3 folios and 100 references among them.
        const QVector<int> perTable = {2, 3, 50, 50, 5, 40, 100}; // in import order
        // The tables must be open before rows are added to them.
        TPackageFixture::OpenAll(package);
        for (int t = 0; t < perTable.size(); ++t) {
            const int kind = TJEPackage::TableOrder().at(t);
            TMemDataSet& table = package.Table(kind);
            for (int i = 0; i < perTable.at(t); ++i) {
                // IDs are the table's kind and the row index. Edition i names chart "pkCharts-i",
                // and chart rows exist for i below 50, so every edition refers to a chart written
                // before it.
                QVariantMap row{{"ID", QStringLiteral("%1-%2").arg(kind).arg(i)}};
                if (kind == TJEPackage::pkEditions)
                    row["CHART"] = QStringLiteral("%1-%2").arg(int(TJEPackage::pkCharts)).arg(i);
                TPackageFixture::AddRow(table, row);
            }
        }
        QCOMPARE(package.TotalRecordCount(), 250);
        TImportEvents events;
        events.Watch(package);
        QStringList seen; // per call: the table that just gained a row
        QVector<int> last(perTable.size(), 0);
        package.OnImportToDb = [&](TJEPackage*, qint32 num, qint32 count) {
            events.Progress << qMakePair(num, count);
            // Counted through the import's own write transaction, so rows not yet committed show;
            // comparing with the previous call finds the table that gained a row.
            const QVector<int> counts = RowCounts(db, db.WriteTransaction());
            for (int t = 0; t < counts.size(); ++t)
                if (counts.at(t) != last.at(t))
                    seen << TJEPackage::TableName(TJEPackage::TableOrder().at(t));
            last = counts;
        };
        package.ImportToDataBase();
        QCOMPARE(events.Progress.size(), 250);
        // Progress runs from 1 to 250 with no call at 0 before the first row, unlike the export's
        // notifications.
        for (int i = 0; i < events.Progress.size(); ++i)
            QCOMPARE(events.Progress.at(i), qMakePair(i + 1, 250));
        QStringList expected;
        for (int t = 0; t < perTable.size(); ++t)
            for (int i = 0; i < perTable.at(t); ++i)
                expected << TJEPackage::TableName(TJEPackage::TableOrder().at(t));
        // Exactly one table gains a row per call, and the tables fill one after another in
        // TableOrder.
        QCOMPARE(seen, expected);
        QCOMPARE(events.Success, 1);
        // The committed counts equal the rows put into each table.
        QCOMPARE(RowCounts(db, db.ReadTransaction()), perTable);
    }

    void packageWithoutRowsCommitsWithoutProgress_data() {
        QTest::addColumn<bool>("open");
        QTest::newRow("fresh package, tables closed") << false;
        QTest::newRow("tables open and empty") << true;
    }
    // With no rows anywhere, whether the tables were never opened or are open and empty, the
    // import still reports success, gives no progress and leaves no transaction open.
    void packageWithoutRowsCommitsWithoutProgress() {
        QFETCH(bool, open);
        TTestDatabase fixture;
        TDatabase& db = fixture.Database();
        TJEPackage package(&db);
        if (open)
            TPackageFixture::OpenAll(package);
        TImportEvents events;
        events.Watch(package);
        package.ImportToDataBase();
        QCOMPARE(events.Success, 1);
        QCOMPARE(events.Failed, 0);
        QVERIFY(events.Progress.isEmpty());
        QVERIFY(!db.WriteTransaction().InTransaction());
        QCOMPARE(RowCounts(db, db.ReadTransaction()), QVector<int>(7, 0));
    }

    void connectionProblemsFailBeforeAnyTransaction_data() {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("cause");
        QTest::newRow("no connection") << "none"
                                       << "Database connection is not setted!";
        QTest::newRow("connection closed") << "closed"
                                           << "Database connection closed!";
    }
    void connectionProblemsFailBeforeAnyTransaction() {
        QFETCH(QString, problem);
        QFETCH(QString, cause);
        TTestDatabase fixture;
        TDatabase& db = fixture.Database();
        TJEPackage package(problem == "none" ? nullptr : &db);
        TPackageFixture::AddCatalogue(package, "RU");
        if (problem == "closed")
            db.Close();
        TImportEvents events;
        events.Watch(package);
        QCOMPARE(TPackageFixture::FailureOf([&] { package.ImportToDataBase(); }),
                 QStringList({kImportFailed, cause}));
        QCOMPARE(events.Success, 0);
        // Neither callback fires when the connection fails, whereas a failure inside the
        // transaction does fire OnImportToDbFailed.
        QCOMPARE(events.Failed, 0);
        QVERIFY(events.Progress.isEmpty());
        // Four RU charts, as the catalogue added them: the failed import leaves the package's rows
        // in place.
        QCOMPARE(package.Charts().RecordCount(), 4); // the package is unchanged
    }

    void runningWriteTransactionIsLeftAlone() {
        TTestDatabase fixture;
        TDatabase& db = fixture.Database();
        TTransaction& running = db.WriteTransaction();
        // A write transaction already running with an uncommitted row makes the import refuse
        // before writing anything.
        running.StartTransaction();
        TQuery insert(db, running,
                      "INSERT INTO ADMIRALTIES (ID, CAPTION) VALUES ('OWN', 'its own')");
        insert.ExecQuery();

        TJEPackage package(&db);
        TPackageFixture::AddCatalogue(package, "RU");
        TImportEvents events;
        events.Watch(package);
        QCOMPARE(TPackageFixture::FailureOf([&] { package.ImportToDataBase(); }),
                 QStringList({kImportFailed, "Other update transaction are opened!"}));
        // Neither success nor failure is reported for this refusal.
        QCOMPARE(events.Success + events.Failed, 0);
        // The running transaction is neither committed nor rolled back by the import.
        QVERIFY(running.InTransaction());
        TQuery own(db, running, "SELECT COUNT(*) FROM ADMIRALTIES");
        QCOMPARE(own.ExecScalar().toInt(), 1); // its row still there, none of the package's
        running.Commit();
        // After its own commit only the running transaction's row is in the table, none of the
        // package's.
        QCOMPARE(TPackageFixture::Dump(db, "ADMIRALTIES").size(), 1);
        QCOMPARE(TPackageFixture::Scalar(db, "SELECT ID FROM ADMIRALTIES").toString(),
                 QStringLiteral("OWN"));
    }

    void booleansAreStoredAsOneAndZero_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("value");
        // Twelve rows for both flags of both tables in both values, plus three single cases for
        // the remaining flags.
        for (const char* table : {"ADMIRALTIES", "CHARTS"})
            for (const char* field : {"PRESETED", "VISIBLE"})
                for (bool value : {true, false})
                    QTest::addRow("%s.%s %s", table, field, value ? "true" : "false")
                        << table << field << value;
        QTest::newRow("CHARTS.TERMINATED true") << "CHARTS"
                                                << "TERMINATED" << true;
        QTest::newRow("FOLIOS.VISIBLE false") << "FOLIOS"
                                              << "VISIBLE" << false;
        QTest::newRow("ISSUES.VISIBLE true") << "ISSUES"
                                             << "VISIBLE" << true;
    }
    void booleansAreStoredAsOneAndZero() {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(bool, value);
        TTestDatabase fixture;
        TDatabase& db = fixture.Database();
        TJEPackage package(&db);
        // An idle chart only, so the catalogue's tables hold few rows and the last row of each is
        // the one changed.
        TPackageFixture::AddCatalogue(package, "RU", TPackageFixture::IdleChart);
        QString id;
        // Finds the table by name; the flag is set on its last row and that row's ID is kept to
        // read the stored value back.
        for (int kind : TJEPackage::TableOrder()) {
            if (TJEPackage::TableName(kind) != table)
                continue;
            TMemDataSet& rows = package.Table(kind);
            rows.Last();
            rows.SetValue(field, value);
            rows.Post();
            id = rows.AsString("ID");
        }
        package.ImportToDataBase();
        // Casting to INTEGER reads the stored number itself: true must be 1 and false 0.
        const QVariant stored = TPackageFixture::Scalar(
            db, QStringLiteral("SELECT CAST(%1 AS INTEGER) FROM %2 WHERE ID = '%3'")
                    .arg(field, table, id));
        QCOMPARE(stored.toInt(), value ? 1 : 0);
    }

    // The pre-filters run before the tables are written and the post-filters
    // after, each list in its order.
    void filtersRunAroundTheTables_data() {
        QTest::addColumn<QStringList>("pre");
        QTest::addColumn<QStringList>("post");
        QTest::addColumn<QString>("caption"); // of admiralty RU afterwards
        QTest::addColumn<int>("admiralties");
        // The package's RU row replaces the one the pre-filter inserted, keeping the package's
        // caption; the count is OLD plus RU.
        QTest::newRow("pre-filter inserts a row the package then replaces")
            << QStringList{"INSERT INTO ADMIRALTIES (ID, CAPTION) VALUES ('RU', 'from filter')"}
            << QStringList() << QStringLiteral("Адмиралтейство RU") << 2;
        // The pre-filter removes the seeded OLD admiralty before RU is written, so only RU
        // remains.
        QTest::newRow("pre-filter deletes what was there before")
            << QStringList{"DELETE FROM ADMIRALTIES"} << QStringList()
            << QStringLiteral("Адмиралтейство RU") << 1;
        // The second post-filter appends to what the first wrote, so the order of the list shows
        // in the caption.
        QTest::newRow("post-filters change the written row in order")
            << QStringList()
            << QStringList{"UPDATE ADMIRALTIES SET CAPTION = 'a' WHERE ID = 'RU'",
                           "UPDATE ADMIRALTIES SET CAPTION = CAPTION || 'b' WHERE ID = 'RU'"}
            << QStringLiteral("ab") << 2;
        // A SELECT runs as a filter without changing any row or failing the import.
        QTest::newRow("a select as a filter reads nothing")
            << QStringList{"SELECT * FROM CHARTS"} << QStringList{"SELECT ID FROM ADMIRALTIES"}
            << QStringLiteral("Адмиралтейство RU") << 2;
        // With RU deleted the caption query finds no row and reads as an empty string; only OLD
        // remains.
        QTest::newRow("post-filter deletes a written row")
            << QStringList() << QStringList{"DELETE FROM ADMIRALTIES WHERE ID = 'RU'"} << QString()
            << 1;
    }
    void filtersRunAroundTheTables() {
        QFETCH(QStringList, pre);
        QFETCH(QStringList, post);
        QFETCH(QString, caption);
        QFETCH(int, admiralties);
        TTestDatabase fixture;
        TDatabase& db = fixture.Database();
        TJEPackage seed;
        // An admiralty without charts, already in the database before each import.
        TPackageFixture::AddCatalogue(seed, "OLD", 0);
        TPackageFixture::Seed(db, seed);
        TJEPackage package(&db);
        TPackageFixture::AddCatalogue(package, "RU");
        package.PreFilters() = pre;
        package.PostFilters() = post;
        package.ImportToDataBase();
        QCOMPARE(TPackageFixture::Scalar(db, "SELECT CAPTION FROM ADMIRALTIES WHERE ID = 'RU'")
                     .toString(),
                 caption);
        QCOMPARE(TPackageFixture::Scalar(db, "SELECT COUNT(*) FROM ADMIRALTIES").toInt(),
                 admiralties);
    }

    // Every value of a loaded package lands in its column: texts beyond
    // Latin-1, memo text, doubles, dates and 64-bit numbers.
    void loadedPackageValuesArriveUnchanged() {
        TTestDatabase fixture;
        TDatabase& db = fixture.Database();
        TJEPackage source;
        TPackageFixture::AddCatalogue(source, "RU");
        TJEPackage package(&db);
        // Rows come from a saved and reloaded catalogue, so the values compared are those a
        // package file brings.
        TPackageFixture::Load(package, TPackageFixture::Save(source));
        package.ImportToDataBase();
        for (int kind : TJEPackage::TableOrder()) {
            const TMemDataSet& table = package.Table(kind);
            TQuery query(db, db.ReadTransaction(),
                         QStringLiteral("SELECT * FROM %1").arg(TJEPackage::TableName(kind)));
            query.ExecQuery();
            TMemDataSet copied;
            // Copy mode takes the database's rows as they are; only the package's columns are then
            // compared, in its field order.
            copied.LoadFromQuery(query, TMemTable::TLoadMode::Copy);
            QStringList fields;
            for (int f = 0; f < table.FieldDefCount(); ++f)
                fields << table.FieldDef(f).Name;
            QCOMPARE(TPackageFixture::Rows(copied, fields), TPackageFixture::Rows(table));
        }
        // The memo column PREVIOUS of C-ED-RU is read on its own to check that its non-Latin text
        // arrives intact.
        TQuery memo(db, db.ReadTransaction(), "SELECT PREVIOUS FROM CHARTS WHERE ID = 'C-ED-RU'");
        QCOMPARE(memo.ExecScalar().toString(), QStringLiteral("Прежний № ED"));
    }
};

// Registers the import tests with the project's test registry.
VENDRA_REGISTER_TEST(TJEPackageImportTest)

#include "tst_jepackage_import.moc"
