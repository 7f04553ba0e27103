// The program installed as a package installs it, in a program folder of
// root's that its user may not write, started by a user without privileges
// (nobody): it starts, and its first start creates the user's data folder
// with a copy of the delivered database, leaving the program folder as it
// was. Started from a folder of the user's own, it keeps its files there. The
// test switches users and so runs as root; elsewhere it skips.

#include "TInstallation.h"
#include "TTestRegistry.h"

#include "platform/os/TDatabaseFile.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

// Starts the installed program as nobody until its first frame; its exit
// code, -1 when it did not end by itself within a minute.
int StartAsNobody(const TInstallation& installation, QProcessEnvironment session) {
    session.insert(QStringLiteral("VENDRA_STARTUP_TIME"), QStringLiteral("1"));
    session.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(session);
    program.start(QStringLiteral("setpriv"), installation.AsNobody({}));
    if (!program.waitForFinished(60000) || program.exitStatus() != QProcess::NormalExit) {
        program.kill();
        program.waitForFinished();
        return -1;
    }
    return program.exitCode();
}

} // namespace

class TInstalledStartTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        if (::geteuid() != 0)
            QSKIP("starting the program as another user needs root");
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("setpriv (util-linux) is not installed");
    }

    void theFirstStartMakesTheUsersDataFolder_data() {
        QTest::addColumn<bool>("userOwnsProgram");
        QTest::addColumn<QString>("xdgDataHome"); // relative to the home; empty: unset
        QTest::addColumn<QString>("database");    // where the database must be found
        QTest::newRow("installed") << false << ""
                                   << "home/.local/share/vendra/database.fdb";
        QTest::newRow("installed, XDG_DATA_HOME") << false << "data"
                                                  << "home/data/vendra/database.fdb";
        QTest::newRow("user's own folder") << true << ""
                                           << "program/database.fdb";
    }
    void theFirstStartMakesTheUsersDataFolder() {
        QFETCH(bool, userOwnsProgram);
        QFETCH(QString, xdgDataHome);
        QFETCH(QString, database);
        TInstallation installation(QStringLiteral("vendra"), userOwnsProgram);
        QVERIFY(installation.Ready());
        const QString root = QFileInfo(installation.Home()).path() + QLatin1Char('/');
        const QProcessEnvironment session = installation.Session(
            xdgDataHome.isEmpty() ? QString()
                                  : installation.Home() + QLatin1Char('/') + xdgDataHome);

        QCOMPARE(StartAsNobody(installation, session), 0);

        QVERIFY2(TDatabaseFile::HasHeader(root + database), qPrintable(root + database));
        QCOMPARE(QFileInfo(root + database).ownerId(), kNobody);
        QCOMPARE(QFileInfo::exists(installation.Home() + QStringLiteral("/.local")),
                 !userOwnsProgram && xdgDataHome.isEmpty());
        QCOMPARE(installation.ProgramFolderEntries(),
                 (QStringList{QStringLiteral("database.fdb"), QStringLiteral("vendra")}));
    }
};

VENDRA_REGISTER_TEST(TInstalledStartTest)
#include "tst_installedstart.moc"
