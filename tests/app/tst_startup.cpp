#include "TTestRegistry.h"

#include "app/TFirstFrame.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>
#include <QWindow>

class TStartupTest : public QObject {
    Q_OBJECT
  private slots:
    // The work put off until the first frame runs once, after the window is
    // exposed, and not again when the window is shown anew.
    void firstFrameWorkRunsOnceAfterTheExpose() {
        QWidget window;
        window.resize(200, 100);
        window.show();
        int runs = 0;
        bool exposedWhenRun = false;
        TFirstFrame::Then(window, [&] {
            ++runs;
            exposedWhenRun = window.windowHandle()->isExposed();
        });
        QCOMPARE(runs, 0);
        QTRY_COMPARE(runs, 1);
        QVERIFY(exposedWhenRun);
        window.hide();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(50);
        QCOMPARE(runs, 1);
        QTRY_VERIFY(window.windowHandle()->findChildren<TFirstFrame*>().isEmpty());
    }

    // With VENDRA_STARTUP_TIME the program shows its main window, prints the
    // seconds from its start to the first frame and the processor time it
    // used, and ends by itself.
    void programReportsItsStartUpTimeAndEnds() {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VENDRA_STARTUP_TIME"), QStringLiteral("1"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vendra"), {});
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QString output = QString::fromUtf8(program.readAllStandardOutput());
        const QRegularExpressionMatch line =
            QRegularExpression(QStringLiteral("^mapped (\\d+\\.\\d{3}) cpu (\\d+\\.\\d{3})$"),
                               QRegularExpression::MultilineOption)
                .match(output);
        QVERIFY2(line.hasMatch(), qPrintable(output));
        const double seconds = line.captured(1).toDouble();
        const double processor = line.captured(2).toDouble();
        QVERIFY(seconds > 0 && seconds < 60);
        QVERIFY(processor > 0 && processor < 60);
    }
};

VENDRA_REGISTER_TEST(TStartupTest)
#include "tst_startup.moc"
