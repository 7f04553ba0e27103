#include "TJournalFixture.h"
#include "TTestDatabase.h"
#include "TTestRegistry.h"

#include "collection/TPeriod.h"
#include "journal/TCorrectedTo.h"
#include "journal/TJournal.h"
#include "journal/TNoteChoices.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TTransaction.h"

#include <QTest>

namespace {

const QDate kOld(2010, 3, 1);
const QDate kOnBoard(2015, 6, 3); // a Wednesday of ISO week 23
const QString kOldMessage = QStringLiteral(
    "You have old publication of the chart on the board. You can't correct this item!");
const QString kNewMessage = QStringLiteral(
    "You have new publication of the chart on the board. You can't correct this item!");

void Refresh(TJournal& journal, TDatabase& db, const QList<int>& weeks) {
    TPeriod period;
    TJournalFixture::SetPeriod(period, weeks.at(0), weeks.at(1), weeks.at(2), weeks.at(3));
    journal.Refresh(db, QStringLiteral("A"), TJournalFixture::kAdmiralty, period,
                    TOrderBy::obChart);
}

// The journal rows as "chart|edition year|NtM year|corrected-to|state".
QStringList Rows(const TJournal& journal) {
    QStringList rows;
    const TMemTable& table = journal.Table();
    for (int r = 0; r < table.RecordCount(); ++r) {
        QStringList cells;
        for (const char* field : {"CHART_ID", "EDITION_YEAR", "ISSUE_YEAR"})
            cells << TJournalFixture::Text(table, r, field);
        // A null and an empty corrected-to text look the same in the grid.
        const QString text = TJournalFixture::Text(table, r, "CORRECTED_TO");
        cells << (text == QStringLiteral("-") ? QString() : text)
              << TJournalStates::NameOf(journal.StateOf(r));
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// A failure's message, empty when the work succeeds.
template <typename Work> QString FailureOf(Work work) {
    try {
        work();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what()).isEmpty() ? QStringLiteral("(failed)")
                                                     : QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("(failed)");
    }
    return QString();
}

// Makes every later update of the chart's collection rows fail in the
// database.
void RefuseUpdatesOf(TJournalFixture& fixture, const QString& chart) {
    fixture.Execute(QStringLiteral("CREATE EXCEPTION E_TEST_REFUSED 'refused by the test'"));
    fixture.Execute(
        QStringLiteral(
            "CREATE TRIGGER TEST_REFUSE FOR COLLECTION_REFS ACTIVE BEFORE UPDATE POSITION 0 "
            "AS BEGIN IF (NEW.CHART = '%1') THEN EXCEPTION E_TEST_REFUSED; END")
            .arg(chart));
}

} // namespace

// Marking charts as corrected to a notice: which rows may be marked, the
// notices offered for one chart, marking one chart, and marking all charts
// to their newest notice, in the database and in the journal rows.
class TCorrectedToTest : public QObject {
    Q_OBJECT

  private slots:
    void refusal_data() {
        QTest::addColumn<QDate>("onBoard");
        QTest::addColumn<QDate>("published");
        QTest::addColumn<QString>("message");
        QTest::newRow("same edition") << kOld << kOld << QString();
        QTest::newRow("older edition on board") << kOld << kOnBoard << kOldMessage;
        QTest::newRow("newer edition on board") << kOnBoard << kOld << kNewMessage;
        QTest::newRow("no edition on board") << QDate() << kOld << kOldMessage;
        QTest::newRow("notices older than every edition") << kOld << QDate() << kNewMessage;
        QTest::newRow("neither") << QDate() << QDate() << QString();
    }
    void refusal() {
        QFETCH(QDate, onBoard);
        QFETCH(QDate, published);
        QFETCH(QString, message);
        QCOMPARE(TCorrectedTo::Refusal(onBoard, published), message);
    }

