/*
 * Drives the collection editor window end to end through the main window's "Edit collection..."
 * command. SeedCharts builds a small journal through the fixture, and ConnectedOnGB opens the
 * connected main window with admiralty GB current. Each test then runs the command with a
 * TModalScript whose steps run in turn on each modal dialog that opens: the collection chooser
 * first, then the editor. Afterwards the test checks the titles recorded in Seen and an empty
 * Unexpected list. Stored reads COLLECTION_REFS straight from the database, Shown reads a grid's
 * rows in view order, and CellOf, ClickRow and DoubleClick find and click rows by chart id.
 */
#include "TJournalWindowFixture.h"
#include "TTestRegistry.h"

#include "TMainWindowParts.h"
#include "app/TAdmiraltyMenuItem.h"
#include "app/TfrmMain.h"
#include "base/TException.h"
#include "collection/TCollectionEditorData.h"
#include "collection/TTitleFilter.h"
#include "collection/ui/TCollectionCommands.h"
#include "collection/ui/TEditorGridDelegate.h"
#include "collection/ui/TTitleFilterBar.h"
#include "collection/ui/TddfSelectEdition.h"
#include "collection/ui/TddfSelectNote.h"
#include "collection/ui/TfmEditCollection.h"
#include "collection/ui/TfmSelectCollection.h"
#include "platform/memtable/TMemTable.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"
#include "platform/sql/TTransaction.h"
#include "widgets/grid/TDataGrid.h"
#include "widgets/grid/TGridSearchPanel.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QToolButton>

