// A package exported from a database that holds two admiralties' catalogues
// and notices, written to a file and imported into an empty database: the
// import succeeds and the receiving database then holds exactly the
// package's rows, with the values they have in the exporting database, and
// every edition of every chart the package carries.

#include "TPackageFixture.h"
#include "TPackageGenerator.h"
#include "TTestDatabase.h"
#include "TTestRegistry.h"

#include "exchange/TJEPackage.h"
#include "platform/sql/TDatabase.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Two admiralties (UKHO and RU-UNiO), 40 charts each in 4 folios, three of
// each admiralty's withdrawn, and two years of weekly issues from 2015 with
// about three notices a week.
TPackageGenerator::TOptions SmallTwoAdmiralties() {
    TPackageGenerator::TOptions options;
    options.Admiralties = 2;
    options.FirstYear = 2015;
    options.Years = 2;
    options.Charts = 40;
    options.Folios = 4;
    options.NoticesPerWeek = 3;
    options.Seed = 14;
    return options;
}

// The rows of a database table whose ID is one of ids, as TPackageFixture
// dumps them (ordered by ID, every column).
QStringList RowsWithIds(TDatabase& db, const QString& table, const QSet<QString>& ids) {
    QStringList rows;
    for (const QString& row : TPackageFixture::Dump(db, table))
        if (ids.contains(row.section(QLatin1Char('|'), 0, 0)))
            rows << row;
    return rows;
}

QSet<QString> IdSet(const TMemTable& table) {
    const QStringList ids = TPackageFixture::Ids(table);
    return QSet<QString>(ids.cbegin(), ids.cend());
}

// IDs of the editions of the given charts in the generated catalogue.
QStringList EditionsOf(TJEPackage& catalogue, const QSet<QString>& charts) {
    QStringList ids;
    TMemDataSet& editions = catalogue.Editions();
    for (editions.First(); !editions.Eof(); editions.Next())
        if (charts.contains(editions.AsString(QStringLiteral("CHART"))))
            ids << editions.AsString(QStringLiteral("ID"));
    ids.sort();
    return ids;
}

// The number of withdrawn charts of an admiralty in the catalogue.
int WithdrawnCharts(TJEPackage& catalogue, const QString& admiralty) {
    QSet<QString> folios;
    TMemDataSet& folioTable = catalogue.Folios();
    for (folioTable.First(); !folioTable.Eof(); folioTable.Next())
        if (folioTable.AsString(QStringLiteral("ADMIRALTY")) == admiralty)
            folios << folioTable.AsString(QStringLiteral("ID"));
    int count = 0;
    TMemDataSet& charts = catalogue.Charts();
    for (charts.First(); !charts.Eof(); charts.Next())
        if (charts.AsBoolean(QStringLiteral("TERMINATED")) &&
            folios.contains(charts.AsString(QStringLiteral("FOLIO"))))
            ++count;
    return count;
}

} // namespace

class TTravellingPackageTest : public QObject {
    Q_OBJECT

    TJEPackage FCatalogue; // the generated rows of the exporting database
    std::unique_ptr<TTestDatabase> FSource;

  private slots:
    // The exporting database is filled as the program fills one: from the
    // generated package written and read again.
    void initTestCase() {
        TJEPackage generated;
        TPackageGenerator(SmallTwoAdmiralties()).Fill(generated);
        TPackageFixture::Load(FCatalogue, TPackageFixture::Save(generated));
        FSource = std::make_unique<TTestDatabase>();
        FCatalogue.SetDataBase(&FSource->Database());
        FCatalogue.ImportToDataBase();
    }
    void cleanupTestCase() {
        FCatalogue.SetDataBase(nullptr);
        FSource.reset();
    }

    // Each admiralty has withdrawn charts, whose editions a package for the
    // other admiralty must leave out.
    void bothAdmiraltiesHaveWithdrawnCharts() {
        for (int a = 0; a < 2; ++a)
            QVERIFY(WithdrawnCharts(FCatalogue, TPackageGenerator::AdmiraltyId(a)) > 0);
    }

    void importsIntoAnEmptyDatabase_data() {
        QTest::addColumn<QStringList>("admiralties");
        QTest::addColumn<QVector<int>>("period"); // from week, from year, to week, to year
        QTest::addColumn<bool>("fullCatalog");
        const QString ukho = TPackageGenerator::AdmiraltyId(0);
        const QString other = TPackageGenerator::AdmiraltyId(1);
        QTest::newRow("first admiralty, weeks 10-12 of 2016")
            << QStringList{ukho} << QVector<int>{10, 2016, 12, 2016} << false;
        QTest::newRow("second admiralty, weeks 10-12 of 2016")
            << QStringList{other} << QVector<int>{10, 2016, 12, 2016} << false;
        QTest::newRow("first admiralty across the year end")
            << QStringList{ukho} << QVector<int>{50, 2015, 2, 2016} << false;
        QTest::newRow("first admiralty, a period without issues")
            << QStringList{ukho} << QVector<int>{1, 2030, 5, 2030} << false;
        QTest::newRow("both admiralties, weeks 10-12 of 2016")
            << QStringList{ukho, other} << QVector<int>{10, 2016, 12, 2016} << false;
        QTest::newRow("first admiralty, full catalogue")
            << QStringList{ukho} << QVector<int>{10, 2016, 12, 2016} << true;
        QTest::newRow("no admiralty") << QStringList() << QVector<int>{1, 2015, 53, 2016} << false;
    }
    void importsIntoAnEmptyDatabase() {
        QFETCH(QStringList, admiralties);
        QFETCH(QVector<int>, period);
        QFETCH(bool, fullCatalog);
        TDatabase& source = FSource->Database();

        TJEPackage exported(&source);
        exported.ExportAdmiralties() = admiralties;
        exported.Period().From().SetTimePoint(TWeek(period[0]), TYear(period[1]));
        exported.Period().To().SetTimePoint(TWeek(period[2]), TYear(period[3]));
        exported.SetExtractFullCatalog(fullCatalog);
        exported.ExportFromDataBase();
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("period.jep"));
        exported.SaveToFile(file);

        TTestDatabase target;
        TJEPackage travelled(&target.Database());
        travelled.LoadFromFile(file);
        QCOMPARE(TPackageFixture::FailureOf([&] { travelled.ImportToDataBase(); }), QStringList());

        const QSet<QString> charts = IdSet(travelled.Charts());
        QCOMPARE(charts.isEmpty(), admiralties.isEmpty());
        QCOMPARE(TPackageFixture::Ids(travelled.Editions()), EditionsOf(FCatalogue, charts));
        for (int kind : TJEPackage::TableOrder()) {
            const QString name = TJEPackage::TableName(kind);
            QCOMPARE(TPackageFixture::Dump(target.Database(), name),
                     RowsWithIds(source, name, IdSet(travelled.Table(kind))));
        }
    }
};

VENDRA_REGISTER_TEST(TTravellingPackageTest)

#include "tst_travellingpackage.moc"
