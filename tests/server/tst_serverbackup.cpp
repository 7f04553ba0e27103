/*
 * Tests TDatabaseBackup against a database of its own on the test Firebird server, skipping or
 * failing each test when no server is there. Each test fills the database with the journal fixture
 * where it needs data, then hands an unopened connection and an empty temporary program folder to
 * TDatabaseBackup. Backups and restores run through the server's service. The admiralty caption,
 * read through fresh connections, shows which copy of the data is live. The cases cover a round
 * trip, a refusal while attached, restores from broken files, engine errors, refused targets and
 * the once-a-day copy.
 */
#include "TJournalFixture.h"
#include "TServerCase.h"
#include "TTestRegistry.h"

#include "base/EError.h"
#include "base/TException.h"
#include "db/TDatabaseBackup.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A server database holding the fixture's admiralty.
void Fill(TServerCase& server) {
    // An opened connection through which the fixture imports its data; the pointer is released
    // when the function returns.
    auto database = server.Connect();
    TJournalFixture fixture(*database);
    fixture.Import();
}

} // namespace

// Backups of a database on a server go through the server's backup and
// restore service; the backup files lie on the server, nothing is copied as
// a file into the program folder.
class TServerBackupTest : public QObject {
    Q_OBJECT

  private slots:
    void backupAndRestoreRoundTrip() {
        TServerCase server;
        SKIP_WITHOUT_SERVER(server);
        Fill(server);
        // An empty temporary folder serves as the program folder, so a later listing of its files
        // shows whether anything was copied there.
        QTemporaryDir programFolder;
        const QString folder = programFolder.path() + QLatin1Char('/');
        // Connect(false) leaves this connection closed; it must still be closed after the restore,
        // as checked below.
        auto database = server.Connect(false);
        TDatabaseBackup backup(*database, folder, nullptr);
        QVERIFY(backup.IsOnServer());
        // The target lies in the server's data folder; removing any old file first makes the size
        // check prove that this run wrote it.
        const QString backupFile = server.Server().DataFolder() + QStringLiteral("/round.fbk");
        QFile::remove(backupFile);
        backup.CopyClosedDatabase(backupFile);
        QVERIFY(QFileInfo(backupFile).size() > 0);
        // ServiceLines holds the service's output in order: a backup begins with gbak's readied
        // line and ends with the count of bytes written.
        QVERIFY(backup.ServiceLines().first().startsWith(QStringLiteral("gbak:readied database")));
        QVERIFY(backup.ServiceLines().last().contains(QStringLiteral("bytes written")));

        // The caption changes after the backup, so a successful restore shows up as the caption
        // going back to the fixture's value.
        TJournalFixture(*server.Connect())
            .Execute(QStringLiteral("UPDATE ADMIRALTIES SET CAPTION = 'changed' WHERE ID = 'GB'"));
        QCOMPARE(server.AdmiraltyCaption(), QStringLiteral("changed"));

        // Restore returns the name of the database it replaced, which must be the one TServerCase
        // hands out.
        QCOMPARE(backup.Restore(backupFile), server.DBName());
        QVERIFY(backup.ServiceLines().join('\n').contains(QStringLiteral("gbak:")));
        QCOMPARE(server.AdmiraltyCaption(), QStringLiteral("Admiralty GB"));
        QVERIFY(!database->Connected());
        // No files in the program folder: neither the backup nor the restore put a copy there.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());

        // The replaced database was kept on the server and restores again.
        QCOMPARE(backup.ServerSafetyBackupFile(),
                 server.Server().DataFolder() + QStringLiteral("/database.tmp.fbk"));
        // Restoring from the safety backup brings back the state just before the first restore,
        // when the caption read 'changed'.
        QCOMPARE(backup.Restore(backup.ServerSafetyBackupFile()), server.DBName());
        QCOMPARE(server.AdmiraltyCaption(), QStringLiteral("changed"));
    }