namespace {

// Admiralty GB: charts 20 (folio 2), 100 and 300 (folio 1), 400 (folio 1,
// withdrawn); admiralty RU: chart 77. Collection A carries 100 (edition of
// 2015, corrected to 123/2019), 20, 400 and 77; collection B carries 20.
void SeedCharts(TJournalWindowFixture& fixture) {
    // AddFolio returns the id that AddChart takes, so f1, f2 and f9 tie each chart to its folio;
    // folio 9 is placed under admiralty RU, which was added on the line before it.
    TJournalFixture& seed = fixture.Journal;
    const QString f1 = seed.AddFolio(1), f2 = seed.AddFolio(2);
    seed.AddAdmiralty(QStringLiteral("RU"));
    const QString f9 = seed.AddFolio(9, QString(), QStringLiteral("RU"));
    seed.AddChart(20, f2);
    seed.AddChart(100, f1);
    seed.AddChart(300, f1);
    seed.AddChart(400, f1);
    seed.AddChart(77, f9);
    // C100 gets two editions, so its drop-down has two dates to list, newest first.
    seed.AddEdition(QStringLiteral("C100"), QDate(2015, 6, 3));
    seed.AddEdition(QStringLiteral("C100"), QDate(2019, 1, 1));
    // Both notices refer to C100 and show in its drop-down as "45/2020" and "123/2019"; the
    // trailing remarks give the note ids that OnBoard and the Stored checks use.
    seed.AddNotice(2019, 5, QStringLiteral("123"), {QStringLiteral("C100")}); // N1
    seed.AddNotice(2020, 10, QStringLiteral("45"), {QStringLiteral("C100")}); // N2
    seed.Import();
    // Marks C400 withdrawn, which the on-board grid shows as "YES" in TERMINATED and which keeps
    // C400 out of the catalogue.
    seed.Execute(QStringLiteral("UPDATE CHARTS SET TERMINATED = 1 WHERE ID = 'C400'"));
    // Only C100 is stored with an edition and a correction; every other reference has both left
    // null.
    seed.OnBoard(QStringLiteral("A"), QStringLiteral("C100"), QStringLiteral("E100-20150603"),
                 QStringLiteral("N1"));
    seed.OnBoard(QStringLiteral("A"), QStringLiteral("C20"), QString());
    seed.OnBoard(QStringLiteral("A"), QStringLiteral("C400"), QString());
    seed.OnBoard(QStringLiteral("A"), QStringLiteral("C77"), QString());
    seed.OnBoard(QStringLiteral("B"), QStringLiteral("C20"), QString());
}

// The main window connected, with admiralty GB current.
std::unique_ptr<TfrmMain> ConnectedOnGB(TJournalWindowFixture& fixture) {
    // Each admiralty is a TAdmiraltyMenuItem action of the "mmAdmiralties" menu, and triggering
    // the GB one makes it current; if no item matches, the admiralty stays as Connected left it.
    auto w = fixture.Connected();
    for (QAction* action : Menu(*w, "mmAdmiralties")->actions())
        if (auto* item = qobject_cast<TAdmiraltyMenuItem*>(action);
            item && item->Admiralty() == "GB")
            item->trigger();
    return w;
}

// The stored references of a collection, "chart|edition|corrected to",
// sorted; "<null>" for none.
QStringList Stored(TDatabase& db, const QString& collection) {
    // The collection id is put into the SQL text with arg, so it is meant for the fixed ids used
    // here. COALESCE turns a null into the "<null>" marker used by the expected lists.
    TQuery query(db, db.ReadTransaction(),
                 QStringLiteral(
                     "SELECT CHART, COALESCE(EDITION, '<null>'), COALESCE(CORRECTED_TO, '<null>') "
                     "FROM COLLECTION_REFS WHERE COLLECTION = '%1'")
                     .arg(collection));
    QStringList rows;
    for (query.ExecQuery(); !query.Eof(); query.Next())
        rows << QStringLiteral("%1|%2|%3")
                    .arg(query.Value(0).toString(), query.Value(1).toString(),
                         query.Value(2).toString());
    // Sorting makes the comparisons independent of the order the query returns its rows in.
    rows.sort();
    return rows;
}

// The rows a grid shows, in its order, as the values of fields joined by "|".
QStringList Shown(const TDataGrid* grid, const QStringList& fields) {
    QStringList rows;
    // RecordOf maps each view row to its record, so filtered-out rows are skipped and sorted rows
    // appear in view order. DisplayText formats each value as the title filter sees it.
    const TMemTable* table = grid->DataSource();
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        QStringList cells;
        for (const QString& field : fields)
            cells << TTitleFilter::DisplayText(
                table->RecordValue(grid->RecordOf(row), table->FieldIndex(field)));
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The centre of the grid cell showing a chart's row in a field's column.
QPoint CellOf(const TDataGrid* grid, const QString& chart,
              const QString& field = QStringLiteral("CHART_NO")) {
    // The CHART_ID value is compared for each shown row; a chart that is filtered out or absent
    // gives {-1, -1}.
    const TMemTable* table = grid->DataSource();
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        if (table->RecordValue(grid->RecordOf(row), table->FieldIndex(QStringLiteral("CHART_ID")))
                .toString() == chart)
            return grid->visualRect(grid->model()->index(row, table->FieldIndex(field))).center();
    return {-1, -1};
}

void ClickRow(TDataGrid* grid, const QString& chart) {
    const QPoint at = CellOf(grid, chart);
    // A chart with no visible row fails the test here, and the chart id is printed.
    QVERIFY2(at.x() >= 0, qPrintable(chart));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
}

// A double-click as the window system delivers it: press, release, press,
// double-click, release.
void DoubleClick(QWidget* widget, const QPoint& at) {
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

QStringList Items(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// Dates are formatted with the current locale's short format, so the expected strings match the
// grid's text whatever the locale.
QString Day(int year, int month, int day) {
    return QLocale().toString(QDate(year, month, day), QLocale::ShortFormat);
}

// Picks a row of the collection chooser and presses OK.
TModalScript::Step Choose(int row) {
    // Row 0 of the chooser is collection A and row 1 is collection B, as the editCommand data
    // shows.
    return [row](QDialog* dialog) {
        auto* chooser = qobject_cast<TfmSelectCollection*>(dialog);
        QVERIFY(chooser);
        chooser->Selection->setCurrentRow(row);
        chooser->OKBtn->click();
    };
}

// Runs a step on the open editor.
TModalScript::Step OnEditor(std::function<void(TfmEditCollection&)> step) {
    return [step](QDialog* dialog) {
        auto* editor = qobject_cast<TfmEditCollection*>(dialog);
        QVERIFY(editor);
        step(*editor);
    };
}

// These are the on-board columns that the Shown checks read; empty values give adjacent bars, as
// in "20|2|||".
const QStringList kOnBoard{QStringLiteral("CHART_NO"), QStringLiteral("FOLIO_NO"),
                           QStringLiteral("PUBLISHED"), QStringLiteral("CORRECTEDTO_NO"),
                           QStringLiteral("TERMINATED")};

} // namespace

// The collection editor window and the "Edit collection..." command.
class TEditCollectionTest : public QObject {
    Q_OBJECT

  private slots:
    // The command asks for a collection and edits it for the current
    // admiralty; a cancelled choice opens nothing.
    void editCommand_data() {
        // onBoard holds the expected rows of the on-board grid, already sorted as strings.
        QTest::addColumn<bool>("choose");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("onBoard");
        // Collection A also carries C77, but that chart belongs to admiralty RU and is not shown
        // in the GB editor. The sorted strings put "100" before "20".
        QTest::newRow("collection A")
            << true << 0
            << QStringList({"100|1|" + Day(2015, 6, 3) + "|123/2019|", "20|2|||", "400|1|||YES"});
        QTest::newRow("collection B") << true << 1 << QStringList({"20|2|||"});
        QTest::newRow("chooser cancelled") << false << 0 << QStringList();
    }
    void editCommand() {
        QFETCH(bool, choose);
        QFETCH(int, row);
        QFETCH(QStringList, onBoard);
        TJournalWindowFixture fixture;
        SeedCharts(fixture);
        auto w = ConnectedOnGB(fixture);
        QVERIFY(Action(*w, "mmEditCollection")->isEnabled());
        QStringList shown;
        // The first step either picks a collection or rejects the chooser; the second runs only if
        // the editor opens, so in the cancelled case shown stays empty.
        TModalScript script(
            {choose ? Choose(row) : TModalScript::Step([](QDialog* dialog) { dialog->reject(); }),
             OnEditor([&](TfmEditCollection& editor) {
                 // The editor is a top-level window with no parent, kept on top.
                 QVERIFY(editor.windowFlags() & Qt::WindowStaysOnTopHint);
                 QVERIFY(!editor.parentWidget());
                 QCOMPARE(editor.Admiralty(), QStringLiteral("GB"));
                 QCOMPARE(editor.DataBase(), &w->Database());
                 // The catalogue holds GB charts that are not withdrawn: C400 (withdrawn) and C77
                 // (RU) are left out, and the rest come in number order.
                 QCOMPARE(Shown(editor.dbgCatalog,
                                {QStringLiteral("CHART_NO"), QStringLiteral("FOLIO_NO")}),
                          QStringList({"20|2", "100|1", "300|1"}));
                 shown = Shown(editor.gOnBoard, kOnBoard);
                 QVERIFY(!editor.gOnBoard->EmptyDataShown());
                 QCOMPARE(editor.gOnBoard->EmptyDataText(), QStringLiteral("NO DATA..."));
                 editor.btnClose->click();
             })});
        // The command runs its modal dialogs inside trigger, so the script has finished when the
        // checks below run.
        Action(*w, "mmEditCollection")->trigger();
        QCOMPARE(script.Unexpected, QStringList());
        QCOMPARE(script.Seen, choose
                                  ? QStringList({"Select collection...", "Edit note collection..."})
                                  : QStringList({"Select collection..."}));
        // Only the set of rows is checked here, not the grid's order.
        shown.sort();
        QCOMPARE(shown, onBoard);
    }

    // While another operation holds the write transaction the editor does
    // not open; that operation's transaction is left alone.
    void refusesWhileTheDatabaseIsWritten() {
        TJournalWindowFixture fixture;
        SeedCharts(fixture);
        auto w = ConnectedOnGB(fixture);
        // Starting the write transaction before the command makes the database already busy with a
        // write when the editor tries to open.
        TTransaction& write = w->Database().WriteTransaction();
        write.StartTransaction();
        TModalScript script({Choose(0)});
        try {
            // The exception must leave the command after the chooser: Seen holds only the
            // chooser's title.
            Commands<TCollectionCommands>(*w).mmEditCollectionClick();
            QFAIL("the editor opened");
        } catch (const TException& e) {
            QCOMPARE(e.Message(), QStringLiteral("DataBase already used for writing!"));
        }
        QCOMPARE(script.Seen, QStringList({"Select collection..."}));
        // The command leaves this transaction active; the rollback ends it before the fixture is
        // torn down.
        QVERIFY(write.InTransaction());
        write.Rollback();
    }

    // Closing rolls back a write transaction left active, whichever way the
    // window is closed, and drops unsaved changes.
    void closeRollsBackAnActiveWriteTransaction_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("Close button") << "button";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("close box") << "box";
    }
    void closeRollsBackAnActiveWriteTransaction() {
        QFETCH(QString, way);
        TJournalWindowFixture fixture;
        SeedCharts(fixture);
        auto w = ConnectedOnGB(fixture);
        TDatabase& db = w->Database();
        int result = -1;
        TModalScript script(
            {Choose(0), OnEditor([&](TfmEditCollection& editor) {
                 // Removing C20 is an unsaved change that closing must drop.
                 ClickRow(editor.gOnBoard, QStringLiteral("C20"));
                 editor.RemoveBtn->click();
                 // The editor's own write transaction gets a new COLLECTIONS row 'X'. After close,
                 // that row's absence shows that the transaction was rolled back.
                 db.WriteTransaction().StartTransaction();
                 TQuery insert(
                     db, db.WriteTransaction(),
                     QStringLiteral("INSERT INTO COLLECTIONS (ID, CAPTION) VALUES ('X', 'X')"));
                 insert.ExecQuery();
                 if (way == "button")
                     editor.btnClose->click();
                 else if (way == "escape")
                     QTest::keyClick(&editor, Qt::Key_Escape);
                 else
                     editor.close();
                 // The result is read inside the step, while the dialog object still exists.
                 result = editor.result();
             })});
        Commands<TCollectionCommands>(*w).mmEditCollectionClick();
        QCOMPARE(script.Unexpected, QStringList());
        // Each of the three ways of closing ends the dialog as rejected.
        QCOMPARE(result, int(QDialog::Rejected));
        QVERIFY(!db.WriteTransaction().InTransaction());
        QCOMPARE(
            Scalar(db, QStringLiteral("SELECT COUNT(*) FROM COLLECTIONS WHERE ID = 'X'")).toInt(),
            0);
        // C20 is still stored, so collection A keeps its four references: C100, C20, C400 and C77.
        QCOMPARE(Stored(db, "A").size(), 4);
    }

    // Double-click and ">" include, "<" removes, Save writes and leaves the
    // window open.
    void includeRemoveAndSave() {
        TJournalWindowFixture fixture;
        SeedCharts(fixture);
        auto w = ConnectedOnGB(fixture);
        TDatabase& db = w->Database();
        TModalScript script({Choose(0), OnEditor([&](TfmEditCollection& editor) {
                                 // A double-click on C300 in the catalogue includes it.
                                 DoubleClick(editor.dbgCatalog->viewport(),
                                             CellOf(editor.dbgCatalog, QStringLiteral("C300")));
                                 ClickRow(editor.dbgCatalog, QStringLiteral("C20"));
                                 // C20 is already on board, so ">" adds no second row; the sorted
                                 // list below has a single "20".
                                 editor.IncludeBtn->click(); // on board already
                                 ClickRow(editor.gOnBoard, QStringLiteral("C400"));
                                 editor.RemoveBtn->click();
                                 QStringList shown =
                                     Shown(editor.gOnBoard, {QStringLiteral("CHART_NO")});
                                 shown.sort();
                                 QCOMPARE(shown, QStringList({"100", "20", "300"}));
                                 // Save is the default button, the one that Enter on the focused
                                 // Save button presses in enterNeverSavesByAccident.
                                 QVERIFY(editor.btnSave->isDefault());
                                 editor.btnSave->click();
                                 // Saving leaves the window open and the grid not busy afterwards.
                                 QVERIFY(editor.isVisible());
                                 QVERIFY(!editor.gOnBoard->IsBusy());
                                 editor.btnClose->click();
                             })});
        Commands<TCollectionCommands>(*w).mmEditCollectionClick();
        QCOMPARE(script.Unexpected, QStringList());
        // C400 is gone and C300 is stored with null edition and correction. C77 stays, though the
        // GB editor never showed it, and C100 keeps its edition and notice.
        QCOMPARE(Stored(db, "A"), QStringList({"C100|E100-20150603|N1", "C20|<null>|<null>",
                                               "C300|<null>|<null>", "C77|<null>|<null>"}));
    }

    // The "Published" cell's buttons choose an edition from the drop-down
    // and clear it; the "Corrected to" cell's button chooses a notice. A
    // drop-down closed without a double-click changes nothing.
    void dropDownsInTheCells() {
        TJournalWindowFixture fixture;
        SeedCharts(fixture);
        auto w = ConnectedOnGB(fixture);
        TDatabase& db = w->Database();
        // The drop-downs are children of the main window, so they are found before the editor
        // opens.
        auto* editions = w->findChild<TddfSelectEdition*>();
        auto* notes = w->findChild<TddfSelectNote*>();
        QVERIFY(editions && notes);
        QStringList steps;
        TModalScript script(
            {Choose(0), OnEditor([&](TfmEditCollection& editor) {
                 TDataGrid* grid = editor.gOnBoard;
                 const TMemTable& onBoard = editor.Data().OnBoard();
                 ClickRow(grid, QStringLiteral("C100"));
                 // Maps the on-board table's current record to its view row, so the text follows
                 // the record even if the row moves.
                 const auto row = [&] {
                     return Shown(grid, kOnBoard).at(grid->RowOf(onBoard.RecNo()));
                 };
                 // Button 0 of a cell opens its drop-down; button 1 of the PUBLISHED cell clears
                 // the edition, as the steps below show.
                 const auto click = [&](const QString& field, int button) {
                     QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                       editor.CellButtonRect(field, button).center());
                 };
                 // Edition: the list, newest first; a double-click chooses.
                 click(QStringLiteral("PUBLISHED"), 0);
                 QVERIFY(editions->isVisible());
                 QCOMPARE(editions->Chart(), QStringLiteral("C100"));
                 QCOMPARE(Items(editions->List), QStringList({Day(2019, 1, 1), Day(2015, 6, 3)}));
                 // The first item is the newest edition, so double-clicking it sets EDITION_ID to
                 // E100-20190101 and the shown date to 2019.
                 DoubleClick(editions->List->viewport(),
                             editions->List->visualItemRect(editions->List->item(0)).center());
                 QVERIFY(!editions->isVisible());
                 QVERIFY(editions->Accepted());
                 steps << row() + QStringLiteral(" ") +
                              onBoard.AsString(QStringLiteral("EDITION_ID"));
                 // Closed without a choice: unchanged.
                 click(QStringLiteral("PUBLISHED"), 0);
                 QVERIFY(editions->isVisible());
                 // Closing the list without a choice leaves Accepted false and the row as it was.
                 editions->close();
                 QVERIFY(!editions->Accepted());
                 steps << row();
                 // Clearing.
                 click(QStringLiteral("PUBLISHED"), 1);
                 steps << row() + QStringLiteral(" ") +
                              onBoard.AsString(QStringLiteral("EDITION_ID"));
                 // Correction: closed by its button, then chosen.
                 click(QStringLiteral("CORRECTEDTO_NO"), 0);
                 QVERIFY(notes->isVisible());
                 QCOMPARE(Items(notes->List), QStringList({"45/2020", "123/2019"}));
                 // Closing by the drop-down's Close button changes nothing, just like closing the
                 // edition list.
                 notes->CloseBtn->click();
                 QVERIFY(!notes->isVisible());
                 steps << row();
                 click(QStringLiteral("CORRECTEDTO_NO"), 0);
                 // Item 0 is 45/2020, notice N2, which replaces N1 as the correction.
                 DoubleClick(notes->List->viewport(),
                             notes->List->visualItemRect(notes->List->item(0)).center());
                 QVERIFY(!notes->isVisible());
                 steps << row() + QStringLiteral(" ") +
                              onBoard.AsString(QStringLiteral("CORRECTED_TO"));
                 editor.btnSave->click();
                 editor.btnClose->click();
             })});
        Commands<TCollectionCommands>(*w).mmEditCollectionClick();
        QCOMPARE(script.Unexpected, QStringList());
        // In order: the 2019 edition chosen; the same row after a close without a choice; the date
        // cleared while the correction stays 123/2019; the row after Close; then the correction
        // set to 45/2020 (N2).
        QCOMPARE(steps, QStringList({"100|1|" + Day(2019, 1, 1) + "|123/2019| E100-20190101",
                                     "100|1|" + Day(2019, 1, 1) + "|123/2019|", "100|1||123/2019| ",
                                     "100|1||123/2019|", "100|1||45/2020| N2"}));
        // The saved row keeps the cleared edition as null and the new correction N2.
        QVERIFY(Stored(db, "A").contains("C100|<null>|N2"));
        // The drop-downs outlive the editor and keep the last chart.
        QCOMPARE(editions->Chart(), QStringLiteral("C100"));
    }

    // A title filter keeps the rows whose text contains the typed text, in
    // any letter case; when it keeps none the grid says "NO DATA...".
    void titleFilterFindsTextInside() {
        TJournalWindowFixture fixture;
        SeedCharts(fixture);
        auto w = ConnectedOnGB(fixture);
        QStringList seen;
        TModalScript script({Choose(0), OnEditor([&](TfmEditCollection& editor) {
                                 TDataGrid* catalog = editor.dbgCatalog;
                                 // Sets the CHART_CAPTION filter, records the shown captions
                                 // joined by commas, and returns whether the grid shows its
                                 // empty-data text.
                                 const auto shown = [&](const QString& text) {
                                     editor.CatalogFilters->SetText(QStringLiteral("CHART_CAPTION"),
                                                                    text);
                                     seen << Shown(catalog, {QStringLiteral("CHART_CAPTION")})
                                                 .join(QLatin1Char(','));
                                     return catalog->EmptyDataShown();
                                 };
                                 // "art c3" is found inside "Chart C300" despite the letter case;
                                 // "CHART" keeps all three; "Kiel" keeps none and adds an empty
                                 // entry; an empty text shows all rows again.
                                 QVERIFY(!shown(QStringLiteral("art c3")));
                                 QVERIFY(!shown(QStringLiteral("CHART")));
                                 QVERIFY(shown(QStringLiteral("Kiel")));
                                 QCOMPARE(catalog->EmptyDataText(), QStringLiteral("NO DATA..."));
                                 QVERIFY(!shown(QString()));
                                 editor.btnClose->click();
                             })});
        Commands<TCollectionCommands>(*w).mmEditCollectionClick();
        QCOMPARE(script.Unexpected, QStringList());
        const QString all = QStringLiteral("Chart C20,Chart C100,Chart C300");
        QCOMPARE(seen, QStringList({"Chart C300", all, "", all}));
    }

    // At the editor's size every title shows whole, and the current row's
    // date and corrected-to number show whole beside its cell buttons (in
    // the bold font of the selected row).
    void titlesAndDatesAreReadable() {
        TJournalWindowFixture fixture;
        SeedCharts(fixture);
        auto w = ConnectedOnGB(fixture);
        TModalScript script(
            {Choose(0), OnEditor([&](TfmEditCollection& editor) {
                 // For every visible column of both grids the section is at least as wide as its
                 // title in the header's font.
                 for (TDataGrid* grid : {editor.dbgCatalog, editor.gOnBoard}) {
                     QHeaderView* header = grid->horizontalHeader();
                     for (int s = 0; s < header->count(); ++s) {
                         if (header->isSectionHidden(s))
                             continue;
                         const QString title =
                             header->model()->headerData(s, Qt::Horizontal).toString();
                         QVERIFY2(header->sectionSize(s) >=
                                      header->fontMetrics().horizontalAdvance(title),
                                  qPrintable(title));
                     }
                     // The columns still share the width: no scrolling.
                     QCOMPARE(header->length(), grid->viewport()->width());
                 }
                 TDataGrid* onBoard = editor.gOnBoard;
                 ClickRow(onBoard, QStringLiteral("C100"));
                 QFont bold = onBoard->font();
                 bold.setBold(true);
                 const QFontMetrics metrics(bold);
                 // The text room is the section width minus the cell buttons and the focus-frame
                 // margin plus one pixel on each side.
                 const int margin =
                     onBoard->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, onBoard) +
                     1;
                 const TMemTable& table = editor.Data().OnBoard();
                 const auto room = [&](const char* field, int buttons) {
                     return onBoard->horizontalHeader()->sectionSize(
                                table.FieldIndex(QLatin1String(field))) -
                            buttons * TEditorGridDelegate::kButtonWidth - 2 * margin;
                 };
                 // PUBLISHED has two buttons (choose and clear), while CORRECTEDTO_NO has one.
                 QVERIFY(room("PUBLISHED", 2) >= metrics.horizontalAdvance(Day(2015, 6, 3)));
                 QVERIFY(room("CORRECTEDTO_NO", 1) >=
                         metrics.horizontalAdvance(QStringLiteral("123/2019")));
                 editor.btnClose->click();
             })});
        Commands<TCollectionCommands>(*w).mmEditCollectionClick();
        QCOMPARE(script.Unexpected, QStringList());
    }

