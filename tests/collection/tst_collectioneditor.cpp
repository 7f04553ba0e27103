/*
 * Exercises the collection editor, its chart drop-down lookups and its title filters against one
 * seeded database. TEditorSeed builds a small catalogue through TJournalFixture; Load() hands the
 * editor a connection, an admiralty and a collection in that order, after which its catalogue,
 * on-board and folio lists are open. Include, Remove and the edition and correction setters change
 * only the on-board list in memory; Save writes it through the database's write transaction, and
 * Stored/StoredIds read COLLECTION_REFS directly to check what arrived. TNoticeLog records what a
 * save shows on its busy notice.
 */
#include "TJournalFixture.h"
#include "TTestDatabase.h"
#include "TTestRegistry.h"

#include "base/EError.h"
#include "base/TException.h"
#include "collection/TChartLookup.h"
#include "collection/TCollectionEditorData.h"
#include "collection/TTitleFilter.h"
#include "platform/memtable/TMemTable.h"
#include "platform/os/TBusyIndicator.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"
#include "platform/sql/TTransaction.h"

#include <QLocale>
#include <QTest>
#include <algorithm>

namespace {

// Admiralty GB with folios 1, 2 and 10A, admiralty RU with folio 9.
// Charts: 5 (10A), 20 (2), 100 (1), 300 (1), 400 (1, withdrawn), 500 (2, not
// visible), 77 (RU). Collection A carries 100 (edition 2015, corrected to
// 123/2019), 20, 400 and the RU chart 77; collection B carries 100.
struct TEditorSeed {
    // Declared before Seed: members are built in declaration order and Seed's initializer uses
    // this database.
    TTestDatabase Database;
    TJournalFixture Seed{Database.Database()};

    TEditorSeed() {
        // AddFolio returns the folio's identifier, which AddChart takes; folio 10 with suffix "A"
        // is the one shown as "10A".
        const QString f1 = Seed.AddFolio(1), f2 = Seed.AddFolio(2),
                      f10a = Seed.AddFolio(10, QStringLiteral("A"));
        // The RU admiralty is added before its folio 9.
        Seed.AddAdmiralty(QStringLiteral("RU"));
        const QString f9 = Seed.AddFolio(9, QString(), QStringLiteral("RU"));
        // Chart identifiers are "C" plus the number, as the tests below use them.
        Seed.AddChart(5, f10a);
        Seed.AddChart(20, f2);
        Seed.AddChart(100, f1);
        Seed.AddChart(300, f1);
        Seed.AddChart(400, f1);
        Seed.AddChart(500, f2);
        Seed.AddChart(77, f9);
        // Edition identifiers come out as chart and date, e.g. C100 on 2015-06-03 gives
        // E100-20150603.
        Seed.AddEdition(QStringLiteral("C100"), QDate(2015, 6, 3));
        Seed.AddEdition(QStringLiteral("C100"), QDate(2019, 1, 1));
        Seed.AddEdition(QStringLiteral("C20"), QDate(2018, 2, 2));
        // Notice 123 of 2019 is shown as "123/2019" and referred to as N1 below.
        Seed.AddNotice(2019, 5, QStringLiteral("123"), {QStringLiteral("C100")}); // N1
        Seed.AddNotice(2020, 10, QStringLiteral("45"), {QStringLiteral("C100")}); // N2
        Seed.AddNotice(2020, 10, QStringLiteral("46"), {QStringLiteral("C20")});  // N3
        // All the Add calls take effect here; the UPDATE statements below change the imported
        // rows.
        Seed.Import();
        // C400 becomes withdrawn and C500 invisible after import, so the catalogue leaves both
        // out.
        Seed.Execute(QStringLiteral("UPDATE CHARTS SET TERMINATED = 1 WHERE ID = 'C400'"));
        Seed.Execute(QStringLiteral("UPDATE CHARTS SET VISIBLE = 0 WHERE ID = 'C500'"));
        // Collection A is the only one with a correction; C77 belongs to RU and never appears in
        // the GB lists.
        Seed.OnBoard(QStringLiteral("A"), QStringLiteral("C100"), QStringLiteral("E100-20150603"),
                     QStringLiteral("N1"));
        Seed.OnBoard(QStringLiteral("A"), QStringLiteral("C20"), QString());
        Seed.OnBoard(QStringLiteral("A"), QStringLiteral("C400"), QString());
        Seed.OnBoard(QStringLiteral("A"), QStringLiteral("C77"), QString());
        Seed.OnBoard(QStringLiteral("B"), QStringLiteral("C100"), QStringLiteral("E100-20190101"));
    }

    TDatabase& Db() { return Database.Database(); }

    // An editor loaded on collection A (or another) of admiralty GB.
    void Load(TCollectionEditorData& data, const QString& collection = QStringLiteral("A")) {
        data.SetDataBase(&Db());
        data.SetAdmiralty(TJournalFixture::kAdmiralty);
        data.SetCollection(collection);
    }

    // The stored references of a collection, "chart|edition|corrected to",
    // sorted; "<null>" for none.
    QStringList Stored(const QString& collection) {
        // COALESCE writes NULL as "<null>", so a cleared edition stays distinct from an empty one.
        TQuery query(
            Db(), Db().ReadTransaction(),
            QStringLiteral(
                "SELECT CHART, COALESCE(EDITION, '<null>'), COALESCE(CORRECTED_TO, '<null>') "
                "FROM COLLECTION_REFS WHERE COLLECTION = :C"));
        query.SetParam(QStringLiteral("C"), collection);
        QStringList rows;
        for (query.ExecQuery(); !query.Eof(); query.Next())
            rows << QStringLiteral("%1|%2|%3")
                        .arg(query.Value(0).toString(), query.Value(1).toString(),
                             query.Value(2).toString());
        // Sorted because the database promises no row order.
        rows.sort();
        return rows;
    }

