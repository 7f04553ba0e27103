/*
 * Tests filling a TJEPackage from a real test database. Each slot builds a fresh TTestDatabase,
 * seeds it through TPackageFixture::Seed from a package filled in memory, then binds a second
 * package to the database and runs Export. Export sets the admiralty list, the period's two ends
 * and the catalogue mode before ExportFromDataBase, so every setting is in place when the export
 * reads it. Results are compared per table as ID lists or row strings from TPackageFixture.
 * TExportEvents, or a lambda put in its place, records the package's three export callbacks.
 */
#include "TPackageFixture.h"
#include "TTestDatabase.h"
#include "TTestRegistry.h"

#include "exchange/TJEPackage.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"
#include "platform/sql/TTransaction.h"

#include <QMap>
#include <QTest>

namespace {

// The outermost message of every failed export; the connection test compares it with the first
// entry of the failure chain.
const QString kExportFailed = QStringLiteral("Exporting data from database are failed!");

// Records each progress pair in call order and counts the success and failure callbacks. The
// lambdas capture this, so the recorder must outlive the export, and Watch must run before
// ExportFromDataBase. A later assignment to OnExportFromDb replaces the progress recorder, as the
// progress test does.
struct TExportEvents {
    QVector<QPair<int, int>> Progress;
    int Success = 0;
    int Failed = 0;

    void Watch(TJEPackage& package) {
        package.OnExportFromDb = [this](TJEPackage*, qint32 num, qint32 count) {
            Progress << qMakePair(num, count);
        };
        package.OnExportFromDbSuccess = [this](TJEPackage*) { ++Success; };
        package.OnExportFromDbFailed = [this](TJEPackage*) { ++Failed; };
    }
};

// The admiralty list replaces whatever the package held. Weeks and years are set separately for
// each end; for example 52, 2015, 3, 2016 spans week 52 of 2015 through week 3 of 2016.
void Export(TJEPackage& package, const QStringList& admiralties, int fromWeek, int fromYear,
            int toWeek, int toYear, bool fullCatalog) {
    package.ExportAdmiralties() = admiralties;
    package.Period().From().SetTimePoint(TWeek(fromWeek), TYear(fromYear));
    package.Period().To().SetTimePoint(TWeek(toWeek), TYear(toYear));
    package.SetExtractFullCatalog(fullCatalog);
    package.ExportFromDataBase();
}

// Names in field-definition order; the round-trip test uses them to read the exported table
// through the loaded table's columns only.
QStringList FieldNames(const TMemTable& table) {
    QStringList names;
    for (int f = 0; f < table.FieldDefCount(); ++f)
        names << table.FieldDef(f).Name;
    return names;
}

// IDs of the rows of a table that belong to the given admiralties (their
// IDs end in "-" and the admiralty, or are the admiralty).
QStringList IdsOf(const TMemTable& table, const QStringList& admiralties) {
    // IDs come in the table's order, not the list's. An ID matching two listed admiralties is
    // added once per match, and an admiralty's own row matches by equality: for the list {"RU"}
    // both "RU" and "C-ED-RU" are kept. A list naming no seeded admiralty gives an empty list for
    // every table.
    QStringList ids;
    for (const QString& id : TPackageFixture::Ids(table))
        for (const QString& admiralty : admiralties)
            if (id == admiralty || id.endsWith(QLatin1Char('-') + admiralty))
                ids << id;
    return ids;
}

} // namespace

// Filling a package from a real database seeded with small packages: the
// period, the catalogue modes, the admiralty list, progress, failures and
// the round trip through import and export.
class TJEPackageExportTest : public QObject {
    Q_OBJECT

