// The loaded-issues window on a real database: one row per year with the
// week numbers of the admiralty's visible issues, newest year first, the
// year's weeks never loaded beside them, and an empty grid when there is
// nothing to list or no connection.

#include "TTestDatabase.h"
#include "TTestRegistry.h"

#include "exchange/ui/TfmIssuesViewer.h"
#include "platform/memtable/TMemTable.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"
#include "platform/sql/TTransaction.h"
#include "widgets/grid/TDataGrid.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>

namespace {

// One stored issue: admiralty, week, year, VISIBLE.
struct TIssue {
    // Admiralty is matched against the admiralty the window is given. For VISIBLE, the tests
    // expect 0 and -1 to hide an issue and 1 or 2 to show it.
    QString Admiralty;
    int Week;
    int Year;
    int Visible;
};
using TIssues = QList<TIssue>;

// Builds one issue per week, from first to last inclusive, all with the same admiralty, year and
// VISIBLE; if first is above last the list is empty. For example, Weeks("UKHO", 2016, 5, 6) gives
// weeks 5 and 6 of 2016.
TIssues Weeks(const QString& admiralty, int year, int first, int last, int visible = 1) {
    TIssues issues;
    for (int week = first; week <= last; ++week)
        issues << TIssue{admiralty, week, year, visible};
    return issues;
}

// Writes every issue in a single write transaction and commits it once at the end, before any
// window is built on the database. UPDNUM is always 1.
void Store(TDatabase& db, const TIssues& issues) {
    TTransaction& transaction = db.WriteTransaction();
    transaction.StartTransaction();
    TQuery insert(
        db, transaction,
        QStringLiteral("INSERT INTO ISSUES (ID, NUMBER, \"YEAR\", ADMIRALTY, VISIBLE, UPDNUM) "
                       "VALUES (:ID, :NUMBER, :YEAR, :ADMIRALTY, :VISIBLE, 1)"));
    // IDs restart at I1 on every call, so each test calls Store at most once per database.
    int id = 0;
    for (const TIssue& issue : issues) {
        // The first issue gets "I1", the second "I2", and so on.
        insert.SetParam(QStringLiteral("ID"), QStringLiteral("I%1").arg(++id));
        insert.SetParam(QStringLiteral("NUMBER"), issue.Week);
        insert.SetParam(QStringLiteral("YEAR"), issue.Year);
        insert.SetParam(QStringLiteral("ADMIRALTY"), issue.Admiralty);
        insert.SetParam(QStringLiteral("VISIBLE"), issue.Visible);
        // Runs once per issue, so an empty list inserts nothing but still commits an empty
        // transaction.
        insert.ExecQuery();
    }
    transaction.Commit();
}

// What a year's row must show: the year and its weeks (in any order).
QString Expected(int year, const QList<int>& weeks) {
    QStringList items;
    for (int week : weeks)
        items << QString::number(week);
    // Weeks are joined with commas and no spaces, unlike the grid's "; ", so GridRows reformats
    // the grid text into this form before comparing. For example, Expected(2016, {1, 2, 3}) is
    // "2016: 1,2,3", and an empty list gives "2016: ".
    return QStringLiteral("%1: %2").arg(year).arg(items.join(QLatin1Char(',')));
}

// Inclusive: Range(1, 3) is {1, 2, 3}.
QList<int> Range(int first, int last) {
    QList<int> weeks;
    for (int week = first; week <= last; ++week)
        weeks << week;
    return weeks;
}

// Compares the display-role header text exactly and returns -1 when no column has that title.
int ColumnTitled(QAbstractItemModel* model, const QString& title) {
    for (int column = 0; column < model->columnCount(); ++column)
        if (model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() == title)
            return column;
    return -1;
}

// The grid's rows as "YEAR: w1,w2,..." with the weeks sorted; a week text
// not of the form "n; n; n" is reported as such.
QStringList GridRows(TDataGrid* grid) {
    QAbstractItemModel* model = grid->model();
    const int yearColumn = ColumnTitled(model, QStringLiteral("YEAR"));
    const int weeksColumn = ColumnTitled(model, QStringLiteral("WEEKS"));
    QStringList rows;
    // Requires at least one number, with numbers separated by exactly "; ". Empty text therefore
    // fails, so a year row without weeks is reported as malformed.
    static const QRegularExpression form(QStringLiteral("^\\d+(; \\d+)*$"));
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString year = model->data(model->index(row, yearColumn)).toString();
        const QString text = model->data(model->index(row, weeksColumn)).toString();
        if (!form.match(text).hasMatch()) {
            // Keeps the year and the raw text so a failed comparison shows what the grid held.
            rows << QStringLiteral("%1: malformed [%2]").arg(year, text);
            continue;
        }
        QList<int> weeks;
        for (const QString& item : text.split(QStringLiteral("; ")))
            weeks << item.toInt();
        // Sorting makes the comparison ignore the grid's order. For example, "3; 1; 2" for 2016
        // becomes "2016: 1,2,3".
        std::sort(weeks.begin(), weeks.end());
        rows << Expected(year.toInt(), weeks);
    }
    return rows;
}

} // namespace