    // "chart=reference id" of the stored references of a collection, sorted.
    QStringList StoredIds(const QString& collection) {
        TQuery query(Db(), Db().ReadTransaction(),
                     QStringLiteral("SELECT CHART, ID FROM COLLECTION_REFS WHERE COLLECTION = :C"));
        query.SetParam(QStringLiteral("C"), collection);
        QStringList rows;
        for (query.ExecQuery(); !query.Eof(); query.Next())
            rows << query.Value(0).toString() + QLatin1Char('=') + query.Value(1).toString();
        rows.sort();
        return rows;
    }

    qint64 IdentifiersMade() {
        // GEN_ID with step 0 reads the generator's current value without moving it, so a test can
        // count how many identifiers were drawn.
        return Seed.Scalar(QStringLiteral("SELECT GEN_ID(G_IDENTIFIER, 0) FROM RDB$DATABASE"))
            .toLongLong();
    }
};

// The columns the user sees in the on-board list.
const QStringList kShown{QStringLiteral("CHART_NO"), QStringLiteral("FOLIO_NO"),
                         QStringLiteral("PUBLISHED"), QStringLiteral("CORRECTEDTO_NO"),
                         QStringLiteral("TERMINATED")};

QStringList Sorted(QStringList rows) {
    rows.sort();
    return rows;
}

// The rows of a table as the fixture writes them; every row, also those its
// filter hides, when all is set.
QStringList Rows(TMemTable& table, const QStringList& fields, bool all = false) {
    // The filter state is remembered and restored, so reading every row leaves the list filtered
    // as the test set it.
    const bool filtered = table.Filtered();
    if (all)
        table.SetFiltered(false);
    const QStringList rows = TJournalFixture::Rows(table, fields);
    if (all)
        table.SetFiltered(filtered);
    return rows;
}

// Makes the first row whose field holds the value current, and reports a failure when no row does.
void SelectRow(TMemTable& table, const QString& field, const QString& value) {
    for (int r = 0; r < table.RecordCount(); ++r)
        if (table.RecordValue(r, table.FieldIndex(field)).toString() == value) {
            table.SetRecNo(r);
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no row with %1 = %2").arg(field, value)));
}

// Records what a busy notice was asked to show.
struct TNoticeLog : TBusyIndicator {
    QStringList Shown;
    qint64 LastDone = -1;
    qint64 LastTotal = -1;
    bool Up = false;
    void Show(const QString& caption) override {
        Shown << caption;
        Up = true;
    }
    void Progress(qint64 done, qint64 total) override {
        LastDone = done;
        LastTotal = total;
    }
    void Hide() override { Up = false; }
};

} // namespace

// Tests the collection editor data, the chart lookups and the title filter on the seed above.
class TCollectionEditorTest : public QObject {
    Q_OBJECT

  private slots:
    // The catalogue offers the admiralty's visible charts in force in
    // chart-number order; the on-board list holds the collection's charts of
    // the admiralty, withdrawn ones marked; the folio list is the
    // admiralty's.
    void loadsTheAdmiraltysLists() {
        // The catalogue leaves out C400 (withdrawn), C500 (not visible) and C77 (RU), and orders
        // the rest by chart number.
        TEditorSeed seed;
        TCollectionEditorData data;
        seed.Load(data);
        QVERIFY(data.Loaded());
        QCOMPARE(
            Rows(data.Catalog(), {QStringLiteral("CHART_ID"), QStringLiteral("CHART_NO"),
                                  QStringLiteral("FOLIO_NO"), QStringLiteral("CHART_CAPTION")}),
            QStringList({"C5|5|10A|Chart C5", "C20|20|2|Chart C20", "C100|100|1|Chart C100",
                         "C300|300|1|Chart C300"}));
        // C77 is missing because it belongs to RU; "-" stands for no edition or correction, the
        // edition is shown by its publication date and the correction as "123/2019", and C400 is
        // marked YES.
        QCOMPARE(Sorted(Rows(data.OnBoard(), kShown)),
                 QStringList({"100|1|2015-06-03|123/2019|", "20|2|-|-|", "400|1|-|-|YES"}));
        // REF_ID carries the identifier of the stored reference.
        QCOMPARE(
            Sorted(
                Rows(data.OnBoard(), {QStringLiteral("CHART_ID"), QStringLiteral("REF_ID"),
                                      QStringLiteral("COLLECTION_ID"), QStringLiteral("EDITION_ID"),
                                      QStringLiteral("CORRECTED_TO")})),
            Sorted({QStringLiteral("C100|%1|A|E100-20150603|N1")
                        .arg(seed.Seed.CollectionRef("A", "C100")),
                    QStringLiteral("C20|%1|A|-|-").arg(seed.Seed.CollectionRef("A", "C20")),
                    QStringLiteral("C400|%1|A|-|-").arg(seed.Seed.CollectionRef("A", "C400"))}));
        // Folios come in natural order, 10A after 2.
        QCOMPARE(Rows(data.Folios(), {QStringLiteral("FOLIO_NO")}), QStringList({"1", "2", "10A"}));
        // The editor writes through the database's own write transaction.
        QCOMPARE(data.UpdateTransaction(), &seed.Db().WriteTransaction());
    }

