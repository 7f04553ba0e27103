// The package and dataset file readers refuse what is no regular file, and a
// file beyond their limit, before opening it: a named pipe would hold them at
// the opening and a device such as /dev/zero would feed them without end. A
// refused file leaves what was loaded before as it was.

#include "TPackageFixture.h"
#include "TTestRegistry.h"

#include "exchange/TJEPackage.h"
#include "exchange/TMemDataSet.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

// Makes at path the file of a kind ("folder", "pipe", "over the limit": a
// sparse file one byte beyond limit, "device": /dev/zero in its place) and
// gives the name to read.
QString MakeUnreadable(const QString& kind, const QString& path, qint64 limit) {
    if (kind == QLatin1String("device"))
        return QStringLiteral("/dev/zero");
    if (kind == QLatin1String("folder"))
        return QDir().mkdir(path) ? path : QString();
    if (kind == QLatin1String("pipe"))
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(limit + 1) ? path : QString();
}

QStringList RowCounts(TJEPackage& package) {
    QStringList counts;
    for (int kind : TJEPackage::TableOrder())
        counts << TJEPackage::TableName(kind) + QLatin1Char('=') +
                      QString::number(package.Table(kind).RecordCount());
    return counts << package.PreFilters() << package.PostFilters();
}

} // namespace

class TPackageFilesTest : public QObject {
    Q_OBJECT

  private slots:
    void refusesWhatIsNoRegularFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");

        QTest::newRow("a named pipe with no writer") << "pipe"
                                                     << "Not a regular file";
        QTest::newRow("a device giving bytes without end") << "device"
                                                           << "Not a regular file";
        QTest::newRow("a folder") << "folder"
                                  << "Not a regular file";
        QTest::newRow("a sparse file one byte beyond a gibibyte")
            << "over the limit"
            << "The file is larger than the limit of 1073741824 bytes (1 GiB).";
    }

    // The package keeps the package loaded before.
    void refusesWhatIsNoRegularFile() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QCOMPARE(TJEPackage::kMaxFileSize, qint64(1) << 30);
        QTemporaryDir dir;
        TJEPackage package;
        TPackageFixture::AddCatalogue(package, "RU");
        package.PreFilters() << QStringLiteral("DELETE FROM COLLECTION_REFS");
        const QString good = dir.filePath(QStringLiteral("good.jep"));
        package.SaveToFile(good);
        package.LoadFromFile(good);
        const QStringList before = RowCounts(package);
        const QString path =
            MakeUnreadable(kind, dir.filePath(QStringLiteral("package.jep")), package.kMaxFileSize);
        QVERIFY(!path.isEmpty());
        QElapsedTimer timer;
        timer.start();

        const QStringList chain = TPackageFixture::FailureOf([&] { package.LoadFromFile(path); });

        QCOMPARE(chain,
                 QStringList{QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason)});
        QCOMPARE(RowCounts(package), before);
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    }

    // The dataset reader refuses the same files by the same rule.
    void datasetRefusesWhatIsNoRegularFile_data() { refusesWhatIsNoRegularFile_data(); }
    void datasetRefusesWhatIsNoRegularFile() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        TMemDataSet table;
        table.AddFieldDef(QStringLiteral("ID"), ftString, 21);
        table.Open();
        table.Append();
        table.SetValue(QStringLiteral("ID"), QStringLiteral("kept"));
        table.Post();
        const QString path = MakeUnreadable(kind, dir.filePath(QStringLiteral("table.mds")),
                                            TMemDataSet::kMaxFileSize);
        QVERIFY(!path.isEmpty());

        try {
            table.LoadFromFile(path);
            QFAIL("the file was read");
        } catch (const EError& e) {
            QCOMPARE(e.ClassName(), QStringLiteral("EFOpenError"));
            QCOMPARE(e.Message(), QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason));
        }
        QVERIFY(table.Active());
        QCOMPARE(table.RecordCount(), 1);
        QCOMPARE(table.AsString(QStringLiteral("ID")), QStringLiteral("kept"));
    }
};

VENDRA_REGISTER_TEST(TPackageFilesTest)

#include "tst_packagefiles.moc"
