/*
 * Tests the main window's connection, backup, restore, layout, help and about commands against a
 * test database copy in a temporary program folder. TWindowFixture seeds the copy with three
 * admiralties and writes a database.ini naming it, and each test builds its own TfrmMain on that
 * folder. VerifyDisconnected holds the full picture of the disconnected window, which is checked
 * on start, after a disconnect, after a failed connect, after a backup and after a restore.
 * Dialogs are answered by TScriptedDialogs from queued file names, and an empty queue stands for a
 * cancelled dialog.
 */
#include "TScriptedDialogs.h"
#include "TTestDatabase.h"
#include "TTestRegistry.h"

#include "TMainWindowParts.h"
#include "app/TAboutBox.h"
#include "app/TAdmiraltyMenuItem.h"
#include "app/TfrmMain.h"
#include "base/TException.h"
#include "db/ui/TConnectionCommands.h"
#include "diag/TApplicationHook.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"
#include "platform/sql/TTransaction.h"
#include "widgets/grid/TDataGrid.h"

#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

namespace {

// A program folder of its own, with a database.ini that names the test's
// database copy, which holds three admiralties, two of them visible.
class TWindowFixture {
  public:
    // The rows go in under one write transaction and are committed; the fixture then closes its
    // connection before the window opens the file through database.ini.
    TWindowFixture() {
        TDatabase& db = Database.Database();
        db.WriteTransaction().StartTransaction();
        TQuery insert(db, db.WriteTransaction(),
                      "INSERT INTO ADMIRALTIES (ID, CAPTION, PRESETED, VISIBLE, UPDNUM) "
                      "VALUES (:ID, :CAPTION, 0, :VISIBLE, 1);");
        // HIDDEN has VISIBLE 0, so only two of the three rows are expected in the admiralty menu,
        // in the order United Kingdom, Russia.
        const QList<std::tuple<QString, QString, int>> rows = {
            {"UKHO", "United Kingdom", 1}, {"HIDDEN", "Not offered", 0}, {"RU-UNiO", "Russia", 1}};
        for (const auto& [id, caption, visible] : rows) {
            insert.SetParam("ID", id);
            insert.SetParam("CAPTION", caption);
            insert.SetParam("VISIBLE", visible);
            insert.ExecQuery();
        }
        db.WriteTransaction().Commit();
        db.Close();
        WriteIni(Database.FileName());
    }

    // Opening with Truncate replaces the whole file, so a second call, as in the failed connect
    // test, points the window at another database.
    void WriteIni(const QString& dbName) {
        QFile ini(Folder() + "database.ini");
        ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
        ini.write(QStringLiteral("[DATABASE]\nDBName=%1\n").arg(dbName).toUtf8());
    }

    // The trailing slash matters: TfrmMain is given this folder, and the tests append file names
    // such as "gui.ini" directly.
    QString Folder() const { return Dir.path() + "/"; }

    // Dir is declared before Database, so it is built first and destroyed last.
    QTemporaryDir Dir;
    TTestDatabase Database;
};

// A checked action gets a trailing "*", so "United Kingdom*" marks the chosen admiralty.
QStringList MenuTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text() + (action->isChecked() ? "*" : "");
    return texts;
}

} // namespace

class TMainWindowTest : public QObject {
    Q_OBJECT

    static void VerifyDisconnected(TfrmMain& w) {
        QCOMPARE(w.windowTitle(), QStringLiteral("Vendra"));
        QCOMPARE(StatusPanel(w, 0)->text(), QStringLiteral("DataBase connected: NO"));
        QCOMPARE(StatusPanel(w, 1)->text(), QString());
        QCOMPARE(StatusPanel(w, 2)->text(), QString());
        QVERIFY(Action(w, "mmConnect")->isEnabled());
        QVERIFY(!Action(w, "mmDisconnect")->isEnabled());
        QVERIFY(!Menu(w, "mmCollection")->menuAction()->isEnabled());
        QVERIFY(!Menu(w, "mmAdmiralties")->menuAction()->isEnabled());
        QVERIFY(!Menu(w, "mmImport")->menuAction()->isEnabled());
        QVERIFY(Menu(w, "mmBackups")->menuAction()->isEnabled());
        QVERIFY(Action(w, "mmBackupDB")->isEnabled());
        QVERIFY(Action(w, "mmRestore")->isEnabled());
        QVERIFY(!Menu(w, "mmAdminTools")->menuAction()->isVisible());
        QVERIFY(!MainToolBar(w)->isEnabled());
        // Each toolbar button's own widget is checked as well, with its object name in the failure
        // message.
        for (QAction* button : MainToolBar(w)->actions())
            QVERIFY2(!MainToolBar(w)->widgetForAction(button)->isEnabled(),
                     qPrintable(button->objectName()));
        QVERIFY(!w.Grid().isEnabled());
        QVERIFY(Menu(w, "mmAdmiralties")->actions().isEmpty());
    }