    // Loading needs a connection, an admiralty and a collection, and no
    // other operation holding the write transaction; a load that does not
    // complete leaves every list closed.
    void loadingNeedsEverything_data() {
        // Each row takes away one condition of loading after a complete load.
        QTest::addColumn<QString>("missing"); // "connection", "admiralty", "collection", "writing"
        QTest::addColumn<QString>("failure");
        // An empty failure means no exception: only the busy write transaction raises one.
        QTest::newRow("no connection") << "connection"
                                       << "";
        QTest::newRow("no admiralty") << "admiralty"
                                      << "";
        QTest::newRow("no collection") << "collection"
                                       << "";
        QTest::newRow("write transaction active") << "writing"
                                                  << "DataBase already used for writing!";
    }
    void loadingNeedsEverything() {
        QFETCH(QString, missing);
        QFETCH(QString, failure);
        TEditorSeed seed;
        TCollectionEditorData data;
        seed.Load(data);
        QVERIFY(data.Loaded());
        QString message;
        try {
            // With the connection closed, a refresh cannot reload.
            if (missing == "connection") {
                seed.Db().Close();
                data.RefreshDataSet();
            } else if (missing == "admiralty") {
                data.SetAdmiralty(QString());
            } else if (missing == "collection") {
                data.SetCollection(QString());
            } else {
                // Another operation now holds the write transaction when the refresh runs.
                seed.Db().WriteTransaction().StartTransaction();
                data.RefreshDataSet();
            }
        } catch (const TException& e) {
            message = e.Message();
        }
        // Missing connection, admiralty or collection fail silently; only the busy case carries a
        // message.
        QCOMPARE(message, failure);
        QVERIFY(!data.Loaded());
        QVERIFY(!data.Catalog().Active());
        QVERIFY(!data.OnBoard().Active());
        QVERIFY(!data.Folios().Active());
        // The other operation's transaction is left open by the failed load, and the test rolls it
        // back itself.
        if (missing == "writing") {
            QVERIFY(
                seed.Db().WriteTransaction().InTransaction()); // the other operation's, untouched
            seed.Db().WriteTransaction().Rollback();
        }
    }

    // Setting the value already held keeps the lists as they are (local
    // changes included); another value reloads. Identifiers are cut to 20.
    void settingAPropertyReloadsOnlyOnChange() {
        TEditorSeed seed;
        TCollectionEditorData data;
        seed.Load(data);
        // C20 is removed only locally, so a reload would bring it back.
        SelectRow(data.OnBoard(), QStringLiteral("CHART_ID"), QStringLiteral("C20"));
        data.Remove();
        // The same three values again: with no reload the list keeps its local removal, two rows.
        data.SetCollection(QStringLiteral("A"));
        data.SetAdmiralty(TJournalFixture::kAdmiralty);
        data.SetDataBase(&seed.Db());
        QCOMPARE(data.OnBoard().RecordCount(), 2);
        data.SetCollection(QStringLiteral("B"));
        QCOMPARE(Rows(data.OnBoard(), {QStringLiteral("CHART_ID"), QStringLiteral("EDITION_ID")}),
                 QStringList({"C100|E100-20190101"}));
        // 21 characters are cut to 20, "A" plus 19 'x'; no such collection exists, so the list is
        // empty.
        data.SetCollection(QStringLiteral("A") + QString(20, QLatin1Char('x')));
        QCOMPARE(data.Collection(), QStringLiteral("A") + QString(19, QLatin1Char('x')));
        QCOMPARE(data.OnBoard().RecordCount(), 0);
        // Back to A: a real change of value reloads from the database, undoing the earlier local
        // removal.
        data.SetCollection(QStringLiteral("A"));
        QCOMPARE(data.OnBoard().RecordCount(), 3);
    }

    // Including adds the catalogue's current chart with a new reference and
    // nothing else; a chart already on board, also one that the filter
    // hides, changes nothing and asks the database for no identifier.
    void include_data() {
        // The on-board chart to include, the text of the title filter on FOLIO_NO, and whether
        // Include() should add a row.
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QString>("folioFilter"); // the on-board list's title filter on "Folio No"
        QTest::addColumn<bool>("added");
        QTest::newRow("a chart not on board") << "C300"
                                              << "" << true;
        // C5 lies on folio 10A, which does not contain "2", so the new row is hidden once added.
        QTest::newRow("while filtered, a chart the filter hides") << "C5"
                                                                  << "2" << true;
        QTest::newRow("a chart on board") << "C100"
                                          << "" << false;
        // C100 is on folio 1, hidden by the filter, and is still found as already on board.
        QTest::newRow("a chart on board that the filter hides") << "C100"
                                                                << "2" << false;
    }
    void include() {
        QFETCH(QString, chart);
        QFETCH(QString, folioFilter);
        QFETCH(bool, added);
        TEditorSeed seed;
        TCollectionEditorData data;
        seed.Load(data);
        // An empty text sets no condition, leaving the list unfiltered.
        data.OnBoardFilter().SetText(QStringLiteral("FOLIO_NO"), folioFilter);
        const QStringList before = Sorted(Rows(data.OnBoard(), {QStringLiteral("CHART_ID")}, true));
        const QStringList visibleBefore = Rows(data.OnBoard(), {QStringLiteral("CHART_ID")});
        // The generator's value before including, to count the identifiers drawn.
        const qint64 made = seed.IdentifiersMade();
        SelectRow(data.Catalog(), QStringLiteral("CHART_ID"), chart);

        // Include() reports whether it added a row.
        QCOMPARE(data.Include(), added);

        // One identifier is drawn only when a row is added; a chart already on board draws none.
        QCOMPARE(seed.IdentifiersMade(), made + (added ? 1 : 0));
        // Including leaves the filter as it was.
        QCOMPARE(data.OnBoard().Filtered(), !folioFilter.isEmpty());
        const QStringList all =
            Rows(data.OnBoard(),
                 {QStringLiteral("CHART_ID"), QStringLiteral("COLLECTION_ID"),
                  QStringLiteral("CHART_NUMBER"), QStringLiteral("CHART_NO"),
                  QStringLiteral("FOLIO_NUMBER"), QStringLiteral("FOLIO_SUFFIX"),
                  QStringLiteral("FOLIO_NO"), QStringLiteral("EDITION_ID"),
                  QStringLiteral("PUBLISHED"), QStringLiteral("CORRECTED_TO"),
                  QStringLiteral("CORRECTEDTO_NO"), QStringLiteral("TERMINATED")},
                 true);
        if (!added) {
            QCOMPARE(Sorted(Rows(data.OnBoard(), {QStringLiteral("CHART_ID")}, true)), before);
            QCOMPARE(Rows(data.OnBoard(), {QStringLiteral("CHART_ID")}), visibleBefore);
            return;
        }
        QCOMPARE(all.size(), before.size() + 1);
        // The new row is chart 300, folio number 1 with no suffix shown as "1", and no edition,
        // correction or withdrawal; C5 shows folio 10 with suffix A as "10A".
        const QString expected = chart == "C300" ? QStringLiteral("C300|A|300|300|1||1|-|-|-|-|")
                                                 : QStringLiteral("C5|A|5|5|10|A|10A|-|-|-|-|");
        QVERIFY2(all.contains(expected), qPrintable(all.join(QLatin1Char('\n'))));
        // The new reference identifier is the database's next one.
        data.OnBoard().SetFiltered(false);
        SelectRow(data.OnBoard(), QStringLiteral("CHART_ID"), chart);
        // REF_ID is "L" followed by the generator's next value padded to 12 digits; if made is 41,
        // the last 12 characters are "000000000042".
        QVERIFY(data.OnBoard().AsString(QStringLiteral("REF_ID")).startsWith(QLatin1Char('L')));
        QCOMPARE(data.OnBoard().AsString(QStringLiteral("REF_ID")).right(12),
                 QStringLiteral("%1").arg(made + 1, 12, 10, QLatin1Char('0')));
        // A still stores C100, C20, C400 and C77: including writes nothing to the database.
        QCOMPARE(seed.Stored("A").size(), 4); // nothing written before Save
    }