    // The notices offered for chart C100: those whose applicable edition is
    // the edition on board, of any loaded issue, newest year then highest
    // number first, notices without digits last.
    void noteChoices_data() {
        QTest::addColumn<QString>("onBoard"); // "old", "new" or "" for none
        QTest::addColumn<QStringList>("choices");
        QTest::newRow("edition of June 2015 on board")
            << "new" << QStringList{"15/2017",    "1020/2016", "980/2016",
                                    "(T)88/2016", "7/2015",    "Chartlet/2016"};
        QTest::newRow("edition of 2010 on board") << "old" << QStringList{"500/2015"};
        QTest::newRow("no edition on board") << "" << QStringList();
    }
    void noteChoices() {
        QFETCH(QString, onBoard);
        QFETCH(QStringList, choices);
        TTestDatabase database;
        TJournalFixture fixture(database.Database());
        const QString folio = fixture.AddFolio(1);
        const QString chart = fixture.AddChart(100, folio);
        const QString other = fixture.AddChart(200, folio);
        const QString oldEdition = fixture.AddEdition(chart, kOld);
        const QString newEdition = fixture.AddEdition(chart, kOnBoard);
        fixture.AddEdition(other, kOld);
        fixture.AddNotices({"2015/10:500", "2016/10:1020", "2016/40:980", "2017/2:15",
                            "2016/5:(T)88", "2016/20:Chartlet", "2015/30:7"},
                           {chart});
        fixture.AddNotices({"2016/11:2000"}, {other});
        fixture.Import();
        const QString edition = onBoard == "old"   ? oldEdition
                                : onBoard == "new" ? newEdition
                                                   : QString();
        fixture.OnBoard("A", chart, edition);
        fixture.OnBoard("A", other, QString());
        fixture.OnBoard("B", chart, edition); // another collection holds the chart too

        TMemTable table;
        TNoteChoices::Load(fixture.Db(), "A", chart,
                           onBoard.isEmpty()
                               ? QDateTime()
                               : QDateTime(onBoard == "old" ? kOld : kOnBoard, QTime()),
                           table);
        QStringList got;
        for (int r = 0; r < table.RecordCount(); ++r) {
            got << TJournalFixture::Text(table, r, "NOTE_NUMBER") + QLatin1Char('/') +
                       TJournalFixture::Text(table, r, "ISSUE_YEAR");
            QCOMPARE(TJournalFixture::Text(table, r, "COLLECTION_REF"),
                     fixture.CollectionRef("A", chart));
        }
        QCOMPARE(got, choices);
        if (!choices.isEmpty())
            QCOMPARE(table.RecNo(), 0); // the newest is preselected
    }