  private slots:
    void startsDisconnected() {
        TWindowFixture fixture;
        TfrmMain w(fixture.Folder());
        VerifyDisconnected(w);
        // A new window's period starts and ends on the same key, the current week and year.
        QCOMPARE(w.Period().From().Key(), w.Period().To().Key());
        QCOMPARE(w.Period().From().Week(), quint8(QDate::currentDate().weekNumber()));
        QCOMPARE(w.Period().From().Year(), quint16(QDate::currentDate().year()));
    }

    void connectListsVisibleAdmiraltiesAndDisconnectEmptiesThem() {
        TWindowFixture fixture;
        TfrmMain w(fixture.Folder());
        // ConnectionState connects or disconnects according to the action it is given, mmConnect
        // here and mmDisconnect further down.
        Commands<TConnectionCommands>(w).ConnectionState(Action(w, "mmConnect"));
        QCOMPARE(StatusPanel(w, 0)->text(), QStringLiteral("DataBase connected: YES"));
        QVERIFY(!Action(w, "mmConnect")->isEnabled());
        QVERIFY(Action(w, "mmDisconnect")->isEnabled());
        QVERIFY(Menu(w, "mmCollection")->menuAction()->isEnabled());
        QVERIFY(Action(w, "mmOpenCollection")->isEnabled());
        QVERIFY(!Action(w, "mmCloseCollection")->isEnabled());
        QVERIFY(Action(w, "mmImportIssues")->isEnabled());
        QVERIFY(!Menu(w, "mmBackups")->menuAction()->isEnabled());
        QVERIFY(!MainToolBar(w)->isEnabled());
        QCOMPARE(w.windowTitle(), QStringLiteral("Vendra"));
        QCOMPARE(MenuTexts(Menu(w, "mmAdmiralties")), QStringList({"United Kingdom*", "Russia"}));
        QCOMPARE(w.GetAdmiralty(), QStringLiteral("UKHO"));
        // A successful connect leaves default.backup.fdb in the program folder; the failed connect
        // below must leave none.
        QVERIFY(QFile::exists(fixture.Folder() + "default.backup.fdb"));

        // Choosing another admiralty without a collection only moves the mark.
        Menu(w, "mmAdmiralties")->actions().at(1)->trigger();
        // The second entry is Russia because the hidden admiralty is not listed, and choosing it
        // sets GetAdmiralty to its ID.
        QCOMPARE(MenuTexts(Menu(w, "mmAdmiralties")), QStringList({"United Kingdom", "Russia*"}));
        QCOMPARE(w.GetAdmiralty(), QStringLiteral("RU-UNiO"));

        Commands<TConnectionCommands>(w).ConnectionState(Action(w, "mmDisconnect"));
        VerifyDisconnected(w);
        QCOMPARE(w.GetAdmiralty(), QString());
    }

    void failedConnectStaysDisconnectedAndReachesTheLog() {
        TWindowFixture fixture;
        // database.ini now names a database file that does not exist, so the connect throws.
        fixture.WriteIni(fixture.Folder() + "missing.fdb");
        TScriptedDialogs dialogs;
        TfrmMain w(fixture.Folder());
        // The exception is kept rather than swallowed, so it can be handed to
        // TApplicationHook::Handle as the event dispatch would.
        std::exception_ptr failure;
        try {
            Commands<TConnectionCommands>(w).ConnectionState(Action(w, "mmConnect"));
        } catch (...) {
            failure = std::current_exception();
        }
        QVERIFY(failure);
        VerifyDisconnected(w);
        QVERIFY(!QFile::exists(fixture.Folder() + "default.backup.fdb"));

        // What the event dispatch does with an escaping exception.
        TApplicationHook::Handle(&w, failure);
        QCOMPARE(dialogs.Messages.size(), 1);
        QVERIFY2(dialogs.Messages.first().Text.contains("missing.fdb"),
                 qPrintable(dialogs.Messages.first().Text));
        QCOMPARE(dialogs.Messages.first().Type, TMsgDlgType::mtError);
        QFile log(fixture.Folder() + "error.log");
        QVERIFY(log.open(QIODevice::ReadOnly));
        // error.log is read as UTF-16, so its byte count is halved to get the number of
        // characters.
        const QString text = QString::fromUtf16(
            reinterpret_cast<const char16_t*>(log.readAll().constData()), log.size() / 2);
        QVERIFY2(text.contains("[EDatabaseError]"), qPrintable(text));
        QVERIFY(text.endsWith(QChar(0x1E)));
    }