    // A chart that cannot be added leaves the list as it was, with the
    // failure the user sees and its cause.
    void includeFailures_data() {
        QTest::addColumn<QString>("breakage"); // "connection", "list"
        QTest::addColumn<QString>("message");
        // With the connection closed, no new identifier can be drawn.
        QTest::newRow("no connection for a new identifier") << "connection"
                                                            << "New id value can not be generated!";
        // With the on-board list closed, the row cannot be inserted.
        QTest::newRow("the row cannot be inserted")
            << "list"
            << "Chart \"300\" can not be added to the collection!";
    }
    void includeFailures() {
        QFETCH(QString, breakage);
        QFETCH(QString, message);
        TEditorSeed seed;
        TCollectionEditorData data;
        seed.Load(data);
        SelectRow(data.Catalog(), QStringLiteral("CHART_ID"), QStringLiteral("C300"));
        // Either the connection or the on-board list is broken before including C300.
        if (breakage == "connection")
            seed.Db().Close();
        else
            data.OnBoard().Close();
        try {
            data.Include();
            QFAIL("including succeeded");
        } catch (const TException& e) {
            QCOMPARE(e.Message(), message);
            if (breakage == "list") {
                try {
                    // The cause is the list's own error about the closed dataset.
                    std::rethrow_exception(e.Previous());
                } catch (const EError& cause) {
                    QCOMPARE(cause.Message(),
                             QStringLiteral("Cannot perform this operation on a closed dataset"));
                }
            }
        }
        // After the failed identifier the list still holds its three charts.
        if (breakage == "connection")
            QCOMPARE(Sorted(Rows(data.OnBoard(), {QStringLiteral("CHART_ID")})),
                     QStringList({"C100", "C20", "C400"}));
        // No failed insert is left in edit state.
        QVERIFY(!data.OnBoard().Editing());
    }

    // Save replaces the collection's references of this admiralty by the
    // list, keeping each loaded reference's identifier; references to other
    // admiralties' charts and other collections stay.
    void save_data() {
        QTest::addColumn<QStringList>("remove");
        QTest::addColumn<QStringList>("include");
        QTest::addColumn<QStringList>("storedA");
        // C77, of the RU admiralty, survives every row because Save replaces only this admiralty's
        // references.
        QTest::newRow("unchanged") << QStringList() << QStringList()
                                   << QStringList({"C100|E100-20150603|N1", "C20|<null>|<null>",
                                                   "C400|<null>|<null>", "C77|<null>|<null>"});
        QTest::newRow("one removed, one added without edition or correction")
            << QStringList({"C20"}) << QStringList({"C300"})
            << QStringList({"C100|E100-20150603|N1", "C300|<null>|<null>", "C400|<null>|<null>",
                            "C77|<null>|<null>"});
        // Removing every GB chart leaves only C77 stored for A.
        QTest::newRow("every chart removed") << QStringList({"C100", "C20", "C400"})
                                             << QStringList() << QStringList({"C77|<null>|<null>"});
    }
    void save() {
        QFETCH(QStringList, remove);
        QFETCH(QStringList, include);
        QFETCH(QStringList, storedA);
        TEditorSeed seed;
        // The identifiers as stored before the editor loads, to check them after Save.
        const QStringList kept = seed.StoredIds("A");
        TCollectionEditorData data;
        seed.Load(data);
        for (const QString& chart : remove) {
            SelectRow(data.OnBoard(), QStringLiteral("CHART_ID"), chart);
            data.Remove();
        }
        for (const QString& chart : include) {
            SelectRow(data.Catalog(), QStringLiteral("CHART_ID"), chart);
            QVERIFY(data.Include());
        }
        TNoticeLog notice;
        data.Save(&notice);
        // The notice is shown once, hidden again, and its last progress reports all rows done.
        QCOMPARE(notice.Shown, QStringList({"SAVING..."}));
        QVERIFY(!notice.Up);
        QCOMPARE(notice.LastDone, notice.LastTotal);
        // Save ends its own transaction.
        QVERIFY(!seed.Db().WriteTransaction().InTransaction());
        QCOMPARE(seed.Stored("A"), storedA);
        QCOMPARE(seed.Stored("B"), QStringList({"C100|E100-20190101|<null>"}));
        // Loaded references keep their identifiers; new ones take the list's.
        const QStringList ids = seed.StoredIds("A");
        // Each kept "chart=id" pair remains unless its chart was removed; the part before '=' is
        // the chart.
        for (const QString& id : kept)
            QCOMPARE(ids.contains(id), !remove.contains(id.section(QLatin1Char('='), 0, 0)));
        // Included charts are stored under the REF_ID the list gave them.
        for (const QString& chart : include) {
            SelectRow(data.OnBoard(), QStringLiteral("CHART_ID"), chart);
            QVERIFY(ids.contains(chart + QLatin1Char('=') +
                                 data.OnBoard().AsString(QStringLiteral("REF_ID"))));
        }
        // What was saved is what a fresh load shows.
        const QStringList shown = Sorted(Rows(data.OnBoard(), kShown));
        // Reloading from the database must show the same rows the list showed before it.
        data.RefreshCollection();
        QCOMPARE(Sorted(Rows(data.OnBoard(), kShown)), shown);
    }

