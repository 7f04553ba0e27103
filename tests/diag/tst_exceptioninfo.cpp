/*
 * Checks that TExceptionInfo, built from an exception_ptr made by TExceptionChain::Make, reports
 * the expected class name, message, TException flag, time stamp and inner cause. Each data row
 * names a chain and the values expected of its outermost exception, and the test slot compares
 * every accessor against them.
 */
#include "TExceptionChain.h"
#include "TTestRegistry.h"

#include "diag/TExceptionInfo.h"

#include <QTest>

class TExceptionInfoTest : public QObject {
    Q_OBJECT
  private slots:
    // Each row gives a chain, then the expected class name, message, TException flag and the
    // message of the recorded cause; a null QString there means no cause is expected.
    void describes_data() {
        QTest::addColumn<QString>("chain");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("isTException");
        QTest::addColumn<QString>("previousMessage");

        QTest::newRow("own exception alone") << "TException:Disk full"
                                             << "TException"
                                             << "Disk full" << true << QString();
        QTest::newRow("subclass keeps its name") << "TJEPException:Bad part|TException:inner"
                                                 << "TJEPException"
                                                 << "Bad part" << true << "inner";
        QTest::newRow("raised while a std exception was handled")
            << "TMemDataSetException:Read failed|std:short read"
            << "TMemDataSetException"
            << "Read failed" << true << "short read";
        QTest::newRow("library error") << "EError:I/O error 5"
                                       << "EInOutError"
                                       << "I/O error 5" << false << QString();
        QTest::newRow("standard class") << "Exception:plain"
                                        << "Exception"
                                        << "plain" << false << QString();
        QTest::newRow("std exception") << "std:bad thing"
                                       << "std::runtime_error"
                                       << "bad thing" << false << QString();
        // The runtime_error is raised while a TException is being handled, yet it is expected to
        // report no Previous, unlike the TException rows above.
        QTest::newRow("std exception records no cause") << "std:outer|TException:inner"
                                                        << "std::runtime_error"
                                                        << "outer" << false << QString();
        // TExceptionChain throws the int 42 whatever follows the colon, so the empty message does
        // not matter; both name and message are expected to fall back to "unknown".
        QTest::newRow("not an exception class") << "int:"
                                                << "unknown"
                                                << "unknown" << false << QString();
    }
    void describes() {
        QFETCH(QString, chain);
        QFETCH(QString, className);
        QFETCH(QString, message);
        QFETCH(bool, isTException);
        QFETCH(QString, previousMessage);

        const TExceptionInfo info(TExceptionChain::Make(chain));
        QCOMPARE(info.ClassName(), className);
        QCOMPARE(info.Message(), message);
        QCOMPARE(info.IsTException(), isTException);
        // A valid DateTime is expected exactly when the exception is a TException; every other
        // kind must give an invalid one.
        QCOMPARE(info.DateTime().isValid(), isTException);
        // This compares against isNull rather than isEmpty, so a row with an empty but non-null
        // string would demand a cause whose message is empty.
        QCOMPARE(bool(info.Previous()), !previousMessage.isNull());
        if (info.Previous())
            QCOMPARE(TExceptionInfo(info.Previous()).Message(), previousMessage);
    }
};

VENDRA_REGISTER_TEST(TExceptionInfoTest)
#include "tst_exceptioninfo.moc"
