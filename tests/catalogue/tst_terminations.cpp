// "Update terminations/reissues" with the catalogue server's rows in memory:
// the search of a server chart, the withdrawal flags, the new charts, and the
// rollback of everything when a chart cannot be stored.

#include "TCatalogueFixture.h"
#include "TScriptedDialogs.h"
#include "TTestRegistry.h"

#include "catalogue/TRuCatalog.h"
#include "catalogue/TUdbChartImport.h"
#include "catalogue/TUdbChartIndex.h"
#include "platform/memtable/TMemTable.h"
#include "platform/os/TBusyIndicator.h"

#include <QTest>

namespace {

TUdbChart Server(qint64 idNum, const QString& prefix, std::optional<qint64> number,
                 const QString& suffix, std::optional<bool> old) {
    TUdbChart row;
    row.IdNum = idNum;
    row.Prefix = prefix;
    row.CodInt = number;
    row.Cod = suffix;
    row.Old = old;
    return row;
}

// A new chart as the server gives it, with every mapped column filled.
TUdbChart NewChart(qint64 idNum, qint64 number, qint64 folio, const QString& folioLetter,
                   std::optional<bool> old = false) {
    TUdbChart row = Server(idNum, QStringLiteral("P"), number, QStringLiteral("S"), old);
    row.CaptionEng = QStringLiteral("Chart %1").arg(number);
    row.FolioCodInt = folio;
    row.FolioCod = folioLetter;
    row.Mashtab = 25000;
    row.LowLeftLatitude = 59.5;
    row.LowLeftLongitude = 29.25;
    row.UpRightLatitude = 60.5;
    row.UpRightLongitude = 30.75;
    return row;
}

// Records the notice the command shows.
class TRecordingBusy : public TBusyIndicator {
  public:
    QStringList Calls;
    void Show(const QString& caption) override { Calls << QStringLiteral("show ") + caption; }
    void Progress(qint64, qint64) override {}
    void Hide() override { Calls << QStringLiteral("hide"); }
};

// "1-RU" to "6-RU" of the admiralty, "50-RU" of another one.
void Seed(TCatalogueFixture& fixture) {
    fixture.AddChart("1-RU", "", 101, "");
    fixture.AddChart("2-RU", "", 102, "", true);
    fixture.AddChart("3-RU", "", 103, "", true);
    fixture.AddChart("4-RU", "", 104, "");
    fixture.AddChart("5-RU", "", 105, "", true);
    fixture.AddChart("6-RU", "RU", 106, QString());
    fixture.AddChart("50-RU", "", 150, "", false, TCatalogueFixture::kOtherFolio);
}

QVector<TUdbChart> ServerRows() {
    return {Server(1, "", 101, "", true),      // withdrawn now
            Server(2, "", 102, "", false),     // in force again
            Server(3, QString(), 103, "", {}), // no OLD: in force again
            Server(4, "", 104, "", false),     // unchanged
            Server(60, "", 106, "", true),     // other prefix: not 6-RU
            Server(61, "RU", 106, "", true),   // 6-RU: the first row wins
            Server(6, "RU", 106, "", false)};
}

QStringList Flags(TCatalogueFixture& fixture) {
    return fixture.Rows(QStringLiteral("SELECT ID, TERMINATED FROM CHARTS ORDER BY ID"));
}

} // namespace

class TTerminationsTest : public QObject {
    Q_OBJECT

  private slots:
    void findUDBChart_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("old");