    // The edition and the correction of the current row, chosen or cleared,
    // are shown at once and stored by Save; a cleared edition is stored as
    // none.
    void editionAndCorrection_data() {
        // Which change is made to C100: a newer edition, a cleared edition, or a later correction.
        QTest::addColumn<QString>("change"); // "edition", "clear", "correction"
        QTest::addColumn<QString>("shown"); // CHART_NO|FOLIO_NO|PUBLISHED|CORRECTEDTO_NO|TERMINATED
        QTest::addColumn<QString>("stored"); // chart|edition|corrected to
        // SetEdition takes the edition's identifier and date; the date is what PUBLISHED shows at
        // once.
        QTest::newRow("newer edition") << "edition"
                                       << "100|1|2019-01-01|123/2019|"
                                       << "C100|E100-20190101|N1";
        // A cleared edition shows "-" and is stored as NULL.
        QTest::newRow("edition cleared") << "clear"
                                         << "100|1|-|123/2019|"
                                         << "C100|<null>|N1";
        // The correction is given by notice identifier and caption, here N2 shown as "45/2020".
        QTest::newRow("corrected to a later notice") << "correction"
                                                     << "100|1|2015-06-03|45/2020|"
                                                     << "C100|E100-20150603|N2";
    }
    void editionAndCorrection() {
        QFETCH(QString, change);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        TEditorSeed seed;
        TCollectionEditorData data;
        seed.Load(data);
        SelectRow(data.OnBoard(), QStringLiteral("CHART_ID"), QStringLiteral("C100"));
        if (change == "edition")
            data.SetEdition(QStringLiteral("E100-20190101"), QDate(2019, 1, 1));
        else if (change == "clear")
            data.ClearEdition();
        else
            data.SetCorrectedTo(QStringLiteral("N2"), QStringLiteral("45/2020"));
        // Each setter posts its change at once, leaves no edit open, and keeps C100 current.
        QVERIFY(!data.OnBoard().Editing());
        QCOMPARE(data.OnBoard().AsString(QStringLiteral("CHART_ID")), QStringLiteral("C100"));
        QVERIFY(Rows(data.OnBoard(), kShown).contains(shown));
        // The cleared field holds an empty QString, not a date or identifier.
        if (change == "clear")
            QCOMPARE(data.OnBoard().Value(QStringLiteral("EDITION_ID")), QVariant(QString()));
        data.Save();
        QVERIFY(seed.Stored("A").contains(stored));
        // A fresh load must show what the editor showed before saving.
        data.RefreshCollection();
        QVERIFY(Rows(data.OnBoard(), kShown).contains(shown));
    }

    // Saving while the list is filtered saves every row, the hidden ones
    // too, and the filter and the current row are as before afterwards.
    void saveOfAFilteredList() {
        TEditorSeed seed;
        TCollectionEditorData data;
        seed.Load(data);
        SelectRow(data.Catalog(), QStringLiteral("CHART_ID"), QStringLiteral("C300"));
        QVERIFY(data.Include());
        // "00" on CHART_NO keeps 100, 300 and 400, and hides 5 and 20.
        data.OnBoardFilter().SetText(QStringLiteral("CHART_NO"), QStringLiteral("00"));
        SelectRow(data.OnBoard(), QStringLiteral("CHART_ID"), QStringLiteral("C300"));
        SelectRow(data.Catalog(), QStringLiteral("CHART_ID"), QStringLiteral("C5"));
        // C5 does not contain "00", so it is added hidden.
        QVERIFY(data.Include()); // chart 5: hidden by the filter
        // C400 is made current to check that saving keeps the current row.
        SelectRow(data.OnBoard(), QStringLiteral("CHART_ID"), QStringLiteral("C400"));
        const QString filter = data.OnBoard().Filter();
        const QStringList visible = Rows(data.OnBoard(), {QStringLiteral("CHART_ID")});
        QCOMPARE(Sorted(visible), QStringList({"C100", "C300", "C400"}));

        data.Save();

        // All six references are stored, including the hidden C20 and C5, and C77 from RU.
        QCOMPARE(seed.Stored("A"),
                 QStringList({"C100|E100-20150603|N1", "C20|<null>|<null>", "C300|<null>|<null>",
                              "C400|<null>|<null>", "C5|<null>|<null>", "C77|<null>|<null>"}));
        // The filter, its visible rows and the current row are restored after the save.
        QVERIFY(data.OnBoard().Filtered());
        QCOMPARE(data.OnBoard().Filter(), filter);
        QCOMPARE(Rows(data.OnBoard(), {QStringLiteral("CHART_ID")}), visible);
        QCOMPARE(data.OnBoard().AsString(QStringLiteral("CHART_ID")), QStringLiteral("C400"));
    }