    // Marking C100 to a chosen notice: the database row, the journal rows of
    // that chart and edition, and after a reload the same. Chart C100 has the
    // old edition on board, corrected to 300/2015, and rows of 2015 and 2016
    // for it and a row of the new edition; chart C200 is on board too.
    void markChart_data() {
        QTest::addColumn<int>("choice"); // row of the choices; -1: none listed
        QTest::addColumn<QStringList>("rows");
        const QString untouched200 = "C200|2010|2016||white";
        QTest::newRow("the preselected notice")
            << 0
            << QStringList{"C100|2010|2015|1020/2016|green", "C100|2010|2016|1020/2016|green",
                           "C100|2016|2016||yellow", untouched200};
        QTest::newRow("an earlier notice")
            << 1
            << QStringList{"C100|2010|2015|980/2016|green", "C100|2010|2016|980/2016|white",
                           "C100|2016|2016||yellow", untouched200};
        QTest::newRow("no notice listed: nothing is written")
            << -1
            << QStringList{"C100|2010|2015|300/2015|green", "C100|2010|2016|300/2015|white",
                           "C100|2016|2016||yellow", untouched200};
    }
    void markChart() {
        QFETCH(int, choice);
        QFETCH(QStringList, rows);
        TTestDatabase database;
        TJournalFixture fixture(database.Database());
        const QString folio = fixture.AddFolio(1);
        const QString chart = fixture.AddChart(100, folio);
        const QString other = fixture.AddChart(200, folio);
        const QString oldEdition = fixture.AddEdition(chart, kOld);
        fixture.AddEdition(chart, QDate(2016, 6, 1));
        const QString otherEdition = fixture.AddEdition(other, kOld);
        const QString corrected = fixture.AddNotices({"2015/40:300"}, {chart}).first();
        fixture.AddNotices({"2016/3:980", "2016/10:1020", "2016/30:5"}, {chart});
        fixture.AddNotices({"2016/3:1"}, {other});
        fixture.Import();
        fixture.OnBoard("A", chart, oldEdition, corrected);
        fixture.OnBoard("A", other, otherEdition);

        TJournal journal;
        Refresh(journal, fixture.Db(), {1, 2015, 52, 2016});
        // Rows are compared with their ON_BOARD day: the chosen notice is
        // listed for the edition on board.
        const int onBoardRow = 0;
        const QDateTime onBoard(journal.Table()
                                    .RecordValue(onBoardRow, journal.Table().FieldIndex("ON_BOARD"))
                                    .toDate(),
                                QTime());
        TMemTable choices;
        TNoteChoices::Load(fixture.Db(), "A", chart, onBoard, choices);
        QString noteId, collectionRef, text;
        if (choice >= 0) {
            noteId = TJournalFixture::Text(choices, choice, "NOTE_ID");
            collectionRef = TJournalFixture::Text(choices, choice, "COLLECTION_REF");
            text = TJournalFixture::Text(choices, choice, "NOTE_NUMBER") + QLatin1Char('/') +
                   TJournalFixture::Text(choices, choice, "ISSUE_YEAR");
        }
        journal.Table().SetRecNo(2);
        TCorrectedTo::MarkChart(fixture.Db(), collectionRef, noteId, &journal.Table(), chart, text);
        QVERIFY(!fixture.Db().WriteTransaction().InTransaction());
        QCOMPARE(Rows(journal), rows);
        QCOMPARE(journal.Table().RecNo(), 2); // the current row stays
        QCOMPARE(fixture.CorrectedTo("A", chart), choice >= 0 ? noteId : corrected);
        QCOMPARE(fixture.CorrectedTo("A", other), QStringLiteral("<null>"));
        Refresh(journal, fixture.Db(), {1, 2015, 52, 2016});
        QCOMPARE(Rows(journal), rows);
    }

    // The charts to mark: those with a row whose edition on board is the
    // edition of its notices (no edition on board and notices older than
    // every edition count as equal), each once, in row order.
    void chartsToCorrect_data() {
        QTest::addColumn<QList<int>>("period");
        QTest::addColumn<QStringList>("charts");
        QTest::newRow("C100 with three rows counts once")
            << QList<int>{1, 2014, 52, 2016} << QStringList{"C100", "C300"};
        QTest::newRow("only 2015") << QList<int>{1, 2015, 52, 2015} << QStringList{"C100"};
        QTest::newRow("no rows") << QList<int>{1, 2010, 52, 2010} << QStringList();
    }
    void chartsToCorrect() {
        QFETCH(QList<int>, period);
        QFETCH(QStringList, charts);
        TTestDatabase database;
        TJournalFixture fixture(database.Database());
        const QString folio = fixture.AddFolio(1);
        const QString c100 =
            fixture.AddChart(100, folio); // same edition, rows of 2014, 2015 and 2016
        const QString c200 = fixture.AddChart(200, folio); // older edition on board
        const QString c300 = fixture.AddChart(300, folio); // no edition at all, none on board
        const QString c400 = fixture.AddChart(400, folio); // none on board, notices of an edition
        const QString e100 = fixture.AddEdition(c100, kOld);
        const QString e200 = fixture.AddEdition(c200, kOld);
        fixture.AddEdition(c200, QDate(2014, 1, 8));
        fixture.AddEdition(c400, kOld);
        fixture.AddNotices({"2014/3:1", "2014/9:2", "2015/3:3", "2016/3:6"}, {c100});
        fixture.AddNotices({"2015/20:4"}, {c100, c200, c400});
        fixture.AddNotices({"2016/3:5"}, {c300});
        fixture.Import();
        fixture.OnBoard("A", c100, e100);
        fixture.OnBoard("A", c200, e200);
        fixture.OnBoard("A", c300, QString());
        fixture.OnBoard("A", c400, QString());

        TJournal journal;
        Refresh(journal, fixture.Db(), period);
        if (!charts.isEmpty())
            journal.Table().SetRecNo(journal.Table().RecordCount() - 1);
        const int current = journal.Table().RecNo();
        QCOMPARE(TCorrectedTo::ChartsToCorrect(journal.Table()), charts);
        QCOMPARE(journal.Table().RecNo(), current);
    }

