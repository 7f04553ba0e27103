/*
 * Exercises the Collection menu against a seeded database: opening through the chooser, closing,
 * creating through the add dialog, and deleting after a confirmation. SeedCollections builds
 * collections A and B that both reference chart C100, and most tests start from it with a
 * connected window. Modal dialogs are answered by TModalScript steps and message boxes by
 * TScriptedDialogs answers. Both are set up before the command is triggered, because the command
 * blocks until its dialog ends. VerifyNoCollection and VerifyOpen pin the whole window state for
 * the two outcomes, and Captions and RefsOf read back with SQL what the commands wrote.
 */
#include "TJournalWindowFixture.h"
#include "TScriptedDialogs.h"
#include "TTestRegistry.h"

#include "TMainWindowParts.h"
#include "app/TfrmMain.h"
#include "base/TException.h"
#include "collection/TCollection.h"
#include "collection/TCollectionRows.h"
#include "collection/ui/TCollectionCommands.h"
#include "collection/ui/TfmAddCollection.h"
#include "collection/ui/TfmSelectCollection.h"
#include "db/ui/TConnectionCommands.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TTransaction.h"
#include "widgets/grid/TDataGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

namespace {

// Two collections, "Collection A" and "Collection B", each carrying chart
// C100.
void SeedCollections(TJournalWindowFixture& fixture) {
    TJournalFixture& journal = fixture.Journal;
    // The edition is imported before going on board. OnBoard then ties the chart and edition to
    // collection ids A and B, which gives each of them one COLLECTION_REFS row, as RefsOf checks
    // later.
    const QString chart = journal.AddChart(100, journal.AddFolio(1));
    const QString edition = journal.AddEdition(chart, QDate(2015, 6, 3));
    journal.Import();
    journal.OnBoard("A", chart, edition);
    journal.OnBoard("B", chart, edition);
}

QStringList Items(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

QStringList Captions(TDatabase& db) {
    TQuery query(db, db.ReadTransaction(),
                 QStringLiteral("SELECT COALESCE(CAPTION, '<null>') FROM COLLECTIONS ORDER BY ID"));
    QStringList captions;
    for (query.ExecQuery(); !query.Eof(); query.Next())
        captions << query.Value(0).toString();
    return captions;
}

int RefsOf(TDatabase& db, const QString& collection) {
    // The id is pasted into the SQL text, so it is only called with the fixed test ids.
    return Scalar(db, QStringLiteral("SELECT COUNT(*) FROM COLLECTION_REFS WHERE COLLECTION = '%1'")
                          .arg(collection))
        .toInt();
}

// Connected, no collection open.
void VerifyNoCollection(TfrmMain& w) {
    QCOMPARE(w.windowTitle(), QStringLiteral("Vendra"));
    QCOMPARE(StatusPanel(w, 0)->text(), QStringLiteral("DataBase connected: YES"));
    QCOMPARE(StatusPanel(w, 1)->text(), QString());
    QCOMPARE(StatusPanel(w, 2)->text(), QString());
    // An empty collection id is the no-collection state. In that state the management commands
    // stay enabled while the toolbar, period button and grid are disabled.
    QVERIFY(w.Collection().Id().isEmpty());
    QVERIFY(!w.IsCollectionOpen());
    QVERIFY(!w.IsJournalOpen());
    QVERIFY(Action(w, "mmOpenCollection")->isEnabled());
    QVERIFY(!Action(w, "mmCloseCollection")->isEnabled());
    for (QAction* item :
         {Action(w, "mmNewCollection"), Action(w, "mmEditCollection"), Action(w, "mmDelCollection"),
          Action(w, "mmImpCollection"), Action(w, "mmExpCollection"), Action(w, "mmImportIssues")})
        QVERIFY2(item->isEnabled(), qPrintable(item->objectName()));
    QVERIFY(!MainToolBar(w)->isEnabled());
    QVERIFY(!Action(w, "tbPeriod")->isEnabled());
    QVERIFY(!w.Grid().isEnabled());
}

// The period the window starts with: this week at both ends.
QString PresentPeriod() {
    // Both ends use today's week number and year, so week 7 gives "Period from 7/<year> to
    // 7/<year>".
    const QDate today = QDate::currentDate();
    return QStringLiteral("Period from %1/%2 to %1/%2").arg(today.weekNumber()).arg(today.year());
}

void VerifyOpen(TfrmMain& w, const QString& id, const QString& caption,
                const QString& period = PresentPeriod()) {
    QCOMPARE(w.Collection().Id(), id);
    QCOMPARE(w.windowTitle(), QStringLiteral("Vendra. Collection: <%1>").arg(caption));
    QCOMPARE(StatusPanel(w, 0)->text(), QStringLiteral("DataBase connected: YES"));
    QCOMPARE(StatusPanel(w, 1)->text(), QStringLiteral("Selected collection: ") + caption);
    QCOMPARE(StatusPanel(w, 2)->text(), period);
    QVERIFY(w.IsCollectionOpen());
    QVERIFY(MainToolBar(w)->isEnabled());
    for (QAction* button : {Action(w, "tbPeriod"), Action(w, "tbFilterOn"),
                            Action(w, "tbFilterOff"), Action(w, "tbPrint"), Action(w, "tbSaveAs"),
                            Action(w, "tbOrderByChart"), Action(w, "tbOrderByFolio")})
        QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
    // A freshly opened collection starts with the filter off.
    QVERIFY(Action(w, "tbFilterOff")->isChecked());
    QVERIFY(!Action(w, "tbFilterOn")->isChecked());
    // Exactly the ordering button that matches the window's OrderBy is checked.
    QCOMPARE(Action(w, "tbOrderByChart")->isChecked(), w.OrderBy() == TOrderBy::obChart);
    QCOMPARE(Action(w, "tbOrderByFolio")->isChecked(), w.OrderBy() == TOrderBy::obFolio);
    QVERIFY(w.Grid().isEnabled());
    QVERIFY(Action(w, "mmCloseCollection")->isEnabled());
    QVERIFY(!Action(w, "mmOpenCollection")->isEnabled());
    // New, delete and issue import are blocked while a collection is open, the opposite of
    // VerifyNoCollection.
    for (QAction* item :
         {Action(w, "mmNewCollection"), Action(w, "mmDelCollection"), Action(w, "mmImportIssues")})
        QVERIFY2(!item->isEnabled(), qPrintable(item->objectName()));
}

// Picks row of the chooser and presses OK.
TModalScript::Step Choose(int row) {
    // The row is captured by value because the step runs later, when the chooser is shown inside
    // trigger().
    return [row](QDialog* dialog) {
        auto* chooser = qobject_cast<TfmSelectCollection*>(dialog);
        QVERIFY(chooser);
        chooser->Selection->setCurrentRow(row);
        QTest::mouseClick(chooser->OKBtn, Qt::LeftButton);
    };
}

} // namespace

// The Collection menu's open, close, new and delete commands, with the
// collection chooser and the new-collection dialog they run.
class TCollectionCommandsTest : public QObject {
    Q_OBJECT

