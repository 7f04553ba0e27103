/*
 * Each test seeds a fresh database through TJournalFixture: folios, charts, editions and notices
 * first, then Import, then the charts placed on board of a collection. The test then refreshes a
 * TJournal for a period and reads its table back as text. Data-driven rows cover which rows the
 * statement yields for a chart, a collection and an admiralty, and how an edition applies to a
 * notice across ISO week and year boundaries. Further tests check the corrected-to text and the
 * row states, the value hook that LoadFromQuery runs, and the sort orders and filters across
 * reloads. A timing test reloads a larger generated catalogue.
 */
#include "TJournalFixture.h"
#include "TTestDatabase.h"
#include "TTestRegistry.h"

#include "base/TException.h"
#include "collection/TPeriod.h"
#include "journal/TJournal.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"

#include <QElapsedTimer>
#include <QTest>

namespace {

const QDate kOld(2010, 3, 1);
// kNew falls in week 2, so notices of week 1 of 2016 stay with the older edition, as the "two
// editions" row expects.
const QDate kNew(2016, 1, 13); // a Wednesday of ISO week 2

// Refreshes for collection "A" and the default admiralty.
void Refresh(TJournal& journal, TDatabase& db, const QList<int>& weeks,
             TOrderBy order = TOrderBy::obChart, const QString& collection = QStringLiteral("A"),
             const QString& admiralty = TJournalFixture::kAdmiralty) {
    TPeriod period;
    // weeks must hold four values, in the order from week, from year, to week, to year. at() is
    // used on all four.
    TJournalFixture::SetPeriod(period, weeks.at(0), weeks.at(1), weeks.at(2), weeks.at(3));
    journal.Refresh(db, collection, admiralty, period, order);
}

} // namespace

// The journal on a real database: which rows the statement gives, what the
// copy makes of the notices list and the corrected-to text, and the order of
// the rows.
class TJournalQueryTest : public QObject {
    Q_OBJECT

