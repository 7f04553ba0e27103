// vendra-cli run by a desktop user without privileges (nobody), with no
// database.ini, on a copy of the delivered database in a folder of that
// user's own: it reads and writes, also when root has used the database
// engine on the machine before, and the engine's lock files are that user's
// own. A program holding the database keeps every other one out, whoever
// runs it. The test switches users and so runs as root; elsewhere it skips.

#include "TCliProcess.h"
#include "TTestRegistry.h"

#include "platform/sql/TDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

QString DeliveredDatabase() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/database.fdb");
}

// A program folder owned by the user, holding a copy of the companion, a copy
// of the delivered database and a collection file; a temporary folder shared
// by all users, as /tmp is; a runtime folder of root's.
class TUserInstallation {
  public:
    TUserInstallation() {
        const QFile::Permissions traverse = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ExeGroup | QFile::ExeOther;
        FReady = QFile::setPermissions(FRoot.path(), traverse) &&
                 QDir(FRoot.path()).mkpath(QStringLiteral("program")) &&
                 QDir(FRoot.path()).mkpath(QStringLiteral("tmp")) &&
                 QDir(FRoot.path()).mkpath(QStringLiteral("run-root")) &&
                 ::chmod(QFile::encodeName(Temp()).constData(), 01777) == 0 &&
                 QFile::copy(CompanionProgram(), Program()) &&
                 QFile::setPermissions(Program(), traverse | QFile::ReadGroup | QFile::ReadOther) &&
                 QFile::copy(DeliveredDatabase(), Database()) &&
                 QFile::copy(QStringLiteral(VENDRA_TEST_DATA "/collection/charts.xml"),
                             ProgramFolder() + QStringLiteral("charts.xml")) &&
                 GiveToUser(ProgramFolder()) && GiveToUser(Database()) &&
                 GiveToUser(ProgramFolder() + QStringLiteral("charts.xml"));
    }

    bool Ready() const { return FReady; }
    QString ProgramFolder() const {
        return FRoot.filePath(QStringLiteral("program")) + QLatin1Char('/');
    }
    QString Program() const { return ProgramFolder() + QStringLiteral("vendra-cli"); }
    QString Database() const { return ProgramFolder() + QStringLiteral("database.fdb"); }
    QString Temp() const { return FRoot.filePath(QStringLiteral("tmp")); }
    QString RootRuntime() const { return FRoot.filePath(QStringLiteral("run-root")); }

    // The session of a user: home in the program folder, the shared
    // temporary folder, no lock folder named.
    QProcessEnvironment Session() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("FIREBIRD_LOCK"));
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        environment.insert(QStringLiteral("HOME"), ProgramFolder());
        environment.insert(QStringLiteral("TMPDIR"), Temp());
        return environment;
    }

    // The companion run as nobody.
    TRun RunAsNobody(const QStringList& arguments, const QProcessEnvironment& environment) const {
        return RunCompanion(QStringLiteral("setpriv"),
                            QStringList{QStringLiteral("--reuid=%1").arg(kNobody),
                                        QStringLiteral("--regid=%1").arg(kNobody),
                                        QStringLiteral("--clear-groups"), Program()} +
                                arguments,
                            environment);
    }

  private:
    static bool GiveToUser(const QString& path) {
        return ::chown(QFile::encodeName(path).constData(), kNobody, kNobody) == 0;
    }

    QTemporaryDir FRoot;
    bool FReady = false;
};

// Root works with the engine as it does by default: isql-fb attaches to a
// database with the engine's shared lock folder, which is then root's.
bool RootUsesTheEngine(const QString& database) {
    QProcess isql;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("FIREBIRD_LOCK"));
    isql.setProcessEnvironment(environment);
    isql.start(QStringLiteral(VENDRA_ISQL), {QStringLiteral("-q"), database});
    isql.write("SELECT COUNT(*) FROM COLLECTIONS;\n");
    isql.closeWriteChannel();
    return isql.waitForFinished(60000) && isql.exitCode() == 0 &&
           isql.readAllStandardError().isEmpty();
}

} // namespace

class TCliOtherUserTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        if (::geteuid() != 0)
            QSKIP("running the companion as another user needs root");
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("setpriv (util-linux) is not installed");
    }

    void readsAndWritesTheDeliveredDatabase_data() {
        QTest::addColumn<QString>("earlier"); // what happened on the machine before
        QTest::newRow("nobody first") << "";
        QTest::newRow("after root used the engine") << "root";
        QTest::newRow("root's runtime folder handed down") << "runtime";
    }
    void readsAndWritesTheDeliveredDatabase() {
        QFETCH(QString, earlier);
        TUserInstallation installation;
        QVERIFY(installation.Ready());
        QProcessEnvironment session = installation.Session();
        if (earlier == QLatin1String("root")) {
            QTemporaryDir scratch;
            const QString copy = scratch.filePath(QStringLiteral("root.fdb"));
            QVERIFY(QFile::copy(DeliveredDatabase(), copy));
            QVERIFY(RootUsesTheEngine(copy));
            const TRun asRoot = RunCompanion(installation.Program(),
                                             {QStringLiteral("--db"), copy,
                                              QStringLiteral("collection"), QStringLiteral("list")},
                                             session);
            QVERIFY2(asRoot.Status == 0, qPrintable(asRoot.Err));
        }
        if (earlier == QLatin1String("runtime"))
            session.insert(QStringLiteral("XDG_RUNTIME_DIR"), installation.RootRuntime());

        const QStringList list{QStringLiteral("collection"), QStringLiteral("list")};
        const TRun before = installation.RunAsNobody(list, session);
        QCOMPARE(before.Err, QString());
        QCOMPARE(before.Status, 0);
        const QString file = installation.ProgramFolder() + QStringLiteral("charts.xml");
        const TRun import = installation.RunAsNobody(
            {QStringLiteral("collection"), QStringLiteral("import"), file}, session);
        QCOMPARE(import.Err, QString());
        QCOMPARE(import.Out, QStringLiteral("Collection successful imported!\n"));
        QCOMPARE(import.Status, 0);
        const TRun after = installation.RunAsNobody(list, session);
        QCOMPARE(after.Err, QString());
        QCOMPARE(after.Status, 0);
        // The delivered database may hold demonstration collections.
        QStringList expected = before.OutLines() << QStringLiteral("VESSEL-1\tNorth Sea survey");
        QStringList listed = after.OutLines();
        expected.sort();
        listed.sort();
        QCOMPARE(listed, expected);

        const QFileInfo lockFolder(installation.Temp() +
                                   QStringLiteral("/firebird-%1").arg(kNobody));
        QVERIFY2(lockFolder.isDir(), qPrintable(lockFolder.filePath()));
        QCOMPARE(lockFolder.ownerId(), kNobody);
    }

    // While this program holds the database, a second one is refused with
    // the engine's own refusal, be it of this user or of another whose lock
    // folder is not this one's.
    void aProgramHoldingTheDatabaseKeepsOthersOut_data() {
        QTest::addColumn<bool>("otherUser");
        QTest::newRow("the same user") << false;
        QTest::newRow("another user") << true;
    }
    void aProgramHoldingTheDatabaseKeepsOthersOut() {
        QFETCH(bool, otherUser);
        TUserInstallation installation;
        QVERIFY(installation.Ready());
        TDatabase holder;
        holder.DBName = installation.Database();
        holder.RoleName = QStringLiteral("SYSDBA");
        holder.Open();
        const QStringList list{QStringLiteral("collection"), QStringLiteral("list")};

        const TRun run = otherUser ? installation.RunAsNobody(list, installation.Session())
                                   : RunCompanion(installation.Program(), list,
                                                  QProcessEnvironment::systemEnvironment());

        QCOMPARE(run.Status, 1);
        QCOMPARE(run.Out, QString());
        QVERIFY2(run.Err.contains(QStringLiteral("Database already opened with engine instance, "
                                                 "incompatible with current")),
                 qPrintable(run.Err));
        holder.Close();
        const TRun after = otherUser ? installation.RunAsNobody(list, installation.Session())
                                     : RunCompanion(installation.Program(), list,
                                                    QProcessEnvironment::systemEnvironment());
        QVERIFY2(after.Status == 0, qPrintable(after.Err));
    }
};

VENDRA_REGISTER_TEST(TCliOtherUserTest)
#include "tst_cliotheruser.moc"
