// Backup and restore under the faults an officer's machine meets, with the
// companion run as a separate process: killed at many moments, a file-size
// limit standing in for a full disk, an output that is a device, and a
// connection of another program holding the database.

#include "TJournalFixture.h"
#include "TTestDatabase.h"
#include "TTestFiles.h"
#include "TTestRegistry.h"

#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"
#include "platform/sql/TTransaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

namespace {

QString Cli() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/vendra-cli");
}

// A program folder holding the companion's database.ini and a database of
// a few rows; Chosen is another database with other rows.
class TFaultSetup {
  public:
    TFaultSetup() {
        Seed(Current, QStringLiteral("CURRENT"));
        Seed(Other, QStringLiteral("CHOSEN"));
        QVERIFY(QFile::copy(Current.FileName(), DbFile()));
        QVERIFY(QFile::copy(Other.FileName(), Chosen()));
        QVERIFY(WriteFile(Folder() + "database.ini",
                          QStringLiteral("[DATABASE]\nDBName=%1\n").arg(DbFile()).toUtf8()));
        Before = ReadAll(DbFile());
        ChosenBytes = ReadAll(Chosen());
    }

    QString Folder() const { return Dir.path() + QLatin1Char('/'); }
    QString DbFile() const { return Folder() + "database.fdb"; }
    QString Chosen() const { return Folder() + "chosen.fbk"; }

    // The companion, started in the program folder's place.
    void Start(QProcess& process, const QStringList& arguments) const {
        process.setProgram(Cli());
        process.setArguments(QStringList{"--db", DbFile()} + arguments);
        process.setWorkingDirectory(Folder());
        process.start();
    }

    // The collection a database holds, read by a connection of its own;
    // empty when it does not open.
    static QString Marker(const QString& file) {
        TDatabase db;
        db.DBName = file;
        try {
            db.Open();
            const QString caption =
                TQuery(db, db.ReadTransaction(), "SELECT FIRST 1 CAPTION FROM COLLECTIONS")
                    .ExecScalar()
                    .toString();
            db.Close();
            return caption;
        } catch (...) {
            return QString();
        }
    }

    QStringList Partials() const {
        return QDir(Folder()).entryList({"*.partial-*"}, QDir::Files | QDir::Hidden);
    }

    QTemporaryDir Dir;
    TTestDatabase Current;
    TTestDatabase Other;
    QByteArray Before;
    QByteArray ChosenBytes;

  private:
    static void Seed(TTestDatabase& database, const QString& caption) {
        TJournalFixture journal(database.Database());
        journal.Execute(QStringLiteral("INSERT INTO COLLECTIONS (ID, CAPTION) VALUES ('C', '%1')")
                            .arg(caption));
        database.Database().Close();
    }
};

} // namespace

class TBackupFaultsTest : public QObject {
    Q_OBJECT

  private slots:
    // Killed at any moment, a restore leaves the previous database or the
    // restored one, whole, under the database's name; the next restore
    // clears what a killed one left behind.
    void restoreKilledAtAnyMoment() {
        QStringList outcomes;
        for (int delay = 0; delay <= 120; delay += 8) {
            TFaultSetup setup;
            QProcess process;
            setup.Start(process, {"restore", setup.Chosen()});
            QVERIFY(process.waitForStarted());
            QTest::qSleep(delay);
            ::kill(pid_t(process.processId()), SIGKILL);
            process.waitForFinished();
            const QByteArray after = ReadAll(setup.DbFile());
            const bool old = after == setup.Before;
            QVERIFY2(old || after == setup.ChosenBytes, qPrintable(QString::number(delay)));
            QCOMPARE(TFaultSetup::Marker(setup.DbFile()), old ? "CURRENT" : "CHOSEN");
            outcomes << QStringLiteral("%1 ms: %2%3")
                            .arg(delay)
                            .arg(old ? "previous" : "restored",
                                 setup.Partials().isEmpty() ? "" : ", partial copy left");
            QProcess again;
            setup.Start(again, {"restore", setup.Chosen()});
            QVERIFY(again.waitForFinished());
            QCOMPARE(again.exitCode(), 0);
            QCOMPARE(setup.Partials(), QStringList());
            QCOMPARE(TFaultSetup::Marker(setup.DbFile()), QStringLiteral("CHOSEN"));
        }
        qInfo("restore killed: %s", qPrintable(outcomes.join("; ")));
    }

