// "Calculate" on a real database: which listing entries the database lacks,
// the chart each is given, the order and the progress texts.

#include "TCatalogueFixture.h"
#include "TTestRegistry.h"

#include "catalogue/TRuCatalog.h"
#include "platform/memtable/TMemTable.h"

#include <QTest>

namespace {

// The folio is always "12    ", folio number 12 with no suffix, so only the chart and the date
// vary.
QString Entry(const QString& chart, const QString& date) {
    return chart + QStringLiteral("|12    |") + date + QLatin1Char('|');
}

// Charts of the admiralty in force, one withdrawn, one of another
// admiralty, and two that differ only in their prefix ("A10004" is walked
// before "B10004").
void Seed(TCatalogueFixture& fixture) {
    // The fifth argument marks a chart withdrawn (10003-RU shows TERMINATED 1 in databaseTables),
    // and kOtherFolio puts 10005-OT outside the admiralty, so neither is matched.
    fixture.AddChart("10001-RU", "", 10001, "");
    fixture.AddEdition("10001-RU", QDate(2015, 3, 1));
    fixture.AddEdition("10001-RU", QDate(2016, 3, 1));
    // A null prefix and suffix behave like empty ones: "10002" still finds this chart.
    fixture.AddChart("10002-RU", QString(), 10002, QString());
    fixture.AddChart("10003-RU", "", 10003, "", true);
    fixture.AddEdition("10003-RU", QDate(2016, 1, 1));
    // A10004 and B10004 share number 10004, so a listing entry 10004 matches both whatever their
    // prefix.
    fixture.AddChart("A10004", "RU", 10004, "");
    fixture.AddEdition("A10004", QDate(2015, 1, 1));
    fixture.AddChart("B10004", "", 10004, "");
    fixture.AddEdition("B10004", QDate(2014, 1, 1));
    fixture.AddChart("10005-OT", "", 10005, "", false, TCatalogueFixture::kOtherFolio);
    // The suffix "A" is matched only by a listing suffix of exactly "A".
    fixture.AddChart("10006-RU", "", 10006, "A");
}

} // namespace

// Each case seeds the database, opens TRuCatalog on it, loads a Windows-1251 listing and runs
// CalcNewEditions; a new edition row holds chart number, chart suffix, folio number, folio suffix,
// chart id, date and chart number found, with "<null>" where no chart matched.
class TNewEditionsTest : public QObject {
    Q_OBJECT