    void configFailureStopsConstruction() {
        QTemporaryDir dir;
        QDir(dir.path()).mkdir("database.ini"); // a folder where the file should be
        try {
            TfrmMain w(dir.path() + "/");
            QFAIL("the window was built without its settings");
        } catch (const TException& e) {
            // The message names the path of database.ini, and Previous must hold the underlying
            // cause.
            QCOMPARE(
                e.Message(),
                QStringLiteral("Config file [%1/database.ini] load are failed!").arg(dir.path()));
            // A missing database.ini does not stop construction, as the help test shows; the
            // folder in its place does.
            QVERIFY(e.Previous());
        }
    }

    void backupCommandCopiesAndLeavesDisconnected() {
        TWindowFixture fixture;
        TScriptedDialogs dialogs;
        TfrmMain w(fixture.Folder());
        // The name has no extension; the backup command adds ".fbk", as the next checks show.
        dialogs.FileNames.enqueue(fixture.Folder() + "copy");
        Action(w, "mmBackupDB")->trigger();
        QCOMPARE(dialogs.FileDialogTitles, QStringList({"Select file to save..."}));
        QVERIFY(QDir(w.BackUpPath()).exists());
        QVERIFY(QFile::exists(fixture.Folder() + "copy.fbk"));
        QVERIFY(QFile::exists(fixture.Folder() + "default.backup.fdb"));
        VerifyDisconnected(w);

        // Cancelled: nothing happens.
        Action(w, "mmBackupDB")->trigger();
        // With no queued file name the second save dialog is cancelled, so still only one .fbk
        // exists.
        QCOMPARE(QDir(fixture.Folder()).entryList({"*.fbk"}).size(), 1);
    }

    void restoreCommandKeepsThePreviousFile() {
        TWindowFixture fixture;
        TScriptedDialogs dialogs;
        TfrmMain w(fixture.Folder());
        const QString chosen = fixture.Folder() + "chosen.fbk";
        // The template file stands as the chosen backup; the restore must disconnect and keep
        // database.tmp in the database's folder.
        QVERIFY(QFile::copy(TTestDatabase::TemplateFile(), chosen));
        Commands<TConnectionCommands>(w).ConnectionState(Action(w, "mmConnect"));
        dialogs.FileNames.enqueue(chosen);
        Commands<TConnectionCommands>(w).mmRestoreClick();
        QCOMPARE(dialogs.FileDialogTitles, QStringList({"Select database backup..."}));
        VerifyDisconnected(w);
        QVERIFY(QFile::exists(fixture.Database.Folder() + "/database.tmp"));
        Commands<TConnectionCommands>(w).ConnectionState(Action(w, "mmConnect"));
        QCOMPARE(MenuTexts(Menu(w, "mmAdmiralties")), QStringList()); // the restored copy is empty
    }

    void layoutSurvivesARestart() {
        TWindowFixture fixture;
        {
            // The window lives only inside this block, so it is closed and destroyed before the
            // second window reads gui.ini.
            TfrmMain w(fixture.Folder());
            w.show();
            w.setGeometry(120, 90, 800, 560);
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.close();
        }
        QVERIFY(QFile::exists(fixture.Folder() + "gui.ini"));
        TfrmMain again(fixture.Folder());
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        // Only the size is compared after the restart; the position is not checked.
        QCOMPARE(again.size(), QSize(800, 560));
        QSettings ini(fixture.Folder() + "gui.ini", QSettings::IniFormat);
        QVERIFY(ini.childGroups().contains("MainGrid"));
    }

    void helpWithoutItsFileNamesCodeAndPath() {
        QTemporaryDir dir;
        // The folder has no help file, so opening help must throw.
        TfrmMain w(dir.path() + "/");
        try {
            w.mmHelpClick();
            QFAIL("help opened without its file");
        } catch (const TException& e) {
            // The message gives the error code first and ends with the full path of palvor.chm in
            // the program folder.
            QVERIFY(e.Message().startsWith("Error code: 2. There was error opening the help file"));
            QVERIFY(e.Message().endsWith("You need open file manully in the directory " +
                                         dir.path() + "/palvor.chm"));
        }
    }

    void aboutBoxShowsTheBuildVersion() {
        // The expected version text is built at compile time by joining the literal with
        // VENDRA_PROJECT_VERSION.
        TAboutBox box(nullptr);
        QCOMPARE(box.windowTitle(), QStringLiteral("About"));
        QCOMPARE(box.ProductName->text(), QStringLiteral("Product Name: Vendra"));
        QCOMPARE(box.lVesion->text(), QStringLiteral("Version: " VENDRA_PROJECT_VERSION));
    }
};

// Registers the class with the test runner; the moc include is needed because Q_OBJECT classes are
// declared in this source file.
VENDRA_REGISTER_TEST(TMainWindowTest)
#include "tst_mainwindow.moc"