        QTest::newRow("first of two rows") << "P" << qint64(1) << "A" << true << true;
        QTest::newRow("letter case compared") << "p" << qint64(1) << "A" << false << false;
        QTest::newRow("missing texts are empty") << "" << qint64(2) << "" << true << false;
        QTest::newRow("null texts are empty")
            << QString() << qint64(2) << QString() << true << false;
        QTest::newRow("missing number is 0") << "" << qint64(0) << "Z" << true << true;
        QTest::newRow("missing OLD is false") << "Q" << qint64(3) << "" << true << false;
        QTest::newRow("not listed") << "P" << qint64(1) << "B" << false << false;
    }
    void findUDBChart() {
        QFETCH(QString, prefix);
        QFETCH(qint64, number);
        QFETCH(QString, suffix);
        QFETCH(bool, found);
        QFETCH(bool, old);
        const TUdbChartIndex index({Server(1, "P", 1, "A", true), Server(2, "P", 1, "A", false),
                                    Server(3, QString(), 2, QString(), false),
                                    Server(4, "", {}, "Z", true), Server(5, "Q", 3, "", {})});

        const TUdbChartIndex::TFound result = index.FindUDBChart(prefix, number, suffix);

        QCOMPARE(result.Found, found);
        QCOMPARE(result.Old, old);
    }

    // Flags follow the server's OLD; each change is listed in the order of
    // the chart table; charts the server does not list stay as they are.
    void updateFlags() {
        TCatalogueFixture fixture;
        Seed(fixture);
        TRuCatalog catalog(&fixture.Db());
        catalog.Open();
        TScriptedDialogs dialogs;
        TRecordingBusy busy;
        QStringList statuses;
        // While the command runs, the tool is busy and its other commands
        // do nothing.
        catalog.LoadCatalogFromBytes(QByteArray("10001|12    |01.02.2015 |"));
        int refused = 0;
        catalog.SetOnStatus([&](const QString& text) {
            statuses << text;
            catalog.LoadCatalogFromBytes(QByteArray());
            catalog.CalcNewEditions();
            refused += catalog.Busy() && catalog.UpdateTerminations(ServerRows()) == 0 &&
                       catalog.dsCatalog().RecordCount() == 1 &&
                       catalog.dsNewEditions().RecordCount() == 0;
        });

        QCOMPARE(catalog.UpdateTerminations(ServerRows(), &busy), 0);
        QCOMPARE(refused, 6);
        QVERIFY(!catalog.Busy());

        QCOMPARE(Flags(fixture), QStringList({"1-RU|1", "2-RU|0", "3-RU|0", "4-RU|0", "5-RU|1",
                                              "50-RU|0", "6-RU|1"}));
        QCOMPARE(TCatalogueFixture::TableRows(catalog.mtbTermsEh()),
                 QStringList({"|101||1", "|102||0", "|103||0", "RU|106|<null>|1"}));
        QCOMPARE(statuses.size(), 6);
        QCOMPARE(statuses.first(), QStringLiteral("Termination checked: 1 of 6"));
        QCOMPARE(statuses.last(), QStringLiteral("Termination checked: 6 of 6"));
        QCOMPARE(busy.Calls, QStringList({"show CALCULATING...", "hide"}));
        QVERIFY(dialogs.Messages.isEmpty());
        QVERIFY(!fixture.Db().WriteTransaction().InTransaction());
        TMemTable& charts = catalog.dsDBCatalog();
        charts.First();
        QCOMPARE(charts.AsBoolean("TERMINATED"), true);
    }

    // New charts: not old and not in the admiralty's table; mapped columns,
    // folio identifier with the letter in upper case; the message lists
    // their numbers, each followed by ";".
    void importNewCharts() {
        TCatalogueFixture fixture;
        Seed(fixture);
        TRuCatalog catalog(&fixture.Db());
        catalog.Open();
        TScriptedDialogs dialogs;
        const QVector<TUdbChart> rows = {
            NewChart(7, 107, 12, "a"), NewChart(8, 108, 12, "A", true),
            NewChart(9, 109, 12, ""),  NewChart(1, 101, 12, "", false),
            NewChart(7, 107, 12, "A"), NewChart(10, 110, 12, "A", std::nullopt)};

        QCOMPARE(catalog.UpdateTerminations(rows), 3);

        QCOMPARE(fixture.Rows(QStringLiteral(
                     "SELECT ID, PREFIX, NUMBER, SUFFIX, CAPTION, FOLIO, SCALE, LLAT, LLNG, RLAT, "
                     "RLNG, TERMINATED, VISIBLE FROM CHARTS WHERE ID IN ('7-RU', '8-RU', '9-RU', "
                     "'10-RU') ORDER BY NUMBER")),
                 QStringList({"7-RU|P|107|S|Chart 107|12A-RU|25000|59.5|29.25|60.5|30.75|0|1",
                              "9-RU|P|109|S|Chart 109|12-RU|25000|59.5|29.25|60.5|30.75|0|1",
                              "10-RU|P|110|S|Chart 110|12A-RU|25000|59.5|29.25|60.5|30.75|0|1"}));
        QCOMPARE(dialogs.Messages.size(), 1);
        QCOMPARE(dialogs.Messages.first().Text,
                 QStringLiteral("Найдены 3 новые карты: 107;109;110;"));
        QCOMPARE(catalog.dsDBCatalog().RecordCount(), 9);
        catalog.dsDBCatalog().Last();
        QCOMPARE(catalog.dsDBCatalog().AsString("FOLIO"), QStringLiteral("12A-RU"));
    }

    // A chart that cannot be stored (its identifier is taken by a chart of
    // another admiralty) undoes every flag and chart of the run.
    void failingStoreRollsBack() {
        TCatalogueFixture fixture;
        Seed(fixture);
        TRuCatalog catalog(&fixture.Db());
        catalog.Open();
        TScriptedDialogs dialogs;
        const QStringList flagsBefore = Flags(fixture);
        QVector<TUdbChart> rows = ServerRows();
        rows << NewChart(7, 107, 12, "A") << NewChart(50, 150, 1, "");

        const QStringList chain = FailureChain([&] { catalog.UpdateTerminations(rows); });

        QVERIFY2(!chain.isEmpty() && chain.join('\n').contains("PK_CHARTS"),
                 qPrintable(chain.join('\n')));
        QCOMPARE(Flags(fixture), flagsBefore);
        QVERIFY(dialogs.Messages.isEmpty());
        QVERIFY(!fixture.Db().WriteTransaction().InTransaction());
        // The chart table shows the database again; the list of changes may
        // keep the changes that were undone.
        QCOMPARE(catalog.dsDBCatalog().RecordCount(), 6);
        catalog.dsDBCatalog().First();
        QCOMPARE(catalog.dsDBCatalog().AsBoolean("TERMINATED"), false);
        QCOMPARE(catalog.mtbTermsEh().RecordCount(), 4);
    }

    // Without charts of the admiralty nothing is done, not even a
    // transaction; the notice still comes and goes.
    void noCharts() {
        TCatalogueFixture fixture;
        Seed(fixture);
        TRuCatalog catalog(&fixture.Db());
        catalog.SetAdmiralty(QStringLiteral("NONE"));
        catalog.Open();
        TRecordingBusy busy;
        QStringList statuses;
        catalog.SetOnStatus([&](const QString& text) { statuses << text; });

        QCOMPARE(catalog.UpdateTerminations({NewChart(7, 107, 12, "A")}, &busy), 0);

        QCOMPARE(fixture.Rows("SELECT COUNT(*) FROM CHARTS WHERE ID = '7-RU'"), QStringList{"0"});
        QCOMPARE(statuses, QStringList());
        QCOMPARE(busy.Calls, QStringList({"show CALCULATING...", "hide"}));
    }

    void identifiers_data() {
        QTest::addColumn<qint64>("idNum");
        QTest::addColumn<qint64>("folio");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("chartId");
        QTest::addColumn<QString>("folioId");

        QTest::newRow("letter A") << qint64(4711) << qint64(12) << "A"
                                  << "4711-RU"
                                  << "12A-RU";
        QTest::newRow("letter in lower case") << qint64(1) << qint64(12) << "a"
                                              << "1-RU"
                                              << "12A-RU";
        QTest::newRow("no letter") << qint64(2) << qint64(12) << ""
                                   << "2-RU"
                                   << "12-RU";
    }
    void identifiers() {
        QFETCH(qint64, idNum);
        QFETCH(qint64, folio);
        QFETCH(QString, letter);
        QFETCH(QString, chartId);
        QFETCH(QString, folioId);
        const TUdbChart row = NewChart(idNum, 1, folio, letter);
        QCOMPARE(TUdbChartImport::ChartId(row), chartId);
        QCOMPARE(TUdbChartImport::FolioId(row), folioId);
    }
};

VENDRA_REGISTER_TEST(TTerminationsTest)

#include "tst_terminations.moc"
