// Editing in the grid: cells edited from the keyboard, the navigator bar's
// moves, insert and delete, and the drop-down of a looked-up column.

#include "TScriptedDialogs.h"
#include "TTestRegistry.h"

#include "platform/memtable/TMemTable.h"
#include "widgets/grid/TDataGrid.h"
#include "widgets/grid/TGridNavigator.h"
#include "widgets/grid/TLookupDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

void Define(TMemTable& table, const QList<QPair<QString, TFieldDataType>>& fields) {
    for (const auto& [name, type] : fields)
        table.AddFieldDef(name, type, type == ftString ? 40 : 0);
    table.Open();
}

void AddRow(TMemTable& table, const QVariantList& values) {
    table.Append();
    for (int i = 0; i < values.size(); ++i)
        table.SetValue(i, values.at(i));
    table.Post();
}

QVariantList Column(TMemTable& table, const QString& field) {
    QVariantList values;
    for (int row = 0; row < table.RecordCount(); ++row)
        values << table.RecordValue(row, table.FieldIndex(field));
    return values;
}

// Opens the current cell's editor, replaces its text and confirms with Enter.
void TypeIntoCell(TDataGrid& grid, int row, int column, const QString& text) {
    grid.setCurrentIndex(grid.model()->index(row, column));
    QTest::keyClick(&grid, Qt::Key_F2);
    QVERIFY2(grid.CellEditorOpen(), "F2 opened no cell editor");
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The view stores the value and closes the editor once back in the loop.
    QTRY_VERIFY(!grid.CellEditorOpen());
}

} // namespace

class TEditableGridTest : public QObject {
    Q_OBJECT

