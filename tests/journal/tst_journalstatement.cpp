#include "TJournalFixture.h"
#include "TTestDatabase.h"
#include "TTestRegistry.h"

#include "TDemoCollection.h"
#include "TPackageGenerator.h"
#include "TReferenceJournalStatement.h"

#include "collection/TPeriod.h"
#include "exchange/TJEPackage.h"
#include "journal/TJournal.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"

#include <QMap>
#include <QRegularExpression>
#include <QTest>
#include <memory>

namespace {

// The generator's identifiers are read when used: they live in another
// translation unit, whose constants may not be built yet at static
// initialisation.
QString Ukho() {
    return TPackageGenerator::AdmiraltyId(0);
}
QString Second() {
    return TPackageGenerator::AdmiraltyId(1);
}
const QString kUkCollection = QStringLiteral("ON-BOARD-UK");
const QString kSecondCollection = QStringLiteral("ON-BOARD-2");

// Two admiralties, three years of notices, a catalogue small enough to
// import in a few seconds.
TPackageGenerator::TOptions SmallCatalogue() {
    TPackageGenerator::TOptions options;
    options.Admiralties = 2;
    options.FirstYear = 2016;
    options.Years = 3;
    options.Charts = 150;
    options.Folios = 8;
    options.NoticesPerWeek = 12;
    options.Seed = 4711;
    return options;
}

// The parameters of one journal: collection, admiralty and period.
struct TJournalCase {
    QString Collection;
    QString Admiralty;
    QList<int> Period; // from week, year, to week, year
};

void SetParams(TQuery& query, const TJournalCase& c) {
    query.SetParam(QStringLiteral("COLLECTION"), c.Collection);
    query.SetParam(QStringLiteral("ADMIRALTY_ID"), c.Admiralty);
    query.SetParam(QStringLiteral("FROM_NUM"), c.Period.at(0));
    query.SetParam(QStringLiteral("FROM_YEAR"), c.Period.at(1));
    query.SetParam(QStringLiteral("TO_NUM"), c.Period.at(2));
    query.SetParam(QStringLiteral("TO_YEAR"), c.Period.at(3));
}

const QString kLong = QStringLiteral("_LONG");

// Every row of a statement in its order, each column named and as text
// (lists included), null as "<null>". A list the statement sends as a blob
// in "<name>_LONG" is shown in its own column.
QStringList StatementRows(TDatabase& db, const QString& sql, const TJournalCase& c) {
    TQuery query(db, db.ReadTransaction(), sql);
    SetParams(query, c);
    QStringList rows;
    for (query.ExecQuery(); !query.Eof(); query.Next()) {
        QStringList cells;
        for (int i = 0; i < query.FieldCount(); ++i) {
            const QString name = query.FieldDef(i).Name;
            if (TJournal::IsLongListColumn(name))
                continue;
            const QVariant value = TJournal::StatementValue(query, i);
            cells << name + QLatin1Char('=') +
                         (value.isNull() ? QStringLiteral("<null>") : value.toString());
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Of each column that may carry a long text, the number of rows whose text
// came with the row and the number whose text came as a blob.
QMap<QString, QPair<int, int>> TextForms(TDatabase& db, const TJournalCase& c) {
    TQuery query(db, db.ReadTransaction(), TJournal::Statement());
    SetParams(query, c);
    QMap<QString, QPair<int, int>> forms;
    for (query.ExecQuery(); !query.Eof(); query.Next())
        for (const QString list : {QStringLiteral("NOTES_LIST"), QStringLiteral("NOTES_ID_LIST"),
                                   QStringLiteral("CHART_PREVIOUS")}) {
            const QString text = query.Value(list).toString();
            const QString blob = query.Value(list + kLong).toString();
            if (!text.isEmpty()) {
                ++forms[list].first;
                if (text.size() > 4000 || !blob.isEmpty())
                    return {}; // a list too long for text, or sent twice
            }
            if (!blob.isEmpty()) {
                ++forms[list].second;
                if (blob.size() <= 4000)
                    return {}; // a list short enough for text sent as a blob
            }
        }
    return forms;
}

// The visible rows of a journal: all its fields and the row's state.
QStringList JournalRows(const TJournal& journal) {
    const TMemTable& table = journal.Table();
    QStringList fields;
    for (int i = 0; i < table.FieldDefCount(); ++i)
        fields << table.FieldDef(i).Name;
    QStringList rows = TJournalFixture::Rows(table, fields);
    for (int r = 0; r < rows.size(); ++r)
        rows[r] += QLatin1Char('|') + TJournalStates::NameOf(journal.StateOf(r));
    return rows;
}

void ApplyFilter(TJournal& journal, const QString& filter) {
    if (filter.isEmpty())
        return;
    journal.Table().SetFilter(filter);
    journal.Table().SetFiltered(true);
}

// Rows whose notices list holds both a late notice ("N<digits>") and a
// generated one.
int MixedLists(const QStringList& rows) {
    static const QRegularExpression idList(QStringLiteral("NOTES_ID_LIST=([^|]*)"));
    static const QRegularExpression late(QStringLiteral("^N\\d+$"));
    int mixed = 0;
    for (const QString& row : rows) {
        const QStringList ids = idList.match(row).captured(1).split(QLatin1Char(';'));
        const qsizetype lateOnes = ids.filter(late).size();
        mixed += lateOnes > 0 && lateOnes < ids.size() ? 1 : 0;
    }
    return mixed;
}

// The reference statement without its two sorts inside derived tables.
QString ReferenceWithoutInnerSorts() {
    QString sql = TReferenceJournalStatement::Text();
    for (const QString& sort :
         {QStringLiteral("ORDER BY NOTE_REFS.ID)"), QStringLiteral("ORDER BY NOTES.NOTE_REF)")}) {
        const qsizetype at = sql.indexOf(sort);
        if (at < 0)
            return QString();
        sql.replace(at, sort.size(), QStringLiteral(")"));
    }
    return sql;
}

} // namespace

// The journal's statement against the reference statement, on generated
// data of two admiralties: the same rows in the same order with the same
// values, down to the order of the entries inside the lists. Notices added
// after the generated ones carry identifiers that sort before theirs, and two
// of them share a number within one chart's year, so the order in which the
// links reach the grouping shows in the lists.
class TJournalStatementTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TTestDatabase> FDatabase;

    TDatabase& Db() { return FDatabase->Database(); }

  private slots:
    void initTestCase() {
        FDatabase = std::make_unique<TTestDatabase>();
        TJEPackage generated;
        TPackageGenerator(SmallCatalogue()).Fill(generated);
        generated.SetDataBase(&Db());
        generated.ImportToDataBase();
        generated.SetDataBase(nullptr);
        QVERIFY(TDemoCollection::Create(Db(), Ukho(), 60, kUkCollection, kUkCollection) > 40);
        QVERIFY(TDemoCollection::Create(Db(), Second(), 40, kSecondCollection, kSecondCollection) >
                20);
        // Notices of another admiralty's issues for charts on board, written
        // after the generated ones: identifiers "N1", "N2" ... sort before
        // "UK2017N...". Two of them are number 12 of 2017 for the same chart.
        TJournalFixture late(Db());
        const QStringList charts = {QStringLiteral("C2-UK"), QStringLiteral("C3-UK"),
                                    QStringLiteral("C5-UK"), QStringLiteral("C9-UK")};
        late.AddNotices({"2017/5:12", "2017/9:12", "2017/9:3", "2016/52:40", "2018/1:41"}, charts);
        late.AddNotice(2017, 20, QStringLiteral("(T)7"), {charts.at(0), charts.at(3)});
        // So many notices of 2018 for one chart that its lists are too long
        // to leave the engine as text.
        QStringList many;
        for (int n = 0; n < 900; ++n)
            many << QStringLiteral("2018/%1:%2").arg(2 + n % 48).arg(1000 + n);
        late.AddNotices(many, {charts.at(2)});
        late.Import();
        // A chart's earlier numbers, short on one chart and too long for
        // text on another.
        late.Execute(QStringLiteral("UPDATE CHARTS SET PREVIOUS = 'C2 of 1990' WHERE ID = '%1'")
                         .arg(charts.at(0)));
        late.Execute(QStringLiteral("UPDATE CHARTS SET PREVIOUS = RPAD('', 5000, 'earlier ') "
                                    "WHERE ID = '%1'")
                         .arg(charts.at(3)));
    }
    void cleanupTestCase() { FDatabase.reset(); }

    // The data is one on which the order of the links fed to the grouping
    // matters: the reference statement without its sorts gives other lists.
    void linkOrderShowsInTheLists() {
        const TJournalCase c{kUkCollection, Ukho(), {1, 2016, 53, 2018}};
        const QStringList reference = StatementRows(Db(), TReferenceJournalStatement::Text(), c);
        const QString unsorted = ReferenceWithoutInnerSorts();
        QVERIFY(!unsorted.isEmpty());
        const QStringList rows = StatementRows(Db(), unsorted, c);
        QCOMPARE(rows.size(), reference.size());
        QVERIFY(rows != reference);
        // Late notices share lists with generated ones.
        QVERIFY(MixedLists(reference) >= 3);
    }

    // Texts up to 4000 characters come with their row, longer ones as
    // blobs; the rows below show they read the same as the reference's.
    void longTextsComeAsBlobs() {
        const auto forms = TextForms(Db(), {kUkCollection, Ukho(), {1, 2016, 53, 2018}});
        QCOMPARE(forms.keys(), (QStringList{"CHART_PREVIOUS", "NOTES_ID_LIST", "NOTES_LIST"}));
        for (const auto& [text, blob] : forms) {
            QVERIFY(text > 0);
            QVERIFY(blob > 0);
        }
        QCOMPARE(forms.value("NOTES_LIST").second, 1);
    }

    void statementMatchesReference_data() {
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QString>("admiralty");
        QTest::addColumn<QList<int>>("period");
        QTest::addColumn<bool>("hasRows");
        QTest::newRow("within a year")
            << kUkCollection << Ukho() << QList<int>{10, 2017, 30, 2017} << true;
        QTest::newRow("across a year end")
            << kUkCollection << Ukho() << QList<int>{40, 2016, 12, 2017} << true;
        QTest::newRow("a long span beyond the data")
            << kUkCollection << Ukho() << QList<int>{1, 2014, 53, 2020} << true;
        QTest::newRow("the second admiralty")
            << kSecondCollection << Second() << QList<int>{1, 2016, 53, 2018} << true;
        QTest::newRow("a collection of another admiralty")
            << kUkCollection << Second() << QList<int>{1, 2016, 53, 2018} << false;
        QTest::newRow("From after To")
            << kUkCollection << Ukho() << QList<int>{30, 2017, 10, 2017} << false;
        QTest::newRow("a period without issues")
            << kUkCollection << Ukho() << QList<int>{1, 2010, 53, 2012} << false;
    }
    void statementMatchesReference() {
        QFETCH(QString, collection);
        QFETCH(QString, admiralty);
        QFETCH(QList<int>, period);
        QFETCH(bool, hasRows);
        const TJournalCase c{collection, admiralty, period};
        const QStringList reference = StatementRows(Db(), TReferenceJournalStatement::Text(), c);
        QCOMPARE(!reference.isEmpty(), hasRows);
        QCOMPARE(StatementRows(Db(), TJournal::Statement(), c), reference);
    }

    // The journal as the window and the companion hold it: value hook, sort
    // order and filter applied to the rows of each statement.
    void journalMatchesReference_data() {
        QTest::addColumn<QList<int>>("period");
        QTest::addColumn<QString>("order"); // "chart" or "folio"
        QTest::addColumn<QString>("filter");
        const QString filter =
            QStringLiteral("(FOLIO_NUMBER > 1) and (FOLIO_NUMBER < 4) and (ISSUE_YEAR = 2017)");
        QTest::newRow("a year by chart") << QList<int>{1, 2017, 53, 2017} << "chart" << QString();
        QTest::newRow("across a year end by folio")
            << QList<int>{45, 2016, 8, 2017} << "folio" << QString();
        QTest::newRow("three years by chart, with the long lists")
            << QList<int>{1, 2016, 53, 2018} << "chart" << QString();
        QTest::newRow("three years by folio, filtered")
            << QList<int>{1, 2016, 53, 2018} << "folio" << filter;
        QTest::newRow("three years by chart, filtered")
            << QList<int>{1, 2016, 53, 2018} << "chart" << filter;
    }
    void journalMatchesReference() {
        QFETCH(QList<int>, period);
        QFETCH(QString, order);
        const TOrderBy orderBy = order == "folio" ? TOrderBy::obFolio : TOrderBy::obChart;
        QFETCH(QString, filter);
        const TJournalCase c{kUkCollection, Ukho(), period};
        TJournal journal;
        TPeriod weeks;
        TJournalFixture::SetPeriod(weeks, period.at(0), period.at(1), period.at(2), period.at(3));
        journal.Refresh(Db(), c.Collection, c.Admiralty, weeks, orderBy);
        ApplyFilter(journal, filter);

        TJournal reference;
        TQuery query(Db(), Db().ReadTransaction(), TReferenceJournalStatement::Text());
        SetParams(query, c);
        query.ExecQuery();
        reference.Table().LoadFromQuery(query, TMemTable::TLoadMode::Append);
        reference.Table().SortOnFields(TJournal::SortKeys(orderBy));
        ApplyFilter(reference, filter);

        const QStringList expected = JournalRows(reference);
        QVERIFY(expected.size() > 10);
        QCOMPARE(JournalRows(journal), expected);
    }
};

VENDRA_REGISTER_TEST(TJournalStatementTest)
#include "tst_journalstatement.moc"