  private slots:
    // One edition and one issue against a period; the issue's notice names a
    // second chart, which comes with the issue.
    void periodIncludesBothEnds_data() {
        // One row per case: the edition's publication date, the issue's week and year, the period,
        // and whether the edition's chart or the issue's chart is expected in the package.
        QTest::addColumn<QDate>("published");
        QTest::addColumn<int>("issueWeek");
        QTest::addColumn<int>("issueYear");
        QTest::addColumn<QVector<int>>("period"); // from week, from year, to week, to year
        QTest::addColumn<bool>("editionIn");
        QTest::addColumn<bool>("issueIn");
        const QDate newYear(2016, 1, 1); // ISO week 53, key 201653
        // Taken together, the rows show the edition's date counted as week 53 of 2016, inside
        // 1..53 of 2016 and in 53/2016 alone, but never in 53/2015, while 28 Dec 2015 counts as
        // 53/2015 and 4 Jan 2016 as 1/2016.
        QTest::newRow("1 Jan 2016 within weeks 1..53 of 2016")
            << newYear << 52 << 2015 << QVector<int>{1, 2016, 53, 2016} << true << false;
        // The edition, at 53/2016, lies after the period's end at 1/2016 and stays out; the issue
        // of 52/2015 is the period's first week and comes in.
        QTest::newRow("1 Jan 2016 outside 52/2015..1/2016")
            << newYear << 52 << 2015 << QVector<int>{52, 2015, 1, 2016} << false << true;
        QTest::newRow("issue 52/2015 within 50/2015..2/2016")
            << newYear << 52 << 2015 << QVector<int>{50, 2015, 2, 2016} << false << true;
        QTest::newRow("week 53 of 2016 alone")
            << newYear << 52 << 2015 << QVector<int>{53, 2016, 53, 2016} << true << false;
        // Week 53 of 2015 holds neither event here: the edition counts as 53/2016 and the issue is
        // 52/2015, so the package gets no chart, edition or issue.
        QTest::newRow("week 53 of 2015 alone")
            << newYear << 52 << 2015 << QVector<int>{53, 2015, 53, 2015} << false << false;
        QTest::newRow("issue week 52 of 2015 alone")
            << newYear << 52 << 2015 << QVector<int>{52, 2015, 52, 2015} << false << true;
        QTest::newRow("28 Dec 2015 in week 53 of 2015")
            << QDate(2015, 12, 28) << 1 << 2016 << QVector<int>{53, 2015, 53, 2015} << true
            << false;
        // A period of one week takes events on that week at both ends: the edition and the issue
        // of 1/2016 both come in.
        QTest::newRow("4 Jan 2016 in week 1 of 2016")
            << QDate(2016, 1, 4) << 1 << 2016 << QVector<int>{1, 2016, 1, 2016} << true << true;
        // The issue of 1/2016 lies one week after the period's last week, 52/2015, so nothing of
        // the issue comes in.
        QTest::newRow("issue 1/2016 after 50/2015..52/2015")
            << QDate(2016, 1, 4) << 1 << 2016 << QVector<int>{50, 2015, 52, 2015} << false << false;
    }
    // The seed is the smallest chain that links an issue to a chart: admiralty, folio, two charts,
    // one edition of the first chart, one issue whose notice refers to the second chart.
    void periodIncludesBothEnds() {
        QFETCH(QDate, published);
        QFETCH(int, issueWeek);
        QFETCH(int, issueYear);
        QFETCH(QVector<int>, period);
        QFETCH(bool, editionIn);
        QFETCH(bool, issueIn);
        TTestDatabase fixture;
        TDatabase& db = fixture.Database();
        TJEPackage seed;
        using F = TPackageFixture;
        F::AddRow(seed.Admiralties(), {{"ID", "PE"}, {"CAPTION", "pe"}});
        F::AddRow(seed.Folios(), {{"ID", "F-PE"}, {"ADMIRALTY", "PE"}});
        // Neither chart is terminated, so with the full catalogue off only the period's events can
        // bring them in.
        for (const char* chart : {"C-EDITION", "C-NOTICE"})
            F::AddRow(seed.Charts(), {{"ID", chart}, {"FOLIO", "F-PE"}, {"TERMINATED", false}});
        F::AddRow(seed.Editions(),
                  {{"ID", "E-PE"}, {"CHART", "C-EDITION"}, {"PUBLISHED", published}});
        F::AddRow(
            seed.Issues(),
            {{"ID", "I-PE"}, {"NUMBER", issueWeek}, {"YEAR", issueYear}, {"ADMIRALTY", "PE"}});
        // The note belongs to the issue and its reference names C-NOTICE; an issue in the period
        // therefore brings its note, the reference and that chart.
        F::AddRow(seed.Notes(), {{"ID", "N-PE"}, {"ISSUE", "I-PE"}});
        F::AddRow(seed.NoteRefs(), {{"ID", "R-PE"}, {"NOTE", "N-PE"}, {"CHART", "C-NOTICE"}});
        F::Seed(db, seed);

        // The seed package has no database; this second one is bound to the seeded database and is
        // filled only by the export.
        TJEPackage package(&db);
        Export(package, {"PE"}, period[0], period[1], period[2], period[3], false);
        // Built in the order the package is expected to list them: C-EDITION before C-NOTICE when
        // both are in.
        QStringList charts;
        if (editionIn)
            charts << "C-EDITION";
        if (issueIn)
            charts << "C-NOTICE";
        QCOMPARE(F::Ids(package.Charts()), charts);
        QCOMPARE(F::Ids(package.Editions()), editionIn ? QStringList{"E-PE"} : QStringList());
        QCOMPARE(F::Ids(package.Issues()), issueIn ? QStringList{"I-PE"} : QStringList());
        QCOMPARE(F::Ids(package.Notes()), issueIn ? QStringList{"N-PE"} : QStringList());
        QCOMPARE(F::Ids(package.NoteRefs()), issueIn ? QStringList{"R-PE"} : QStringList());
        // The admiralty and its folio come in whatever the period holds, even in rows where no
        // chart does.
        QCOMPARE(F::Ids(package.Admiralties()), QStringList{"PE"});
        QCOMPARE(F::Ids(package.Folios()), QStringList{"F-PE"});
    }