  private slots:
    void cellsAreEditedOnlyWhenTheGridIsEditable() {
        TMemTable table;
        Define(table, {{QStringLiteral("N"), ftInteger}, {QStringLiteral("NAME"), ftString}});
        AddRow(table, {1, QStringLiteral("one")});
        AddRow(table, {2, QStringLiteral("two")});
        TDataGrid grid;
        grid.SetDataSource(&table, {{QStringLiteral("N"), QStringLiteral("N")},
                                    {QStringLiteral("NAME"), QStringLiteral("Name")}});
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.activateWindow();
        QVERIFY(!grid.EditCurrentCell());
        QVERIFY(!(grid.model()->flags(grid.model()->index(0, 1)) & Qt::ItemIsEditable));

        grid.SetReadOnly(false);
        TypeIntoCell(grid, 1, 1, QStringLiteral("second"));
        QCOMPARE(Column(table, QStringLiteral("NAME")),
                 (QVariantList{QStringLiteral("one"), QStringLiteral("second")}));
        // An emptied number is null, not zero.
        TypeIntoCell(grid, 0, 0, QString());
        QVERIFY(!table.RecordValue(0, 0).isValid());
        TypeIntoCell(grid, 0, 0, QStringLiteral("7"));
        QCOMPARE(table.RecordValue(0, 0), QVariant(7));
        // Escape leaves the record as it was.
        grid.setCurrentIndex(grid.model()->index(1, 1));
        QVERIFY(grid.EditCurrentCell());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("zzz"));
        grid.CancelEdit();
        QVERIFY(!grid.CellEditorOpen());
        QCOMPARE(table.RecordValue(1, 1), QVariant(QStringLiteral("second")));
    }

    void navigatorMovesInsertsAndDeletes() {
        TScriptedDialogs dialogs;
        TMemTable table;
        Define(table, {{QStringLiteral("NAME"), ftString}});
        for (const char* name : {"a", "b", "c"})
            AddRow(table, {QString::fromLatin1(name)});
        TDataGrid grid;
        grid.SetDataSource(&table, {{QStringLiteral("NAME"), QStringLiteral("Name")}});
        TGridNavigator bar(&grid);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));

        bar.First();
        QCOMPARE(table.RecNo(), 0);
        QVERIFY(!bar.Button(TGridNavigator::nbPrior)->isEnabled());
        QVERIFY(bar.Button(TGridNavigator::nbNext)->isEnabled());
        // A read-only grid offers no insert, delete or edit.
        QVERIFY(!bar.Button(TGridNavigator::nbInsert)->isEnabled());
        QVERIFY(!bar.Button(TGridNavigator::nbDelete)->isEnabled());
        QVERIFY(!bar.Button(TGridNavigator::nbRefresh)->isEnabled());
        bar.Last();
        QCOMPARE(table.RecNo(), 2);
        QVERIFY(!bar.Button(TGridNavigator::nbLast)->isEnabled());
        QCOMPARE(grid.CurrentRecord(), 2);

        grid.SetReadOnly(false);
        bar.UpdateButtons();
        QVERIFY(bar.Button(TGridNavigator::nbInsert)->isEnabled());
        bar.Prior();
        bar.Insert(); // before "b", its cell open for typing
        QVERIFY(grid.CellEditorOpen());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("new"));
        bar.Post();
        QCOMPARE(Column(table, QStringLiteral("NAME")),
                 (QVariantList{QStringLiteral("a"), QStringLiteral("new"), QStringLiteral("b"),
                               QStringLiteral("c")}));

        // Deleting asks, No by default; only Yes deletes.
        dialogs.Answers << mrNo << mrYes;
        bar.Delete();
        QCOMPARE(table.RecordCount(), 4);
        QCOMPARE(dialogs.Messages.last().Text, QStringLiteral("Delete record?"));
        QCOMPARE(dialogs.Messages.last().DefaultButton, mbNo);
        bar.Delete();
        QCOMPARE(Column(table, QStringLiteral("NAME")),
                 (QVariantList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));

        int refreshed = 0;
        bar.SetRefresh([&] { ++refreshed; });
        QVERIFY(bar.Button(TGridNavigator::nbRefresh)->isEnabled());
        bar.Button(TGridNavigator::nbRefresh)->click();
        QCOMPARE(refreshed, 1);
    }

    void lookupNarrowsAndStoresTheChosenKey() {
        TMemTable charts;
        Define(charts, {{QStringLiteral("ID"), ftString},
                        {QStringLiteral("NUMBER"), ftInteger},
                        {QStringLiteral("CAPTION"), ftString}});
        AddRow(charts, {QStringLiteral("C1"), 1001, QStringLiteral("Gulf of Finland")});
        AddRow(charts, {QStringLiteral("C2"), 2002, QStringLiteral("Baltic Sea")});
        AddRow(charts, {QStringLiteral("C3"), 3003, QStringLiteral("Gulf of Riga")});
        TMemTable editions;
        Define(editions,
               {{QStringLiteral("CHART_ID"), ftString}, {QStringLiteral("CHART"), ftString}});
        AddRow(editions, {QVariant(), QVariant()});

        TDataGrid grid;
        grid.SetDataSource(&editions, {{QStringLiteral("CHART"), QStringLiteral("Chart No")},
                                       {QStringLiteral("CHART_ID"), QStringLiteral("Chart ID")}});
        grid.SetReadOnly(false);
        auto* lookup = new TLookupDelegate({&charts,
                                            QStringLiteral("ID"),
                                            QStringLiteral("NUMBER"),
                                            {QStringLiteral("NUMBER"), QStringLiteral("CAPTION")},
                                            QStringLiteral("CHART_ID")},
                                           &grid);
        grid.setItemDelegateForColumn(editions.FieldIndex(QStringLiteral("CHART")), lookup);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.activateWindow();

        grid.setCurrentIndex(grid.model()->index(0, 1));
        QVERIFY(grid.EditCurrentCell());
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(qobject_cast<QLineEdit*>(editor));
        // Any listed column narrows, without regard to case.
        QCOMPARE(TLookupDelegate::Narrow(editor, QStringLiteral("gulf")), 2);
        QCOMPARE(TLookupDelegate::Narrow(editor, QStringLiteral("2002")), 1);
        // A typed text alone changes nothing.
        grid.PostEdit();
        QVERIFY(!editions.RecordValue(0, 0).isValid());

        QVERIFY(grid.EditCurrentCell());
        editor = QApplication::focusWidget();
        TLookupDelegate::Narrow(editor, QStringLiteral("riga"));
        TLookupDelegate::Choose(editor, 0);
        grid.PostEdit();
        QCOMPARE(editions.RecordValue(0, 0), QVariant(QStringLiteral("C3")));
        QCOMPARE(editions.RecordValue(0, 1), QVariant(QStringLiteral("3003")));
    }
};

VENDRA_REGISTER_TEST(TEditableGridTest)
#include "tst_editablegrid.moc"
