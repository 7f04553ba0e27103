/*
 * Tests the logger that takes over the application's exception hook. TApplicationHook::Handle
 * passes an exception to the logger, which writes it through its attached file wrapper, shows it
 * through its screen wrapper and then forwards it to OnException. TMainWindowLogging builds a
 * logger and a file wrapper, both created with one QObject as parent. TLogCheckingDialogs records,
 * each time a dialog appears, whether the log file exists yet, so that the order of writing and
 * showing can be checked. The tests cover the active and display switches, a log that cannot be
 * written, the handover of the previous hook handler, settings passed down to the wrappers, and a
 * wrapper deleted while attached.
 */
#include "TExceptionChain.h"
#include "TScriptedDialogs.h"
#include "TTestFiles.h"
#include "TTestRegistry.h"

#include "diag/TApplicationHook.h"
#include "diag/TFileWrapper.h"
#include "diag/TLogger.h"
#include "diag/TScreenWrapper.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Records, with each message shown, whether the log file existed by then.
class TLogCheckingDialogs : public TScriptedDialogs {
  public:
    // Path checked on every dialog; it must be set before the first message can appear.
    QString LogFile;
    // One entry per MessageDlg call, in call order; a list of a single true means the file was
    // written before the only dialog.
    QList<bool> LogExisted;
    int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                   const QString& caption, TMsgDlgBtn defaultButton) override {
        // Checked before delegating, so the recorded state is the one at the moment the dialog is
        // shown.
        LogExisted << QFile::exists(LogFile);
        return TScriptedDialogs::MessageDlg(text, type, buttons, caption, defaultButton);
    }
};

// The main window's logger and file output, set up in the same order: the
// logger's mode is applied before the file output is attached.
struct TMainWindowLogging {
    QObject Window;
    // Window is declared first, so it is constructed before these initializers take its address.
    TLogger* Logger = new TLogger(&Window);
    TFileWrapper* FileWrapper = new TFileWrapper(&Window);
    // Counts OnException calls; every test expects exactly one per Handle call.
    int Forwarded = 0;
    QObject* ForwardedSender = nullptr;

    explicit TMainWindowLogging(const QString& fileName) {
        Logger->SetActive(true);
        Logger->SetDisplay(true);
        Logger->SetDialogType(TMsgDlgType::mtError);
        Logger->SetButtons(mbOK);
        Logger->SetMode(wmUpperMessage);
        Logger->SetWrapper(FileWrapper);
        // Set after SetWrapper; the logger's SetMode above ran before attaching, so it did not
        // overwrite this mode, as passesSettingsOn shows.
        FileWrapper->SetMode(wmFullTrace);
        FileWrapper->SetFilename(fileName);
        FileWrapper->SetMaxFileSize(100000);
        FileWrapper->SetCleanBufferSize(50000);
        // Replaces any handler the logger picked up from the hook when it was created, as
        // takesOverTheHook shows.
        Logger->SetOnException([this](QObject* sender, std::exception_ptr) {
            ++Forwarded;
            ForwardedSender = sender;
        });
    }
};

} // namespace

class TLoggerTest : public QObject {
    Q_OBJECT
  private slots:
    // The user sees the message of the exception that reached the hook; the
    // log receives the whole chain, and is written before the dialog shows.
    void hookLogsAndShows_data() {
        // Chain text for TExceptionChain::Make: "Type:message" entries joined by "|", outermost
        // first.
        QTest::addColumn<QString>("chain");
        QTest::addColumn<QString>("shown");
        // Expected log text; {now}, {t2} and the like are filled in by TExceptionChain::Expand.
        QTest::addColumn<QString>("record");

        // Only the outer message is shown because the fixture sets wmUpperMessage; the record has
        // a header for the outermost exception, one tab-indented line per cause, CRLF line ends
        // and a 0x1E terminator. A std cause is logged as std::runtime_error with an undefined
        // date.
        QTest::newRow("three levels")
            << "TException:Cannot load the package|TJEPException:Chunk 3 is damaged|"
               "std:unexpected end"
            << "Cannot load the package"
            << "{now} [TException] Cannot load the package\r\n"
               "\t{Type: TJEPException; Date&Time: {t2}; Message: \"Chunk 3 is damaged\"}\r\n"
               "\t{Type: std::runtime_error; Date&Time: undefined; Message: \"unexpected end\"}"
               "\r\n\x1E";
        // An EError cause appears in the log under the type EInOutError, with no date.
        QTest::newRow("over a library error")
            << "TCollectionException:Import failed|EError:I/O error 5"
            << "Import failed"
            << "{now} [TCollectionException] Import failed\r\n"
               "\t{Type: EInOutError; Date&Time: undefined; Message: \"I/O error 5\"}\r\n\x1E";
        // A lone exception gives only the header line and the terminator.
        QTest::newRow("library error alone") << "EError:Disk not ready"
                                             << "Disk not ready"
                                             << "{now} [EInOutError] Disk not ready\r\n\x1E";
    }
    void hookLogsAndShows() {
        QFETCH(QString, chain);
        QFETCH(QString, shown);
        QFETCH(QString, record);

        QTemporaryDir dir;
        const QString fileName = dir.filePath(QStringLiteral("error.log"));
        TLogCheckingDialogs dialogs;
        dialogs.LogFile = fileName;
        TMainWindowLogging logging(fileName);
        // A fixed clock makes {now} in the expected record expand to a known time.
        const QDateTime now(QDate(2025, 7, 14), QTime(23, 59, 58));
        logging.FileWrapper->SetClock([now] { return now; });
        // Guards that the fixture's order of calls left the file wrapper in its own mode.
        QCOMPARE(logging.FileWrapper->Mode(), wmFullTrace);

        // Kept for Expand below, which takes the chain as well as the clock time to fill the
        // record's placeholders.
        const std::exception_ptr exc = TExceptionChain::Make(chain);
        // A separate sender object, so the test can check that this exact pointer reaches
        // OnException.
        QObject sender;
        TApplicationHook::Handle(&sender, exc);

        QCOMPARE(dialogs.Messages.size(), 1);
        QCOMPARE(dialogs.Messages.at(0).Text, shown);
        QCOMPARE(dialogs.Messages.at(0).Type, TMsgDlgType::mtError);
        QCOMPARE(dialogs.Messages.at(0).Buttons, TMsgDlgButtons(mbOK));
        // The file already existed when the single dialog appeared, so the log is written first.
        QCOMPARE(dialogs.LogExisted, QList<bool>{true});
        // The log is UTF-16LE text, so the expected record is encoded the same way before the byte
        // comparison.
        QCOMPARE(ReadAll(fileName),
                 TExceptionChain::Utf16LE(TExceptionChain::Expand(record, now, exc)));
        QCOMPARE(logging.Forwarded, 1);
        QVERIFY(logging.ForwardedSender == &sender);
    }