    // A save that fails on the third row stores nothing of it: the clearing
    // and the rows before are rolled back, the engine's error comes out
    // unchanged, and the list keeps the user's edits for another try.
    void saveFailureRollsEverythingBack() {
        TEditorSeed seed;
        TCollectionEditorData data;
        seed.Load(data);
        const QStringList before = seed.Stored("A");
        SelectRow(data.Catalog(), QStringLiteral("CHART_ID"), QStringLiteral("C300"));
        QVERIFY(data.Include());
        // The filter leaves only C400 visible, so the save must write rows the user cannot see.
        data.OnBoardFilter().SetText(QStringLiteral("TERMINATED"), QStringLiteral("YES"));
        // The third row names a collection that does not exist: its reference
        // breaks the foreign key.
        TMemTable& onBoard = data.OnBoard();
        // Unfiltered so the third record can be reached by number; the four charts C100, C20, C400
        // and C300 satisfy the check below.
        onBoard.SetFiltered(false);
        QVERIFY(onBoard.RecordCount() >= 3);
        onBoard.SetRecNo(2);
        const QString third = onBoard.AsString(QStringLiteral("CHART_ID"));
        onBoard.Edit();
        // No collection "NO SUCH" exists, so this row breaks the foreign key when it is written.
        onBoard.SetValue(QStringLiteral("COLLECTION_ID"), QStringLiteral("NO SUCH"));
        onBoard.Post();
        onBoard.SetFiltered(true);
        const QStringList all = Sorted(Rows(onBoard, {QStringLiteral("CHART_ID")}, true));

        TNoticeLog notice;
        try {
            data.Save(&notice);
            QFAIL("the save succeeded");
        } catch (const EError& e) {
            // The engine's own error comes through, naming the broken constraint.
            QVERIFY2(e.Message().contains(QStringLiteral("FK_COLLECTION_REFS_COLLECTION")),
                     qPrintable(e.Message()));
        }
        // Progress reached two rows before the third failed, and the notice was still hidden.
        QCOMPARE(notice.LastDone, 2); // two rows went in before the third failed
        QVERIFY(!notice.Up);
        QVERIFY(!seed.Db().WriteTransaction().InTransaction());
        // Nothing stored changed: the clearing and the two written rows were rolled back.
        QCOMPARE(seed.Stored("A"), before);
        // The list keeps every row with the user's edits, filtered as before.
        QCOMPARE(Sorted(Rows(onBoard, {QStringLiteral("CHART_ID")}, true)), all);
        QVERIFY(onBoard.Filtered());
        QCOMPARE(Rows(onBoard, {QStringLiteral("CHART_ID")}), QStringList({"C400"}));

        // Put right, the same list saves.
        onBoard.SetFiltered(false);
        // The same row is repaired in the list; the next save succeeds with one more reference,
        // C300.
        SelectRow(onBoard, QStringLiteral("CHART_ID"), third);
        onBoard.Edit();
        onBoard.SetValue(QStringLiteral("COLLECTION_ID"), QStringLiteral("A"));
        onBoard.Post();
        data.Save();
        QCOMPARE(seed.Stored("A").size(), before.size() + 1);
    }

    // The editor writes only through the write transaction it starts itself:
    // it refuses while another operation holds it and leaves that one alone;
    // closing the editor rolls an active one back.
    void writeTransactionInUse() {
        TEditorSeed seed;
        TCollectionEditorData data;
        seed.Load(data);
        // C20 is removed locally before another operation takes the write transaction.
        SelectRow(data.OnBoard(), QStringLiteral("CHART_ID"), QStringLiteral("C20"));
        data.Remove();
        TTransaction& write = seed.Db().WriteTransaction();
        write.StartTransaction();
        // Another operation deletes B's references inside the shared write transaction.
        TQuery other(seed.Db(), write,
                     QStringLiteral("DELETE FROM COLLECTION_REFS WHERE COLLECTION = 'B'"));
        other.ExecQuery();
        try {
            data.Save();
            QFAIL("saved while the write transaction was in use");
        } catch (const TException& e) {
            QCOMPARE(e.Message(), QStringLiteral("DataBase already used for writing!"));
        }
        // The refused save leaves that transaction open and the local removal in the list.
        QVERIFY(write.InTransaction());
        QCOMPARE(data.OnBoard().RecordCount(), 2);

        // Releasing rolls back whatever write transaction is active, even one the editor did not
        // start: B's deleted reference comes back.
        data.ReleaseWriteTransaction();
        QVERIFY(!write.InTransaction());
        QCOMPARE(seed.Stored("B").size(), 1); // the other operation's change is gone
        QCOMPARE(seed.Stored("A").size(), 4); // and the editor wrote nothing
        // A second release with nothing active raises nothing.
        data.ReleaseWriteTransaction();       // nothing to do: no failure
        // Now free, the save writes the list: A loses C20 and keeps three references.
        data.Save();
        QCOMPARE(seed.Stored("A").size(), 3);
    }

