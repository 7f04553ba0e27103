/*
 * Builds a small seeded catalogue, refreshes the journal for weeks 1/2019 to 52/2020, and then
 * filters the journal's in-memory table with the text that TJournalFilter produces for a choice of
 * folios, charts and the hide-invalid flag. RowsBySql turns the same choice into WHERE clauses
 * around TJournal::Statement() on its own. Both results are written as sorted "chart|NtM
 * year|edition year" strings. They are compared with each other and then with the expected rows of
 * each data row. Every data row builds a fresh TJournalSeed, so the cases share no state.
 */
#include "TJournalFixture.h"
#include "TTestDatabase.h"
#include "TTestRegistry.h"

#include "collection/TJournalFilter.h"
#include "collection/TPeriod.h"
#include "journal/TJournal.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"

#include <QTest>

namespace {

// Folio F1 holds charts 10 and 20, folio F2 chart 30, all on board of
// collection A. Chart 10 carries its only edition (2010); chart 20 the
// newer of two (2019), so the notice of 2019, older than that edition,
// shows an edition older than the one on board; chart 30 carries none.
// Rows: 10 in 2019 and 2020 (edition 2010), 20 in 2019 (edition 2010) and
// 2020 (edition 2019), 30 in 2020 (edition 2015).
struct TJournalSeed {
    // Members are initialised in declaration order. The database must be declared before Seed,
    // because Seed's initialiser calls Database.Database().
    TTestDatabase Database;
    TJournalFixture Seed{Database.Database()};

    TJournalSeed() {
        // Folios come before the charts that name them, editions before the notices, and Import
        // comes after every notice and before any OnBoard call. The other tests keep the same
        // order.
        const QString f1 = Seed.AddFolio(1), f2 = Seed.AddFolio(2);
        const QString c10 = Seed.AddChart(10, f1), c20 = Seed.AddChart(20, f1),
                      c30 = Seed.AddChart(30, f2);
        const QString e10 = Seed.AddEdition(c10, QDate(2010, 3, 1));
        Seed.AddEdition(c20, QDate(2010, 3, 1));
        // Only the editions that go on board keep their ids. The 2010 edition of chart 20 is
        // needed only so that the 2019 notice has an edition to apply.
        const QString e20 = Seed.AddEdition(c20, QDate(2019, 6, 5));
        Seed.AddEdition(c30, QDate(2015, 1, 7));
        Seed.AddNotice(2019, 10, QStringLiteral("1"), {c10, c20});
        Seed.AddNotice(2020, 10, QStringLiteral("2"), {c10, c20, c30});
        Seed.Import();
        Seed.OnBoard(QStringLiteral("A"), c10, e10);
        Seed.OnBoard(QStringLiteral("A"), c20, e20);
        // An empty edition id puts chart 30 on board with no edition. Its row then has a null
        // ON_BOARD, and a comparison with null is never true in SQL, so hide-invalid drops it on
        // the SQL side.
        Seed.OnBoard(QStringLiteral("A"), c30, QString());
    }

    TDatabase& Db() { return Database.Database(); }
};

// These are the same three columns that RowsBySql selects, in the same order, so both sides
// produce strings that can be compared.
const QStringList kKey{QStringLiteral("CHART_ID"), QStringLiteral("ISSUE_YEAR"),
                       QStringLiteral("EDITION_YEAR")};

// Moves the table's cursor to the first record whose field text equals value, because AddChart and
// AddFolio act on the current record. If no record matches, the running test fails with the field
// and value named.
void SelectRow(TMemTable& table, const QString& field, const QString& value) {
    for (int r = 0; r < table.RecordCount(); ++r)
        if (table.RecordValue(r, table.FieldIndex(field)).toString() == value) {
            table.SetRecNo(r);
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no row with %1 = %2").arg(field, value)));
}

// The filter text of a choice made as the dialog makes it: charts first, so
// that a chart outside the chosen folios can be chosen too.
QString FilterText(TDatabase& db, const QStringList& folios, const QStringList& charts,
                   bool hideInvalid) {
    // Database, admiralty and collection are set before the Charts and Folios tables are read.
    // This is the same context the journal is refreshed with.
    TJournalFilter filter;
    filter.SetDataBase(&db);
    filter.SetAdmiralty(TJournalFixture::kAdmiralty);
    filter.SetCollection(QStringLiteral("A"));
    for (const QString& chart : charts) {
        SelectRow(filter.Charts(), QStringLiteral("CHART_ID"), chart);
        filter.AddChart();
    }
    for (const QString& folio : folios) {
        SelectRow(filter.Folios(), QStringLiteral("FOLIO_ID"), folio);
        filter.AddFolio();
    }
    // The hide-invalid flag is set only after all chart and folio choices are added, and then the
    // combined text is read.
    filter.SetHideInvalid(hideInvalid);
    return filter.GetFilter();
}

// "FIELD IN (:P0, :P1)" with the values set on the query afterwards.
QString InList(const QString& field, const QString& prefix, const QStringList& values) {
    // For example, values {"F1", "F2"} with prefix "F" give " AND FOLIO_ID IN (:F0, :F1)".
    // RowsBySql then binds F0 and F1 to the values at the same index.
    QStringList names;
    for (int i = 0; i < values.size(); ++i)
        names << QLatin1Char(':') + prefix + QString::number(i);
    return QStringLiteral(" AND %1 IN (%2)").arg(field, names.join(QStringLiteral(", ")));
}

// The journal statement's rows restricted in SQL, as "chart|NtM year|edition
// year", sorted.
QStringList RowsBySql(TDatabase& db, const TPeriod& period, const QStringList& folios,
                      const QStringList& charts, bool hideInvalid) {
    // The statement is used as a derived table, and a trailing semicolon is not allowed inside the
    // parentheses, so it is trimmed and dropped.
    QString statement = TJournal::Statement().trimmed();
    if (statement.endsWith(QLatin1Char(';')))
        statement.chop(1);
    // "(1 = 1)" lets each optional restriction below begin with " AND " whichever of them are
    // present.
    QString sql = QStringLiteral("SELECT CHART_ID, ISSUE_YEAR, EDITION_YEAR FROM (%1) AS J "
                                 "WHERE (1 = 1)")
                      .arg(statement);
    // An empty choice adds no clause at all rather than an empty IN list, so no choice means no
    // restriction.
    if (!folios.isEmpty())
        sql += InList(QStringLiteral("FOLIO_ID"), QStringLiteral("F"), folios);
    if (!charts.isEmpty())
        sql += InList(QStringLiteral("CHART_ID"), QStringLiteral("C"), charts);
    // In the seed, chart 20's 2019 row has edition 2010 while its 2019 edition is on board, so
    // this condition drops it.
    if (hideInvalid)
        sql += QStringLiteral(" AND CHART_PUBLISHED >= ON_BOARD");
    TQuery query(db, db.ReadTransaction(), sql);
    // These are the named parameters of the journal statement. Each end of the period is split
    // into its week and year.
    query.SetParam(QStringLiteral("COLLECTION"), QStringLiteral("A"));
    query.SetParam(QStringLiteral("ADMIRALTY_ID"), TJournalFixture::kAdmiralty);
    query.SetParam(QStringLiteral("FROM_NUM"), int(period.From().Week()));
    query.SetParam(QStringLiteral("FROM_YEAR"), int(period.From().Year()));
    query.SetParam(QStringLiteral("TO_NUM"), int(period.To().Week()));
    query.SetParam(QStringLiteral("TO_YEAR"), int(period.To().Year()));
    for (int i = 0; i < folios.size(); ++i)
        query.SetParam(QStringLiteral("F%1").arg(i), folios.at(i));
    for (int i = 0; i < charts.size(); ++i)
        query.SetParam(QStringLiteral("C%1").arg(i), charts.at(i));
    QStringList rows;
    for (query.ExecQuery(); !query.Eof(); query.Next())
        rows << QStringLiteral("%1|%2|%3")
                    .arg(query.Value(0).toString(), query.Value(1).toString(),
                         query.Value(2).toString());
    // SQL gives no guaranteed row order, so the rows are sorted, just as the filtered table's rows
    // are sorted before they are compared.
    rows.sort();
    return rows;
}

} // namespace

// The filter text applied to the journal table keeps the rows that the same
// restriction keeps in SQL.
class TFilteredJournalTest : public QObject {
    Q_OBJECT

