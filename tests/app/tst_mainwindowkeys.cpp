#include "TJournalWindowFixture.h"
#include "TScriptedDialogs.h"
#include "TTestRegistry.h"

#include "TMainWindowParts.h"
#include "app/TfrmMain.h"
#include "journal/TOrderBy.h"
#include "journal/ui/TfmNoteSelect.h"
#include "widgets/grid/TDataGrid.h"

#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>

namespace {

// Collection "A" with chart C100 and a notice of 2016 that applies to its
// edition on board.
void SeedJournal(TJournalWindowFixture& fixture) {
    TJournalFixture& journal = fixture.Journal;
    const QString chart = journal.AddChart(100, journal.AddFolio(1));
    const QString edition = journal.AddEdition(chart, QDate(2015, 6, 3));
    journal.AddNotice(2016, 10, "1020", {chart});
    journal.Import();
    journal.OnBoard("A", chart, edition);
}

// The window shown and active, so that its keys reach it.
void Activate(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// The menus of the bar the user sees.
QList<QAction*> ShownMenus(TfrmMain& w) {
    QList<QAction*> menus;
    for (QAction* entry : w.menuBar()->actions())
        if (entry->menu() && entry->isVisible())
            menus << entry;
    return menus;
}

} // namespace

// Keyboard access to the main window: mnemonics on the menus and their
// items, shortcuts for the weekly commands.
class TMainWindowKeysTest : public QObject {
    Q_OBJECT

  private slots:
    // Every shown menu and each of its items has a mnemonic, none shared
    // within the bar or within one menu; the captions read as before.
    void menusHaveMnemonics() {
        TJournalWindowFixture fixture;
        fixture.Seed();
        TfrmMain w(fixture.Folder());
        QStringList titles;
        QSet<QChar> barLetters;
        for (QAction* entry : ShownMenus(w)) {
            titles << Caption(entry);
            const QChar letter = Mnemonic(entry);
            QVERIFY2(!letter.isNull(), qPrintable(entry->text()));
            QVERIFY2(!barLetters.contains(letter), qPrintable(entry->text()));
            barLetters.insert(letter);
            QSet<QChar> itemLetters;
            for (QAction* item : entry->menu()->actions()) {
                if (item->isSeparator())
                    continue;
                const QChar itemLetter = Mnemonic(item);
                QVERIFY2(!itemLetter.isNull(), qPrintable(item->text()));
                QVERIFY2(!itemLetters.contains(itemLetter), qPrintable(item->text()));
                itemLetters.insert(itemLetter);
            }
        }
        QCOMPARE(titles,
                 QStringList({"File", "Collection", "Admiralties", "Exchange", "Backups", "Help"}));
        QCOMPARE(Menu(w, "mmAdminTools")->menuAction()->text(),
                 QStringLiteral("Admin utilities")); // hidden, untouched
    }

    // Each command's caption is unchanged and it carries its key; commands
    // that delete or replace carry none.
    void captionsAndShortcuts_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("keys");
        const auto row = [](const char* action, const char* caption, const QKeySequence& keys) {
            QTest::newRow(action) << QString::fromLatin1(action) << QString::fromLatin1(caption)
                                  << keys;
        };
        row("mmConnect", "Connect", QKeySequence());
        row("mmDisconnect", "Disconnect", QKeySequence());
        row("mmClose", "Exit", QKeySequence(Qt::CTRL | Qt::Key_Q));
        row("mmOpenCollection", "Open collection...", QKeySequence(Qt::CTRL | Qt::Key_O));
        row("mmCloseCollection", "Close collection...", QKeySequence(Qt::CTRL | Qt::Key_W));
        row("mmNewCollection", "New collection...", QKeySequence(Qt::CTRL | Qt::Key_N));
        row("mmEditCollection", "Edit collection...", QKeySequence(Qt::CTRL | Qt::Key_E));
        row("mmDelCollection", "Del collection...", QKeySequence());
        row("mmImpCollection", "Import collection...", QKeySequence());
        row("mmExpCollection", "Export collection...", QKeySequence());
        row("mmImportIssues", "Import NtMs...", QKeySequence(Qt::CTRL | Qt::Key_I));
        row("tbLoadedIssues", "Loaded NtMs...", QKeySequence(Qt::CTRL | Qt::Key_L));
        row("mmBackupDB", "Backup database...", QKeySequence());
        row("mmRestore", "Restore database...", QKeySequence());
        row("About2", "About", QKeySequence());
        row("mmHelp", "Help", QKeySequence(Qt::Key_F1));
        row("tbPeriod", "Select notes period", QKeySequence(Qt::CTRL | Qt::Key_D));
        row("tbFilterOn", "Set filters", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
        row("tbFilterOff", "Off all filters", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U));
        row("tbAutoCorr", "Set all charts corrected",
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
        row("tbPrint", "Print", QKeySequence(Qt::CTRL | Qt::Key_P));
        row("tbSaveAs", "Save as...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
        row("tbOrderByChart", "Sort by chart number", QKeySequence(Qt::CTRL | Qt::Key_1));
        row("tbOrderByFolio", "Sort by folio number", QKeySequence(Qt::CTRL | Qt::Key_2));
        row("ppCorrectedTo", "Corrected to...", QKeySequence(Qt::CTRL | Qt::Key_M));
        row("ppChartRecord", "Chart record...", QKeySequence(Qt::CTRL | Qt::Key_R));
    }
    void captionsAndShortcuts() {
        QFETCH(QString, action);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, keys);
        TJournalWindowFixture fixture;
        fixture.Seed();
        TfrmMain w(fixture.Folder());
        QAction* item = Action(w, qPrintable(action));
        QCOMPARE(Caption(item), caption);
        QCOMPARE(item->shortcut(), keys);
    }

