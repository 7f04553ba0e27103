#include "TTestRegistry.h"

#include "platform/os/TSingleInstance.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TSingleInstanceTest : public QObject {
    Q_OBJECT
  private slots:
    void secondCopyIsRefusedUntilTheFirstEnds() {
        QTemporaryDir dir;
        auto first = std::make_unique<TSingleInstance>("Ostrel.Palvor.Execution", dir.path());
        QVERIFY(first->Acquire());
        TSingleInstance second("Ostrel.Palvor.Execution", dir.path());
        QVERIFY(!second.Acquire());
        // Another process sees the lock too.
        const QString lockFile = dir.filePath("Ostrel.Palvor.Execution");
        QCOMPARE(QProcess::execute("flock", {"-n", lockFile, "true"}), 1);
        first.reset();
        QCOMPARE(QProcess::execute("flock", {"-n", lockFile, "true"}), 0);
        QVERIFY(second.Acquire());
    }

    void noDebuggerHere() { QVERIFY(!TSingleInstance::DebuggerAttached()); }
};

VENDRA_REGISTER_TEST(TSingleInstanceTest)
#include "tst_singleinstance.moc"