  private slots:
    // One chart on board with the edition of kOld: its rows per NtM year and
    // applicable edition. An edition applies to a notice when the edition's
    // key (calendar year * 100 + ISO week of its date) is not later than the
    // issue's key; the newest such edition wins.
    void rowsOfOneChart_data() {
        QTest::addColumn<QList<QDate>>("editions");
        QTest::addColumn<QStringList>("notices"); // "year/week:number"
        QTest::addColumn<QList<int>>("period");   // from week, year, to week, year
        QTest::addColumn<QStringList>("rows");    // NtM year|edition year|published|notices

        const QList<QDate> one{kOld};
        const QStringList acrossYearEnd{"2015/50:7", "2015/51:8", "2015/52:9",
                                        "2016/1:1",  "2016/2:2",  "2016/3:4"};
        // Each NtM year gives its own row even when the edition is the same. Within a row, each
        // notice is written "number/week; ", with a trailing separator.
        QTest::newRow("weeks 50-52 of 2015 and 1-3 of 2016 give two rows")
            << one << acrossYearEnd << QList<int>{50, 2015, 3, 2016}
            << QStringList{"2015|2010|2010-03-01|7/50; 8/51; 9/52; ",
                           "2016|2010|2010-03-01|1/1; 2/2; 4/3; "};
        // kNew has the key 201602. The notice of week 1 (key 201601) is earlier, so it stays with
        // the 2010 edition, while notices 5 and 8 of weeks 2 and 3 move to the 2016 edition.
        QTest::newRow("two editions give two rows; an edition applies from its own week")
            << QList<QDate>{kOld, kNew} << QStringList{"2016/1:1", "2016/2:5", "2016/3:8"}
            << QList<int>{1, 2016, 3, 2016}
            << QStringList{"2016|2010|2010-03-01|1/1; ", "2016|2016|2016-01-13|5/2; 8/3; "};
        // Weeks 49/2015 and 3/2016 fall outside the period. Within a row the notices are listed by
        // number, not by week, so 2/52 comes before 6/50.
        QTest::newRow("50/2015 to 2/2016 holds week 52 and week 1, both ends included")
            << one << QStringList{"2015/49:1", "2015/50:6", "2015/52:2",
                                  "2016/1:3",  "2016/2:4",  "2016/3:5"}
            << QList<int>{50, 2015, 2, 2016}
            << QStringList{"2015|2010|2010-03-01|2/52; 6/50; ", "2016|2010|2010-03-01|3/1; 4/2; "};
        // A reversed period is not swapped. It yields no rows at all.
        QTest::newRow("From after To")
            << one << acrossYearEnd << QList<int>{3, 2016, 50, 2015} << QStringList();
        QTest::newRow("no notice in the period") << one << QStringList{"2014/10:1", "2016/4:2"}
                                                 << QList<int>{1, 2015, 3, 2016} << QStringList();
        // No edition is older than the 2016 notice, so the edition year and the published date
        // show as "-".
        QTest::newRow("notices older than every edition")
            << QList<QDate>{QDate(2017, 3, 1)} << QStringList{"2016/10:3"}
            << QList<int>{1, 2016, 52, 2016} << QStringList{"2016|-|-|3/10; "};
        // Numbers are ordered by their digits: 9, 45, (T)88, 120. A plain text sort would put
        // (T)88 first and 120 before 45 and 9.
        QTest::newRow("notices list in number order")
            << one << QStringList{"2016/2:120", "2016/3:45", "2016/1:9", "2016/2:(T)88"}
            << QList<int>{1, 2016, 3, 2016}
            << QStringList{"2016|2010|2010-03-01|9/1; 45/3; (T)88/2; 120/2; "};
        // 31 Dec 2018 is in ISO week 1: key 201801, so that edition applies
        // already to the notices of week 1 of 2018 but not to week 52 of 2017.
        QTest::newRow("edition of 31 Dec 2018 applies from week 1 of 2018")
            << QList<QDate>{QDate(2017, 6, 14), QDate(2018, 12, 31)}
            << QStringList{"2017/52:1", "2018/1:2", "2018/2:3"} << QList<int>{52, 2017, 2, 2018}
            << QStringList{"2017|2017|2017-06-14|1/52; ", "2018|2018|2018-12-31|2/1; 3/2; "};
        // 1 Jan 2016 is in ISO week 53: key 201653, later than every notice
        // of 2016, so it applies first to the notices of 2017.
        QTest::newRow("edition of 1 Jan 2016 applies from week 1 of 2017")
            << QList<QDate>{QDate(2012, 5, 2), QDate(2016, 1, 1)}
            << QStringList{"2016/1:1", "2016/52:2", "2017/1:3"} << QList<int>{1, 2016, 1, 2017}
            << QStringList{"2016|2012|2012-05-02|1/1; 2/52; ", "2017|2016|2016-01-01|3/1; "};
    }
    void rowsOfOneChart() {
        QFETCH(QList<QDate>, editions);
        QFETCH(QStringList, notices);
        QFETCH(QList<int>, period);
        QFETCH(QStringList, rows);
        TTestDatabase database;
        TJournalFixture fixture(database.Database());
        const QString chart = fixture.AddChart(100, fixture.AddFolio(1));
        QStringList editionIds;
        for (const QDate& published : editions)
            editionIds << fixture.AddEdition(chart, published);
        // Each "year/week:number" string becomes one notice, linked to every chart in the list.
        fixture.AddNotices(notices, {chart});
        fixture.Import();
        // The first edition always goes on board. ON_BOARD is therefore the first edition's date
        // on every row, whichever edition the row applies, and the loop below checks this.
        fixture.OnBoard("A", chart, editionIds.first());

        TJournal journal;
        Refresh(journal, fixture.Db(), period);
        QVERIFY(journal.IsOpen());
        QCOMPARE(TJournalFixture::Rows(journal.Table(), {"ISSUE_YEAR", "EDITION_YEAR",
                                                         "CHART_PUBLISHED", "NOTES_LIST"}),
                 rows);
        for (int r = 0; r < journal.Table().RecordCount(); ++r) {
            QCOMPARE(TJournalFixture::Text(journal.Table(), r, "CHART_ID"), chart);
            QCOMPARE(TJournalFixture::Text(journal.Table(), r, "ON_BOARD"),
                     editions.first().toString(Qt::ISODate));
        }
    }

