/*
 * Tests the journal filter against a seeded database. TFilterSeed writes folios, charts and
 * on-board rows through TJournalFixture, and Load connects a filter to that database for admiralty
 * GB and collection A. SelectRow moves a list's cursor to a row, and AddFolio or AddChart then
 * takes that current row. The tests cover the source lists, the chosen lists, reading and writing
 * the filter text with SetFilter and GetFilter, the hide-invalid box, the error for an unknown
 * field, removing and clearing, and FolioNumbers. Load must come before any choice, because the
 * lists are filled only when a connection, an admiralty and a collection are all set.
 */
#include "TJournalFixture.h"
#include "TTestDatabase.h"
#include "TTestRegistry.h"

#include "base/TException.h"
#include "collection/TJournalFilter.h"
#include "platform/memtable/TMemTable.h"
#include "platform/sql/TDatabase.h"

#include <QTest>

namespace {

// Admiralty GB: folios 1A, 2B, 3, 12A, 12B, the hidden 9 and "NEW FOLIO"
// (number 20); admiralty RU: folio 7. Collection A carries charts 10 (1A),
// 20 (2B), 30 (3), 40 (12A), 90 (9), 77 (RU) and "CHART 5" (NEW FOLIO);
// chart 50 (1A) is on board of collection B only.
struct TFilterSeed {
    // Declared before Seed on purpose: members are built in declaration order, and Seed's
    // initializer already uses Database.Database().
    TTestDatabase Database;
    TJournalFixture Seed{Database.Database()};

    TFilterSeed() {
        // The returned identifiers are the ones the expectations below spell, such as "F1A" for
        // number 1 with suffix A.
        const QString f1a = Seed.AddFolio(1, QStringLiteral("A")),
                      f2b = Seed.AddFolio(2, QStringLiteral("B")), f3 = Seed.AddFolio(3),
                      f12a = Seed.AddFolio(12, QStringLiteral("A"));
        // F12B gets no chart, yet it still appears in the folio list, which is built from folios
        // and not from charts.
        Seed.AddFolio(12, QStringLiteral("B"));
        // F9 is hidden further down, so it leaves the folio list while its chart C90 stays in the
        // chart list.
        const QString f9 = Seed.AddFolio(9);
        Seed.AddAdmiralty(QStringLiteral("RU"));
        // Chart 77 sits in this RU folio and is put on board of A, but it never shows in the GB
        // lists.
        const QString f7 = Seed.AddFolio(7, QString(), QStringLiteral("RU"));
        const QStringList charts{Seed.AddChart(10, f1a), Seed.AddChart(20, f2b),
                                 Seed.AddChart(30, f3),  Seed.AddChart(40, f12a),
                                 Seed.AddChart(90, f9),  Seed.AddChart(77, f7)};
        // C50 is not in the charts list, so it is put on board of B only, at the end of the
        // constructor.
        Seed.AddChart(50, f1a);
        Seed.Import();
        // VISIBLE = 0 hides the folio that has number 9.
        Seed.Execute(QStringLiteral("UPDATE FOLIOS SET VISIBLE = 0 WHERE ID = 'F9'"));
        // An identifier with a blank, number 20 and an empty suffix, so its caption reads "20. New
        // folio" and it sorts last.
        Seed.Execute(QStringLiteral("INSERT INTO FOLIOS (ID, CAPTION, NUMBER, SUFFIX, ADMIRALTY) "
                                    "VALUES ('NEW FOLIO', 'New folio', 20, '', 'GB')"));
        // With number 5, this chart sorts first in the chart list, which is ordered by chart
        // number.
        Seed.Execute(
            QStringLiteral("INSERT INTO CHARTS (ID, PREFIX, NUMBER, SUFFIX, CAPTION, FOLIO) "
                           "VALUES ('CHART 5', '', 5, '', 'Chart five', 'NEW FOLIO')"));
        // Every chart listed above, plus CHART 5, goes on board of collection A with an empty
        // edition.
        for (const QString& chart : charts + QStringList{QStringLiteral("CHART 5")})
            Seed.OnBoard(QStringLiteral("A"), chart, QString());
        Seed.OnBoard(QStringLiteral("B"), QStringLiteral("C50"), QString());
    }