    void catalogueModeSelectsCharts_data() {
        QTest::addColumn<bool>("fullCatalog");
        QTest::addColumn<QVector<int>>("period");
        QTest::addColumn<QStringList>("charts");
        QTest::addColumn<QStringList>("editions");
        // The first period, in 2030, holds no edition or notice of the seed; the second holds
        // those the catalogue dates in late 2015 and early 2016, as the expected rows show.
        const QVector<int> empty{1, 2030, 2, 2030};
        const QVector<int> busy{52, 2015, 3, 2016};
        // The editions are those of the charts the package carries: the
        // other admiralty's terminated chart stays out with its editions.
        QTest::newRow("period without events: terminated chart only")
            << false << empty << QStringList{"C-TERM-RU"} << QStringList{"E-TERM-RU"};
        // The busy period adds the charts with an edition or a notice in it to the terminated one;
        // the idle chart and its edition stay out.
        QTest::newRow("period with an edition and notices: idle chart left out")
            << false << busy << QStringList{"C-ED-RU", "C-NOTE-RU", "C-TERM-RU"}
            << QStringList{"E-ED-RU", "E-NOTE-RU", "E-TERM-RU"};
        // The full catalogue takes every RU chart and its edition whatever the period holds.
        QTest::newRow("full catalogue, period without events")
            << true << empty << QStringList{"C-ED-RU", "C-IDLE-RU", "C-NOTE-RU", "C-TERM-RU"}
            << QStringList{"E-ED-RU", "E-IDLE-RU", "E-NOTE-RU", "E-TERM-RU"};
    }
    void catalogueModeSelectsCharts() {
        QFETCH(bool, fullCatalog);
        QFETCH(QVector<int>, period);
        QFETCH(QStringList, charts);
        QFETCH(QStringList, editions);
        TTestDatabase fixture;
        TDatabase& db = fixture.Database();
        TJEPackage seed;
        TPackageFixture::AddCatalogue(seed, "RU");
        TPackageFixture::AddCatalogue(seed, "GB");
        TPackageFixture::Seed(db, seed);
        TJEPackage package(&db);
        Export(package, {"RU"}, period[0], period[1], period[2], period[3], fullCatalog);
        QCOMPARE(TPackageFixture::Ids(package.Charts()), charts);
        QCOMPARE(TPackageFixture::Ids(package.Editions()), editions);
        // Only RU's folio: the GB catalogue is seeded too and must not leak in through its own
        // folio.
        QCOMPARE(TPackageFixture::Ids(package.Folios()), QStringList{"F1-RU"});
    }

