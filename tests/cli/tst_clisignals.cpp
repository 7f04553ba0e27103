// vendra-cli run as a child process and stopped by SIGTERM or SIGINT while it
// imports a package, between the statements that write a large package's rows
// or while the engine runs a long statement of a package's filter: it ends
// within seconds with exit status 1 and "Interrupted." on standard error, and
// the database holds exactly what it held before.

#include "TCliProcess.h"
#include "TJournalFixture.h"
#include "TTestDatabase.h"
#include "TTestRegistry.h"

#include "exchange/TJEPackage.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

namespace {

// Five years of notices of the generator built beside the test program: an
// import that takes several seconds. Written once per run; empty when the
// generator failed.
QString LargePackage() {
    static QTemporaryDir folder;
    static const QString file = [] {
        const QString name = folder.filePath(QStringLiteral("large.jep"));
        QProcess generator;
        generator.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vendra-generate"),
                        {QStringLiteral("--years"), QStringLiteral("5"), name});
        const bool done = generator.waitForFinished(120000) &&
                          generator.exitStatus() == QProcess::NormalExit &&
                          generator.exitCode() == 0;
        return done ? name : QString();
    }();
    return file;
}

// A package without rows whose pre-filter keeps the engine counting for
// minutes.
QString SlowFilterPackage(const QTemporaryDir& folder) {
    TJEPackage package;
    for (int kind : TJEPackage::TableOrder())
        package.Table(kind).Open();
    package.PreFilters() = {QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I BIGINT = 0; BEGIN WHILE (I < 10000000000) DO I = I + 1; END")};
    const QString file = folder.filePath(QStringLiteral("slow.jep"));
    package.SaveToFile(file);
    return file;
}

// Whether the process has a handler of its own for the signal.
bool Catches(qint64 pid, int signal) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

// Rows of each table the package writes.
QVector<int> RowCounts(TDatabase& db) {
    QVector<int> counts;
    for (int kind : TJEPackage::TableOrder())
        counts << TQuery(db, db.ReadTransaction(),
                         QStringLiteral("SELECT COUNT(*) FROM %1").arg(TJEPackage::TableName(kind)))
                      .ExecScalar()
                      .toInt();
    return counts;
}

} // namespace

class TCliSignalsTest : public QObject {
    Q_OBJECT

  private slots:
    void interruptedImport_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("slowFilter"); // false: the large package's rows
        QTest::newRow("SIGTERM between rows") << int(SIGTERM) << false;
        QTest::newRow("SIGINT between rows") << int(SIGINT) << false;
        QTest::newRow("SIGTERM in a running statement") << int(SIGTERM) << true;
    }
    void interruptedImport() {
        QFETCH(int, signal);
        QFETCH(bool, slowFilter);
        QTemporaryDir folder;
        const QString package = slowFilter ? SlowFilterPackage(folder) : LargePackage();
        QVERIFY2(!package.isEmpty(), "the generator wrote no package");
        TTestDatabase database;
        {
            TJournalFixture journal(database.Database());
            journal.AddEdition(journal.AddChart(1, journal.AddFolio(1)), QDate(2015, 6, 1));
            journal.AddNotice(2016, 5, QStringLiteral("101"), {QStringLiteral("C1")});
            journal.Import();
        }
        const QVector<int> before = RowCounts(database.Database());
        database.Database().Close();
        const qint64 sizeBefore = QFileInfo(database.FileName()).size();

        QProcess child;
        StartCompanion(child, CompanionProgram(),
                       {QStringLiteral("--db"), database.FileName(), QStringLiteral("package"),
                        QStringLiteral("import"), package},
                       QProcessEnvironment::systemEnvironment());
        QVERIFY(child.waitForStarted());
        // The handlers are in place once the connection is open; the large
        // package's import has begun when the file grows with its rows.
        const auto ready = [&] {
            if (slowFilter)
                return Catches(child.processId(), signal);
            return QFileInfo(database.FileName()).size() > sizeBefore + 1024 * 1024;
        };
        QTRY_VERIFY_WITH_TIMEOUT(ready() || child.state() == QProcess::NotRunning, 60000);
        QTest::qWait(slowFilter ? 1000 : 0);
        QVERIFY2(child.state() == QProcess::Running, "the import ended before the signal");
        ::kill(pid_t(child.processId()), signal);
        QElapsedTimer sinceSignal;
        sinceSignal.start();

        QVERIFY2(child.waitForFinished(30000), "the companion went on after the signal");
        QVERIFY2(sinceSignal.elapsed() < 5000, qPrintable(QString::number(sinceSignal.elapsed())));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 1);
        const QStringList errLines =
            QString::fromUtf8(child.readAllStandardError()).split(QLatin1Char('\n'));
        QVERIFY2(errLines.mid(0, 1) == QStringList{QStringLiteral("Import to database failed!")},
                 qPrintable(errLines.join(QLatin1Char('\n'))));
        QVERIFY2(errLines.contains(QStringLiteral("Interrupted.")),
                 qPrintable(errLines.join(QLatin1Char('\n'))));
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), QString());
        database.Database().Open();
        QCOMPARE(RowCounts(database.Database()), before);
    }
};

VENDRA_REGISTER_TEST(TCliSignalsTest)

#include "tst_clisignals.moc"