  private slots:
    void calculate_data() {
        QTest::addColumn<QString>("listing");
        QTest::addColumn<QStringList>("rows");

        // The listed date equals an edition 10001-RU already has, so nothing is new.
        QTest::newRow("same date not listed") << Entry("10001", "01.03.2016 ") << QStringList();
        QTest::newRow("missing date listed with the chart")
            << Entry("10001", "01.03.2017 ") << QStringList{"10001||12||10001-RU|2017-03-01|10001"};
        QTest::newRow("chart without editions")
            << Entry("10002", "01.03.2017 ") << QStringList{"10002||12||10002-RU|2017-03-01|10002"};
        // An unknown chart is still listed, with a null chart id and number for the user to fill
        // in.
        QTest::newRow("unknown chart")
            << Entry("10099", "01.03.2017 ") << QStringList{"10099||12||<null>|2017-03-01|<null>"};
        QTest::newRow("chart of another admiralty")
            << Entry("10005", "01.03.2017 ") << QStringList{"10005||12||<null>|2017-03-01|<null>"};
        // The withdrawn 10003-RU is not matched, so even the edition it already holds is listed
        // without a chart.
        QTest::newRow("withdrawn chart, even with that edition")
            << Entry("10003", "01.01.2016 ") << QStringList{"10003||12||<null>|2016-01-01|<null>"};
        // Neither A10004 nor B10004 has 2017; the row takes B10004, the last chart walked.
        QTest::newRow("prefix ignored, last chart remembered")
            << Entry("10004", "01.01.2017 ") << QStringList{"10004||12||B10004|2017-01-01|10004"};
        // An edition held by either chart of that number keeps the entry off the list.
        QTest::newRow("prefix ignored, edition of the first chart found")
            << Entry("10004", "01.01.2015 ") << QStringList();
        QTest::newRow("prefix ignored, edition of the second chart found")
            << Entry("10004", "01.01.2014 ") << QStringList();
        // "10006" and "10006a" do not match the suffix "A" and are listed without a chart; only
        // "10006A" finds 10006-RU.
        QTest::newRow("suffix compared exactly")
            << Entry("10006", "01.01.2017 ") + Entry("10006a", "01.01.2017 ") +
                   Entry("10006A", "01.01.2017 ")
            << QStringList{"10006||12||<null>|2017-01-01|<null>",
                           "10006|a|12||<null>|2017-01-01|<null>",
                           "10006|A|12||10006-RU|2017-01-01|10006"};
        // Both copies of 10002 are listed, 10001 of 2015 exists and is dropped, and the blank date
        // becomes 1899-01-01, all in listing order.
        QTest::newRow("duplicates kept, listing order")
            << Entry("10002", "01.03.2017 ") + Entry("10001", "01.03.2015 ") +
                   Entry("10002", "01.03.2017 ") + Entry("10099", "           ")
            << QStringList{"10002||12||10002-RU|2017-03-01|10002",
                           "10002||12||10002-RU|2017-03-01|10002",
                           "10099||12||<null>|1899-01-01|<null>"};
    }
    void calculate() {
        QFETCH(QString, listing);
        QFETCH(QStringList, rows);
        TCatalogueFixture fixture;
        Seed(fixture);
        // The database is handed to the constructor here instead of through SetDataBase.
        TRuCatalog catalog(&fixture.Db());
        catalog.Open();
        catalog.LoadCatalogFromBytes(TWin1251Codec::Encode(listing));

        catalog.CalcNewEditions();

        QCOMPARE(TCatalogueFixture::TableRows(catalog.dsNewEditions()), rows);
    }

    // The progress after each listing row: validated count, N and the count
    // found so far; a second run replaces the first run's rows.
    void progress() {
        TCatalogueFixture fixture;
        Seed(fixture);
        TRuCatalog catalog(&fixture.Db());
        QStringList statuses;
        catalog.Open();
        catalog.LoadCatalogFromBytes(TWin1251Codec::Encode(Entry("10099", "01.03.2017 ") +
                                                           Entry("10001", "01.03.2015 ") +
                                                           Entry("10002", "01.03.2017 ")));
        catalog.SetOnStatus([&](const QString& text) { statuses << text; });

        catalog.CalcNewEditions();
        catalog.CalcNewEditions();

        const QString format =
            QStringLiteral("Validated %1/3 charts at database catalog, new editions count: %2");
        // After row 1 (unknown 10099) the count is 1, row 2 (existing 10001 edition) keeps it at
        // 1, row 3 (10002 of 2017) makes it 2.
        const QStringList once = {format.arg(1).arg(1), format.arg(2).arg(1), format.arg(3).arg(2)};
        // The second run repeats the same texts and the count stays 2, so its rows replace the
        // first run's.
        QCOMPARE(statuses, once + once);
        QCOMPARE(catalog.dsNewEditions().RecordCount(), 2);
    }