    // No admiralty selects no chart, so no edition either: not even those of
    // terminated charts, which would name charts the package lacks.
    void emptyAdmiraltyListExportsNothing_data() {
        QTest::addColumn<bool>("fullCatalog");
        QTest::newRow("charts of the period") << false;
        QTest::newRow("full catalogue") << true;
    }
    // Both catalogue modes, over the widest period the tests use, still report one success though
    // every table in TableOrder ends empty, admiralties and folios included.
    void emptyAdmiraltyListExportsNothing() {
        QFETCH(bool, fullCatalog);
        TTestDatabase fixture;
        TDatabase& db = fixture.Database();
        TJEPackage seed;
        TPackageFixture::AddCatalogue(seed, "RU");
        TPackageFixture::AddCatalogue(seed, "GB");
        TPackageFixture::Seed(db, seed);
        TJEPackage package(&db);
        TExportEvents events;
        events.Watch(package);
        Export(package, {}, 1, 2000, 53, 2030, fullCatalog);
        QCOMPARE(events.Success, 1);
        for (int kind : TJEPackage::TableOrder())
            QCOMPARE(TPackageFixture::Ids(package.Table(kind)), QStringList());
    }

    void progressCountsTheSevenTables_data() {
        QTest::addColumn<bool>("fullCatalog");
        QTest::newRow("charts of the period") << false;
        QTest::newRow("full catalogue") << true;
    }
    void progressCountsTheSevenTables() {
        QFETCH(bool, fullCatalog);
        TTestDatabase fixture;
        TDatabase& db = fixture.Database();
        TJEPackage seed;
        TPackageFixture::AddCatalogue(seed, "RU");
        TPackageFixture::Seed(db, seed);
        TJEPackage package(&db);
        TExportEvents events;
        events.Watch(package);
        QVector<int> rowsWhen; // rows in all tables at each notification
        package.OnExportFromDb = [&](TJEPackage* sender, qint32 num, qint32 count) {
            events.Progress << qMakePair(num, count);
            rowsWhen << sender->TotalRecordCount();
        };
        Export(package, {"RU"}, 1, 2000, 53, 2030, fullCatalog);
        // Eight calls for seven tables: one with 0 before the first table and one after each
        // table, the count always 7.
        const QVector<QPair<int, int>> expected = {{0, 7}, {1, 7}, {2, 7}, {3, 7},
                                                   {4, 7}, {5, 7}, {6, 7}, {7, 7}};
        QCOMPARE(events.Progress, expected);
        // One table more at each step: 1 admiralty, 1 folio, 4 charts, 4
        // editions, 2 issues, 2 notices, 2 references.
        QCOMPARE(rowsWhen, QVector<int>({0, 1, 2, 6, 10, 12, 14, 16}));
        // Both data rows expect the same counts and a single success without failure.
        QCOMPARE(events.Success, 1);
        QCOMPARE(events.Failed, 0);
    }