  private slots:
    // Open: the chooser lists every collection with the first preselected;
    // OK and a double-click open the chosen one, Cancel changes nothing.
    void openCollection_data() {
        QTest::addColumn<QString>("action"); // "ok", "double-click", "cancel"
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("id"); // empty: nothing opens
        QTest::addColumn<QString>("caption");
        QTest::newRow("OK on the preselected row") << "ok" << 0 << "A"
                                                   << "Collection A";
        QTest::newRow("OK on the second row") << "ok" << 1 << "B"
                                              << "Collection B";
        QTest::newRow("double-click") << "double-click" << 1 << "B"
                                      << "Collection B";
        QTest::newRow("cancel") << "cancel" << 1 << ""
                                << "";
    }
    void openCollection() {
        QFETCH(QString, action);
        QFETCH(int, row);
        QFETCH(QString, id);
        QFETCH(QString, caption);
        TJournalWindowFixture fixture;
        SeedCollections(fixture);
        auto w = fixture.Connected();
        TModalScript script({[&](QDialog* dialog) {
            auto* chooser = qobject_cast<TfmSelectCollection*>(dialog);
            QVERIFY(chooser);
            QCOMPARE(chooser->windowTitle(), QStringLiteral("Select collection..."));
            QCOMPARE(Items(chooser->Selection), QStringList({"Collection A", "Collection B"}));
            QCOMPARE(chooser->Selection->currentRow(), 0);
            QVERIFY(chooser->Selection->isEnabled());
            QVERIFY(chooser->OKBtn->isEnabled());
            QCOMPARE(chooser->OKBtn->text(), QStringLiteral("OK"));
            // For a double-click the row is not preset, so the click itself must select it.
            if (action != "double-click")
                chooser->Selection->setCurrentRow(row);
            if (action == "ok") {
                QTest::mouseClick(chooser->OKBtn, Qt::LeftButton);
            } else if (action == "cancel") {
                QTest::mouseClick(chooser->CancelBtn, Qt::LeftButton);
            } else {
                QListWidget* list = chooser->Selection;
                const QPoint at = list->visualItemRect(list->item(row)).center();
                // A double-click is a click followed by a second press that
                // arrives as a double-click event.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            }
        }});
        Action(*w, "mmOpenCollection")->trigger();
        // Every queued step ran, so the chooser was shown exactly as scripted.
        QCOMPARE(script.Left(), 0);
        QCOMPARE(script.Unexpected, QStringList());
        // An empty id marks the cancel row, after which the window must still have no collection
        // and no caption.
        if (id.isEmpty()) {
            VerifyNoCollection(*w);
            QVERIFY(w->Collection().Caption().isEmpty());
        } else {
            VerifyOpen(*w, id, caption);
        }
    }

    // The chooser on its own: which row it preselects, when it can be used,
    // and the choice it hands over when hidden.
    void chooser_data() {
        QTest::addColumn<bool>("withCollections");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("current");
        QTest::newRow("first row without a preset")
            << true << true << "" << QStringList{"Collection A", "Collection B"} << 0;
        QTest::newRow("the preset's row")
            << true << true << "B" << QStringList{"Collection A", "Collection B"} << 1;
        QTest::newRow("unknown preset: first row")
            << true << true << "COL-X" << QStringList{"Collection A", "Collection B"} << 0;
        QTest::newRow("no collections") << false << true << "" << QStringList() << -1;
        QTest::newRow("not connected") << true << false << "" << QStringList() << -1;
    }
    void chooser() {
        QFETCH(bool, withCollections);
        QFETCH(bool, connected);
        QFETCH(QString, preset);
        QFETCH(QStringList, items);
        QFETCH(int, current);
        TJournalWindowFixture fixture;
        if (withCollections)
            SeedCollections(fixture);
        // The window is built directly instead of through Connected(), so the "not connected" row
        // can leave it disconnected.
        fixture.Seed();
        TfrmMain w(fixture.Folder());
        if (connected)
            Commands<TConnectionCommands>(w).ConnectionState(Action(w, "mmConnect"));
        TfmSelectCollection chooser(&w, &w.Database());
        // A preset id that no row carries falls back to row 0, as the COL-X row expects.
        chooser.Collection().SetId(preset);
        chooser.show();
        QCOMPARE(Items(chooser.Selection), items);
        QCOMPARE(chooser.Selection->currentRow(), current);
        const bool usable = !items.isEmpty();
        QCOMPARE(chooser.IsDataSetOpen(), connected);
        QCOMPARE(chooser.Selection->isEnabled(), usable);
        QCOMPARE(chooser.OKBtn->isEnabled(), usable);
        QVERIFY(chooser.CancelBtn->isEnabled());
        if (!usable) {
            // A double-click on an empty, disabled list does not count as OK.
            chooser.SelectionDblClick();
            QVERIFY(chooser.result() != QDialog::Accepted);
            return;
        }
        // Hiding hands over the selected row, whatever the result, and closes
        // the list.
        chooser.Selection->setCurrentRow(1 - current);
        // Hiding alone, with no OK or Cancel, writes the selection into Collection() and closes
        // the data set.
        chooser.hide();
        QCOMPARE(chooser.Collection().Id(),
                 current == 0 ? QStringLiteral("B") : QStringLiteral("A"));
        QCOMPARE(chooser.Collection().Caption(), items.at(1 - current));
        QVERIFY(!chooser.IsDataSetOpen());
        QVERIFY(!chooser.OKBtn->isEnabled());
    }

    // Opening with no collection in the database: only Cancel ends the
    // chooser and nothing opens.
    void openWithoutCollections() {
        TJournalWindowFixture fixture;
        auto w = fixture.Connected();
        TModalScript script({[](QDialog* dialog) {
            auto* chooser = qobject_cast<TfmSelectCollection*>(dialog);
            QVERIFY(chooser);
            QVERIFY(!chooser->OKBtn->isEnabled());
            QVERIFY(!chooser->Selection->isEnabled());
            QTest::mouseClick(chooser->OKBtn, Qt::LeftButton); // disabled: no effect
            // Still visible, so the click on the disabled OK did not accept.
            QVERIFY(chooser->isVisible());
            QTest::mouseClick(chooser->CancelBtn, Qt::LeftButton);
        }});
        Action(*w, "mmOpenCollection")->trigger();
        QCOMPARE(script.Unexpected, QStringList());
        VerifyNoCollection(*w);
    }

    // Close: the journal's filter goes, the journal closes and the window is
    // back to connected without a collection; reopening shows every row.
    void closeCollection() {
        TJournalWindowFixture fixture;
        SeedCollections(fixture);
        fixture.Journal.AddNotice(2016, 10, "1020", {"C100"});
        auto w = fixture.Connected();
        w->Period().From().SetTimePoint(1, 2016);
        w->Period().To().SetTimePoint(52, 2016);
        {
            // The block ends this script before the later one is created, so each open command is
            // answered by its own script.
            TModalScript script({Choose(0)});
            Action(*w, "mmOpenCollection")->trigger();
        }
        // The single notice for C100 in week 10 of 2016 lies inside weeks 1 to 52 of 2016, which
        // gives one journal row.
        QCOMPARE(w->Journal().Table().RecordCount(), 1);
        // No row has a chart number above 100, so the filter empties the view and UpdateView
        // checks the filter-on button.
        w->Journal().Table().SetFilter(QStringLiteral("CHART_NUMBER > 100"));
        w->Journal().Table().SetFiltered(true);
        w->UpdateView();
        QCOMPARE(w->Journal().Table().RecordCount(), 0);
        QVERIFY(Action(*w, "tbFilterOn")->isChecked());

        Action(*w, "mmCloseCollection")->trigger();
        // Both the filter text and the Filtered flag must be cleared. Otherwise reopening would
        // still show 0 rows instead of the 1 checked at the end.
        QCOMPARE(w->Journal().Table().Filter(), QString());
        QVERIFY(!w->Journal().Table().Filtered());
        VerifyNoCollection(*w);
        QVERIFY(w->Collection().Caption().isEmpty());

        TModalScript again({Choose(0)});
        Action(*w, "mmOpenCollection")->trigger();
        // The period set before closing is kept across the close and reopen.
        VerifyOpen(*w, "A", "Collection A", "Period from 1/2016 to 52/2016");
        QCOMPARE(w->Journal().Table().RecordCount(), 1);
    }

    // New: the dialog's name and description are inserted (an empty name
    // too), nothing opens, and the next chooser lists the new collection.
    void newCollection_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("create");
        QTest::addColumn<QStringList>("captions"); // after the command, by ID
        QTest::addColumn<QString>("stored");       // description of the new row
        // The two lines typed with "\n" are expected back from the database joined by "\r\n".
        QTest::newRow("name and two lines")
            << "Charlie"
            << "line 1\nline 2" << true << QStringList{"Collection A", "Collection B", "Charlie"}
            << "line 1\r\nline 2";
        // An empty name still inserts a row, with an empty caption rather than NULL, which
        // Captions would show as "<null>".
        QTest::newRow("empty name")
            << ""
            << "" << true << QStringList{"Collection A", "Collection B", ""} << "";
        QTest::newRow("cancelled")
            << "Delta"
            << "x" << false << QStringList{"Collection A", "Collection B"} << "";
    }
    void newCollection() {
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(bool, create);
        QFETCH(QStringList, captions);
        QFETCH(QString, stored);
        TJournalWindowFixture fixture;
        SeedCollections(fixture);
        auto w = fixture.Connected();
        {
            TModalScript script({[&](QDialog* dialog) {
                auto* add = qobject_cast<TfmAddCollection*>(dialog);
                QVERIFY(add);
                QCOMPARE(add->windowTitle(), QStringLiteral("Add collection..."));
                QCOMPARE(add->OKBtn->text(), QStringLiteral("Create"));
                // keyClicks types into the name field key by key, as a user would.
                QTest::keyClicks(add->Collection, name);
                add->Description->setPlainText(description);
                QTest::mouseClick(create ? add->OKBtn : add->CancelBtn, Qt::LeftButton);
            }});
            Action(*w, "mmNewCollection")->trigger();
            QCOMPARE(script.Unexpected, QStringList());
        }
        QCOMPARE(Captions(w->Database()), captions);
        // The command must leave no write transaction open.
        QVERIFY(!w->Database().WriteTransaction().InTransaction());
        VerifyNoCollection(*w);
        if (create) {
            // The new row is the one whose id is neither A nor B. Its id is generated and must not
            // be empty.
            const QString where = QStringLiteral(" FROM COLLECTIONS WHERE ID NOT IN ('A', 'B')");
            // The cast reads DESCRIPTION as text of up to 100 characters so it can be compared as
            // a string.
            QCOMPARE(Scalar(w->Database(), "SELECT CAST(DESCRIPTION AS VARCHAR(100))" + where)
                         .toString(),
                     stored);
            QVERIFY(!Scalar(w->Database(), "SELECT ID" + where).toString().isEmpty());
        }

        TModalScript next({[&](QDialog* dialog) {
            auto* chooser = qobject_cast<TfmSelectCollection*>(dialog);
            QVERIFY(chooser);
            QStringList listed = Items(chooser->Selection);
            QStringList expected = captions;
            // Both lists are sorted, so only their contents are compared, not the chooser's order.
            listed.sort();
            expected.sort();
            QCOMPARE(listed, expected);
            QTest::mouseClick(chooser->CancelBtn, Qt::LeftButton);
        }});
        Action(*w, "mmOpenCollection")->trigger();
        QCOMPARE(next.Left(), 0);
    }