    // Which charts of which collection and admiralty have rows, and what a
    // row carries about its chart, folio and admiralty. A notice of any
    // admiralty's issue counts for a chart.
    void rowsOfCollectionAndAdmiralty_data() {
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QString>("admiralty");
        QTest::addColumn<QStringList>("rows");
        const QStringList gb{"10|GB|Admiralty GB|1A|Chart C10|Folio F1A|F1A|1/5; 2/6; "};
        QTest::newRow(
            "collection A, GB: charts without notices in the period, off board or of FR drop out")
            << "A"
            << "GB" << gb;
        QTest::newRow("collection A, FR")
            << "A"
            << "FR" << QStringList{"40|FR|Admiralty FR|9|Chart C40|Folio F9|F9|3/5; "};
        QTest::newRow("collection B, GB")
            << "B"
            << "GB" << QStringList{"50|GB|Admiralty GB|1A|Chart C50|Folio F1A|F1A|4/6; "};
        QTest::newRow("unknown collection") << "X"
                                            << "GB" << QStringList();
    }
    void rowsOfCollectionAndAdmiralty() {
        QFETCH(QString, collection);
        QFETCH(QString, admiralty);
        QFETCH(QStringList, rows);
        TTestDatabase database;
        TJournalFixture fixture(database.Database());
        // FR is a second admiralty with its own folio 9. Chart 40 belongs to it, so it shows only
        // when the journal is refreshed for FR.
        fixture.AddAdmiralty("FR");
        const QString folio = fixture.AddFolio(1, "A");
        const QString frFolio = fixture.AddFolio(9, QString(), "FR");
        QHash<QString, QString> editionOf;
        const QList<std::pair<int, QString>> charts{
            {10, folio}, {20, folio}, {30, folio}, {40, frFolio}, {50, folio}};
        for (const auto& [number, f] : charts) {
            const QString chart = fixture.AddChart(number, f);
            editionOf.insert(chart, fixture.AddEdition(chart, kOld));
        }
        // C30 has a notice in the period but is never put on board, so it drops out. n2 is an FR
        // notice on the GB chart C10, and it still appears in C10's notes list as 2/6.
        const QStringList n1 = fixture.AddNotices({"2016/5:1"}, {"C10", "C30"});
        const QString n2 = fixture.AddNotice(2016, 6, "2", {"C10"}, "FR");
        fixture.AddNotices({"2016/5:3"}, {"C40"});
        fixture.AddNotices({"2016/6:4"}, {"C50"});
        // C20 is on board, but its only notice is in 2015, outside the 2016 period, so it has no
        // row.
        fixture.AddNotices({"2015/5:5"}, {"C20"}); // before the period
        fixture.Import();
        for (const QString chart : {"C10", "C20", "C40"})
            fixture.OnBoard("A", chart, editionOf.value(chart));
        // C50 is on board only in collection B, so it appears only when the journal is refreshed
        // for B.
        fixture.OnBoard("B", "C50", editionOf.value("C50"));

        TJournal journal;
        Refresh(journal, fixture.Db(), {1, 2016, 52, 2016}, TOrderBy::obChart, collection,
                admiralty);
        QCOMPARE(TJournalFixture::Rows(journal.Table(),
                                       {"CHART_NUMBER", "ADMIRALTY_ID", "ADMIRALTY_CAPTION",
                                        "FOLIO_FULLNUMBER", "CHART_CAPTION", "FOLIO_CAPTION",
                                        "FOLIO_ID", "NOTES_LIST"}),
                 rows);
        // The links' identifiers without their three-character tag are the
        // notices' identifiers.
        if (collection == "A" && admiralty == "GB") {
            QStringList ids =
                TJournalFixture::Text(journal.Table(), 0, "NOTES_ID_LIST").split(QLatin1Char(';'));
            // The identifiers are sorted before comparing, because the order in which the list
            // stores them is not what this test checks.
            ids.sort();
            QCOMPARE(ids, (QStringList{n1.first(), n2}));
        }
    }