    void connectionProblemsEmptyTheTables_data() {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("cause");
        // How many progress calls come before the failure; the rows use 0 for a connection problem
        // and 3 for the dropped table.
        QTest::addColumn<int>("progress"); // notifications before the failure
        QTest::newRow("connection closed") << "closed"
                                           << "Database connection closed!" << 0;
        QTest::newRow("no connection") << "none"
                                       << "Database connection is not setted!" << 0;
        // The charts of the period are found through the notices' references.
        QTest::newRow("charts statement fails") << "drop NOTE_REFS" << QString() << 3;
    }
    void connectionProblemsEmptyTheTables() {
        QFETCH(QString, problem);
        QFETCH(QString, cause);
        QFETCH(int, progress);
        TTestDatabase fixture;
        TDatabase& db = fixture.Database();
        TJEPackage source;
        TPackageFixture::AddCatalogue(source, "RU");
        TJEPackage package(&db);
        // The package gets rows from a saved copy of a catalogue before the export, so the test
        // can see that the failure clears them.
        TPackageFixture::Load(package, TPackageFixture::Save(source)); // rows before the export
        QCOMPARE(package.Charts().RecordCount(), 4);
        package.PostFilters() << "kept";
        package.ExportAdmiralties() << "RU";
        // Three ways to fail: a closed connection, a package with no database, or a database
        // missing a table the export reads.
        if (problem == "closed") {
            db.Close();
        } else if (problem == "none") {
            package.SetDataBase(nullptr);
        } else {
            // The drop is committed in its own write transaction, so the export's reading meets
            // the table already gone.
            db.WriteTransaction().StartTransaction();
            TQuery drop(db, db.WriteTransaction(), "DROP TABLE NOTE_REFS");
            drop.ExecQuery();
            db.WriteTransaction().Commit();
        }
        TExportEvents events;
        events.Watch(package);
        // FailureOf gives the chain of messages of the failure, outermost first, and an empty list
        // when the call does not fail.
        const QStringList chain = TPackageFixture::FailureOf([&] { package.ExportFromDataBase(); });
        // At least the outer message and its cause.
        QVERIFY(chain.size() >= 2);
        QCOMPARE(chain.first(), kExportFailed);
        if (!cause.isEmpty())
            QCOMPARE(chain.mid(1), QStringList{cause});
        QCOMPARE(events.Failed, 1);
        QCOMPARE(events.Success, 0);
        QCOMPARE(events.Progress.size(), progress);
        for (int kind : TJEPackage::TableOrder())
            QCOMPARE(package.Table(kind).RecordCount(), 0);
        QCOMPARE(package.PostFilters(), QStringList{"kept"});
    }

    // An admiralty identifier is a value, never part of the statement: a
    // quote or a colon in it selects that admiralty's rows or none.
    void admiraltyIdentifiersCannotChangeTheStatements_data() {
        // Each row is one admiralty list; the test runs it in both catalogue modes.
        QTest::addColumn<QStringList>("list");
        QTest::newRow("quote inside") << QStringList{"O'X"};
        QTest::newRow("quote inside and a plain one") << QStringList{"O'X", "RU"};
        // This identifier names no seeded admiralty, so every table must come back empty in both
        // modes.
        QTest::newRow("closes the list") << QStringList{"X') OR ('1'='1"};
        QTest::newRow("closes the literal") << QStringList{"RU' OR '1'='1"};
        QTest::newRow("comment after") << QStringList{"RU') OR 1=1 --"};
        QTest::newRow("lone quote") << QStringList{"'"};
        QTest::newRow("colon inside") << QStringList{"A:B"};
        QTest::newRow("percent s inside") << QStringList{"%s"};
    }
    void admiraltyIdentifiersCannotChangeTheStatements() {
        QFETCH(QStringList, list);
        TTestDatabase fixture;
        TDatabase& db = fixture.Database();
        TJEPackage seed;
        // Two seeded admiralties carry a quote and a colon, so a list naming them must return
        // exactly their rows.
        const QStringList seeded{"RU", "GB", "O'X", "A:B"};
        for (const QString& admiralty : seeded)
            TPackageFixture::AddCatalogue(seed, admiralty);
        TPackageFixture::Seed(db, seed);
        for (bool fullCatalog : {false, true}) {
            TJEPackage package(&db);
            // An empty chain means the export did not fail.
            QCOMPARE(TPackageFixture::FailureOf(
                         [&] { Export(package, list, 1, 2000, 53, 2030, fullCatalog); }),
                     QStringList());
            for (int kind : TJEPackage::TableOrder()) {
                const TMemDataSet& exported = package.Table(kind);
                // Expected IDs come from the seed in memory: for {"O'X", "RU"} every row whose ID
                // is either admiralty or ends in "-O'X" or "-RU", in the seed's order.
                const QStringList expected = IdsOf(seed.Table(kind), list);
                // On a mismatch the message names the table, the catalogue mode and the IDs the
                // export returned.
                QVERIFY2(TPackageFixture::Ids(exported) == expected,
                         qPrintable(QStringLiteral("%1 full=%2: %3")
                                        .arg(TJEPackage::TableName(kind))
                                        .arg(fullCatalog)
                                        .arg(TPackageFixture::Ids(exported).join(","))));
            }
        }
    }