    // A filter loaded on collection A of admiralty GB.
    void Load(TJournalFilter& filter) {
        // The setters come in this order. loadsTheSourceLists shows the lists active once all
        // three are set, and reloadingEmptiesTheChoice shows a missing collection leaves them
        // inactive.
        filter.SetDataBase(&Database.Database());
        filter.SetAdmiralty(TJournalFixture::kAdmiralty);
        filter.SetCollection(QStringLiteral("A"));
    }
};

void SelectRow(TMemTable& table, const QString& field, const QString& value) {
    // A linear scan that stops at the first match. FieldIndex is looked up again on every row.
    for (int r = 0; r < table.RecordCount(); ++r)
        if (table.RecordValue(r, table.FieldIndex(field)).toString() == value) {
            table.SetRecNo(r);
            return;
        }
    // QFAIL marks the test as failed and returns from this helper only. The caller then goes on
    // with whatever row is current.
    QFAIL(qPrintable(QStringLiteral("no row with %1 = %2").arg(field, value)));
}

void ChooseFolio(TJournalFilter& filter, const QString& id) {
    SelectRow(filter.Folios(), QStringLiteral("FOLIO_ID"), id);
    // AddFolio takes the current row of Folios, which is why SelectRow must run first.
    filter.AddFolio();
}

void ChooseChart(TJournalFilter& filter, const QString& id) {
    SelectRow(filter.Charts(), QStringLiteral("CHART_ID"), id);
    filter.AddChart();
}

QStringList Column(const TMemTable& table, const QString& field) {
    // Rows gives one string per record; with a single field that string is the field's value.
    return TJournalFixture::Rows(table, {field});
}

} // namespace

// The journal filter on a real database: the folio and chart lists, the
// choice, and the choice written as and read from the journal's filter text.
class TJournalFilterTest : public QObject {
    Q_OBJECT

  private slots:
    // Folios: the admiralty's visible folios in number order. Charts: the
    // collection's charts in folios of the admiralty, a hidden folio's
    // included, in chart number order.
    void loadsTheSourceLists() {
        TFilterSeed seed;
        TJournalFilter filter;
        seed.Load(filter);
        // F9 (hidden) and F7 (RU) are missing, while F12B is listed even though it has no chart.
        // The caption is number and suffix, then ". ", then the folio caption.
        QCOMPARE(TJournalFixture::Rows(filter.Folios(), {"FOLIO_ID", "FOLIO_CAPTION"}),
                 QStringList({"F1A|1A. Folio F1A", "F2B|2B. Folio F2B", "F3|3. Folio F3",
                              "F12A|12A. Folio F12A", "F12B|12B. Folio F12B",
                              "NEW FOLIO|20. New folio"}));
        // In chart number order: CHART 5 first, and C90 from the hidden folio included. C77 (RU)
        // and C50 (off board of A) are absent.
        QCOMPARE(TJournalFixture::Rows(filter.Charts(), {"CHART_ID", "CHART_NO", "FOLIO_NO",
                                                         "ADMIRALTY_ID", "CHART_CAPTION"}),
                 QStringList({"CHART 5|5|20|GB|Chart five", "C10|10|1A|GB|Chart C10",
                              "C20|20|2B|GB|Chart C20", "C30|30|3|GB|Chart C30",
                              "C40|40|12A|GB|Chart C40", "C90|90|9|GB|Chart C90"}));
        // The chosen lists are active straight after Load, even while they are still empty.
        QVERIFY(filter.FolioFilter().Active());
        QVERIFY(filter.ChartFilter().Active());
    }