    // The corrected-to text the copy derives from the edition on board, for
    // three rows: 2015 and 2016 of the old edition, 2016 of the new one.
    void correctedToText_data() {
        QTest::addColumn<QString>("onBoard");     // "old", "new" or "" for none
        QTest::addColumn<QString>("correctedTo"); // a notice number, or "" for none
        QTest::addColumn<QStringList>(
            "rows"); // NtM year|edition year|corrected-to number|year|text|state
        QTest::newRow("old edition on board, corrected to 7 of 2015")
            << "old"
            << "7"
            << QStringList{"2015|2010|7|2015|7/2015|green", "2016|2010|7|2015|7/2015|white",
                           "2016|2016|7|2015||yellow"};
        QTest::newRow("new edition on board carries the old edition's notices")
            << "new"
            << "8"
            << QStringList{"2015|2010|8|2016|7/2015|red", "2016|2010|8|2016| 3/2016|red",
                           "2016|2016|8|2016|8/2016|green"};
        QTest::newRow("new edition on board, never corrected")
            << "new"
            << ""
            << QStringList{"2015|2010|-|-|7/2015|red", "2016|2010|-|-| 3/2016|red",
                           "2016|2016|-|-||white"};
        QTest::newRow("old edition on board, never corrected")
            << "old"
            << ""
            << QStringList{"2015|2010|-|-||white", "2016|2010|-|-||white", "2016|2016|-|-||yellow"};
        QTest::newRow("no edition on board")
            << ""
            << "7"
            << QStringList{"2015|2010|7|2015||grey", "2016|2010|7|2015||grey",
                           "2016|2016|7|2015||grey"};
    }
    void correctedToText() {
        QFETCH(QString, onBoard);
        QFETCH(QString, correctedTo);
        QFETCH(QStringList, rows);
        TTestDatabase database;
        TJournalFixture fixture(database.Database());
        const QString chart = fixture.AddChart(100, fixture.AddFolio(1));
        const QString oldEdition = fixture.AddEdition(chart, kOld);
        // The two editions split the notices into three rows: 7/2015 and 1 and 3 of week 1/2016
        // fall under the 2010 edition, and 8 of week 3/2016 falls under kNew, which applies from
        // week 2.
        const QString newEdition = fixture.AddEdition(chart, kNew);
        QHash<QString, QString> notes;
        const QStringList numbers{"7", "1", "3", "8"};
        const QStringList ids =
            fixture.AddNotices({"2015/50:7", "2016/1:1", "2016/1:3", "2016/3:8"}, {chart});
        for (int i = 0; i < ids.size(); ++i)
            notes.insert(numbers.at(i), ids.at(i));
        fixture.Import();
        // "old" and "new" choose an edition. Any other value gives an empty id, which means no
        // edition on board; that case gives grey rows.
        fixture.OnBoard("A", chart,
                        onBoard == "old"   ? oldEdition
                        : onBoard == "new" ? newEdition
                                           : QString(),
                        notes.value(correctedTo));

        TJournal journal;
        Refresh(journal, fixture.Db(), {50, 2015, 3, 2016});
        QStringList got;
        const TMemTable& table = journal.Table();
        for (int r = 0; r < table.RecordCount(); ++r) {
            QStringList cells;
            for (const char* field :
                 {"ISSUE_YEAR", "EDITION_YEAR", "CORRECTED_TO_NUMBER", "CORRECTED_TO_YEAR"})
                cells << TJournalFixture::Text(table, r, field);
            // A null and an empty corrected-to text look the same in the grid.
            const QString text = TJournalFixture::Text(table, r, "CORRECTED_TO");
            cells << (text == QStringLiteral("-") ? QString() : text)
                  << TJournalStates::NameOf(journal.StateOf(r));
            got << cells.join(QLatin1Char('|'));
        }
        QCOMPARE(got, rows);
    }