    // The database's flags are small integers of which only a value above 0
    // means yes. Every flag of every table reads so in the package, the same
    // with the charts of the period as with the full catalogue.
    void flagsReadTheSameInBothModes_data() {
        QTest::addColumn<int>("stored");
        // Both ends of a 16-bit range, the values around 0, and 2 and 32767 as values above 1.
        for (int stored : {-32768, -2, -1, 0, 1, 2, 32767})
            QTest::newRow(qPrintable(QStringLiteral("stored %1").arg(stored))) << stored;
    }
    void flagsReadTheSameInBothModes() {
        QFETCH(int, stored);
        TTestDatabase fixture;
        TDatabase& db = fixture.Database();
        TJEPackage seed;
        // A chart with a new edition and a notice in the period, so that the
        // period takes it whatever its TERMINATED holds.
        TPackageFixture::AddCatalogue(seed, "RU", TPackageFixture::EditionChart);
        TPackageFixture::Seed(db, seed);
        // The flag columns of each table; editions, notes and references carry none here.
        const QMap<int, QStringList> flags = {
            {TJEPackage::pkAdmiralties, {"PRESETED", "VISIBLE"}},
            {TJEPackage::pkFolios, {"VISIBLE"}},
            {TJEPackage::pkCharts, {"TERMINATED", "PRESETED", "VISIBLE"}},
            {TJEPackage::pkIssues, {"VISIBLE"}}};
        // One write transaction for all four updates; each UPDATE has no WHERE, so it sets every
        // flag of every row, for example "UPDATE CHARTS SET TERMINATED = -1, PRESETED = -1,
        // VISIBLE = -1".
        db.WriteTransaction().StartTransaction();
        for (auto it = flags.cbegin(); it != flags.cend(); ++it) {
            QStringList sets;
            for (const QString& field : it.value())
                sets << QStringLiteral("%1 = %2").arg(field).arg(stored);
            TQuery update(db, db.WriteTransaction(),
                          QStringLiteral("UPDATE %1 SET %2")
                              .arg(TJEPackage::TableName(it.key()), sets.join(", ")));
            update.ExecQuery();
        }
        db.WriteTransaction().Commit();

        // Only a stored value above 0 reads as true: -1 and -32768 read false like 0.
        const QString expected = stored > 0 ? QStringLiteral("true") : QStringLiteral("false");
        for (bool fullCatalog : {false, true}) {
            TJEPackage package(&db);
            Export(package, {"RU"}, 52, 2015, 3, 2016, fullCatalog);
            for (auto it = flags.cbegin(); it != flags.cend(); ++it) {
                const TMemDataSet& table = package.Table(it.key());
                QStringList rows;
                // One expected string per exported row, such as
                // "ID=RU|PRESETED=false|VISIBLE=false", sorted for the comparison with
                // TPackageFixture::Rows.
                for (const QString& id : TPackageFixture::Ids(table)) {
                    QStringList cells{"ID=" + id};
                    for (const QString& field : it.value())
                        cells << field + "=" + expected;
                    rows << cells.join('|');
                }
                rows.sort();
                // A table that came back empty would make the comparison pass on nothing, so it
                // fails here with the table's name.
                QVERIFY2(!rows.isEmpty(), qPrintable(TJEPackage::TableName(it.key())));
                QCOMPARE(TPackageFixture::Rows(table, QStringList{"ID"} + it.value()), rows);
            }
        }
    }

