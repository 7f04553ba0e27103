// Where the user's files are kept: a program folder the user may write keeps
// them, and then nothing is created elsewhere; the user's data folder is
// $XDG_DATA_HOME/vendra/, else ~/.local/share/vendra/. The write check is
// the kernel's own judgement for the running user, so that it agrees with a
// real attempt to create a file, also for root. (A read-only program folder
// seen by a user without privileges is tested with the companion in
// test_cli.)

#include "TTestRegistry.h"

#include "platform/os/TDataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets or removes an environment variable for the lifetime of the object.
class TEnvironmentSetting {
  public:
    TEnvironmentSetting(const char* name, const std::optional<QByteArray>& value)
        : FName(name), FWasSet(qEnvironmentVariableIsSet(name)), FOld(qgetenv(name)) {
        if (value)
            qputenv(FName, *value);
        else
            qunsetenv(FName);
    }
    ~TEnvironmentSetting() {
        if (FWasSet)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }

  private:
    const char* FName;
    bool FWasSet;
    QByteArray FOld;
};

bool CanCreateFileIn(const QString& folder) {
    QFile probe(folder + QStringLiteral("probe"));
    const bool created = probe.open(QIODevice::WriteOnly);
    if (created)
        probe.remove();
    return created;
}

} // namespace

class TDataFolderTest : public QObject {
    Q_OBJECT

  private slots:
    void userFolderFollowsXdgDataHome_data() {
        QTest::addColumn<QString>("xdgDataHome"); // "<unset>" removes the variable
        QTest::addColumn<QString>("expected");    // "~" stands for HOME
        QTest::newRow("absolute") << "/srv/data/ship"
                                  << "/srv/data/ship/vendra/";
        QTest::newRow("absolute with slash") << "/srv/data/"
                                             << "/srv/data/vendra/";
        QTest::newRow("unset") << "<unset>"
                               << "~/.local/share/vendra/";
        QTest::newRow("empty") << ""
                               << "~/.local/share/vendra/";
        QTest::newRow("relative is ignored") << "data/ship"
                                             << "~/.local/share/vendra/";
    }
    void userFolderFollowsXdgDataHome() {
        QFETCH(QString, xdgDataHome);
        QFETCH(QString, expected);
        QTemporaryDir home;
        const TEnvironmentSetting homeSetting("HOME", QFile::encodeName(home.path()));
        const TEnvironmentSetting xdgSetting(
            "XDG_DATA_HOME", xdgDataHome == QLatin1String("<unset>")
                                 ? std::nullopt
                                 : std::optional<QByteArray>(QFile::encodeName(xdgDataHome)));
        expected.replace(QStringLiteral("~"), home.path());
        QCOMPARE(TDataFolder::UserFolder(), expected);
    }

    // The program folder keeps the user's files when the user may write it:
    // the user's data folder is not created and nothing is copied.
    void aWritableProgramFolderIsKept() {
        QTemporaryDir program;
        QTemporaryDir data;
        const QString programFolder = program.path() + QLatin1Char('/');
        QFile database(programFolder + QStringLiteral("database.fdb"));
        QVERIFY(database.open(QIODevice::WriteOnly));
        database.write("the delivered database");
        database.close();
        const TEnvironmentSetting xdgSetting("XDG_DATA_HOME", QFile::encodeName(data.path()));

        QCOMPARE(TDataFolder::Path(programFolder), programFolder);
        QCOMPARE(TDataFolder::Prepare(programFolder), programFolder);

        QVERIFY(!QFileInfo::exists(data.filePath(QStringLiteral("vendra"))));
        QCOMPARE(QDir(program.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("database.fdb")});
    }

    // Whatever the user's privileges, the check says what a real attempt to
    // create a file finds.
    void theWriteCheckAgreesWithARealWrite_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("rwx") << 0700;
        QTest::newRow("read-only r-xr-xr-x") << 0555;
        QTest::newRow("no search r--") << 0400;
        QTest::newRow("write without search -w-") << 0200;
    }
    void theWriteCheckAgreesWithARealWrite() {
        QFETCH(int, mode);
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("program")) + QLatin1Char('/');
        QVERIFY(QDir().mkdir(folder));
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(mode)), 0);
        const bool mayWrite = TDataFolder::UserMayWrite(folder);
        const bool wrote = CanCreateFileIn(folder);
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        QCOMPARE(mayWrite, wrote);
        if (::geteuid() != 0 && mode != 0700)
            QVERIFY(!mayWrite);
    }

    void aMissingFolderIsNotWritable() {
        QTemporaryDir root;
        QVERIFY(!TDataFolder::UserMayWrite(root.filePath(QStringLiteral("missing/"))));
    }
};

VENDRA_REGISTER_TEST(TDataFolderTest)
#include "tst_datafolder.moc"
