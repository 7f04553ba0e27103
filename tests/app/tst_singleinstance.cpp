#include "TTestFiles.h"
#include "TTestRegistry.h"

#include "platform/os/TSingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kName = QStringLiteral("Ostrel.Palvor.Execution");

// This process acts as another user until the end of the scope.
class TEffectiveUser {
  public:
    explicit TEffectiveUser(uid_t user) : FSwitched(::seteuid(user) == 0) {}
    ~TEffectiveUser() {
        if (FSwitched)
            (void)::seteuid(0);
    }
    bool Switched() const { return FSwitched; }

  private:
    bool FSwitched;
};

} // namespace

class TSingleInstanceTest : public QObject {
    Q_OBJECT
  private slots:
    void secondCopyIsRefusedUntilTheFirstEnds() {
        QTemporaryDir dir;
        auto first = std::make_unique<TSingleInstance>(kName, dir.path());
        QVERIFY(first->Acquire());
        TSingleInstance second(kName, dir.path());
        QVERIFY(!second.Acquire());
        // Another process sees the lock too.
        const QString lockFile = first->FileName();
        QCOMPARE(QFileInfo(lockFile).dir().path(), dir.path());
        QCOMPARE(QProcess::execute("flock", {"-n", lockFile, "true"}), 1);
        first.reset();
        QCOMPARE(QProcess::execute("flock", {"-n", lockFile, "true"}), 0);
        QVERIFY(second.Acquire());
    }

    // In a temporary folder all users share, a copy that root runs and the
    // lock file that root left there under the bare name (readable by root
    // alone) do not refuse another user, whose second copy is still refused.
    void anotherUsersLockDoesNotRefuse() {
        if (::geteuid() != 0)
            QSKIP("acting as another user needs root");
        QTemporaryDir dir;
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 01777), 0);
        TSingleInstance rootCopy(kName, dir.path());
        QVERIFY(rootCopy.Acquire());
        const QString bareName = dir.filePath(kName);
        QVERIFY(WriteFile(bareName, QByteArray()));
        QVERIFY(QFile::setPermissions(bareName, QFile::ReadOwner | QFile::WriteOwner));

        const TEffectiveUser nobody(65534);
        QVERIFY(nobody.Switched());
        TSingleInstance first(kName, dir.path());
        QVERIFY(first.Acquire());
        QVERIFY(first.FileName() != rootCopy.FileName());
        TSingleInstance second(kName, dir.path());
        QVERIFY(!second.Acquire());
    }

    void noDebuggerHere() { QVERIFY(!TSingleInstance::DebuggerAttached()); }
};

VENDRA_REGISTER_TEST(TSingleInstanceTest)
#include "tst_singleinstance.moc"