class TIssuesViewerTest : public QObject {
    Q_OBJECT

  private slots:
    void listsYearsNewestFirst_data() {
        QTest::addColumn<TIssues>("stored");
        QTest::addColumn<QString>("admiralty");
        QTest::addColumn<QStringList>("rows");

        // 55 visible issues; the 2016 row must come before the 2015 row.
        QTest::newRow("weeks 1-52 of 2015 and 1-3 of 2016")
            << (Weeks("UKHO", 2015, 1, 52) + Weeks("UKHO", 2016, 1, 3)) << QStringLiteral("UKHO")
            << QStringList{Expected(2016, Range(1, 3)), Expected(2015, Range(1, 52))};
        // Only UKHO's visible 2016 weeks 5 and 6 remain. Every 2014 and 2013 issue is hidden, and
        // NOAA's issues belong to another admiralty, so no row appears for 2014, 2013 or 2012.
        QTest::newRow("hidden issues and other admiralties left out")
            << (Weeks("UKHO", 2016, 5, 6) + Weeks("UKHO", 2016, 7, 9, 0) +
                Weeks("UKHO", 2014, 1, 52, 0) + Weeks("UKHO", 2013, 20, 20, -1) +
                Weeks("NOAA", 2016, 10, 12) + Weeks("NOAA", 2012, 1, 4))
            << QStringLiteral("UKHO") << QStringList{Expected(2016, {5, 6})};
        QTest::newRow("visible above 1 counts as visible")
            << (Weeks("UKHO", 2017, 3, 3, 2) + Weeks("UKHO", 2011, 9, 9)) << QStringLiteral("UKHO")
            << QStringList{Expected(2017, {3}), Expected(2011, {9})};
        // Years are stored as 2012, 2019, 2015, 2019, yet the rows must run 2019, 2015, 2012. The
        // two 2019 ranges merge into one row that includes week 53.
        QTest::newRow("years out of order in the table")
            << (Weeks("BSH", 2012, 4, 4) + Weeks("BSH", 2019, 1, 2) + Weeks("BSH", 2015, 30, 31) +
                Weeks("BSH", 2019, 50, 53))
            << QStringLiteral("BSH")
            << QStringList{Expected(2019, {1, 2, 50, 51, 52, 53}), Expected(2015, {30, 31}),
                           Expected(2012, {4})};
        // With no matching visible issue the grid must have no rows, not a row with empty weeks.
        QTest::newRow("no issues of the admiralty")
            << Weeks("NOAA", 2016, 1, 10) << QStringLiteral("UKHO") << QStringList();
        QTest::newRow("only hidden issues")
            << Weeks("UKHO", 2016, 1, 10, 0) << QStringLiteral("UKHO") << QStringList();
        QTest::newRow("no issues at all") << TIssues() << QStringLiteral("UKHO") << QStringList();
        QTest::newRow("admiralty given longer than 20 characters")
            << Weeks("ABCDEFGHIJKLMNOPQRST", 2016, 8, 9)
            << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ") << QStringList{Expected(2016, {8, 9})};
    }
    void listsYearsNewestFirst() {
        QFETCH(TIssues, stored);
        QFETCH(QString, admiralty);
        QFETCH(QStringList, rows);
        TTestDatabase db;
        Store(db.Database(), stored);
        // Arguments are the parent (none), the database and the admiralty.
        TfmIssuesViewer window(nullptr, &db.Database(), admiralty);

        // Rows are only checked after showing, so the grid is expected to be filled by then.
        window.show();

        QCOMPARE(GridRows(window.DBGridEh1), rows);
        QCOMPARE(window.AdmiraltyId(), admiralty.left(20));
    }