    // The copy runs every value through the hook; a row it cannot read fails
    // the whole copy with the program's message.
    void valueHook_data() {
        QTest::addColumn<QString>("columns");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("correctedTo");
        QTest::addColumn<QString>("notes");
        QTest::newRow("same day: the value stays")
            << "CAST('7/2015' AS VARCHAR(57)) AS CORRECTED_TO, DATE '2010-03-01' AS ON_BOARD, "
               "DATE '2010-03-01' AS CHART_PUBLISHED, CAST('12/5; 3/5' AS VARCHAR(50)) AS "
               "NOTES_LIST"
            << false << "7/2015"
            << "3/5; 12/5; ";
        QTest::newRow("newer on board, notices without digits")
            << "CAST('7/2015' AS VARCHAR(57)) AS CORRECTED_TO, DATE '2016-03-01' AS ON_BOARD, "
               "DATE '2010-03-01' AS CHART_PUBLISHED, CAST('(T)/5' AS VARCHAR(50)) AS NOTES_LIST, "
               "2016 AS ISSUE_YEAR"
            << false << "Error"
            << "";
        QTest::newRow("no edition columns")
            << "CAST('7/2015' AS VARCHAR(57)) AS CORRECTED_TO" << true << ""
            << "";
        QTest::newRow("newer on board without the NtM year")
            << "CAST('7/2015' AS VARCHAR(57)) AS CORRECTED_TO, DATE '2016-03-01' AS ON_BOARD, "
               "DATE '2010-03-01' AS CHART_PUBLISHED, CAST('3/5' AS VARCHAR(50)) AS NOTES_LIST"
            << true << ""
            << "";
    }
    void valueHook() {
        QFETCH(QString, columns);
        QFETCH(bool, fails);
        QFETCH(QString, correctedTo);
        QFETCH(QString, notes);
        TTestDatabase database;
        TDatabase& db = database.Database();
        TJournal journal;
        // RDB$DATABASE has exactly one row, so each SELECT yields one row made of the literal
        // columns of the data row.
        TQuery query(db, db.ReadTransaction(),
                     QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(columns));
        query.ExecQuery();
        QString failure;
        try {
            // Loading in Append mode into the journal's own table sends every value through the
            // table's hook. A failure comes back as a TException, and its message is captured
            // here.
            journal.Table().LoadFromQuery(query, TMemTable::TLoadMode::Append);
        } catch (const TException& e) {
            failure = e.Message();
        }
        // For a failing row only the message is checked. Nothing is asserted about what the table
        // holds afterwards.
        if (fails) {
            QCOMPARE(failure, QStringLiteral("Preparetion of user data sre failed!"));
            return;
        }
        QCOMPARE(failure, QString());
        QCOMPARE(TJournalFixture::Text(journal.Table(), 0, "CORRECTED_TO"), correctedTo);
        QCOMPARE(TJournalFixture::Text(journal.Table(), 0, "NOTES_LIST"), notes);
    }