    // A backup killed at any moment leaves the earlier backup of that name
    // whole, or the new one.
    void backupKilledAtAnyMoment() {
        for (int delay = 0; delay <= 120; delay += 12) {
            TFaultSetup setup;
            const QString target = setup.Folder() + "backup.fbk";
            QVERIFY(QFile::copy(setup.Chosen(), target));
            QProcess process;
            setup.Start(process, {"backup", target});
            QVERIFY(process.waitForStarted());
            QTest::qSleep(delay);
            ::kill(pid_t(process.processId()), SIGKILL);
            process.waitForFinished();
            const QString marker = TFaultSetup::Marker(target);
            QVERIFY2(marker == "CHOSEN" || marker == "CURRENT",
                     qPrintable(QString::number(delay) + ": " + marker));
            QCOMPARE(TFaultSetup::Marker(setup.DbFile()), QStringLiteral("CURRENT"));
        }
    }

    // With a file-size limit (a disk that fills up; the limit lies above the
    // engine's own working files of one megabyte and below the database's
    // two), the backup and the daily
    // copy fail with the system's reason and leave the earlier files as they
    // were: yesterday's daily copy stays, and is still not of today.
    void fileSizeLimit() {
        TFaultSetup setup;
        const QString target = setup.Folder() + "backup.fbk";
        QVERIFY(WriteFile(target, "an earlier backup"));
        const QString daily = setup.Folder() + "default.backup.fdb";
        QVERIFY(QFile::copy(setup.Chosen(), daily));
        const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
        QFile dailyFile(daily);
        QVERIFY(dailyFile.open(QIODevice::ReadWrite));
        QVERIFY(dailyFile.setFileTime(yesterday, QFileDevice::FileModificationTime));
        dailyFile.close();

        QProcess process;
        process.setProgram("/bin/bash");
        process.setArguments({"-c", "trap '' XFSZ; ulimit -f 1536; exec \"$0\" \"$@\"", Cli(),
                              "--db", setup.DbFile(), "backup", target});
        process.setWorkingDirectory(setup.Folder());
        process.start();
        QVERIFY(process.waitForFinished());
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(err.contains("File too large"), qPrintable(err));
        QCOMPARE(ReadAll(target), QByteArray("an earlier backup"));
        QVERIFY(ReadAll(daily) == setup.ChosenBytes);
        QCOMPARE(QFileInfo(daily).lastModified().date(), yesterday.date());
        QCOMPARE(setup.Partials(), QStringList());
        QCOMPARE(TFaultSetup::Marker(setup.DbFile()), QStringLiteral("CURRENT"));
    }

    // A connection of another program holds the database: the companion's
    // restore and backup are refused and change nothing.
    void refusedWhileAnotherProgramIsConnected() {
        TFaultSetup setup;
        TDatabase window;
        window.DBName = setup.DbFile();
        window.Open();
        for (const QStringList& command : {QStringList{"restore", setup.Chosen()},
                                           QStringList{"backup", setup.Folder() + "b.fbk"}}) {
            QProcess process;
            setup.Start(process, command);
            QVERIFY(process.waitForFinished());
            QCOMPARE(process.exitCode(), 1);
            const QString err = QString::fromLocal8Bit(process.readAllStandardError());
            QVERIFY2(!err.isEmpty(), qPrintable(command.join(' ')));
        }
        window.Close();
        QCOMPARE(TFaultSetup::Marker(setup.DbFile()), QStringLiteral("CURRENT"));
        QVERIFY(!QFile::exists(setup.Folder() + "b.fbk"));
        QVERIFY(!QFile::exists(setup.Folder() + "database.tmp"));
    }

    // Output to a device that takes nothing fails; it is never reported as
    // written.
    void journalToAFullDevice() {
        TFaultSetup setup;
        QProcess process;
        setup.Start(process, {"journal", "--collection", "C", "--admiralty", "GB", "--from",
                              "1/2016", "--to", "5/2016", "--output", "/dev/full"});
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitCode(), 1);
    }
};

VENDRA_REGISTER_TEST(TBackupFaultsTest)
#include "tst_backupfaults.moc"