    // The engine refuses to replace a database somebody is attached to; the
    // database stays as it was.
    void restoreRefusedWhileAttached() {
        TServerCase server;
        SKIP_WITHOUT_SERVER(server);
        Fill(server);
        QTemporaryDir programFolder;
        auto database = server.Connect(false);
        TDatabaseBackup backup(*database, programFolder.path() + QLatin1Char('/'), nullptr);
        const QString backupFile = server.Server().DataFolder() + QStringLiteral("/held.fbk");
        QFile::remove(backupFile);
        backup.CopyClosedDatabase(backupFile);
        // The change comes after the backup, so a restore that went ahead would turn the caption
        // back to 'Admiralty GB'.
        TJournalFixture(*server.Connect())
            .Execute(QStringLiteral("UPDATE ADMIRALTIES SET CAPTION = 'kept' WHERE ID = 'GB'"));

        // This opened second connection holds an attachment on the database while the restore is
        // tried.
        auto other = server.Connect();
        try {
            backup.Restore(backupFile);
            QFAIL("a database in use was replaced");
        } catch (const EError& e) {
            // The refusal arrives as an EError of class EDatabaseError that carries the engine's
            // in-use text.
            QCOMPARE(e.ClassName(), QStringLiteral("EDatabaseError"));
            QVERIFY2(e.Message().contains(QStringLiteral("database might be in use")),
                     qPrintable(e.Message()));
        }
        // The attachment is dropped before the check, which reads through a connection of its own.
        other->Close();
        QCOMPARE(server.AdmiraltyCaption(), QStringLiteral("kept"));
    }

    // A file that is not a backup makes the engine drop the database before
    // it fails; a cut-off backup ends without an error, the database left
    // shut down. Either way the database is put back as it was.
    void failedRestorePutsTheDatabaseBack_data() {
        // cutOff false writes a one-line text file; true writes the first half of a real backup.
        QTest::addColumn<bool>("cutOff");
        QTest::newRow("not a backup") << false;
        QTest::newRow("a cut-off backup") << true;
    }
    void failedRestorePutsTheDatabaseBack() {
        QFETCH(bool, cutOff);
        TServerCase server;
        SKIP_WITHOUT_SERVER(server);
        Fill(server);
        QTemporaryDir programFolder;
        auto database = server.Connect(false);
        TDatabaseBackup backup(*database, programFolder.path() + QLatin1Char('/'), nullptr);
        const QString folder = server.Server().DataFolder() + QLatin1Char('/');
        const QString whole = folder + QStringLiteral("whole.fbk");
        QFile::remove(whole);
        backup.CopyClosedDatabase(whole);
        TJournalFixture(*server.Connect())
            .Execute(QStringLiteral("UPDATE ADMIRALTIES SET CAPTION = 'kept' WHERE ID = 'GB'"));

        const QString broken = folder + QStringLiteral("broken.fbk");
        QFile in(whole);
        QVERIFY(in.open(QIODevice::ReadOnly));
        // For example, a backup of 4096 bytes gives a broken file of its first 2048 bytes.
        const QByteArray bytes = cutOff ? in.read(in.size() / 2) : QByteArray("not a backup\n");
        QFile out(broken);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Comparing the bytes written with the data's size makes sure the broken file is whole
        // before the restore reads it.
        QCOMPARE(out.write(bytes), bytes.size());
        out.close();
        try {
            backup.Restore(broken);
            QFAIL("a failed restore was reported as done");
        } catch (const TException& e) {
            // Both kinds of failure surface as the same TException, naming the broken file and the
            // safety backup that the database was put back from.
            QCOMPARE(e.Message(), QStringLiteral("The restore from %1 did not complete; the "
                                                 "database was put back from %2.")
                                      .arg(broken, backup.ServerSafetyBackupFile()));
        }
        // The connection handed to TDatabaseBackup stays closed even after the failed restore.
        QVERIFY(!database->Connected());
        QCOMPARE(server.AdmiraltyCaption(), QStringLiteral("kept"));
        // A write after the failure shows that the database put back takes changes, not only
        // reads.
        TJournalFixture(*server.Connect())
            .Execute(QStringLiteral("UPDATE ADMIRALTIES SET CAPTION = 'written' WHERE ID = 'GB'"));
        QCOMPARE(server.AdmiraltyCaption(), QStringLiteral("written"));
    }