    // Sorting by chart or by folio; a reload keeps the order it is given,
    // and a filter of the table stays set across reloads.
    void sortOrders_data() {
        // Each step is "refresh <order> full|2016", "sort <order>", or any other word, which
        // applies the chart-number filter. "full" means 52/2015 to 3/2016, and "2016" means 1/2016
        // to 3/2016, which drops chart 20's 2015 row.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("rows"); // chart/edition year/NtM year
        const QStringList byChart{"5/2010/2016",  "10/2010/2016", "20/2010/2015", "20/2010/2016",
                                  "40/2010/2016", "40/2016/2016", "100/2010/2016"};
        // Folio order is by folio number and then suffix: 1 (chart 100), 2 (charts 20 and 40), 2A
        // (chart 5), 3 (chart 10). Within a folio the rows follow chart number, then edition year
        // and NtM year.
        const QStringList byFolio{"100/2010/2016", "20/2010/2015", "20/2010/2016", "40/2010/2016",
                                  "40/2016/2016",  "5/2010/2016",  "10/2010/2016"};
        QStringList byFolio2016 = byFolio;
        byFolio2016.removeAll("20/2010/2015");
        QTest::newRow("reload by chart") << QStringList{"refresh chart full"} << byChart;
        QTest::newRow("reload by folio") << QStringList{"refresh folio full"} << byFolio;
        QTest::newRow("sort by folio")
            << QStringList{"refresh chart full", "sort folio"} << byFolio;
        QTest::newRow("sort by chart")
            << QStringList{"refresh folio full", "sort chart"} << byChart;
        QTest::newRow("folio order kept across a new period")
            << QStringList{"refresh chart full", "sort folio", "refresh folio 2016"} << byFolio2016;
        QTest::newRow("filter kept across a reload")
            << QStringList{"refresh chart full", "filter", "refresh folio 2016"}
            << QStringList{"20/2010/2016", "40/2010/2016", "40/2016/2016"};
    }
    void sortOrders() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, rows);
        TTestDatabase database;
        TJournalFixture fixture(database.Database());
        // Chart 20 and 40 in folio 2, 5 in folio 2A, 10 in folio 3, 100 in
        // folio 1; chart 20 has rows of two years, chart 40 of two editions.
        const QList<std::pair<int, QString>> charts{{5, fixture.AddFolio(2, "A")},
                                                    {10, fixture.AddFolio(3)},
                                                    {20, fixture.AddFolio(2)},
                                                    {40, "F2"},
                                                    {100, fixture.AddFolio(1)}};
        for (const auto& [number, folio] : charts) {
            const QString chart = fixture.AddChart(number, folio);
            const QString edition = fixture.AddEdition(chart, kOld);
            fixture.AddNotices({"2016/1:1"}, {chart});
            // Import runs once for each chart so that the chart can go on board in the same pass.
            // The later additions need a second Import after the loop.
            fixture.Import();
            fixture.OnBoard("A", chart, edition);
        }
        // The extra kNew edition and its week-3 notice give chart 40 a second 2016 row. The
        // week-52 notice gives chart 20 a 2015 row, which only the "full" period includes.
        fixture.AddEdition("C40", kNew);
        fixture.AddNotices({"2016/3:2"}, {"C40"});
        fixture.AddNotices({"2015/52:3"}, {"C20"});
        fixture.Import();

        TJournal journal;
        for (const QString& step : steps) {
            const QStringList words = step.split(QLatin1Char(' '));
            // value() rather than at() is used because a step such as "filter" has no second word.
            // A missing word yields chart order.
            const TOrderBy order =
                words.value(1) == "folio" ? TOrderBy::obFolio : TOrderBy::obChart;
            if (words.at(0) == "refresh")
                Refresh(journal, fixture.Db(),
                        words.at(2) == "full" ? QList<int>{52, 2015, 3, 2016}
                                              : QList<int>{1, 2016, 3, 2016},
                        order);
            else if (words.at(0) == "sort")
                journal.Sort(order);
            else {
                // The filter keeps charts 20 and 40. The later refresh by folio for 2016 shows
                // both that the filter is kept and that the new order applies to the rows left.
                journal.Table().SetFilter(
                    QStringLiteral("(CHART_NUMBER > 15) and (CHART_NUMBER < 50)"));
                journal.Table().SetFiltered(true);
            }
        }
        QStringList got =
            TJournalFixture::Rows(journal.Table(), {"CHART_NUMBER", "EDITION_YEAR", "ISSUE_YEAR"});
        for (QString& row : got)
            row.replace(QLatin1Char('|'), QLatin1Char('/'));
        QCOMPARE(got, rows);
    }

    // A reload on a moderately large catalogue; the time is printed.
    void refreshTime() {
        TTestDatabase database;
        TJournalFixture fixture(database.Database());
        // 400 charts spread over 20 folios, each with an older edition and a 2016 edition, and 2
        // years x 52 weeks x 20 notices per week, which is 2080 notices.
        const int charts = 400, folios = 20, notesPerWeek = 20;
        QStringList editions;
        for (int f = 1; f <= folios; ++f)
            fixture.AddFolio(f);
        for (int c = 1; c <= charts; ++c) {
            // Chart c goes into folio 1 + c % 20. For example, chart 20 goes into F1 and chart 1
            // into F2.
            const QString chart = fixture.AddChart(c, QStringLiteral("F%1").arg(1 + c % folios));
            fixture.AddEdition(chart, QDate(2005 + c % 10, 1 + c % 12, 10));
            editions << fixture.AddEdition(chart, QDate(2016, 1 + c % 12, 10));
        }
        int notice = 0;
        for (int year = 2015; year <= 2016; ++year)
            for (int week = 1; week <= 52; ++week)
                for (int n = 0; n < notesPerWeek; ++n, ++notice)
                    fixture.AddNotice(year, week, QString::number(n + 1 + week * 100),
                                      {QStringLiteral("C%1").arg(1 + notice % charts),
                                       QStringLiteral("C%1").arg(1 + (notice * 7) % charts)});
        fixture.Import();
        // Only the odd-numbered charts, 200 in all, go on board, each with its 2016 edition. Chart
        // c's second edition sits at index c - 1 because one id is appended per chart.
        for (int c = 1; c <= charts; c += 2)
            fixture.OnBoard("A", QStringLiteral("C%1").arg(c), editions.at(c - 1));

        TJournal journal;
        QElapsedTimer timer;
        timer.start();
        Refresh(journal, fixture.Db(), {1, 2016, 52, 2016});
        const qint64 elapsed = timer.elapsed();
        qInfo("journal refresh: %d rows from %d notices, %d charts on board: %lld ms",
              journal.Table().RecordCount(), notice, charts / 2, elapsed);
        // The 1040 notices of 2016 run their first link through every remainder modulo 400, so
        // each chart on board has at least one 2016 notice and thus at least one row.
        QVERIFY(journal.Table().RecordCount() >= charts / 2);
        // The limit is a generous bound of one minute. The measured time itself is only printed.
        QVERIFY(elapsed < 60000);
    }
};

VENDRA_REGISTER_TEST(TJournalQueryTest)
#include "tst_journalquery.moc"