    // The grid's columns: YEAR 98 wide, WEEKS 208 wide, MISSING 150 wide,
    // and no other.
    void columns_data() {
        QTest::addColumn<bool>("withIssues");
        QTest::addColumn<QString>("connection"); // "open", "closed" or "none"

        QTest::newRow("issues listed") << true << QStringLiteral("open");
        QTest::newRow("nothing listed") << false << QStringLiteral("open");
        QTest::newRow("closed database") << true << QStringLiteral("closed");
        QTest::newRow("no database") << false << QStringLiteral("none");
    }
    void columns() {
        QFETCH(bool, withIssues);
        QFETCH(QString, connection);
        TTestDatabase db;
        if (withIssues)
            Store(db.Database(), Weeks("UKHO", 2016, 1, 3));
        // The connection is closed before the window is built, so the window meets a closed
        // database from the start.
        if (connection == QLatin1String("closed"))
            db.Database().Close();
        // "none" passes a null database pointer.
        TfmIssuesViewer window(nullptr,
                               connection == QLatin1String("none") ? nullptr : &db.Database(),
                               QStringLiteral("UKHO"));

        window.show();

        QCOMPARE(window.windowTitle(), QStringLiteral("List of loaded NtMs..."));
        QHeaderView* header = window.DBGridEh1->horizontalHeader();
        QAbstractItemModel* model = window.DBGridEh1->model();
        QStringList visible;
        // Walks the header in visual order, so the columns are compared as displayed; hidden
        // sections are left out and sectionSize gives each width.
        for (int visual = 0; visual < header->count(); ++visual) {
            const int column = header->logicalIndex(visual);
            if (!header->isSectionHidden(column))
                visible << QStringLiteral("%1 %2")
                               .arg(model->headerData(column, Qt::Horizontal).toString())
                               .arg(header->sectionSize(column));
        }
        // The same three columns and widths are expected whether rows, no rows or no connection
        // back the grid.
        QCOMPARE(visible, QStringList({QStringLiteral("YEAR 98"), QStringLiteral("WEEKS 208"),
                                       QStringLiteral("MISSING 150")}));
    }

    // Without a connection the window opens with an empty grid and no error.
    void closedDatabaseShowsEmptyGrid_data() {
        QTest::addColumn<bool>("database");

        QTest::newRow("closed database") << true;
        QTest::newRow("no database") << false;
    }
    void closedDatabaseShowsEmptyGrid() {
        QFETCH(bool, database);
        TTestDatabase db;
        Store(db.Database(), Weeks("UKHO", 2016, 1, 3));
        // The rows exist, so an empty grid can only come from the closed connection.
        db.Database().Close();
        TfmIssuesViewer window(nullptr, database ? &db.Database() : nullptr,
                               QStringLiteral("UKHO"));

        window.show();

        QVERIFY(window.isVisible());
        QCOMPARE(window.DBGridEh1->model()->rowCount(), 0);
        // Neither the window's table nor the database may have been opened by showing the window.
        QVERIFY(!window.Table().Active());
        QVERIFY(!db.Database().Connected());
    }

