/*
 * Runs the command-line companion against a server database that a database.ini in a temporary
 * program folder names. initTestCase registers the backup and journal commands before any test
 * runs the companion. Each test writes the settings, runs commands through RunCli with the folder
 * path ending in a slash, and checks the exit status, the output lines and the files left in the
 * folder. One test has two folders share one database, so a correction made from one changes the
 * journal the other reads. The other test backs up and restores through the server's service.
 */
#include "TCliRun.h"
#include "TJournalFixture.h"
#include "TServerCase.h"
#include "TTestRegistry.h"

#include "cli/TCliBackupCommands.h"
#include "cli/TCliJournalCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A program folder whose database.ini names the server database as the
// office's workstations would.
void WriteSettings(const QTemporaryDir& folder, const TServerCase& server) {
    QFile ini(folder.filePath(QStringLiteral("database.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The settings hold a [DATABASE] section with the server's DBName and the test server's user
    // name and password, written as UTF-8.
    ini.write(QStringLiteral("[DATABASE]\nDBName=%1\nConnectParams.UserName=%2\n"
                             "ConnectParams.Password=%3\n")
                  .arg(server.DBName(), TFirebirdServer::kUser, TFirebirdServer::kPassword)
                  .toUtf8());
}

} // namespace

// The companion on a server database named in database.ini: the name is
// used as the server's, not completed with the program folder, and backup
// and restore go through the server's service and say so.
class TServerCompanionTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // Both command sets are registered once, before any test runs the companion.
        TCliBackupCommands::Register();
        TCliJournalCommands::Register();
    }

    void journalOfTwoCompanions() {
        TServerCase server;
        SKIP_WITHOUT_SERVER(server);
        {
            // The block scopes the set-up connection, so it is released before the companion runs.
            auto database = server.Connect();
            TJournalFixture fixture(*database);
            const QString chart = fixture.AddChart(100, fixture.AddFolio(1));
            const QString edition = fixture.AddEdition(chart, QDate(2010, 3, 1));
            fixture.AddNotices({"2016/1:1", "2016/2:2"}, {chart});
            fixture.Import();
            fixture.OnBoard("A", chart, edition);
        }
        QTemporaryDir first;
        QTemporaryDir second;
        WriteSettings(first, server);
        WriteSettings(second, server);
        // The same journal request runs before and after the correction, each time from the first
        // folder.
        const QStringList journal{"journal", "--collection", "A",    "--admiralty", "GB",
                                  "--from",  "1/2016",       "--to", "52/2016"};
        const TRun before = RunCli(first.path() + '/', journal);
        QVERIFY2(before.Status == 0, qPrintable(before.Err));
        // The second folder, a workstation of its own, marks the chart as corrected to N2.
        const TRun marked = RunCli(second.path() + '/', {"correct", "--collection", "A", "--chart",
                                                         "C100", "--note", "N2"});
        QVERIFY2(marked.Status == 0, qPrintable(marked.Err));
        const TRun after = RunCli(first.path() + '/', journal);
        QVERIFY2(after.Status == 0, qPrintable(after.Err));
        QVERIFY(before.Out.contains(QStringLiteral("C100")));
        // The outputs differ only if the first folder's second run saw the correction committed
        // from the second folder.
        QVERIFY(before.Out != after.Out);
        QCOMPARE(TJournalFixture(*server.Connect()).CorrectedTo("A", "C100"), QStringLiteral("N2"));
    }

    void backupAndRestoreThroughTheService() {
        TServerCase server;
        SKIP_WITHOUT_SERVER(server);
        QTemporaryDir folder;
        WriteSettings(folder, server);
        // The backup target lies in the server's data folder, and any old file is removed so the
        // size check proves this run wrote it.
        const QString backupFile = server.Server().DataFolder() + QStringLiteral("/cli.fbk");
        QFile::remove(backupFile);

        const TRun backup = RunCli(folder.path() + '/', {"backup", backupFile});
        QVERIFY2(backup.Status == 0, qPrintable(backup.Err));
        QCOMPARE(backup.OutLines().last(),
                 QStringLiteral("Database backed up to %1 on the server through the server's "
                                "backup service")
                     .arg(backupFile));
        QVERIFY(QFileInfo(backupFile).size() > 0);
        // Only the settings and the stamp of the daily copy: no file copy.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files),
                 (QStringList{"database.ini", "default.backup.server"}));

        // The restore reads the file that the backup command just wrote on the server.
        const TRun restore = RunCli(folder.path() + '/', {"restore", backupFile});
        QVERIFY2(restore.Status == 0, qPrintable(restore.Err));
        QCOMPARE(restore.OutLines().last(),
                 QStringLiteral("Database %1 restored from %2 on the server through the "
                                "server's restore service")
                     .arg(server.DBName(), backupFile));
    }
};
VENDRA_REGISTER_TEST(TServerCompanionTest)
#include "tst_servercompanion.moc"