    // Without charts of the admiralty in force nothing is listed, though
    // every row is validated; with an empty listing nothing is shown.
    void noChartsInForce() {
        TCatalogueFixture fixture;
        Seed(fixture);
        TRuCatalog catalog(&fixture.Db());
        // The admiralty is cut to twenty characters: "OTHER-ADMIRALTY-WITH" is exactly twenty.
        catalog.SetAdmiralty(QStringLiteral("OTHER-ADMIRALTY-WITH-A-LONG-NAME"));
        QCOMPARE(catalog.Admiralty(), QStringLiteral("OTHER-ADMIRALTY-WITH"));
        QStringList statuses;
        catalog.SetOnStatus([&](const QString& text) { statuses << text; });
        catalog.Open();
        catalog.LoadCatalogFromBytes(TWin1251Codec::Encode(Entry("10099", "01.03.2017 ")));
        // The statuses of loading are dropped so only those of the calculation are compared.
        statuses.clear();

        // With no chart of this admiralty even the unknown 10099 is not listed, though its row is
        // still reported as validated.
        catalog.CalcNewEditions();
        QCOMPARE(catalog.dsNewEditions().RecordCount(), 0);
        QCOMPARE(statuses, QStringList{QStringLiteral(
                               "Validated 1/1 charts at database catalog, new editions count: 0")});

        // "nothing" holds no entry, so the listing is empty and the calculation reports no status
        // at all.
        catalog.LoadCatalogFromBytes(QByteArray("nothing"));
        statuses.clear();
        catalog.CalcNewEditions();
        QCOMPARE(statuses, QStringList());
    }

    // The tables the tool reads: the charts in force with their editions,
    // and every chart of the admiralty.
    void databaseTables() {
        TCatalogueFixture fixture;
        Seed(fixture);
        TRuCatalog catalog(&fixture.Db());
        // Calculation is offered only once the database tables are open.
        QVERIFY(!catalog.CanCalculate());
        catalog.Open();
        QVERIFY(catalog.CanCalculate());
        QVERIFY(catalog.CanImportEditions());

        // One row per edition of each chart in force, ordered by ID; a chart without editions
        // appears once with a null PUBLISHED, and the withdrawn and other-admiralty charts are
        // absent.
        TMemTable& editions = catalog.dsDBEditions();
        QStringList rows;
        for (editions.First(); !editions.Eof(); editions.Next())
            rows << editions.AsString("ID") + QLatin1Char('/') + editions.AsString("NUMBER") +
                        QLatin1Char('/') + TCatalogueFixture::Cell(editions.Value("PUBLISHED"));
        QCOMPARE(rows, QStringList({"10001-RU/10001/2015-03-01", "10001-RU/10001/2016-03-01",
                                    "10002-RU/10002/<null>", "10006-RU/10006/<null>",
                                    "A10004/10004/2015-01-01", "B10004/10004/2014-01-01"}));
        QVERIFY(editions.FieldIndex("EDITION") >= 0);
        QVERIFY(editions.FieldIndex("CAPTION") >= 0);

        // Every chart of the admiralty, withdrawn ones included, with 10005-OT absent.
        TMemTable& charts = catalog.dsDBCatalog();
        QStringList ids;
        for (charts.First(); !charts.Eof(); charts.Next())
            ids << charts.AsString("ID") + QLatin1Char('/') +
                       TCatalogueFixture::Cell(charts.Value("TERMINATED"));
        QCOMPARE(ids, QStringList({"10001-RU/0", "10002-RU/0", "10003-RU/1", "10006-RU/0",
                                   "A10004/0", "B10004/0"}));
    }

    // Choosing a chart for a new edition sets its identifier and number.
    void chooseChart() {
        TCatalogueFixture fixture;
        Seed(fixture);
        TRuCatalog catalog(&fixture.Db());
        catalog.Open();
        catalog.LoadCatalogFromBytes(TWin1251Codec::Encode(Entry("10099", "01.03.2017 ")));
        catalog.CalcNewEditions();

        // Choosing 10003-RU fills its number 10003 from the database, even though that chart is
        // withdrawn.
        catalog.SetNewEditionChart(0, QStringLiteral("10003-RU"));
        QCOMPARE(TCatalogueFixture::TableRows(catalog.dsNewEditions()),
                 QStringList{"10099||12||10003-RU|2017-03-01|10003"});
        // An identifier the database lacks is kept as given, but the chart number stays null.
        catalog.SetNewEditionChart(0, QStringLiteral("NONE"));
        QCOMPARE(TCatalogueFixture::TableRows(catalog.dsNewEditions()),
                 QStringList{"10099||12||NONE|2017-03-01|<null>"});
    }
};

VENDRA_REGISTER_TEST(TNewEditionsTest)

#include "tst_neweditions.moc"
