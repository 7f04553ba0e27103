/*
 * Tests how the screen and file wrappers turn an exception chain into text. The screen wrapper
 * shows the outermost message, the innermost one or a numbered trace, asking OnWrap first whether
 * to show at all. Both wrappers cap how far they walk a chain and raise an EError of class
 * "Exception" with the overflow message when the cap is hit. OverflowOf runs an action and returns
 * that message, or a null string when nothing was raised, so each test compares one string.
 * TExceptionChain::Make builds chains from text, and Levels(n) builds n nested exceptions whose
 * messages run from "level 1" down to "level n".
 */
#include "TExceptionChain.h"
#include "TScriptedDialogs.h"
#include "TTestRegistry.h"

#include "diag/TExceptionInfo.h"
#include "diag/TFileWrapper.h"
#include "diag/TScreenWrapper.h"

#include <QTest>

namespace {

// Message carried by the EError that the wrappers raise on overflow.
const QString Overflow = QStringLiteral("Exceptions stack are overflowed!");

// Runs action and returns the message of the EError of the standard class it
// raised, or a null string when it raised nothing.
template <typename F> QString OverflowOf(F action) {
    try {
        action();
    } catch (const EError& e) {
        // An EError of any other class yields a distinct string, so QCOMPARE fails instead of
        // treating it as an overflow; exceptions of other types propagate and fail the test.
        if (e.ClassName() != QLatin1String("Exception"))
            return QStringLiteral("wrong class: ") + e.ClassName();
        return e.Message();
    }
    // A null string, matched by QString() in the tests.
    return QString();
}

} // namespace

class TWrapperTest : public QObject {
    Q_OBJECT
  private slots:
    void screenShowsTextOfMode_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("chain");
        QTest::addColumn<QString>("shown");