    void switches_data() {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("display");
        QTest::addColumn<bool>("attached");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("logged");
        QTest::addColumn<bool>("shown");

        // Columns: logger active, display on, file wrapper attached, the value OnWrap gives
        // accept; then whether a log file exists and whether a dialog appeared.
        QTest::newRow("all on") << true << true << true << true << true << true;
        // An inactive logger neither logs nor shows.
        QTest::newRow("inactive") << false << true << true << true << false << false;
        QTest::newRow("no display") << true << false << true << true << true << false;
        // Detaching the wrapper stops the log but not the dialog.
        QTest::newRow("no wrapper") << true << true << false << true << false << true;
        // Declining in the screen wrapper's OnWrap suppresses only the dialog; the file is still
        // written.
        QTest::newRow("OnWrap declines") << true << true << true << false << true << false;
    }
    // OnException runs in every case, active or not.
    void switches() {
        QFETCH(bool, active);
        QFETCH(bool, display);
        QFETCH(bool, attached);
        QFETCH(bool, accept);
        QFETCH(bool, logged);
        QFETCH(bool, shown);

        QTemporaryDir dir;
        TScriptedDialogs dialogs;
        TMainWindowLogging logging(dir.filePath(QStringLiteral("error.log")));
        logging.Logger->SetActive(active);
        logging.Logger->SetDisplay(display);
        if (!attached)
            logging.Logger->SetWrapper(nullptr);
        // Set on the screen wrapper only, so accept decides the dialog and not the file.
        logging.Logger->ScreenWrapper()->SetOnWrap(
            [accept](TWrapper*, std::exception_ptr, bool& a) { a = accept; });

        // A null sender is passed; OnException still runs.
        TApplicationHook::Handle(nullptr, TExceptionChain::Make(QStringLiteral("TException:x")));
        QCOMPARE(QFile::exists(logging.FileWrapper->Filename()), logged);
        QCOMPARE(dialogs.Messages.size(), shown ? 1 : 0);
        QCOMPARE(logging.Forwarded, 1);
    }