    // A failing insert raises, leaves no row and no open transaction, and
    // the window stays usable: a caption beyond the column's 255 characters,
    // and a database that refuses the row while the window runs the command.
    void newCollectionFailure() {
        TJournalWindowFixture fixture;
        SeedCollections(fixture);
        auto w = fixture.Connected();
        TDatabase& db = w->Database();
        try {
            // 256 characters is one past the 255 the column holds, so the insert must throw.
            TCollectionRows::Add(db, QString(256, QLatin1Char('x')), QString());
            QFAIL("a caption of 256 characters was stored");
        } catch (const std::exception&) {
        }
        QVERIFY(!db.WriteTransaction().InTransaction());
        QCOMPARE(Captions(db), QStringList({"Collection A", "Collection B"}));
        // Exactly 255 characters is accepted, which makes three rows.
        TCollectionRows::Add(db, QString(255, QLatin1Char('x')), QString());
        QCOMPARE(Captions(db).size(), 3);

        // A custom exception and an after-insert trigger make the database itself refuse the
        // caption "Refused". The failure therefore happens inside the command's own insert.
        for (const QString& sql :
             {QStringLiteral("CREATE EXCEPTION E_TEST_REFUSED 'refused by the test'"),
              QStringLiteral("CREATE TRIGGER TEST_REFUSE FOR COLLECTIONS ACTIVE AFTER INSERT "
                             "POSITION 10 AS BEGIN IF (NEW.CAPTION = 'Refused') THEN "
                             "EXCEPTION E_TEST_REFUSED; END")}) {
            // Each DDL statement runs in a committed write transaction of its own, so none is open
            // when the command starts.
            db.WriteTransaction().StartTransaction();
            TQuery(db, db.WriteTransaction(), sql).ExecQuery();
            db.WriteTransaction().Commit();
        }
        TModalScript script({[](QDialog* dialog) {
            auto* add = qobject_cast<TfmAddCollection*>(dialog);
            QVERIFY(add);
            add->Collection->setText(QStringLiteral("Refused"));
            QTest::mouseClick(add->OKBtn, Qt::LeftButton);
        }});
        QString failure;
        try {
            // Calling the click handler directly lets its exception reach this catch.
            Commands<TCollectionCommands>(*w).mmNewCollectionClick();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        QVERIFY2(failure.contains("refused by the test"), qPrintable(failure));
        // The refused insert was rolled back: no transaction is open and the count is still 3.
        QVERIFY(!db.WriteTransaction().InTransaction());
        QCOMPARE(Captions(db).size(), 3);
        VerifyNoCollection(*w);
    }

    // Delete: a retitled chooser, a Yes/No confirmation, and the collection
    // goes with its chart references only on Yes.
    void deleteCollection_data() {
        QTest::addColumn<bool>("choose"); // false: the chooser is cancelled
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<int>("bravoRefs");
        // Yes removes B and its one reference. No and a cancelled chooser keep both rows and B's
        // reference.
        QTest::newRow("yes") << true << int(mrYes) << QStringList{"Collection A"} << 0;
        QTest::newRow("no") << true << int(mrNo) << QStringList{"Collection A", "Collection B"}
                            << 1;
        // The Yes answer is queued but never used, because no question is asked.
        QTest::newRow("chooser cancelled")
            << false << int(mrYes) << QStringList{"Collection A", "Collection B"} << 1;
    }
    void deleteCollection() {
        QFETCH(bool, choose);
        QFETCH(int, answer);
        QFETCH(QStringList, captions);
        QFETCH(int, bravoRefs);
        TJournalWindowFixture fixture;
        SeedCollections(fixture);
        auto w = fixture.Connected();
        TScriptedDialogs dialogs;
        // The answer is queued first because the confirmation appears inside the command.
        dialogs.Answers.enqueue(answer);
        TModalScript script({[&](QDialog* dialog) {
            auto* chooser = qobject_cast<TfmSelectCollection*>(dialog);
            QVERIFY(chooser);
            QCOMPARE(chooser->windowTitle(),
                     QStringLiteral("Please, select deleting collection..."));
            QCOMPARE(chooser->OKBtn->text(), QStringLiteral("Delete"));
            QCOMPARE(chooser->CancelBtn->text(), QStringLiteral("Cancel"));
            QCOMPARE(Items(chooser->Selection), QStringList({"Collection A", "Collection B"}));
            // Row 1 is "Collection B", id B, which is the collection deleted on Yes.
            chooser->Selection->setCurrentRow(1);
            QTest::mouseClick(choose ? chooser->OKBtn : chooser->CancelBtn, Qt::LeftButton);
        }});
        Action(*w, "mmDelCollection")->trigger();
        QCOMPARE(script.Unexpected, QStringList());
        QCOMPARE(script.Left(), 0);
        if (choose) {
            QCOMPARE(dialogs.Messages.size(), 1);
            QCOMPARE(dialogs.Messages.first().Text,
                     QStringLiteral("Please, confim collection deleting..."));
            QCOMPARE(dialogs.Messages.first().Type, TMsgDlgType::mtConfirmation);
            QCOMPARE(dialogs.Messages.first().Buttons, TMsgDlgButtons(mbYes | mbNo));
            QCOMPARE(dialogs.Messages.first().DefaultButton, mbNo); // a stray Enter keeps it
        } else {
            QCOMPARE(dialogs.Messages.size(), 0);
        }
        QCOMPARE(Captions(w->Database()), captions);
        QCOMPARE(RefsOf(w->Database(), "B"), bravoRefs);
        // A keeps its reference in every case, so deleting touches only the chosen collection's
        // references.
        QCOMPARE(RefsOf(w->Database(), "A"), 1);
        QVERIFY(!w->Database().WriteTransaction().InTransaction());
        // The window ends without a collection whatever the outcome.
        VerifyNoCollection(*w);
    }

    // Delete while a collection is open fails at once: no chooser, no
    // question, nothing deleted, the collection stays open.
    void deleteRefusedWhileOpen() {
        TJournalWindowFixture fixture;
        SeedCollections(fixture);
        auto w = fixture.Connected();
        {
            TModalScript open({Choose(0)});
            Action(*w, "mmOpenCollection")->trigger();
        }
        TScriptedDialogs dialogs;
        // An empty script records any dialog in Seen, which must stay empty because the refusal
        // comes before the chooser.
        TModalScript script;
        try {
            // Called directly so the TException reaches the catch below.
            Commands<TCollectionCommands>(*w).mmDelCollectionClick();
            QFAIL("deleting went on with a collection open");
        } catch (const TException& e) {
            QCOMPARE(e.Message(),
                     QStringLiteral("You need close active collection before deleting anything!"));
        }
        QCOMPARE(script.Seen, QStringList());
        QCOMPARE(dialogs.Messages.size(), 0);
        QCOMPARE(Captions(w->Database()), QStringList({"Collection A", "Collection B"}));
        VerifyOpen(*w, "A", "Collection A");
    }

    // Deleting a collection that is already gone affects no row: it fails,
    // rolls back, and the others stay.
    void deleteOfVanishedRowFails() {
        TJournalWindowFixture fixture;
        SeedCollections(fixture);
        auto w = fixture.Connected();
        TDatabase& db = w->Database();
        // The first delete removes B. The second finds no row to delete, and that counts as a
        // failure.
        TCollectionRows::Delete(db, QStringLiteral("B"));
        try {
            TCollectionRows::Delete(db, QStringLiteral("B"));
            QFAIL("deleting a missing row succeeded");
        } catch (const TException& e) {
            QCOMPARE(e.Message(), QStringLiteral("Collection deleting are failed!"));
        }
        // The failed delete was rolled back, and A and its reference are still there.
        QVERIFY(!db.WriteTransaction().InTransaction());
        QCOMPARE(Captions(db), QStringList({"Collection A"}));
        QCOMPARE(RefsOf(db, "A"), 1);
        TCollectionRows::Delete(db, QStringLiteral("A")); // the write transaction is usable again
        QCOMPARE(Captions(db), QStringList());
    }
};

VENDRA_REGISTER_TEST(TCollectionCommandsTest)
#include "tst_collections.moc"
