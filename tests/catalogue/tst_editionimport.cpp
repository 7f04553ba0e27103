// "Import new editions" on a real database: one transaction, committed once;
// a row without a chart rolls back every edition of the run.

#include "TCatalogueFixture.h"
#include "TScriptedDialogs.h"
#include "TTestRegistry.h"

#include "catalogue/TRuCatalog.h"
#include "platform/memtable/TMemTable.h"

#include <QTest>

namespace {

QString Entry(const QString& chart, const QString& date) {
    return chart + QStringLiteral("|12    |") + date + QLatin1Char('|');
}

// Charts 10001-RU (edition 1 March 2015) and 10002-RU (none); the tool
// open on them with a listing loaded and calculated.
void Prepare(TCatalogueFixture& fixture, TRuCatalog& catalog, const QString& listing) {
    fixture.AddChart("10001-RU", "", 10001, "");
    fixture.AddEdition("10001-RU", QDate(2015, 3, 1));
    fixture.AddChart("10002-RU", "", 10002, "");
    catalog.SetDataBase(&fixture.Db());
    catalog.Open();
    catalog.LoadCatalogFromBytes(TWin1251Codec::Encode(listing));
    catalog.CalcNewEditions();
}

} // namespace

class TEditionImportTest : public QObject {
    Q_OBJECT

  private slots:
    // Every new edition is stored with an identifier from the database; the
    // tables show them; the button is to be disabled until the next refresh.
    void import() {
        TCatalogueFixture fixture;
        TRuCatalog catalog;
        Prepare(fixture, catalog,
                Entry("10001", "01.03.2016 ") + Entry("10002", "           ") +
                    Entry("10001", "01.03.2015 "));
        TScriptedDialogs dialogs;
        QStringList statuses;
        catalog.SetOnStatus([&](const QString& text) { statuses << text; });

        QCOMPARE(catalog.ImportNewEditions(), 2);

        QCOMPARE(fixture.Editions(), QStringList({"10001-RU|2015-03-01", "10001-RU|2016-03-01",
                                                  "10002-RU|1899-01-01"}));
        QCOMPARE(fixture.Rows("SELECT COUNT(*) FROM EDITIONS WHERE ID IS NULL OR ID = ''"),
                 QStringList{"0"});
        QCOMPARE(statuses, QStringList({"Imported 1/2 charts to database.",
                                        "Imported 2/2 charts to database."}));
        QCOMPARE(dialogs.Messages.size(), 1);
        QCOMPARE(dialogs.Messages.first().Text, QStringLiteral("Import edition successfuly done!"));
        QVERIFY(!fixture.Db().WriteTransaction().InTransaction());
        QVERIFY(!catalog.CanImportEditions());
        catalog.RefreshControls();
        QVERIFY(catalog.CanImportEditions());
        // The editions table was read anew: a second search finds nothing.
        QCOMPARE(catalog.dsDBEditions().RecordCount(), 3);
        catalog.CalcNewEditions();
        QCOMPARE(catalog.dsNewEditions().RecordCount(), 0);
    }

    // A row without a chart fails on the reference of EDITIONS.CHART after
    // a row that was stored: nothing of the run stays.
    void rowWithoutChart() {
        TCatalogueFixture fixture;
        TRuCatalog catalog;
        Prepare(fixture, catalog,
                Entry("10002", "01.03.2016 ") + Entry("10099", "01.03.2016 ") +
                    Entry("10001", "01.03.2016 "));
        TScriptedDialogs dialogs;
        QCOMPARE(catalog.dsNewEditions().RecordCount(), 3);

        const QStringList chain = FailureChain([&] { catalog.ImportNewEditions(); });

        QVERIFY2(chain.size() >= 2, qPrintable(chain.join('\n')));
        QCOMPARE(chain.first(), QStringLiteral("Failed to import charts publications"));
        QVERIFY2(chain.join('\n').contains(QStringLiteral("EDITIONS")),
                 qPrintable(chain.join('\n')));
        QCOMPARE(fixture.Editions(), QStringList{"10001-RU|2015-03-01"});
        QCOMPARE(catalog.dsDBEditions().RecordCount(), 2);
        QVERIFY(dialogs.Messages.isEmpty());
        QVERIFY(!fixture.Db().WriteTransaction().InTransaction());
        QVERIFY(catalog.CanImportEditions());

        // A chart the database lacks is refused by the reference.
        catalog.SetNewEditionChart(1, QStringLiteral("NONE"));
        const QStringList refused = FailureChain([&] { catalog.ImportNewEditions(); });
        QCOMPARE(refused.value(0), QStringLiteral("Failed to import charts publications"));
        QVERIFY2(refused.join('\n').contains(QStringLiteral("FK_EDITIONS_CHART")),
                 qPrintable(refused.join('\n')));
        QCOMPARE(fixture.Editions(), QStringList{"10001-RU|2015-03-01"});

        // Given a chart, the row imports with the others.
        catalog.SetNewEditionChart(1, QStringLiteral("10002-RU"));
        QCOMPARE(catalog.ImportNewEditions(), 3);
        QCOMPARE(fixture.Editions(), QStringList({"10001-RU|2015-03-01", "10001-RU|2016-03-01",
                                                  "10002-RU|2016-03-01", "10002-RU|2016-03-01"}));
    }

    // A write transaction that another command holds is refused and left
    // running.
    void writeTransactionInUse() {
        TCatalogueFixture fixture;
        TRuCatalog catalog;
        Prepare(fixture, catalog, Entry("10002", "01.03.2016 "));
        TScriptedDialogs dialogs;
        fixture.Db().WriteTransaction().StartTransaction();

        QVERIFY(!FailureChain([&] { catalog.ImportNewEditions(); }).isEmpty());

        QVERIFY(fixture.Db().WriteTransaction().InTransaction());
        fixture.Db().WriteTransaction().Rollback();
        QCOMPARE(fixture.Editions(), QStringList{"10001-RU|2015-03-01"});
        QVERIFY(dialogs.Messages.isEmpty());
    }
};

VENDRA_REGISTER_TEST(TEditionImportTest)

#include "tst_editionimport.moc"