    // Without a connection, or without a loaded list, Save writes nothing.
    void saveWithoutAListWritesNothing_data() {
        QTest::addColumn<QString>("state"); // "no connection", "not loaded"
        QTest::newRow("no connection") << "no connection";
        QTest::newRow("not loaded") << "not loaded";
    }
    void saveWithoutAListWritesNothing() {
        QFETCH(QString, state);
        TEditorSeed seed;
        TCollectionEditorData data;
        // No connection is given here: the editor has an admiralty and a collection but no lists.
        if (state == "no connection") {
            data.SetAdmiralty(TJournalFixture::kAdmiralty);
            data.SetCollection(QStringLiteral("A"));
        } else {
            seed.Load(data);
            // The busy transaction makes SetCollection throw, leaving the editor unloaded.
            seed.Db().WriteTransaction().StartTransaction();
            QVERIFY_THROWS_EXCEPTION(TException, data.SetCollection(QStringLiteral("B")));
            seed.Db().WriteTransaction().Rollback();
        }
        TNoticeLog notice;
        // Even with nothing to write, Save shows its notice and hides it again.
        data.Save(&notice);
        QCOMPARE(notice.Shown, QStringList({"SAVING..."}));
        QVERIFY(!notice.Up);
        QCOMPARE(seed.Stored("A").size(), 4);
        QCOMPARE(seed.Stored("B").size(), 1);
    }

    // Title clicks sort on the column's keys; a second click on the same
    // column turns the order round; other columns do not sort.
    void sortByTitle_data() {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("order"); // CHART_ID after the last click
        QTest::addColumn<bool>("descending");
        // Chart numbers sort as numbers, 5 before 20 before 100.
        QTest::newRow("chart number")
            << QStringList({"CHART_NO"}) << QStringList({"C5", "C20", "C100", "C300", "C400"})
            << false;
        // A second click on the same column reverses the order and sets descending.
        QTest::newRow("chart number twice")
            << QStringList({"CHART_NO", "CHART_NO"})
            << QStringList({"C400", "C300", "C100", "C20", "C5"}) << true;
        // Folio 1 (100, 300, 400), then folio 2 (20), then 10A (5), charts by number within each
        // folio.
        QTest::newRow("folio, then chart")
            << QStringList({"FOLIO_NO"}) << QStringList({"C100", "C300", "C400", "C20", "C5"})
            << false;
        // Charts in force first, by folio, then the withdrawn C400.
        QTest::newRow("withdrawn last, then folio")
            << QStringList({"TERMINATED"}) << QStringList({"C100", "C300", "C20", "C5", "C400"})
            << false;
        // A new column after two clicks starts ascending again.
        QTest::newRow("another column after two clicks sorts ascending")
            << QStringList({"CHART_NO", "CHART_NO", "TERMINATED"})
            << QStringList({"C100", "C300", "C20", "C5", "C400"}) << false;
        // PUBLISHED has no sort keys: the click returns false and the earlier order stays.
        QTest::newRow("a column without keys changes nothing")
            << QStringList({"CHART_NO", "PUBLISHED"})
            << QStringList({"C5", "C20", "C100", "C300", "C400"}) << false;
    }
    void sortByTitle() {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, order);
        QFETCH(bool, descending);
        TEditorSeed seed;
        TCollectionEditorData data;
        seed.Load(data);
        // C5 and C300 are added so five rows take part in the sort.
        for (const QString chart : {QStringLiteral("C5"), QStringLiteral("C300")}) {
            SelectRow(data.Catalog(), QStringLiteral("CHART_ID"), chart);
            QVERIFY(data.Include());
        }
        // C20 is made current to check that sorting keeps the current row.
        SelectRow(data.OnBoard(), QStringLiteral("CHART_ID"), QStringLiteral("C20"));
        for (const QString& click : clicks)
            QCOMPARE(data.SortByTitle(click), !TCollectionEditorData::SortKeys(click).isEmpty());
        QCOMPARE(Rows(data.OnBoard(), {QStringLiteral("CHART_ID")}), order);
        QCOMPARE(data.SortDescending(), descending);
        QCOMPARE(data.OnBoard().AsString(QStringLiteral("CHART_ID")), QStringLiteral("C20"));
    }

    // The drop-down lists: a chart's editions newest first, the notices
    // affecting it newest issue first; a list follows another chart or
    // connection only when it was open, and the same chart keeps the rows it
    // has.
    void chartLookups() {
        TEditorSeed seed;
        TChartLookup editions(TChartLookup::EditionsStatement());
        TChartLookup notes(TChartLookup::NotesStatement());
        // Opening without a connection leaves the lookup inactive.
        editions.SetChart(QStringLiteral("C100"));
        editions.Open();
        QVERIFY(!editions.Active()); // no connection yet
        editions.SetDataBase(&seed.Db());
        notes.SetDataBase(&seed.Db());
        // Setting a chart on a closed lookup does not open it.
        notes.SetChart(QStringLiteral("C100"));
        QVERIFY(!notes.Active());
        editions.Open();
        notes.Open();
        // Editions come newest first.
        QCOMPARE(Rows(editions.Rows(), {QStringLiteral("ID"), QStringLiteral("PUBLISHED")}),
                 QStringList({"E100-20190101|2019-01-01", "E100-20150603|2015-06-03"}));
        // Notices affecting C100 come newest issue first; N3 affects only C20.
        QCOMPARE(Rows(notes.Rows(), {QStringLiteral("ID"), QStringLiteral("CAPTION")}),
                 QStringList({"N2|45/2020", "N1|123/2019"}));

        // A third edition of C100 is stored while the lookup is open.
        seed.Seed.AddEdition(QStringLiteral("C100"), QDate(2021, 3, 4));
        seed.Seed.Import();
        // The same chart again keeps the rows already read: still two.
        editions.SetChart(QStringLiteral("C100"));
        QCOMPARE(editions.Rows().RecordCount(), 2);
        // Another chart on an open lookup requeries it.
        editions.SetChart(QStringLiteral("C20"));
        QVERIFY(editions.Active());
        QCOMPARE(Rows(editions.Rows(), {QStringLiteral("ID")}), QStringList({"E20-20180202"}));
        // A closed lookup stays closed when the chart changes.
        editions.Close();
        editions.SetChart(QStringLiteral("C100"));
        QVERIFY(!editions.Active());
        // Reopened, it reads all three editions.
        editions.Open();
        QCOMPARE(Rows(editions.Rows(), {QStringLiteral("ID")}),
                 QStringList({"E100-20210304", "E100-20190101", "E100-20150603"}));
        // Dropping the connection closes the lookup.
        editions.SetDataBase(nullptr);
        QVERIFY(!editions.Active());
    }