    // A log that cannot be written does not keep the user from seeing the
    // error, nor OnException from running; the failure is reported as a
    // warning and goes no further.
    void logFailureStillShows_data() {
        QTest::addColumn<QString>("relativeName");
        QTest::addColumn<int>("chainLength");
        QTest::addColumn<QString>("warning");

        // The wrapper cannot open a path inside a missing folder, nor the temporary folder itself
        // ("."). The warning column is a regular expression, hence the escaped brackets.
        QTest::newRow("missing folder") << "no such folder/error.log" << 2 << "\\[EFOpenError\\]";
        QTest::newRow("a folder") << "." << 2 << "\\[EFOpenError\\]";
        // Twenty-two levels overflow the file trace (21 further lines, see tst_wrapper), so
        // writing fails with the overflow error while the dialog still shows "level 1".
        QTest::newRow("overflowed chain")
            << "error.log" << 22 << "\\[Exception\\] Exceptions stack are overflowed!";
    }
    void logFailureStillShows() {
        QFETCH(QString, relativeName);
        QFETCH(int, chainLength);
        QFETCH(QString, warning);

        QTemporaryDir dir;
        TScriptedDialogs dialogs;
        TMainWindowLogging logging(dir.filePath(relativeName));
        // Silences the expected warning and also fails the test if no matching warning is emitted.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^The error log could not be "
                                                               "written: ") +
                                                warning));
        bool escaped = false;
        // The failure must be absorbed inside Handle; anything escaping would set escaped.
        try {
            TApplicationHook::Handle(nullptr, TExceptionChain::Levels(chainLength));
        } catch (...) {
            escaped = true;
        }
        QVERIFY(!escaped);
        QCOMPARE(dialogs.Messages.size(), 1);
        // Levels numbers its messages from the outermost, "level 1", down to "level n".
        QCOMPARE(dialogs.Messages.at(0).Text, QStringLiteral("level 1"));
        QCOMPARE(logging.Forwarded, 1);
    }

    // The handler installed before the logger becomes its OnException and is
    // installed again when the logger goes.
    void takesOverTheHook_data() {
        QTest::addColumn<bool>("handlerBefore");
        QTest::newRow("a handler was installed") << true;
        QTest::newRow("no handler was installed") << false;
    }
    void takesOverTheHook() {
        QFETCH(bool, handlerBefore);

        TScriptedDialogs dialogs;
        int before = 0;
        // A default THandler is empty, so the second row installs an empty handler.
        TApplicationHook::THandler previous;
        if (handlerBefore)
            previous = [&before](QObject*, std::exception_ptr) { ++before; };
        // Installed before the logger exists, since the logger takes the current handler when
        // constructed.
        TApplicationHook::SetHandler(previous);

        auto logger = std::make_unique<TLogger>();
        logger->SetActive(true);
        logger->SetDisplay(true);
        logger->SetMode(wmUpperMessage);
        // True only if the logger took over a non-empty previous handler.
        QCOMPARE(bool(logger->OnException()), handlerBefore);
        // The logger shows the dialog and, through OnException, calls the previous handler.
        TApplicationHook::Handle(nullptr, TExceptionChain::Make(QStringLiteral("TException:a")));
        QCOMPARE(dialogs.Messages.size(), 1);
        QCOMPARE(before, handlerBefore ? 1 : 0);

        // Destroying the logger reinstalls the previous handler, so "b" reaches only it.
        logger.reset();
        TApplicationHook::Handle(nullptr, TExceptionChain::Make(QStringLiteral("TException:b")));
        QCOMPARE(before, handlerBefore ? 2 : 0);
        // Without any handler the hook shows the message itself.
        QCOMPARE(dialogs.Messages.size(), handlerBefore ? 1 : 2);
        if (!handlerBefore)
            QCOMPARE(dialogs.Messages.last().Text, QStringLiteral("b"));
        // Clears the hook so later tests never call a lambda that refers to the local before.
        TApplicationHook::SetHandler(nullptr);
    }

    // The mode reaches the screen output always and the attached wrapper only
    // if it is attached when the mode is set; buttons and type reach the
    // screen output.
    void passesSettingsOn() {
        TLogger logger;
        TFileWrapper wrapper;
        wrapper.SetMode(wmFullTrace);
        // Set before the wrapper is attached, so it reaches only the screen wrapper.
        logger.SetMode(wmLowerMessage);
        logger.SetWrapper(&wrapper);
        QCOMPARE(wrapper.Mode(), wmFullTrace);
        QCOMPARE(logger.ScreenWrapper()->Mode(), wmLowerMessage);

        // Now the wrapper is attached, so the mode reaches both.
        logger.SetMode(wmUpperMessage);
        QCOMPARE(wrapper.Mode(), wmUpperMessage);
        QCOMPARE(logger.ScreenWrapper()->Mode(), wmUpperMessage);

        logger.SetButtons(mbYes | mbNo);
        logger.SetDialogType(TMsgDlgType::mtInformation);
        QCOMPARE(logger.ScreenWrapper()->Buttons(), TMsgDlgButtons(mbYes | mbNo));
        QCOMPARE(logger.ScreenWrapper()->DialogType(), TMsgDlgType::mtInformation);
    }

    // Deleting an attached wrapper detaches it from the logger; the error is then still shown but
    // no file is written.
    void destroyedWrapperBecomesNone() {
        QTemporaryDir dir;
        TScriptedDialogs dialogs;
        TMainWindowLogging logging(dir.filePath(QStringLiteral("error.log")));
        QVERIFY(logging.Logger->Wrapper() == logging.FileWrapper);
        delete logging.FileWrapper;
        QVERIFY(logging.Logger->Wrapper() == nullptr);

        TApplicationHook::Handle(nullptr, TExceptionChain::Make(QStringLiteral("TException:x")));
        QCOMPARE(dialogs.Messages.size(), 1);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("error.log"))));
    }
};

// Registers the test class with the runner from TTestRegistry.h.
VENDRA_REGISTER_TEST(TLoggerTest)
#include "tst_logger.moc"