    // No two commands share a key, and none takes a key of the journal
    // grid's search (Ctrl+F, Ctrl+Shift+F, F3).
    void shortcutsAreUnique() {
        TJournalWindowFixture fixture;
        fixture.Seed();
        TfrmMain w(fixture.Folder());
        QSet<QKeySequence> taken = {QKeySequence(Qt::CTRL | Qt::Key_F),
                                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F),
                                    QKeySequence(Qt::Key_F3)};
        int withKeys = 0;
        for (QAction* action : w.findChildren<QAction*>()) {
            for (const QKeySequence& keys : action->shortcuts()) {
                QVERIFY2(!taken.contains(keys),
                         qPrintable(action->objectName() + QLatin1Char(' ') + keys.toString()));
                taken.insert(keys);
                ++withKeys;
            }
        }
        QVERIFY(withKeys >= 10);
    }

    // Alt and a menu's letter opens that menu.
    void mnemonicOpensItsMenu() {
        TJournalWindowFixture fixture;
        fixture.Seed();
        TfrmMain w(fixture.Folder());
        Activate(w);
        QMenu* file = ShownMenus(w).first()->menu();
        QCOMPARE(Caption(file->menuAction()), QStringLiteral("File"));
        QVERIFY(!file->isVisible());
        QTest::keyClick(&w, Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(file->isVisible());
        file->hide();
        QVERIFY(!Menu(w, "mmBackups")->isVisible());
        QTest::keyClick(&w, Qt::Key_B, Qt::AltModifier);
        QTRY_VERIFY(Menu(w, "mmBackups")->isVisible());
        Menu(w, "mmBackups")->hide();
    }

    // The keys run their commands while the commands are offered: with the
    // journal closed the toolbar's keys do nothing; with a collection open
    // Ctrl+2 sorts by folio, Ctrl+Shift+A asks its question (Cancel being
    // Enter's answer) and Ctrl+M in the grid opens "Corrected to...".
    void shortcutsRunTheirCommands() {
        TJournalWindowFixture fixture;
        SeedJournal(fixture);
        auto w = fixture.Connected();
        Activate(*w);
        TScriptedDialogs dialogs;
        {
            TModalScript script;
            QTest::keyClick(w.get(), Qt::Key_P, Qt::ControlModifier);
            QTest::keyClick(w.get(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
            QTest::qWait(30);
            QCOMPARE(script.Seen, QStringList());
            QCOMPARE(dialogs.Messages.size(), 0);
        }
        {
            TModalScript script({[](QDialog* dialog) { dialog->reject(); }});
            QTest::keyClick(w.get(), Qt::Key_O, Qt::ControlModifier);
            QCOMPARE(script.Seen.size(), 1);
        }
        w->Period().From().SetTimePoint(1, 2016);
        w->Period().To().SetTimePoint(52, 2016);
        OpenCollection(*w);
        Activate(*w); // the window system hands the focus back after the chooser
        QVERIFY(w->IsJournalOpen());
        QCOMPARE(w->Journal().Table().RecordCount(), 1);

        QCOMPARE(w->OrderBy(), TOrderBy::obChart);
        QTest::keyClick(w.get(), Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(w->OrderBy(), TOrderBy::obFolio);

        dialogs.Answers.enqueue(mrCancel);
        QTest::keyClick(w.get(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(dialogs.Messages.size(), 1);
        QCOMPARE(dialogs.Messages.first().Buttons, TMsgDlgButtons(mbOK | mbCancel));
        QCOMPARE(dialogs.Messages.first().DefaultButton, mbCancel);

        w->Grid().setFocus();
        w->Grid().selectRow(0);
        QStringList seen;
        {
            TModalScript script({[&](QDialog* dialog) {
                seen << dialog->metaObject()->className();
                dialog->reject();
            }});
            QTest::keyClick(&w->Grid(), Qt::Key_M, Qt::ControlModifier);
            QCOMPARE(script.Unexpected, QStringList());
        }
        QCOMPARE(seen, QStringList({"TfmNoteSelect"}));
    }
};

VENDRA_REGISTER_TEST(TMainWindowKeysTest)
#include "tst_mainwindowkeys.moc"