    // Title filter cells: a text column keeps the rows whose text contains
    // the cell's text, in any letter case; a number or date column keeps the
    // rows holding that value, and a text that is no such value keeps none.
    void titleFilterExpression_data() {
        // The column, the text typed into its filter cell, the expression built from it, and the
        // charts left visible.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QStringList>("charts");
        // The date in the locale's short format, as the list shows it.
        const QString shortDate = QLocale().toString(QDate(2015, 6, 3), QLocale::ShortFormat);
        // Folios "1" of C100 and C400 contain "1"; folio "2" of C20 does not.
        QTest::newRow("text") << "FOLIO_NO"
                              << "1"
                              << "[FOLIO_NO] containing '1'" << QStringList({"C100", "C400"});
        // The quote is doubled inside the expression; no folio contains "1'".
        QTest::newRow("text with a quote") << "FOLIO_NO"
                                           << "1'"
                                           << "[FOLIO_NO] containing '1'''" << QStringList();
        QTest::newRow("text inside a value")
            << "CORRECTEDTO_NO"
            << "23/20"
            << "[CORRECTEDTO_NO] containing '23/20'" << QStringList({"C100"});
        // "yE" matches "YES" since the comparison ignores letter case.
        QTest::newRow("text in another letter case")
            << "TERMINATED"
            << "yE"
            << "[TERMINATED] containing 'yE'" << QStringList({"C400"});
        // C77 contains "7" but is not in the GB list.
        QTest::newRow("text no value contains") << "CHART_NO"
                                                << "7"
                                                << "[CHART_NO] containing '7'" << QStringList();
        // The text is trimmed and compared as a number.
        QTest::newRow("number") << "CHART_NUMBER"
                                << " 20 "
                                << "[CHART_NUMBER] = 20" << QStringList({"C20"});
        // A text that is no number gives "false": the list is filtered and keeps no row.
        QTest::newRow("not a number") << "CHART_NUMBER"
                                      << "x"
                                      << "false" << QStringList();
        // A date in the short format and a day-first dotted date both become the same ISO value.
        QTest::newRow("date as shown")
            << "PUBLISHED" << shortDate << "[PUBLISHED] = '2015-06-03'" << QStringList({"C100"});
        QTest::newRow("date, day first") << "PUBLISHED"
                                         << "03.06.2015"
                                         << "[PUBLISHED] = '2015-06-03'" << QStringList({"C100"});
        QTest::newRow("not a date") << "PUBLISHED"
                                    << "June"
                                    << "false" << QStringList();
        // An empty text gives no condition and no filtering.
        QTest::newRow("empty text: no condition") << "FOLIO_NO"
                                                  << ""
                                                  << "" << QStringList({"C100", "C20", "C400"});
    }
    void titleFilterExpression() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, expression);
        QFETCH(QStringList, charts);
        TEditorSeed seed;
        TCollectionEditorData data;
        seed.Load(data);
        // The expression is built statically from field and text pairs.
        QCOMPARE(TTitleFilter::Expression(data.OnBoard(), {{field, text}}), expression);
        data.OnBoardFilter().SetText(field, text);
        QCOMPARE(data.OnBoard().Filtered(), !expression.isEmpty());
        QCOMPARE(Sorted(Rows(data.OnBoard(), {QStringLiteral("CHART_ID")})), Sorted(charts));
        // Clearing the filter brings back all three rows.
        data.OnBoardFilter().Clear();
        QCOMPARE(data.OnBoard().RecordCount(), 3);
    }

    // A filter cell offers the column's values in natural order.
    void titleFilterValues() {
        TEditorSeed seed;
        TCollectionEditorData data;
        seed.Load(data);
        // Folios are offered in natural order, 10A after 2.
        QCOMPARE(TTitleFilter::Values(data.Catalog(), QStringLiteral("FOLIO_NO")),
                 QStringList({"1", "2", "10A"}));
        // Chart numbers are offered in numeric order.
        QCOMPARE(TTitleFilter::Values(data.Catalog(), QStringLiteral("CHART_NUMBER")),
                 QStringList({"5", "20", "100", "300"}));
        // Only "YES" is offered: the empty values of the charts in force do not appear.
        QCOMPARE(TTitleFilter::Values(data.OnBoard(), QStringLiteral("TERMINATED")),
                 QStringList({"YES"}));
        // Folios 1 and 10A contain "1"; chart 20 of folio 2 is no choice.
        data.CatalogFilter().SetText(QStringLiteral("FOLIO_NO"), QStringLiteral("1"));
        // Only rows passing the catalogue's folio filter give values, so C20 is not offered.
        QCOMPARE(TTitleFilter::Values(data.Catalog(), QStringLiteral("CHART_NO")),
                 QStringList({"5", "100", "300"}));
    }
};

// Registers the editor test class with the test runner.
VENDRA_REGISTER_TEST(TCollectionEditorTest)
#include "tst_collectioneditor.moc"