    // A package imported and exported again for its admiralty and weeks holds
    // the same rows, and the exported package is read by a fresh package.
    void importedPackageComesBack_data() {
        QTest::addColumn<bool>("fullCatalog");
        QTest::addColumn<int>("charts");
        // The busy period of the export below covers the edition and notice charts, and the
        // terminated chart comes in anyway, so the original holds just those three; the full
        // catalogue can hold all four.
        QTest::newRow("charts of the period")
            << false
            << int(TPackageFixture::TerminatedChart | TPackageFixture::EditionChart |
                   TPackageFixture::NoteChart);
        QTest::newRow("full catalogue") << true << int(TPackageFixture::AllCharts);
    }
    void importedPackageComesBack() {
        QFETCH(bool, fullCatalog);
        QFETCH(int, charts);
        TTestDatabase fixture;
        TDatabase& db = fixture.Database();
        // A GB catalogue already in the database must stay out of the RU export.
        TJEPackage other;
        TPackageFixture::AddCatalogue(other, "GB",
                                      TPackageFixture::EditionChart | TPackageFixture::NoteChart |
                                          TPackageFixture::IdleChart);
        TPackageFixture::Seed(db, other);
        TJEPackage original;
        TPackageFixture::AddCatalogue(original, "RU", charts);
        // The pre-filter travels only in the loaded package; the exported package is never given
        // one, so the re-read copy must show none.
        original.PreFilters() << "DELETE FROM NOTE_REFS WHERE ID = 'none'";
        TJEPackage loaded(&db); // the package as a file brings it
        TPackageFixture::Load(loaded, TPackageFixture::Save(original));
        // The loaded rows are written to the database before the export reads them back.
        loaded.ImportToDataBase();

        TJEPackage exported(&db);
        exported.PostFilters() << "post";
        Export(exported, {"RU"}, 52, 2015, 3, 2016, fullCatalog);
        for (int kind : TJEPackage::TableOrder()) {
            // Only the loaded table's columns are compared, in its field order, so columns the
            // exported table may hold besides them do not count.
            const QStringList fields = FieldNames(loaded.Table(kind));
            QCOMPARE(TPackageFixture::Rows(exported.Table(kind), fields),
                     TPackageFixture::Rows(loaded.Table(kind)));
        }
        // Exporting leaves the post-filters the package already held.
        QCOMPARE(exported.PostFilters(), QStringList{"post"});

        TJEPackage reread;
        // A save and load round trip: a package without a database reads the exported package and
        // must give the loaded rows and the post-filter.
        TPackageFixture::Load(reread, TPackageFixture::Save(exported));
        for (int kind : TJEPackage::TableOrder())
            QCOMPARE(TPackageFixture::Rows(reread.Table(kind)),
                     TPackageFixture::Rows(loaded.Table(kind)));
        QCOMPARE(reread.PostFilters(), QStringList{"post"});
        QVERIFY(reread.PreFilters().isEmpty());
    }
};

// Registers the test class with the project's test registry so the runner can find it.
VENDRA_REGISTER_TEST(TJEPackageExportTest)

#include "tst_jepackage_export.moc"