        const QString chain = QStringLiteral("TException:outer|TCollectionException:middle|"
                                             "std:first failure");
        QTest::newRow("upper") << int(wmUpperMessage) << chain << "outer";
        QTest::newRow("lower") << int(wmLowerMessage) << chain << "first failure";
        // Each message of the trace is numbered from the outermost one, and every line ends in
        // CRLF.
        QTest::newRow("full trace")
            << int(wmFullTrace) << chain << "1: outer\r\n2: middle\r\n3: first failure\r\n";
        QTest::newRow("lower of a lone exception") << int(wmLowerMessage) << "TException:alone"
                                                   << "alone";
        // The downward walk ends at the std exception, so the TException after it is never
        // reached.
        QTest::newRow("lower stops at a std exception")
            << int(wmLowerMessage) << "TException:outer|std:cause|TException:lost"
            << "cause";
        QTest::newRow("trace of a std exception") << int(wmFullTrace) << "std:plain"
                                                  << "1: plain\r\n";
    }
    void screenShowsTextOfMode() {
        QFETCH(int, mode);
        QFETCH(QString, chain);
        QFETCH(QString, shown);

        TScriptedDialogs dialogs;
        TScreenWrapper screen;
        screen.SetMode(TWrapMode(mode));
        screen.SetDialogType(TMsgDlgType::mtError);
        screen.SetButtons(mbOK | mbCancel);
        // Wrap returns true when the message was accepted and shown.
        QVERIFY(screen.Wrap(TExceptionChain::Make(chain)));
        QCOMPARE(dialogs.Messages.size(), 1);
        QCOMPARE(dialogs.Messages.at(0).Text, shown);
        QCOMPARE(dialogs.Messages.at(0).Type, TMsgDlgType::mtError);
        QCOMPARE(dialogs.Messages.at(0).Buttons, TMsgDlgButtons(mbOK | mbCancel));
    }

    void onWrapDecides_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("accepted") << true;
        QTest::newRow("declined") << false;
    }
    void onWrapDecides() {
        QFETCH(bool, accept);

        TScriptedDialogs dialogs;
        TScreenWrapper screen;
        screen.SetMode(wmUpperMessage);
        const std::exception_ptr exc = TExceptionChain::Make(QStringLiteral("TException:boom"));
        int calls = 0;
        bool acceptOnEntry = false;
        // a is the accept flag; its value on entry is recorded and must be true.
        screen.SetOnWrap([&](TWrapper* sender, std::exception_ptr e, bool& a) {
            ++calls;
            QVERIFY(sender == &screen);
            QVERIFY(e == exc);
            acceptOnEntry = a;
            a = accept;
        });
        // Wrap's result follows the value the handler leaves in a.
        QCOMPARE(screen.Wrap(exc), accept);
        QCOMPARE(calls, 1);
        QVERIFY(acceptOnEntry);
        QCOMPARE(dialogs.Messages.size(), accept ? 1 : 0);
    }

    // A chain of n exceptions needs n - 1 steps to reach its end; the 21st
    // step is refused.
    void lowerExceptionOverflow_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("overflows");
        QTest::newRow("1") << 1 << false;
        QTest::newRow("2") << 2 << false;
        QTest::newRow("21: 20 steps") << 21 << false;
        // Reaching the end of 22 exceptions takes 21 steps, one more than allowed.
        QTest::newRow("22: 21 steps") << 22 << true;
        QTest::newRow("30") << 30 << true;
    }
    void lowerExceptionOverflow() {
        QFETCH(int, length);
        QFETCH(bool, overflows);

        TScreenWrapper screen;
        const std::exception_ptr chain = TExceptionChain::Levels(length);
        QString lowest;
        const QString error =
            OverflowOf([&] { lowest = TExceptionInfo(screen.GetLowerException(chain)).Message(); });
        QCOMPARE(error, overflows ? Overflow : QString());
        if (!overflows)
            QCOMPARE(lowest, QStringLiteral("level %1").arg(length));
    }

    // The numbered trace writes at most 20 lines and reports the overflow
    // whenever it wrote 20, even if the chain had exactly 20 exceptions.
    void numberedTraceOverflow_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("overflows");
        QTest::newRow("19") << 19 << false;
        // Twenty exceptions fill all 20 lines, which already counts as an overflow.
        QTest::newRow("20") << 20 << true;
        QTest::newRow("21") << 21 << true;
    }
    void numberedTraceOverflow() {
        QFETCH(int, length);
        QFETCH(bool, overflows);

        TScreenWrapper screen;
        // The prefix shows that FormatTrace appends to the text and keeps the lines it wrote
        // before an overflow.
        QString text = QStringLiteral("kept|");
        const QString error =
            OverflowOf([&] { screen.FormatTrace(TExceptionChain::Levels(length), text); });
        QCOMPARE(error, overflows ? Overflow : QString());
        QString expected = QStringLiteral("kept|");
        for (int i = 1; i <= qMin(length, 20); ++i)
            expected += QStringLiteral("%1: level %1\r\n").arg(i);
        QCOMPARE(text, expected);
    }

    // The file trace writes one line per further exception and refuses the
    // 21st such line right after writing it.
    void fileTraceOverflow_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("overflows");
        QTest::newRow("21: 20 lines") << 21 << false;
        QTest::newRow("22: 21 lines") << 22 << true;
    }
    void fileTraceOverflow() {
        QFETCH(int, length);
        QFETCH(bool, overflows);

        TFileWrapper file;
        QString text;
        const QString error =
            OverflowOf([&] { file.FormatTrace(TExceptionChain::Levels(length), text); });
        QCOMPARE(error, overflows ? Overflow : QString());
        // One tab per cause: length 22 gives 21 tabs, the 21st written just before the refusal.
        QCOMPARE(text.count(QLatin1Char('\t')), length - 1);
        // The 0x1E terminator is written only when the trace finished without overflow.
        QCOMPARE(text.endsWith(QChar(0x1E)), !overflows);
    }
};

// Registers the test class with the runner from TTestRegistry.h.
VENDRA_REGISTER_TEST(TWrapperTest)
#include "tst_wrapper.moc"