    // Marking every chart to its newest loaded notice: the highest year, then
    // the highest first run of digits, of every issue and edition; among
    // equal keys the last in the order year, week, number (all descending).
    // Chart C100 is the chart under test; C200, marked already, is left out.
    void autoCorrect_data() {
        QTest::addColumn<QList<QDate>>("editions"); // the first is on board
        QTest::addColumn<QStringList>("notices");
        QTest::addColumn<int>("toCorrect");
        QTest::addColumn<int>("marked");
        QTest::addColumn<QString>("note");         // number of the notice stored, "" for none
        QTest::addColumn<QStringList>("rowTexts"); // corrected-to of the rows of C100
        const QList<QDate> one{kOld};
        QTest::newRow("3 of 2017 over 4000 of 2016")
            << one << QStringList{"2016/40:4000", "2017/1:3"} << 1 << 1 << "3"
            << QStringList{"3/2017", "3/2017"};
        QTest::newRow("a prefix does not count") << one << QStringList{"2016/9:12", "2016/5:(T)88"}
                                                 << 1 << 1 << "(T)88" << QStringList{"(T)88/2016"};
        QTest::newRow("no digits: skipped") << one << QStringList{"2016/5:Chartlet", "2016/3:7"}
                                            << 1 << 1 << "7" << QStringList{"7/2016"};
        QTest::newRow("equal keys: the earlier week wins")
            << one << QStringList{"2016/5:12", "2016/3:12A"} << 1 << 1 << "12A"
            << QStringList{"12A/2016"};
        QTest::newRow("only notices without digits: unchanged")
            << one << QStringList{"2016/5:Chartlet"} << 1 << 0 << "" << QStringList{""};
        QTest::newRow("the newest notice of any edition")
            << QList<QDate>{kOld, QDate(2016, 6, 1)} << QStringList{"2016/3:5", "2016/30:6"} << 1
            << 1 << "6" << QStringList{"6/2016", ""};
        QTest::newRow("newer edition on board: zero charts")
            << QList<QDate>{QDate(2016, 6, 1), kOld} << QStringList{"2016/3:5"} << 0 << 0 << ""
            << QStringList{"5/2016"};
    }
    void autoCorrect() {
        QFETCH(QList<QDate>, editions);
        QFETCH(QStringList, notices);
        QFETCH(int, toCorrect);
        QFETCH(int, marked);
        QFETCH(QString, note);
        QFETCH(QStringList, rowTexts);
        TTestDatabase database;
        TJournalFixture fixture(database.Database());
        const QString folio = fixture.AddFolio(1);
        const QString chart = fixture.AddChart(100, folio);
        const QString other = fixture.AddChart(200, folio);
        QStringList editionIds;
        for (const QDate& published : editions)
            editionIds << fixture.AddEdition(chart, published);
        const QString otherEdition = fixture.AddEdition(other, kOld);
        const QStringList ids = fixture.AddNotices(notices, {chart});
        const QString otherNote = fixture.AddNotice(2016, 1, "77", {other});
        fixture.Import();
        fixture.OnBoard("A", chart, editionIds.first());
        fixture.OnBoard("A", other, otherEdition, otherNote);

        TJournal journal;
        Refresh(journal, fixture.Db(), {1, 2016, 52, 2017});
        QStringList charts = TCorrectedTo::ChartsToCorrect(journal.Table());
        QVERIFY(charts.removeAll(other) == 1);
        QCOMPARE(charts.size(), toCorrect);
        QCOMPARE(TCorrectedTo::AutoCorrect(fixture.Db(), "A", charts, &journal.Table()), marked);
        QVERIFY(!fixture.Db().WriteTransaction().InTransaction());

        QString stored = fixture.CorrectedTo("A", chart);
        const qsizetype at = ids.indexOf(stored);
        if (at >= 0)
            stored = notices.at(at).section(QLatin1Char(':'), 1);
        QCOMPARE(stored, note.isEmpty() ? QStringLiteral("<null>") : note);
        QCOMPARE(fixture.CorrectedTo("A", other), otherNote);
        QStringList texts;
        const TMemTable& table = journal.Table();
        for (int r = 0; r < table.RecordCount(); ++r) {
            if (TJournalFixture::Text(table, r, "CHART_ID") != chart)
                continue;
            const QString text = TJournalFixture::Text(table, r, "CORRECTED_TO");
            texts << (text == QStringLiteral("-") ? QString() : text);
        }
        QCOMPARE(texts, rowTexts);
    }