    // Enter in a title filter box, a search box or either grid saves
    // nothing and leaves the window open, so that Close still drops the
    // change; Enter on the focused Save button saves.
    void enterNeverSavesByAccident_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("saved");
        // Six targets must not save on Enter; only the focused Save button does.
        for (const char* target : {"catalogue filter", "collection filter", "catalogue grid",
                                   "collection grid", "catalogue search", "collection search"})
            QTest::newRow(target) << QString::fromLatin1(target) << false;
        QTest::newRow("Save button") << QStringLiteral("Save button") << true;
    }
    void enterNeverSavesByAccident() {
        QFETCH(QString, target);
        QFETCH(bool, saved);
        TJournalWindowFixture fixture;
        SeedCharts(fixture);
        auto w = ConnectedOnGB(fixture);
        TDatabase& db = w->Database();
        const QStringList before = Stored(db, "A");
        QStringList afterEnter;
        TModalScript script(
            {Choose(0), OnEditor([&](TfmEditCollection& editor) {
                 // Including C300 is the unsaved change whose presence in Stored shows whether a
                 // save took place.
                 ClickRow(editor.dbgCatalog, QStringLiteral("C300"));
                 editor.IncludeBtn->click();
                 // The filter boxes come from Box by field name and the search boxes from each
                 // grid's search panel.
                 const QHash<QString, QWidget*> targets = {
                     {"catalogue filter", editor.CatalogFilters->Box(QStringLiteral("CHART_NO"))},
                     {"collection filter", editor.OnBoardFilters->Box(QStringLiteral("FOLIO_NO"))},
                     {"catalogue grid", editor.dbgCatalog},
                     {"collection grid", editor.gOnBoard},
                     {"catalogue search", editor.dbgCatalog->SearchPanel()->Edit()},
                     {"collection search", editor.gOnBoard->SearchPanel()->Edit()},
                     {"Save button", editor.btnSave}};
                 QWidget* widget = targets.value(target);
                 QVERIFY(widget);
                 // Focus can land on a child of the target, such as an inner line edit, so the
                 // keys go to the real focus widget. The check makes sure it is the target or
                 // inside it.
                 widget->setFocus();
                 QWidget* receiver = editor.focusWidget();
                 QVERIFY(receiver == widget || widget->isAncestorOf(receiver));
                 // Both the main Return key and the keypad Enter key are sent.
                 QTest::keyClick(receiver, Qt::Key_Return);
                 QTest::keyClick(receiver, Qt::Key_Enter);
                 QVERIFY(editor.isVisible());
                 // Stored is read while the editor is still open, so a save caused by Enter would
                 // show here before Close drops the change.
                 afterEnter = Stored(db, "A");
                 editor.btnClose->click();
             })});
        Commands<TCollectionCommands>(*w).mmEditCollectionClick();
        QCOMPARE(script.Unexpected, QStringList());
        // A save adds exactly the "C300|<null>|<null>" row, placed by sorting.
        QStringList withC300 = before;
        withC300 << QStringLiteral("C300|<null>|<null>");
        withC300.sort();
        QCOMPARE(afterEnter, saved ? withC300 : before);
        QCOMPARE(Stored(db, "A"), saved ? withC300 : before);
    }

    // Tab leaves each grid for the next control: from the catalogue to ">"
    // and "<", from the collection's grid to Save; Shift+Tab goes back.
    void tabReachesTheMoveButtons() {
        TJournalWindowFixture fixture;
        SeedCharts(fixture);
        auto w = ConnectedOnGB(fixture);
        QStringList path;
        TModalScript script({Choose(0), OnEditor([&](TfmEditCollection& editor) {
                                 // Key clicks reach the focus widget only once the editor is the
                                 // active window.
                                 QApplication::setActiveWindow(&editor);
                                 QVERIFY(QTest::qWaitForWindowActive(&editor));
                                 const auto press = [&](Qt::KeyboardModifiers modifiers) {
                                     QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                                                     modifiers);
                                     path << QApplication::focusWidget()->objectName();
                                 };
                                 editor.dbgCatalog->setFocus();
                                 QCOMPARE(QApplication::focusWidget(), editor.dbgCatalog);
                                 press(Qt::NoModifier);
                                 press(Qt::NoModifier);
                                 press(Qt::ShiftModifier);
                                 press(Qt::ShiftModifier);
                                 editor.gOnBoard->setFocus();
                                 press(Qt::NoModifier);
                                 press(Qt::NoModifier);
                                 editor.btnClose->click();
                             })});
        Commands<TCollectionCommands>(*w).mmEditCollectionClick();
        QCOMPARE(script.Unexpected, QStringList());
        // Tab goes from the catalogue to IncludeBtn and then RemoveBtn; two Shift+Tabs return to
        // IncludeBtn and dbgCatalog. From gOnBoard, Tab reaches btnSave and then btnClose.
        QCOMPARE(path, QStringList({"IncludeBtn", "RemoveBtn", "IncludeBtn", "dbgCatalog",
                                    "btnSave", "btnClose"}));
    }

    // Ctrl+Right includes the catalogue's current chart, Ctrl+Left removes
    // the collection's current one, wherever the focus is in the window.
    void includeAndRemoveKeys() {
        TJournalWindowFixture fixture;
        SeedCharts(fixture);
        auto w = ConnectedOnGB(fixture);
        QStringList steps;
        TModalScript script(
            {Choose(0), OnEditor([&](TfmEditCollection& editor) {
                 QApplication::setActiveWindow(&editor);
                 QVERIFY(QTest::qWaitForWindowActive(&editor));
                 const auto shown = [&] {
                     QStringList charts = Shown(editor.gOnBoard, {QStringLiteral("CHART_NO")});
                     charts.sort();
                     return charts.join(QLatin1Char(','));
                 };
                 ClickRow(editor.dbgCatalog, QStringLiteral("C300"));
                 editor.dbgCatalog->setFocus();
                 // Ctrl+Right in the catalogue includes C300; Ctrl+Left in the collection grid
                 // then removes C400, giving the two expected steps.
                 QTest::keyClick(editor.dbgCatalog, Qt::Key_Right, Qt::ControlModifier);
                 steps << shown();
                 ClickRow(editor.gOnBoard, QStringLiteral("C400"));
                 editor.gOnBoard->setFocus();
                 QTest::keyClick(editor.gOnBoard, Qt::Key_Left, Qt::ControlModifier);
                 steps << shown();
                 editor.btnClose->click();
             })});
        Commands<TCollectionCommands>(*w).mmEditCollectionClick();
        QCOMPARE(script.Unexpected, QStringList());
        QCOMPARE(steps, QStringList({"100,20,300,400", "100,20,300"}));
    }

    // F4 or Alt+Down in a "Published" or "Corrected to" cell opens its
    // drop-down; there Enter chooses the current entry and Escape closes
    // without a choice. Elsewhere the keys open nothing.
    void dropDownsByKeyboard() {
        TJournalWindowFixture fixture;
        SeedCharts(fixture);
        auto w = ConnectedOnGB(fixture);
        auto* editions = w->findChild<TddfSelectEdition*>();
        auto* notes = w->findChild<TddfSelectNote*>();
        QVERIFY(editions && notes);
        QStringList steps;
        TModalScript script(
            {Choose(0), OnEditor([&](TfmEditCollection& editor) {
                 QApplication::setActiveWindow(&editor);
                 QVERIFY(QTest::qWaitForWindowActive(&editor));
                 TDataGrid* grid = editor.gOnBoard;
                 const TMemTable& onBoard = editor.Data().OnBoard();
                 const auto row = [&] {
                     return Shown(grid, kOnBoard).at(grid->RowOf(onBoard.RecNo()));
                 };
                 // Selects the C100 row with a click, moves the current index to the field's
                 // column in that row, and focuses the grid for the key.
                 const auto inCell = [&](const QString& field) {
                     ClickRow(grid, QStringLiteral("C100"));
                     grid->setCurrentIndex(grid->model()->index(grid->currentIndex().row(),
                                                                onBoard.FieldIndex(field)));
                     grid->setFocus();
                 };
                 inCell(QStringLiteral("CHART_NO"));
                 // F4 in the chart-number cell opens neither drop-down.
                 QTest::keyClick(grid, Qt::Key_F4);
                 QVERIFY(!editions->isVisible() && !notes->isVisible());

                 inCell(QStringLiteral("PUBLISHED"));
                 QTest::keyClick(grid, Qt::Key_F4);
                 // QTRY waits because the drop-down may appear only after the event loop runs.
                 QTRY_VERIFY(editions->isVisible());
                 QCOMPARE(Items(editions->List), QStringList({Day(2019, 1, 1), Day(2015, 6, 3)}));
                 // Escape closes the list with Accepted false, and the row keeps its 2015 edition.
                 QTest::keyClick(editions->List, Qt::Key_Escape);
                 QTRY_VERIFY(!editions->isVisible());
                 QVERIFY(!editions->Accepted());
                 steps << row();

                 inCell(QStringLiteral("PUBLISHED"));
                 QTest::keyClick(grid, Qt::Key_Down, Qt::AltModifier);
                 QTRY_VERIFY(editions->isVisible());
                 // Return chooses the current entry, the newest 2019 edition, setting
                 // E100-20190101.
                 QTest::keyClick(editions->List, Qt::Key_Return);
                 QTRY_VERIFY(!editions->isVisible());
                 QVERIFY(editions->Accepted());
                 steps << row() + QStringLiteral(" ") +
                              onBoard.AsString(QStringLiteral("EDITION_ID"));

                 inCell(QStringLiteral("CORRECTEDTO_NO"));
                 QTest::keyClick(grid, Qt::Key_F4);
                 QTRY_VERIFY(notes->isVisible());
                 QCOMPARE(Items(notes->List), QStringList({"45/2020", "123/2019"}));
                 QTest::keyClick(notes->List, Qt::Key_Escape);
                 QTRY_VERIFY(!notes->isVisible());
                 steps << row();

                 inCell(QStringLiteral("CORRECTEDTO_NO"));
                 QTest::keyClick(grid, Qt::Key_F4);
                 QTRY_VERIFY(notes->isVisible());
                 // The keypad Enter chooses 45/2020, so CORRECTED_TO becomes N2.
                 QTest::keyClick(notes->List, Qt::Key_Enter);
                 QTRY_VERIFY(!notes->isVisible());
                 steps << row() + QStringLiteral(" ") +
                              onBoard.AsString(QStringLiteral("CORRECTED_TO"));
                 editor.btnClose->click();
             })});
        Commands<TCollectionCommands>(*w).mmEditCollectionClick();
        QCOMPARE(script.Unexpected, QStringList());
        QCOMPARE(steps, QStringList({"100|1|" + Day(2015, 6, 3) + "|123/2019|",
                                     "100|1|" + Day(2019, 1, 1) + "|123/2019| E100-20190101",
                                     "100|1|" + Day(2019, 1, 1) + "|123/2019|",
                                     "100|1|" + Day(2019, 1, 1) + "|45/2020| N2"}));
    }

    // Saving while the search panel and a title filter hide rows saves every
    // row; both filters are as before afterwards.
    void saveWhileFiltered() {
        TJournalWindowFixture fixture;
        SeedCharts(fixture);
        auto w = ConnectedOnGB(fixture);
        TDatabase& db = w->Database();
        TModalScript script(
            {Choose(0), OnEditor([&](TfmEditCollection& editor) {
                 ClickRow(editor.dbgCatalog, QStringLiteral("C300"));
                 editor.IncludeBtn->click();
                 // Folio 1 hides C20, and the search text "300" then leaves only C300 in view.
                 editor.OnBoardFilters->SetText(QStringLiteral("FOLIO_NO"), QStringLiteral("1"));
                 editor.gOnBoard->SearchPanel()->Edit()->setText(QStringLiteral("300"));
                 QCOMPARE(Shown(editor.gOnBoard, {QStringLiteral("CHART_NO")}),
                          QStringList({"300"}));
                 editor.btnSave->click();
                 // After saving, the view and the folio filter's text are as they were before.
                 QCOMPARE(Shown(editor.gOnBoard, {QStringLiteral("CHART_NO")}),
                          QStringList({"300"}));
                 QCOMPARE(editor.OnBoardFilters->Box(QStringLiteral("FOLIO_NO"))->currentText(),
                          QStringLiteral("1"));
                 editor.btnClose->click();
             })});
        Commands<TCollectionCommands>(*w).mmEditCollectionClick();
        QCOMPARE(script.Unexpected, QStringList());
        // Every row is saved, including C20 and C400 that the filters hid and C77 that the GB
        // editor never shows.
        QCOMPARE(Stored(db, "A"),
                 QStringList({"C100|E100-20150603|N1", "C20|<null>|<null>", "C300|<null>|<null>",
                              "C400|<null>|<null>", "C77|<null>|<null>"}));
    }

    // Title clicks sort the on-board list on the column's keys and turn the
    // order round on the next click; the marker stays on the sorted column
    // when another column's title is clicked and while filters change the
    // rows.
    void titleClickSorts() {
        TJournalWindowFixture fixture;
        SeedCharts(fixture);
        auto w = ConnectedOnGB(fixture);
        QStringList orders;
        TModalScript script(
            {Choose(0), OnEditor([&](TfmEditCollection& editor) {
                 QHeaderView* header = editor.gOnBoard->horizontalHeader();
                 const TMemTable& onBoard = editor.Data().OnBoard();
                 // Clicks the middle of the field's header section and records the shown order,
                 // marked " (no marker)" if the sort indicator is not on that section.
                 const auto clickTitle = [&](const QString& field) {
                     const int section = onBoard.FieldIndex(field);
                     QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                                       QPoint(header->sectionViewportPosition(section) +
                                                  header->sectionSize(section) / 2,
                                              header->viewport()->height() / 2));
                     orders << Shown(editor.gOnBoard, {QStringLiteral("CHART_NO")}).join(',') +
                                   (header->sortIndicatorSection() == section ? ""
                                                                              : " (no marker)");
                 };
                 clickTitle(QStringLiteral("CHART_NO"));
                 clickTitle(QStringLiteral("CHART_NO"));
                 clickTitle(QStringLiteral("TERMINATED"));
                 clickTitle(QStringLiteral("PUBLISHED"));
                 editor.OnBoardFilters->SetText(QStringLiteral("FOLIO_NO"), QStringLiteral("1"));
                 QCOMPARE(header->sortIndicatorSection(),
                          onBoard.FieldIndex(QStringLiteral("TERMINATED")));
                 editor.btnClose->click();
             })});
        Commands<TCollectionCommands>(*w).mmEditCollectionClick();
        QCOMPARE(script.Unexpected, QStringList());
        // CHART_NO sorts by number (20,100,400), not as text; the second click reverses it;
        // TERMINATED puts withdrawn 400 last. A PUBLISHED click leaves the order and the marker on
        // TERMINATED, and the marker stays there after the folio filter changes.
        QCOMPARE(orders,
                 QStringList({"20,100,400", "400,100,20", "100,20,400", "100,20,400 (no marker)"}));
    }

    // Opening the editor on a 3,500-chart catalogue with 2,000 charts on
    // board, each with an edition and a correction: the time from creating
    // the window to its first paint.
    void openingIsQuick() {
        TTestDatabase database;
        TDatabase& db = database.Database();
        // All rows are inserted in one write transaction through Run.
        db.WriteTransaction().Run([&] {
            TTransaction& write = db.WriteTransaction();
            TQuery folio(
                db, write,
                QStringLiteral("INSERT INTO FOLIOS (ID, CAPTION, NUMBER, SUFFIX, ADMIRALTY) "
                               "VALUES (:ID, :ID, :N, '', 'GB')"));
            // Folios F1 to F100 of admiralty GB.
            for (int f = 1; f <= 100; ++f) {
                folio.SetParam(QStringLiteral("ID"), QStringLiteral("F%1").arg(f));
                folio.SetParam(QStringLiteral("N"), f);
                folio.ExecQuery();
            }
            TQuery(db, write,
                   QStringLiteral("INSERT INTO ADMIRALTIES (ID, CAPTION) VALUES ('GB', 'GB')"))
                .ExecQuery();
            TQuery(db, write,
                   QStringLiteral("INSERT INTO ISSUES (ID, NUMBER, \"YEAR\", ADMIRALTY) "
                                  "VALUES ('I1', 1, 2024, 'GB')"))
                .ExecQuery();
            TQuery(db, write,
                   QStringLiteral("INSERT INTO COLLECTIONS (ID, CAPTION) VALUES ('BIG', 'Big')"))
                .ExecQuery();
            TQuery chart(
                db, write,
                QStringLiteral("INSERT INTO CHARTS (ID, PREFIX, NUMBER, SUFFIX, CAPTION, FOLIO) "
                               "VALUES (:ID, '', :N, '', :ID, :F)"));
            TQuery edition(db, write,
                           QStringLiteral("INSERT INTO EDITIONS (ID, CHART, PUBLISHED) "
                                          "VALUES (:ID, :C, :P)"));
            TQuery note(
                db, write,
                QStringLiteral("INSERT INTO NOTES (ID, NUMBER, ISSUE) VALUES (:ID, :N, 'I1')"));
            TQuery link(
                db, write,
                QStringLiteral("INSERT INTO NOTE_REFS (ID, NOTE, CHART) VALUES (:ID, :N, :C)"));
            TQuery ref(
                db, write,
                QStringLiteral("INSERT INTO COLLECTION_REFS (ID, COLLECTION, CHART, EDITION, "
                               "CORRECTED_TO) VALUES (:ID, 'BIG', :C, :E, :N)"));
            // Every chart C1 to C3500 gets one edition, published c days after 2010-01-01, and
            // folio F(c % 100 + 1); for example c = 100 gives F1 and c = 101 gives F2.
            for (int c = 1; c <= 3500; ++c) {
                const QString id = QStringLiteral("C%1").arg(c);
                chart.SetParam(QStringLiteral("ID"), id);
                chart.SetParam(QStringLiteral("N"), c);
                chart.SetParam(QStringLiteral("F"), QStringLiteral("F%1").arg(c % 100 + 1));
                chart.ExecQuery();
                edition.SetParam(QStringLiteral("ID"), QStringLiteral("E%1").arg(c));
                edition.SetParam(QStringLiteral("C"), id);
                edition.SetParam(QStringLiteral("P"), QDate(2010, 1, 1).addDays(c));
                edition.ExecQuery();
                // Only charts 1 to 2000 get a notice, its link and a BIG collection reference,
                // which gives the 2000 on-board rows.
                if (c > 2000)
                    continue;
                note.SetParam(QStringLiteral("ID"), QStringLiteral("N%1").arg(c));
                note.SetParam(QStringLiteral("N"), QString::number(c));
                note.ExecQuery();
                link.SetParam(QStringLiteral("ID"), QStringLiteral("L%1").arg(c));
                link.SetParam(QStringLiteral("N"), QStringLiteral("N%1").arg(c));
                link.SetParam(QStringLiteral("C"), id);
                link.ExecQuery();
                ref.SetParam(QStringLiteral("ID"), QStringLiteral("R%1").arg(c));
                ref.SetParam(QStringLiteral("C"), id);
                ref.SetParam(QStringLiteral("E"), QStringLiteral("E%1").arg(c));
                ref.SetParam(QStringLiteral("N"), QStringLiteral("N%1").arg(c));
                ref.ExecQuery();
            }
        });

        // The drop-downs are made here and handed to the editor, with no main window involved.
        TddfSelectEdition editions;
        TddfSelectNote notes;
        qint64 shownAfter = -1;
        qint64 loadedAfter = -1;
        QStringList counts;
        QElapsedTimer clock;
        // The clock starts before the editor is built, so loadedAfter covers construction and the
        // three setters.
        clock.start();
        {
            TfmEditCollection editor(editions, notes);
            editor.SetDataBase(&db);
            editor.SetAdmiralty(QStringLiteral("GB"));
            editor.SetCollection(QStringLiteral("BIG"));
            loadedAfter = clock.elapsed();
            // The only step runs once exec shows the editor; repaint paints at once, so shownAfter
            // includes a full paint.
            TModalScript script({OnEditor([&](TfmEditCollection& shown) {
                shown.repaint();
                shownAfter = clock.elapsed();
                counts << QString::number(shown.dbgCatalog->model()->rowCount())
                       << QString::number(shown.gOnBoard->model()->rowCount());
                shown.btnClose->click();
            })});
            editor.exec();
            QCOMPARE(script.Unexpected, QStringList());
        }
        // The row counts confirm that both grids loaded every row, not a part of them.
        QCOMPARE(counts, QStringList({"3500", "2000"}));
        qInfo("Editor opening with 3,500 catalogue charts and 2,000 on board: first load %lld ms, "
              "shown and painted after %lld ms",
              loadedAfter, shownAfter);
        // The limit is 2000 ms from construction to first paint; the failure message gives the
        // measured time.
        QVERIFY2(shownAfter < 2000, qPrintable(QStringLiteral("%1 ms").arg(shownAfter)));
    }
};

VENDRA_REGISTER_TEST(TEditCollectionTest)
#include "tst_editcollection.moc"
