/*
 * Tests TWidgetDialogs by arming, before each blocking dialog call, a zero-delay timer that waits
 * for the active modal widget and then drives it with keys or with accept and reject. OnNextModal
 * queues itself again on each turn of the event loop until a modal widget exists, so its step runs
 * inside the dialog's own nested loop. Any modal widget of an unexpected kind is closed, so the
 * call under test returns and fails its checks instead of blocking the run. The save test arms a
 * second OnNextModal from within the first, because the overwrite question opens while the file
 * dialog's accept is still running.
 */
#include "TTestRegistry.h"

#include "app/TWidgetDialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Runs step on the next modal window to show, once the event loop turns.
void OnNextModal(std::function<void(QWidget*)> step) {
    // step is captured by value, so each queued retry keeps its own copy after the caller has
    // returned; a zero delay fires as soon as the dialog's modal loop turns.
    QTimer::singleShot(0, [step] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            // No modal widget yet: queue again rather than sleep; this keeps polling on every turn
            // until one shows.
            OnNextModal(step);
            return;
        }
        step(modal);
    });
}

} // namespace

// The window system's message boxes and file dialogs: what Enter answers.
class TWidgetDialogsTest : public QObject {
    Q_OBJECT

  private slots:
    // Enter gives the default button: the one the caller names when it is
    // among the buttons, else the refusing answer, else OK.
    void enterGivesTheDefaultButton_data() {
        // The buttons are TMsgDlgBtn flags stored as uint so QTest can hold them in a column;
        // answer is the modal result as int.
        QTest::addColumn<uint>("buttons");
        QTest::addColumn<uint>("requested");
        QTest::addColumn<int>("answer");
        QTest::newRow("delete: Yes/No, No named") << uint(mbYes | mbNo) << uint(mbNo) << int(mrNo);
        // mbDefault names no button, so with Yes and No the refusing No is the default and Enter
        // gives mrNo.
        QTest::newRow("Yes/No, none named") << uint(mbYes | mbNo) << uint(mbDefault) << int(mrNo);
        QTest::newRow("Yes/No, Yes named") << uint(mbYes | mbNo) << uint(mbYes) << int(mrYes);
        QTest::newRow("bulk change: OK/Cancel, Cancel named")
            << uint(mbOK | mbCancel) << uint(mbCancel) << int(mrCancel);
        QTest::newRow("OK/Cancel, none named")
            << uint(mbOK | mbCancel) << uint(mbDefault) << int(mrCancel);
        // mbYes is not among OK and Cancel, so the request is passed over and Cancel, the refusing
        // answer, is taken.
        QTest::newRow("OK/Cancel, a button not shown named")
            << uint(mbOK | mbCancel) << uint(mbYes) << int(mrCancel);
        // With OK alone there is no refusing answer, so OK is the default.
        QTest::newRow("message: OK") << uint(mbOK) << uint(mbDefault) << int(mrOk);
    }
    void enterGivesTheDefaultButton() {
        QFETCH(uint, buttons);
        QFETCH(uint, requested);
        QFETCH(int, answer);
        TWidgetDialogs dialogs;
        bool shown = false;
        // Armed before MessageDlg because that call blocks until the box closes; the step runs
        // inside its loop.
        OnNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) {
                // Any other modal widget is closed so MessageDlg still returns and shown stays
                // false.
                modal->close();
                return;
            }
            shown = true;
            QTest::keyClick(box, Qt::Key_Return);
            // If Return did not close the box, reject ends it so the test fails on the compare
            // rather than hanging.
            if (box->isVisible())
                box->reject();
        });
        const int result = dialogs.MessageDlg(
            QStringLiteral("Please, confim collection deleting..."), TMsgDlgType::mtConfirmation,
            buttons, QString(), TMsgDlgBtn(requested));
        QVERIFY2(shown, "no message box");
        QCOMPARE(result, answer);
    }

    // The save dialog asks before it replaces a file; Enter there answers
    // No, the file dialog stays open and the file is kept.
    void enterKeepsAnExistingFile() {
        QTemporaryDir dir;
        const QString existing = dir.filePath(QStringLiteral("journal.txt"));
        QFile file(existing);
        // The file has to exist first, so that accepting the save dialog raises the overwrite
        // question.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept");
        file.close();
        TWidgetDialogs dialogs;
        QString question;
        QString proposed;
        bool stillOpen = false;
        OnNextModal([&](QWidget* modal) {
            auto* fileDialog = qobject_cast<QFileDialog*>(modal);
            if (!fileDialog) {
                modal->close();
                return;
            }
            // Armed before accept, because accept shows the question modally and blocks until it
            // is answered.
            OnNextModal([&](QWidget* inner) {
                auto* box = qobject_cast<QMessageBox*>(inner);
                if (!box) {
                    inner->close();
                    return;
                }
                question = box->text();
                QTest::keyClick(box, Qt::Key_Return);
                if (box->isVisible())
                    box->reject();
            });
            // If no child has this object name, proposed stays empty and the compare below fails.
            if (auto* name = fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                proposed = name->text();
            // accept is virtual, so the call through QDialog still runs the file dialog's own
            // accept, which checks the existing file.
            static_cast<QDialog*>(fileDialog)->accept(); // asks about the existing file
            // After the No answer accept returns with the dialog still shown; this is recorded
            // before reject closes it.
            stillOpen = fileDialog->isVisible();
            // Rejecting makes SaveFileName return the empty string checked below.
            fileDialog->reject();
        });
        const QString chosen =
            dialogs.SaveFileName(QStringLiteral("Save as..."), dir.path(),
                                 QStringLiteral("journal.txt"), QStringLiteral("Text file|*.txt"));
        QCOMPARE(proposed, QStringLiteral("journal.txt"));
        QVERIFY2(question.contains(QStringLiteral("journal.txt")), qPrintable(question));
        QVERIFY(stillOpen);
        QCOMPARE(chosen, QString());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("kept"));
    }

    // A new name needs no question and comes back with the entry of the
    // filter the user left selected.
    void saveFileGivesNameAndFilter() {
        QTemporaryDir dir;
        TWidgetDialogs dialogs;
        OnNextModal([&](QWidget* modal) {
            auto* fileDialog = qobject_cast<QFileDialog*>(modal);
            if (!fileDialog) {
                modal->close();
                return;
            }
            // The second label and pattern pair of the filter string is listed as "Web page
            // (*.html)".
            fileDialog->selectNameFilter(QStringLiteral("Web page (*.html)"));
            static_cast<QDialog*>(fileDialog)->accept();
        });
        const TDialogs::TSaveChoice choice =
            dialogs.SaveFile(QStringLiteral("Save as..."), dir.path(), QStringLiteral("new"),
                             QStringLiteral("Text file|*.txt|Web page|*.html"));
        // The typed name comes back joined to the folder, with no extension added.
        QCOMPARE(choice.FileName, dir.filePath(QStringLiteral("new")));
        // FilterIndex counts from 1, so the second pair gives 2.
        QCOMPARE(choice.FilterIndex, 2);
    }
};

VENDRA_REGISTER_TEST(TWidgetDialogsTest)
#include "tst_widgetdialogs.moc"