    // A failure while marking leaves the database as it was and the write
    // transaction closed.
    void failureRollsBack_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("marking one chart refused by the database") << "mark";
        QTest::newRow("marking all charts refused at the second chart") << "auto";
        QTest::newRow("marking all charts while the write transaction runs") << "busy";
    }
    void failureRollsBack() {
        QFETCH(QString, command);
        TTestDatabase database;
        TJournalFixture fixture(database.Database());
        const QString folio = fixture.AddFolio(1);
        const QString c100 = fixture.AddChart(100, folio);
        const QString c200 = fixture.AddChart(200, folio);
        const QString e100 = fixture.AddEdition(c100, kOld);
        const QString e200 = fixture.AddEdition(c200, kOld);
        const QString before100 = fixture.AddNotice(2015, 3, "1", {c100});
        const QString before200 = fixture.AddNotice(2015, 3, "2", {c200});
        const QString newest100 = fixture.AddNotice(2016, 3, "30", {c100});
        fixture.AddNotice(2016, 4, "40", {c200});
        fixture.Import();
        fixture.OnBoard("A", c100, e100, before100);
        fixture.OnBoard("A", c200, e200, before200);
        RefuseUpdatesOf(fixture, command == "mark" ? c100 : c200);

        TJournal journal;
        Refresh(journal, fixture.Db(), {1, 2016, 52, 2016});
        const QStringList rowsBefore = Rows(journal);
        TTransaction& write = fixture.Db().WriteTransaction();
        QString failure;
        if (command == "mark") {
            failure = FailureOf([&] {
                TCorrectedTo::MarkChart(fixture.Db(), fixture.CollectionRef("A", c100), newest100,
                                        &journal.Table(), c100, "30/2016");
            });
            QCOMPARE(Rows(journal), rowsBefore);
        } else if (command == "auto") {
            failure = FailureOf([&] {
                TCorrectedTo::AutoCorrect(fixture.Db(), "A", {c100, c200}, &journal.Table());
            });
            // The chart handled before the failure shows its new text until
            // the next reload.
            QCOMPARE(TJournalFixture::Text(journal.Table(), 0, "CORRECTED_TO"),
                     QStringLiteral("30/2016"));
        } else {
            write.StartTransaction();
            failure = FailureOf([&] {
                TCorrectedTo::AutoCorrect(fixture.Db(), "A", {c100, c200}, &journal.Table());
            });
            QCOMPARE(Rows(journal), rowsBefore);
            write.Rollback();
        }
        QVERIFY(!failure.isEmpty());
        QVERIFY(!write.InTransaction());
        QCOMPARE(fixture.CorrectedTo("A", c100), before100);
        QCOMPARE(fixture.CorrectedTo("A", c200), before200);
        Refresh(journal, fixture.Db(), {1, 2016, 52, 2016});
        QCOMPARE(Rows(journal), rowsBefore);
    }
};

VENDRA_REGISTER_TEST(TCorrectedToTest)
#include "tst_correctedto.moc"