  private slots:
    void filteredRowsMatchSql_data() {
        QTest::addColumn<QStringList>("folios");
        QTest::addColumn<QStringList>("charts");
        QTest::addColumn<bool>("hideInvalid");
        QTest::addColumn<QStringList>("rows");
        const QString c10a = "C10|2019|2010", c10b = "C10|2020|2010", c20a = "C20|2019|2010",
                      c20b = "C20|2020|2019", c30 = "C30|2020|2015";
        QTest::newRow("no filter") << QStringList() << QStringList() << false
                                   << QStringList({c10a, c10b, c20a, c20b, c30});
        QTest::newRow("one folio") << QStringList({"F1"}) << QStringList() << false
                                   << QStringList({c10a, c10b, c20a, c20b});
        QTest::newRow("one chart")
            << QStringList() << QStringList({"C20"}) << false << QStringList({c20a, c20b});
        // Folio and chart choices combine with AND. C10 (in F1) and C30 (in F2) pass both. C20 is
        // in a chosen folio but is not a chosen chart.
        QTest::newRow("two folios, two charts")
            << QStringList({"F2", "F1"}) << QStringList({"C30", "C10"}) << false
            << QStringList({c10a, c10b, c30});
        // C10 lives in F1 and only F2 is chosen, so the two restrictions together keep nothing.
        QTest::newRow("a chart in a folio not chosen")
            << QStringList({"F2"}) << QStringList({"C10"}) << false << QStringList();
        // Hide-invalid drops c20a, whose 2010 edition is older than the 2019 edition on board, and
        // c30, which has no edition on board.
        QTest::newRow("editions not older than on board")
            << QStringList() << QStringList() << true << QStringList({c10a, c10b, c20b});
        QTest::newRow("folio, chart and edition")
            << QStringList({"F1"}) << QStringList({"C20"}) << true << QStringList({c20b});
    }
    void filteredRowsMatchSql() {
        QFETCH(QStringList, folios);
        QFETCH(QStringList, charts);
        QFETCH(bool, hideInvalid);
        QFETCH(QStringList, rows);
        TJournalSeed seed;
        TPeriod period;
        TJournalFixture::SetPeriod(period, 1, 2019, 52, 2020);
        TJournal journal;
        journal.Refresh(seed.Db(), QStringLiteral("A"), TJournalFixture::kAdmiralty, period,
                        TOrderBy::obChart);
        // The filter is applied after Refresh, to the rows already loaded.
        journal.Table().SetFilter(FilterText(seed.Db(), folios, charts, hideInvalid));
        journal.Table().SetFiltered(true);
        QStringList filtered = TJournalFixture::Rows(journal.Table(), kKey);
        filtered.sort();
        // The table is compared with SQL first, so a failure shows whether the filter and the
        // statement disagree or whether both differ from the expected rows.
        QCOMPARE(filtered, RowsBySql(seed.Db(), period, folios, charts, hideInvalid));
        QCOMPARE(filtered, rows);
    }
};

VENDRA_REGISTER_TEST(TFilteredJournalTest)
#include "tst_filteredjournal.moc"