    void backupFailureCarriesTheEngineMessage() {
        TServerCase server;
        SKIP_WITHOUT_SERVER(server);
        QTemporaryDir programFolder;
        auto database = server.Connect(false);
        TDatabaseBackup backup(*database, programFolder.path() + QLatin1Char('/'), nullptr);
        // A subfolder that does not exist, so the server's service can not create the file and
        // reports the path.
        const QString backupFile = server.Server().DataFolder() + QStringLiteral("/no/such.fbk");
        try {
            backup.CopyClosedDatabase(backupFile);
            QFAIL("a backup into a missing folder succeeded");
        } catch (const EError& e) {
            QCOMPARE(e.ClassName(), QStringLiteral("EDatabaseError"));
            QVERIFY2(e.Message().contains(backupFile), qPrintable(e.Message()));
        }
    }

    // A backup never goes over the database or its daily copy on the server.
    void backupOverTheDatabaseIsRefused_data() {
        QTest::addColumn<QString>("target"); // "database" or "daily", else a name
        QTest::addColumn<QString>("message");
        QTest::newRow("the database itself")
            << "database"
            << "The copy can not be written over the database file %1 itself!";
        QTest::newRow("the daily copy") << "daily"
                                        << "The copy can not be written over the daily copy %1!";
    }
    void backupOverTheDatabaseIsRefused() {
        QFETCH(QString, target);
        QFETCH(QString, message);
        TServerCase server;
        SKIP_WITHOUT_SERVER(server);
        Fill(server);
        QTemporaryDir programFolder;
        auto database = server.Connect(false);
        TDatabaseBackup backup(*database, programFolder.path() + QLatin1Char('/'), nullptr);
        // "database" picks the database file itself; any other value picks the daily copy's path
        // as TDatabaseBackup names it.
        const QString file =
            target == QStringLiteral("database") ? server.File() : backup.DailyServerBackupFile();
        try {
            backup.CopyClosedDatabase(file);
            QFAIL("a backup went over a live file");
        } catch (const TException& e) {
            // The expected message holds a %1 that is filled with the refused path.
            QCOMPARE(e.Message(), message.arg(file));
        }
        // The refused backup left the fixture's data as it was.
        QCOMPARE(server.AdmiraltyCaption(), QStringLiteral("Admiralty GB"));
    }

    // The daily copy lies on the server beside the database; the stamp in
    // the program folder keeps it to once a day.
    void dailyCopyOncePerDay() {
        TServerCase server;
        SKIP_WITHOUT_SERVER(server);
        Fill(server);
        QTemporaryDir programFolder;
        auto database = server.Connect(false);
        TDatabaseBackup backup(*database, programFolder.path() + QLatin1Char('/'), nullptr);
        const QString daily = backup.DailyServerBackupFile();
        QCOMPARE(daily, server.Server().DataFolder() + QStringLiteral("/default.backup.fbk"));
        QFile::remove(daily);
        const QDate today = QDate::currentDate();

        // The first call of the day writes the copy and a stamp that IsBackupOfToday accepts for
        // today.
        backup.DailyBackup(today);
        QVERIFY(QFileInfo(daily).size() > 0);
        QVERIFY(TDatabaseBackup::IsBackupOfToday(backup.DailyServerBackupStamp(), today));
        QVERIFY(!database->Connected());
        // DailyBackupFile is the daily copy's path in the program folder; it must not exist,
        // because the copy went to the server.
        QVERIFY(!QFileInfo::exists(backup.DailyBackupFile()));

        // With the copy gone but today's stamp kept, another call for the same date writes
        // nothing.
        QFile::remove(daily);
        backup.DailyBackup(today);
        QVERIFY(!QFileInfo::exists(daily));
        // A call for the next day gets past the stamp and writes the copy again.
        backup.DailyBackup(today.addDays(1));
        QVERIFY(QFileInfo::exists(daily));
    }
};
VENDRA_REGISTER_TEST(TServerBackupTest)
#include "tst_serverbackup.moc"