    // The lists are loaded only with a connection, an admiralty and a
    // collection; each change of them empties the choice.
    void reloadingEmptiesTheChoice_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("another collection") << "collection B" << true;
        QTest::newRow("no collection") << "no collection" << false;
        QTest::newRow("another admiralty") << "admiralty RU" << true;
        QTest::newRow("connection closed") << "closed" << false;
    }
    void reloadingEmptiesTheChoice() {
        QFETCH(QString, change);
        QFETCH(bool, loaded);
        TFilterSeed seed;
        TJournalFilter filter;
        seed.Load(filter);
        // A folio and a chart are chosen first, so the emptying after the change can be seen.
        filter.SetFilter(QStringLiteral("(FOLIO_ID in ('F3')) and (CHART_ID in ('C10'))"));
        QCOMPARE(filter.GetFilter(),
                 QStringLiteral("(FOLIO_ID in ('F3')) and (CHART_ID in ('C10'))"));
        if (change == "collection B") {
            filter.SetCollection(QStringLiteral("B"));
        } else if (change == "no collection") {
            filter.SetCollection(QString());
        } else if (change == "admiralty RU") {
            filter.SetAdmiralty(QStringLiteral("RU"));
        } else {
            // Closing the connection alone is not enough; RefreshDataSet is called so the filter
            // reloads without it.
            seed.Database.Database().Close();
            filter.RefreshDataSet();
        }
        // Every case empties the choice, whether or not the lists load again.
        QCOMPARE(filter.GetFilter(), QString());
        for (TMemTable* table :
             {&filter.Folios(), &filter.Charts(), &filter.FolioFilter(), &filter.ChartFilter()})
            QCOMPARE(table->Active(), loaded);
    }

    // A text read into an empty choice and written again. Identifiers the
    // admiralty's lists do not hold are dropped; the identifiers come back
    // as the lists spell them.
    void filterTextRoundTrip_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        const QString both =
            QStringLiteral("(FOLIO_ID in ('F1A', 'F3')) and (CHART_ID in ('C30', 'C10')) and "
                           "(CHART_PUBLISHED>=ON_BOARD)");
        // Folios are written back in number order (F1A before F3), while charts keep the order
        // they were read in.
        QTest::newRow("folios only") << "(FOLIO_ID in ('F3', 'F1A'))"
                                     << "(FOLIO_ID in ('F1A', 'F3'))";
        QTest::newRow("charts only, in their order") << "(CHART_ID in ('C30', 'C10'))"
                                                     << "(CHART_ID in ('C30', 'C10'))";
        QTest::newRow("all three conditions") << both << both;
        QTest::newRow("the box alone") << "(CHART_PUBLISHED>=ON_BOARD)"
                                       << "(CHART_PUBLISHED>=ON_BOARD)";
        QTest::newRow("none") << ""
                              << "";
        // A text of blanks only gives an empty choice and an empty written text.
        QTest::newRow("blanks only") << " \t "
                                     << "";
        QTest::newRow("identifiers with blanks")
            << "(FOLIO_ID in ('NEW FOLIO', 'F3')) and (CHART_ID in ('CHART 5'))"
            << "(FOLIO_ID in ('F3', 'NEW FOLIO')) and (CHART_ID in ('CHART 5'))";
        // A chosen chart is kept even when its folio is not among the chosen folios.
        QTest::newRow("a chart outside the chosen folios stays")
            << "(FOLIO_ID in ('F1A')) and (CHART_ID in ('C30'))"
            << "(FOLIO_ID in ('F1A')) and (CHART_ID in ('C30'))";
        QTest::newRow("a hidden folio is dropped") << "(FOLIO_ID in ('F9', 'F3'))"
                                                   << "(FOLIO_ID in ('F3'))";
        QTest::newRow("another admiralty's folio and chart are dropped")
            << "(FOLIO_ID in ('F7')) and (CHART_ID in ('C77'))"
            << "";
        QTest::newRow("a chart off board is dropped") << "(CHART_ID in ('C50', 'C40'))"
                                                      << "(CHART_ID in ('C40'))";
        // Field names and identifiers are matched without regard to letter case; the output uses
        // FOLIO_ID and the identifiers as spelled in the lists.
        QTest::newRow("letter case of fields and identifiers")
            << "(folio_id in ('f3')) and (Chart_Id in ('c10'))"
            << "(FOLIO_ID in ('F3')) and (CHART_ID in ('C10'))";
        // The joining word is not read: "or" comes back as "and", and the outer blanks are
        // dropped.
        QTest::newRow("text between the conditions is ignored")
            << "  (FOLIO_ID in ('F3')) or (CHART_ID in ('C10'))  "
            << "(FOLIO_ID in ('F3')) and (CHART_ID in ('C10'))";
        QTest::newRow("blanks inside a list condition") << "( FOLIO_ID  in  ( 'F3' ,'F1A' ))"
                                                        << "(FOLIO_ID in ('F1A', 'F3'))";
        QTest::newRow("a bare comma keeps the last value of the run")
            << "(FOLIO_ID in ('F1A','F3', 'F12A'))"
            << "(FOLIO_ID in ('F3', 'F12A'))";
        QTest::newRow("identifiers holding quotes give nothing")
            << "(FOLIO_ID in ('F3'X'F1A')) and (CHART_ID in ('C10', 'C'30'))"
            << "";
    }
    // The second filter reads the written text again, checking that this text reads back to
    // itself.
    void filterTextRoundTrip() {
        QFETCH(QString, text);
        QFETCH(QString, written);
        TFilterSeed seed;
        TJournalFilter filter;
        seed.Load(filter);
        filter.SetFilter(text);
        QCOMPARE(filter.GetFilter(), written);
        TJournalFilter again;
        seed.Load(again);
        again.SetFilter(written);
        QCOMPARE(again.GetFilter(), written);
    }

    // Only the comparison GetFilter writes ticks the box; another one
    // unticks it, and a text without one leaves it alone.
    void comparisonSetsTheBox_data() {
        QTest::addColumn<bool>("before");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("after");
        // Only CHART_PUBLISHED>=ON_BOARD in capitals ticks the box, and blanks inside the
        // parentheses are allowed.
        QTest::newRow("written form ticks") << false << "(CHART_PUBLISHED>=ON_BOARD)" << true;
        QTest::newRow("blanks inside the parentheses")
            << false << "(FOLIO_ID in ('F3')) and ( CHART_PUBLISHED>=ON_BOARD )" << true;
        QTest::newRow("reversed unticks") << true << "(ON_BOARD>=CHART_PUBLISHED)" << false;
        QTest::newRow("lower case unticks") << true << "(chart_published>=on_board)" << false;
        // A text with no comparison at all leaves the box as it was, so these rows start with the
        // box ticked to show that nothing cleared it.
        QTest::newRow("no comparison leaves it") << true << "(FOLIO_ID in ('F3'))" << true;
        QTest::newRow("empty text leaves it") << true << "" << true;
    }
    void comparisonSetsTheBox() {
        QFETCH(bool, before);
        QFETCH(QString, text);
        QFETCH(bool, after);
        TFilterSeed seed;
        TJournalFilter filter;
        seed.Load(filter);
        // The box is set before the text is read, so the "leave it" rows can be told apart from
        // the "untick" rows.
        filter.SetHideInvalid(before);
        filter.SetFilter(text);
        QCOMPARE(filter.HideInvalid(), after);
    }

    // A list of another field fails on its first value, naming the field in
    // capitals; a list without values raises nothing.
    void unknownField_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // The field is matched in any letter case but named in capitals in the message.
        QTest::newRow("admiralty list") << "(admiralty_id in ('GB'))"
                                        << "Unknown filter field: \"ADMIRALTY_ID\"!";
        // The FOLIO_ID list read earlier in the same text does not stop the failure on the later
        // list.
        QTest::newRow("after a known list")
            << "(FOLIO_ID in ('F3')) and (ADMIRALTY_ID in ('XX', 'GB'))"
            << "Unknown filter field: \"ADMIRALTY_ID\"!";
        // Without quoted values there is no first value to fail on, so nothing is thrown.
        QTest::newRow("a list without quoted values") << "(ADMIRALTY_ID in (GB))"
                                                      << "";
    }
    void unknownField() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        TFilterSeed seed;
        TJournalFilter filter;
        seed.Load(filter);
        // This stays empty when SetFilter throws nothing, which is how the empty expected message
        // stands for "no exception".
        QString raised;
        try {
            filter.SetFilter(text);
        } catch (const TException& e) {
            raised = e.Message();
        }
        QCOMPARE(raised, message);
    }

    // Chosen folios are kept in number order and the one just added is
    // current; writing the text moves no chosen list's cursor.
    void chosenFoliosInNumberOrder() {
        TFilterSeed seed;
        TJournalFilter filter;
        seed.Load(filter);
        // F2B is chosen before F1A, yet the chosen list holds F1A first, and F1A, the folio just
        // added, is the current row.
        ChooseFolio(filter, QStringLiteral("F2B"));
        ChooseFolio(filter, QStringLiteral("F1A"));
        QCOMPARE(Column(filter.FolioFilter(), QStringLiteral("FOLIO_ID")),
                 QStringList({"F1A", "F2B"}));
        QCOMPARE(filter.FolioFilter().AsString(QStringLiteral("FOLIO_ID")), QStringLiteral("F1A"));
        // ADMIRALTY_CAPTION comes out as "-" for each chosen folio.
        QCOMPARE(TJournalFixture::Rows(filter.FolioFilter(), {"FOLIO_CAPTION", "FOLIO_NUMBER",
                                                              "FOLIO_SUFFIX", "ADMIRALTY_CAPTION"}),
                 QStringList({"1A. Folio F1A|1|A|-", "2B. Folio F2B|2|B|-"}));
        // Charts keep the order they were added in: C20, then C10.
        ChooseChart(filter, QStringLiteral("C20"));
        ChooseChart(filter, QStringLiteral("C10"));
        // The cursors are set to positions other than the ones GetFilter ends on, so any move it
        // made would show in the RecNo checks below.
        filter.FolioFilter().SetRecNo(1);
        filter.ChartFilter().SetRecNo(0);
        QCOMPARE(filter.GetFilter(),
                 QStringLiteral("(FOLIO_ID in ('F1A', 'F2B')) and (CHART_ID in ('C20', 'C10'))"));
        QCOMPARE(filter.FolioFilter().RecNo(), 1);
        QCOMPARE(filter.ChartFilter().RecNo(), 0);
    }

    // Choosing what is chosen already, by the buttons or by a text, changes
    // nothing.
    void addingTwiceChangesNothing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("add folio") << "folio";
        QTest::newRow("add chart") << "chart";
        QTest::newRow("filter text, other letter case") << "text";
    }
    void addingTwiceChangesNothing() {
        QFETCH(QString, how);
        TFilterSeed seed;
        TJournalFilter filter;
        seed.Load(filter);
        ChooseFolio(filter, QStringLiteral("F1A"));
        ChooseChart(filter, QStringLiteral("C10"));
        const QString before = filter.GetFilter();
        // Each way repeats a choice already made. The text way uses lower case to show that
        // duplicates are found without regard to case.
        if (how == "folio")
            ChooseFolio(filter, QStringLiteral("F1A"));
        else if (how == "chart")
            ChooseChart(filter, QStringLiteral("C10"));
        else
            filter.SetFilter(QStringLiteral("(FOLIO_ID in ('f1a')) and (CHART_ID in ('c10'))"));
        QCOMPARE(filter.GetFilter(), before);
        // Both chosen lists still hold one row each.
        QCOMPARE(filter.FolioFilter().RecordCount(), 1);
        QCOMPARE(filter.ChartFilter().RecordCount(), 1);
    }

    // While folios are chosen the chart list shows only their charts;
    // without any it shows all again.
    void chartListNarrowsToChosenFolios() {
        TFilterSeed seed;
        TJournalFilter filter;
        seed.Load(filter);
        const QStringList all{"CHART 5", "C10", "C20", "C30", "C40", "C90"};
        const auto charts = [&] { return Column(filter.Charts(), QStringLiteral("CHART_ID")); };
        QCOMPARE(charts(), all);
        ChooseFolio(filter, QStringLiteral("F3"));
        // Choosing F3 leaves only its chart, C30; adding NEW FOLIO adds CHART 5, which sorts first
        // by number.
        QCOMPARE(charts(), QStringList({"C30"}));
        ChooseFolio(filter, QStringLiteral("NEW FOLIO"));
        QCOMPARE(charts(), QStringList({"CHART 5", "C30"}));
        SelectRow(filter.FolioFilter(), QStringLiteral("FOLIO_ID"), QStringLiteral("F3"));
        filter.RemoveFolio();
        QCOMPARE(charts(), QStringList({"CHART 5"}));
        // After F3 is removed, the current chosen row is NEW FOLIO, so this call removes it
        // without a new SelectRow.
        filter.RemoveFolio();
        QCOMPARE(charts(), all);
        // A filter text that names folios narrows the chart list the same way the buttons do.
        filter.SetFilter(QStringLiteral("(FOLIO_ID in ('F12A', 'F1A'))"));
        QCOMPARE(charts(), QStringList({"C10", "C40"}));
        filter.Clear();
        QCOMPARE(charts(), all);
    }

    // Removing takes the current chosen row only; Clear empties both lists
    // and leaves the box.
    void removingAndClearing() {
        TFilterSeed seed;
        TJournalFilter filter;
        seed.Load(filter);
        filter.SetFilter(QStringLiteral(
            "(FOLIO_ID in ('F1A', 'F3')) and (CHART_ID in ('C10', 'C20', 'C30')) and "
            "(CHART_PUBLISHED>=ON_BOARD)"));
        // C20 is made current, so RemoveChart takes only that row and C10 and C30 stay in their
        // order.
        SelectRow(filter.ChartFilter(), QStringLiteral("CHART_ID"), QStringLiteral("C20"));
        filter.RemoveChart();
        SelectRow(filter.FolioFilter(), QStringLiteral("FOLIO_ID"), QStringLiteral("F1A"));
        filter.RemoveFolio();
        QCOMPARE(filter.GetFilter(),
                 QStringLiteral("(FOLIO_ID in ('F3')) and (CHART_ID in ('C10', 'C30')) and "
                                "(CHART_PUBLISHED>=ON_BOARD)"));
        filter.Clear();
        // Clear empties both chosen lists, but the box stays ticked, so only the comparison is
        // written.
        QCOMPARE(filter.GetFilter(), QStringLiteral("(CHART_PUBLISHED>=ON_BOARD)"));
    }

    // The page header lists the chosen folios by number and suffix.
    void printedFolioList() {
        TFilterSeed seed;
        TJournalFilter filter;
        seed.Load(filter);
        for (const char* folio : {"F12B", "F3", "F12A"})
            ChooseFolio(filter, QString::fromLatin1(folio));
        // The numbers come in number then suffix order (3, 12A, 12B), whatever order the folios
        // were chosen in.
        QCOMPARE(filter.FolioNumbers(), QStringList({"3", "12A", "12B"}));
    }
};

VENDRA_REGISTER_TEST(TJournalFilterTest)
#include "tst_journalfilter.moc"