    // Each year's row names the weeks between the admiralty's first loaded
    // week and the present week that have no issue, hidden issues counting
    // as loaded, on the missing weeks' own background.
    void missingWeeks_data() {
        QTest::addColumn<TIssues>("stored");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("rows"); // "YEAR: missing weeks"

        // The expected rows treat 3 Feb 2016 as week 5. 2016 holds weeks 1 and 3 plus a hidden 4,
        // so 2 and 5 are missing. 2015 counts from the first loaded week, 50, to its last week,
        // 53, so 51 and 53 are missing.
        QTest::newRow("gaps in two years, week 53 of 2015, the present week")
            << (Weeks("UKHO", 2015, 50, 50) + Weeks("UKHO", 2015, 52, 52) +
                Weeks("UKHO", 2016, 1, 1) + Weeks("UKHO", 2016, 3, 3) +
                Weeks("UKHO", 2016, 4, 4, 0))
            << QDate(2016, 2, 3)
            << QStringList{QStringLiteral("2016: 2; 5"), QStringLiteral("2015: 51; 53")};
        // NOAA's 2015 issue gives UKHO no 2015 row. The 2016 row shows empty text because weeks 1
        // to 5 reach the present week.
        QTest::newRow("complete up to the present week")
            << (Weeks("UKHO", 2016, 1, 5) + Weeks("NOAA", 2015, 1, 1)) << QDate(2016, 2, 3)
            << QStringList{QStringLiteral("2016: ")};
        // 13 Jan 2021 is treated as week 2, so 2021 is complete. 2020 runs from week 50 to 53, so
        // 52 and 53 are missing.
        QTest::newRow("a past year counts to its last week")
            << (Weeks("UKHO", 2020, 50, 51) + Weeks("UKHO", 2021, 1, 2)) << QDate(2021, 1, 13)
            << QStringList{QStringLiteral("2021: "), QStringLiteral("2020: 52; 53")};
    }
    void missingWeeks() {
        QFETCH(TIssues, stored);
        QFETCH(QDate, today);
        QFETCH(QStringList, rows);
        TTestDatabase db;
        Store(db.Database(), stored);
        TfmIssuesViewer window(nullptr, &db.Database(), QStringLiteral("UKHO"));
        // Set before showing so the present week is fixed when the rows are built.
        window.SetToday(today);

        window.show();

        QAbstractItemModel* model = window.DBGridEh1->model();
        const int yearColumn = ColumnTitled(model, QStringLiteral("YEAR"));
        const int missingColumn = ColumnTitled(model, QStringLiteral("MISSING"));
        // Without this check a missing column would make every index below invalid and every
        // comparison empty.
        QVERIFY(missingColumn >= 0);
        QStringList shown;
        for (int row = 0; row < model->rowCount(); ++row) {
            shown << QStringLiteral("%1: %2").arg(
                model->data(model->index(row, yearColumn)).toString(),
                model->data(model->index(row, missingColumn)).toString());
            // Each row's missing cell must carry the window's missing color, and its year cell
            // must not, so the color belongs to that column rather than the whole row.
            QCOMPARE(
                model->data(model->index(row, missingColumn), Qt::BackgroundRole).value<QColor>(),
                TfmIssuesViewer::MissingColor());
            QVERIFY(
                model->data(model->index(row, yearColumn), Qt::BackgroundRole).value<QColor>() !=
                TfmIssuesViewer::MissingColor());
        }
        QCOMPARE(shown, rows);
    }

    // Hiding closes the list; showing again reads the database afresh.
    void showingAgainReadsAfresh() {
        TTestDatabase db;
        Store(db.Database(), Weeks("UKHO", 2016, 1, 2));
        TfmIssuesViewer window(nullptr, &db.Database(), QStringLiteral("UKHO"));
        window.show();
        QCOMPARE(GridRows(window.DBGridEh1), QStringList{Expected(2016, {1, 2})});

        // Hiding must close the window's table and empty the grid before the database changes.
        window.hide();
        QVERIFY(!window.Table().Active());
        QCOMPARE(window.DBGridEh1->model()->rowCount(), 0);
        TTransaction& transaction = db.Database().WriteTransaction();
        transaction.StartTransaction();
        // The ID 'LATER' cannot clash with the I1 and I2 stored earlier. UPDNUM is left out of
        // this insert.
        TQuery insert(
            db.Database(), transaction,
            QStringLiteral("INSERT INTO ISSUES (ID, NUMBER, \"YEAR\", ADMIRALTY, VISIBLE) "
                           "VALUES ('LATER', 4, 2017, 'UKHO', 1)"));
        insert.ExecQuery();
        transaction.Commit();
        window.show();

        // The new 2017 row comes first, showing that the second show read the database again.
        QCOMPARE(GridRows(window.DBGridEh1),
                 QStringList({Expected(2017, {4}), Expected(2016, {1, 2})}));
    }
};

VENDRA_REGISTER_TEST(TIssuesViewerTest)

#include "tst_issuesviewer.moc"
