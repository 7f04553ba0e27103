// The companion installed in a program folder its user may not write, as in
// the Debian package (root's folder, mode 0555), run by a user without
// privileges (nobody): its first start creates the user's data folder,
// $XDG_DATA_HOME/vendra, else ~/.local/share/vendra, readable by the user
// alone, with a copy of the delivered database, and every later run works on
// that copy; the delivered file is never written. A database.ini already in
// the data folder is obeyed and no database is copied. A program folder the
// user owns keeps the user's files as before. The test switches users and so
// runs as root; elsewhere it skips.

#include "TCliProcess.h"
#include "TInstallation.h"
#include "TTestRegistry.h"

#include "platform/os/TDatabaseFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Digest(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

TRun RunAsNobody(const TInstallation& installation, const QStringList& arguments,
                 const QProcessEnvironment& session) {
    return RunCompanion(QStringLiteral("setpriv"), installation.AsNobody(arguments), session);
}

QStringList Sorted(QStringList lines) {
    lines.sort();
    return lines;
}

} // namespace

class TCliDataFolderTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        if (::geteuid() != 0)
            QSKIP("running the companion as another user needs root");
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("setpriv (util-linux) is not installed");
    }

    void aReadOnlyProgramFolderSendsTheUserToTheDataFolder_data() {
        QTest::addColumn<QString>("xdgDataHome"); // relative to the home; empty: unset
        QTest::addColumn<QString>("dataFolder");  // relative to the home
        QTest::newRow("XDG_DATA_HOME") << "ship-data"
                                       << "ship-data/vendra";
        QTest::newRow("no XDG_DATA_HOME") << ""
                                          << ".local/share/vendra";
    }
    void aReadOnlyProgramFolderSendsTheUserToTheDataFolder() {
        QFETCH(QString, xdgDataHome);
        QFETCH(QString, dataFolder);
        TInstallation installation(QStringLiteral("vendra-cli"), false);
        QVERIFY(installation.Ready());
        const QDir home(installation.Home());
        const QProcessEnvironment session =
            installation.Session(xdgDataHome.isEmpty() ? QString() : home.filePath(xdgDataHome));
        const QByteArray delivered = Digest(installation.Delivered());
        const QStringList list{QStringLiteral("collection"), QStringLiteral("list")};

        const TRun before = RunAsNobody(installation, list, session);
        QCOMPARE(before.Err, QString());
        QCOMPARE(before.Status, 0);
        const QFileInfo folder(home.filePath(dataFolder));
        QVERIFY2(folder.isDir(), qPrintable(folder.filePath()));
        QCOMPARE(folder.ownerId(), kNobody);
        QCOMPARE(Mode(folder.filePath()), mode_t(0700));
        const QString copy = folder.filePath() + QStringLiteral("/database.fdb");
        QVERIFY(TDatabaseFile::HasHeader(copy));
        // The copy holds what the delivered database holds.
        QTemporaryDir scratch;
        const QString deliveredCopy = scratch.filePath(QStringLiteral("delivered.fdb"));
        QVERIFY(QFile::copy(installation.Delivered(), deliveredCopy));
        const TRun fromDelivered = RunCompanion(
            CompanionProgram(), QStringList{QStringLiteral("--db"), deliveredCopy} + list,
            QProcessEnvironment::systemEnvironment());
        QCOMPARE(fromDelivered.Status, 0);
        QCOMPARE(before.Out, fromDelivered.Out);
        QCOMPARE(QFileInfo(copy).ownerId(), kNobody);

        // Later runs work on the user's copy, which is never replaced.
        const TRun import = RunAsNobody(installation,
                                        {QStringLiteral("collection"), QStringLiteral("import"),
                                         QStringLiteral(VENDRA_TEST_DATA "/collection/charts.xml")},
                                        session);
        QCOMPARE(import.Err, QString());
        QCOMPARE(import.Status, 0);
        const TRun after = RunAsNobody(installation, list, session);
        QCOMPARE(after.Status, 0);
        QCOMPARE(Sorted(after.OutLines()),
                 Sorted(before.OutLines() << QStringLiteral("VESSEL-1\tNorth Sea survey")));
        QVERIFY(Digest(copy) != delivered);
        QCOMPARE(Digest(installation.Delivered()), delivered);
        QCOMPARE(installation.ProgramFolderEntries(),
                 (QStringList{QStringLiteral("database.fdb"), QStringLiteral("vendra-cli")}));
    }

    // The user's database.ini names the database: nothing is copied beside
    // it, and the named database is the one opened.
    void aDatabaseIniInTheDataFolderIsObeyed() {
        TInstallation installation(QStringLiteral("vendra-cli"), false);
        QVERIFY(installation.Ready());
        const QString folder = installation.Home() + QStringLiteral("/.local/share/vendra/");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(installation.Delivered(), folder + QStringLiteral("vessel.fdb")));
        QFile ini(folder + QStringLiteral("database.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[DATABASE]\nDBName=vessel.fdb\n");
        ini.close();
        for (const QString& path :
             {installation.Home() + QStringLiteral("/.local"),
              installation.Home() + QStringLiteral("/.local/share"), folder,
              folder + QStringLiteral("vessel.fdb"), folder + QStringLiteral("database.ini")})
            QVERIFY2(GiveToNobody(path), qPrintable(path));
        const QProcessEnvironment session = installation.Session(QString());

        const TRun import = RunAsNobody(installation,
                                        {QStringLiteral("collection"), QStringLiteral("import"),
                                         QStringLiteral(VENDRA_TEST_DATA "/collection/charts.xml")},
                                        session);

        QCOMPARE(import.Err, QString());
        QCOMPARE(import.Status, 0);
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("database.fdb")));
        QVERIFY(Digest(folder + QStringLiteral("vessel.fdb")) != Digest(installation.Delivered()));
    }

    // A program folder of the user's own keeps the user's files: no data
    // folder appears in the home.
    void aProgramFolderOfTheUsersOwnIsKept() {
        TInstallation installation(QStringLiteral("vendra-cli"), true);
        QVERIFY(installation.Ready());
        const QByteArray delivered = Digest(installation.Delivered());

        const TRun import = RunAsNobody(installation,
                                        {QStringLiteral("collection"), QStringLiteral("import"),
                                         QStringLiteral(VENDRA_TEST_DATA "/collection/charts.xml")},
                                        installation.Session(QString()));

        QCOMPARE(import.Err, QString());
        QCOMPARE(import.Status, 0);
        QVERIFY(!QFileInfo::exists(installation.Home() + QStringLiteral("/.local")));
        QVERIFY(Digest(installation.Delivered()) != delivered);
    }
};

VENDRA_REGISTER_TEST(TCliDataFolderTest)
#include "tst_clidatafolder.moc"
