/*
 * Qt Test cases for the TfmFilter dialog, run against a small seeded journal database. TDialogSeed
 * builds three folios and three charts and points a dialog at them through Load, which the tests
 * call before showing the dialog. The helpers in the anonymous namespace read a widget's caption,
 * find and double-click a grid row by a field value, read one column of a table, and pack the four
 * add/remove buttons' enabled states into a string. The test slots check object names and
 * captions, window flags and tab order, and centring over the owner. They also check how buttons,
 * double-clicks and Enter fill the chosen lists, and that the filter text round-trips through OK,
 * with TModalScript callbacks driving the dialogs that exec shows.
 */
#include "TJournalWindowFixture.h"
#include "TTestRegistry.h"

#include "collection/TJournalFilter.h"
#include "collection/ui/TfmFilter.h"
#include "widgets/grid/TDataGrid.h"
#include "widgets/grid/TGridSearchPanel.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Folio F1 holds charts 10 and 20, folio F2 chart 30, all on board of
// collection A; folio F3 holds none of them.
struct TDialogSeed {
    // Database is declared before Seed so it is constructed first; Seed's initializer already
    // reads Database.Database(), so swapping these two members would hand Seed an unbuilt
    // database.
    TTestDatabase Database;
    TJournalFixture Seed{Database.Database()};

    TDialogSeed() {
        // F3 is added without keeping its id because no chart is placed in it; the tests later
        // refer to folios by ids of the form "F1" and charts as "C10".
        const QString f1 = Seed.AddFolio(1), f2 = Seed.AddFolio(2);
        Seed.AddFolio(3);
        const QStringList charts{Seed.AddChart(10, f1), Seed.AddChart(20, f1),
                                 Seed.AddChart(30, f2)};
        // Import runs once, after every folio and chart exists, and the charts are put on board
        // only after it.
        Seed.Import();
        for (const QString& chart : charts)
            Seed.OnBoard(QStringLiteral("A"), chart, QString());
    }

    // Collection "A" matches the one the seed puts every chart on board of, so all three charts
    // belong to the loaded collection.
    void Load(TfmFilter& dialog) {
        dialog.SetDataBase(&Database.Database());
        dialog.SetAdmiralty(TJournalFixture::kAdmiralty);
        dialog.SetCollection(QStringLiteral("A"));
    }
};

// What a widget shows: a button's or box's text, a grid's column titles, a
// page's tab text.
QString Caption(const TfmFilter& dialog, QWidget* widget) {
    // Buttons are tried first, and QCheckBox is a QAbstractButton, so cbHideInvalid yields its own
    // text rather than falling through to the page lookup.
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* grid = qobject_cast<TDataGrid*>(widget)) {
        QStringList titles;
        for (const TGridColumn& column : grid->Columns())
            titles << column.Title;
        return titles.join(QLatin1Char('|'));
    }
    // indexOf gives -1 for a widget that is not a tab page, which yields an empty caption; a page
    // yields e.g. "1:BY CHARTS".
    const int page = dialog.PageControl->indexOf(widget);
    return page < 0 ? QString()
                    : QStringLiteral("%1:%2").arg(page).arg(dialog.PageControl->tabText(page));
}

// The centre of the first column's cell in the row whose field holds value.
QPoint CellOf(const TDataGrid* grid, const QString& field, const QString& value) {
    const TMemTable* table = grid->DataSource();
    const int key = table->FieldIndex(field);
    const int shown = table->FieldIndex(grid->Columns().first().FieldName);
    // View rows go through RecordOf to their record, so the match still holds when the grid shows
    // records in a different order from the table.
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        if (table->RecordValue(grid->RecordOf(row), key).toString() == value)
            return grid->visualRect(grid->model()->index(row, shown)).center();
    // No matching row yields (-1,-1), which DoubleClick rejects with the sought value as the
    // failure message.
    return {-1, -1};
}

// A double-click as the window system delivers it.
void DoubleClick(TDataGrid* grid, const QString& field, const QString& value) {
    const QPoint at = CellOf(grid, field, value);
    QVERIFY2(at.x() >= 0, qPrintable(value));
    QWidget* viewport = grid->viewport();
    // The press/release before the double-click mirrors real input: the first click makes the row
    // current, and the double-click then acts on that current row.
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
}

QStringList Column(const TMemTable& table, const QString& field) {
    // Returns the given field's value from each row of the table, in row order.
    return TJournalFixture::Rows(table, {field});
}

// "AddFolio RemoveFolio AddChart RemoveChart" as 1 for enabled, 0 for not.
QString ButtonStates(const TfmFilter& dialog) {
    // Characters follow the brace list below, so "1010" means both add buttons enabled and both
    // remove buttons disabled.
    QString states;
    for (const QPushButton* button :
         {dialog.AddFolio, dialog.RemoveFolio, dialog.AddChart, dialog.RemoveChart})
        states += button->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return states;
}

} // namespace

// The filter dialog: its parts, choosing by buttons, double-clicks and
// Enter, and the text OK gives back.
class TFilterDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void parts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        // Each row pairs an object name with its expected caption; pages are written as "index:tab
        // text" and grids as column titles joined by '|'.
        QTest::newRow("folios page") << "tabCataloges"
                                     << "0:BY FOLIOS";
        QTest::newRow("charts page") << "tabCharts"
                                     << "1:BY CHARTS";
        QTest::newRow("folios") << "DBGridEh3"
                                << "FOLIO";
        QTest::newRow("chosen folios") << "DBGridEh4"
                                       << "FOLIO";
        QTest::newRow("charts") << "DBGridEh1"
                                << "Chart No|Folio No|Caption";
        QTest::newRow("chosen charts") << "DBGridEh2"
                                       << "Chart No|Folio No";
        QTest::newRow("add folio") << "AddFolio"
                                   << ">";
        QTest::newRow("remove folio") << "RemoveFolio"
                                      << "<";
        QTest::newRow("add chart") << "AddChart"
                                   << ">";
        QTest::newRow("remove chart") << "RemoveChart"
                                      << "<";
        QTest::newRow("box") << "cbHideInvalid"
                             << "Hide invalid chart publication";
        QTest::newRow("OK") << "OkBtn"
                            << "OK";
        QTest::newRow("Cancel") << "CancelBtn"
                                << "Cancel";
    }
    void parts() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        TfmFilter dialog;
        auto* widget = dialog.findChild<QWidget*>(name);
        QVERIFY(widget);
        QCOMPARE(Caption(dialog, widget), caption);
        // The tab widget must also be findable under its object name, not only through the
        // PageControl member.
        QVERIFY(dialog.findChild<QTabWidget*>(QStringLiteral("PageControl")));
    }

    // A tool window without title-bar buttons, above the others; the box
    // unticked, the grids searchable, captions wrapped in the source grids,
    // buttons and grids on the Tab chain in their order.
    void lookAndKeyboard() {
        TfmFilter dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Please, set marine note filters..."));
        const Qt::WindowFlags flags = dialog.windowFlags();
        QCOMPARE(dialog.windowType(), Qt::Tool);
        QVERIFY(flags & Qt::WindowStaysOnTopHint);
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QVERIFY(!(flags & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint)));
        QVERIFY(!dialog.cbHideInvalid->isChecked());
        for (TDataGrid* grid :
             {dialog.DBGridEh3, dialog.DBGridEh4, dialog.DBGridEh1, dialog.DBGridEh2})
            QVERIFY(grid->SearchPanelShown());
        QVERIFY(!dialog.DBGridEh2->SearchPanelFilters());
        QVERIFY(dialog.DBGridEh3->Columns().at(0).WordWrap);
        QVERIFY(dialog.DBGridEh1->Columns().at(2).WordWrap);
        const QList<QWidget*> expected{dialog.DBGridEh3,   dialog.AddFolio,  dialog.RemoveFolio,
                                       dialog.DBGridEh4,   dialog.DBGridEh1, dialog.AddChart,
                                       dialog.RemoveChart, dialog.DBGridEh2, dialog.cbHideInvalid,
                                       dialog.OkBtn,       dialog.CancelBtn};
        QList<QWidget*> chain;
        // The walk starts after the dialog and stops when the chain wraps back to it. Only listed
        // widgets that take Tab focus are kept, so search edits and other children in the chain do
        // not disturb the order check.
        for (QWidget* w = dialog.nextInFocusChain(); w != &dialog; w = w->nextInFocusChain())
            if (expected.contains(w) && (w->focusPolicy() & Qt::TabFocus))
                chain << w;
        QCOMPARE(chain, expected);
    }

    void centredOverItsOwner() {
        QWidget owner;
        // The owner is shown and exposed before the dialog is created, so the dialog is placed
        // against a window that already has its final frame.
        owner.setGeometry(120, 80, 1000, 760);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        TfmFilter dialog(&owner);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Centres of odd sizes round to whole pixels.
        const QPoint offset = dialog.frameGeometry().center() - owner.frameGeometry().center();
        // Each axis may be off by up to 2 pixels: for example, a 1000-pixel-wide owner and a
        // 411-pixel-wide dialog cannot share an exact centre.
        QVERIFY2(qAbs(offset.x()) <= 2 && qAbs(offset.y()) <= 2,
                 qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
    }

    // The buttons follow the lists: adding needs a row shown in the source
    // grid, removing a chosen row.
    void buttonsAndDoubleClicks() {
        TDialogSeed seed;
        TfmFilter dialog;
        // With no database loaded, all four buttons are disabled.
        QCOMPARE(ButtonStates(dialog), QStringLiteral("0000"));
        seed.Load(dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Once loaded, the source grids have rows, but nothing is chosen yet.
        QCOMPARE(ButtonStates(dialog), QStringLiteral("1010"));
        TJournalFilter& data = dialog.Data();

        dialog.AddFolio->click(); // the first folio is current
        QCOMPARE(Column(data.FolioFilter(), "FOLIO_ID"), QStringList({"F1"}));
        QCOMPARE(ButtonStates(dialog), QStringLiteral("1110"));
        // Double-clicking F3 appends it after F1. The chart list still holds only C10 and C20,
        // because F3 holds no chart and F2 was not chosen.
        DoubleClick(dialog.DBGridEh3, "FOLIO_ID", "F3");
        QCOMPARE(Column(data.FolioFilter(), "FOLIO_ID"), QStringList({"F1", "F3"}));
        QCOMPARE(Column(data.Charts(), "CHART_ID"), QStringList({"C10", "C20"}));
        // Removing acts on the current chosen row, which the add just made F3.
        dialog.RemoveFolio->click(); // F3, the one just added
        QCOMPARE(Column(data.FolioFilter(), "FOLIO_ID"), QStringList({"F1"}));

        dialog.PageControl->setCurrentWidget(dialog.tabCharts);
        DoubleClick(dialog.DBGridEh1, "CHART_ID", "C20");
        QCOMPARE(Column(data.ChartFilter(), "CHART_ID"), QStringList({"C20"}));
        // With C20 chosen, all four buttons are enabled.
        QCOMPARE(ButtonStates(dialog), QStringLiteral("1111"));
        dialog.RemoveChart->click();
        QCOMPARE(Column(data.ChartFilter(), "CHART_ID"), QStringList());
        QCOMPARE(ButtonStates(dialog), QStringLiteral("1110"));

        // Folio F3 alone leaves no chart to add.
        dialog.RemoveFolio->click();
        // Setting the filter to F3 alone leaves the chart source empty, so AddChart is disabled
        // ("1100") even though a folio can still be removed.
        dialog.SetFilter(QStringLiteral("(FOLIO_ID in ('F3'))"));
        QCOMPARE(ButtonStates(dialog), QStringLiteral("1100"));
        // With no folio chosen, AddChart is enabled again, so the chart source grid has rows once
        // more.
        dialog.RemoveFolio->click();
        QCOMPARE(ButtonStates(dialog), QStringLiteral("1010"));
    }

    // Enter in a source grid adds its current row; in a chosen grid and in
    // a search box it does nothing; only OK closes the dialog.
    void enterKey_data() {
        // A target may end in " search", meaning the search box of the named grid rather than the
        // grid itself.
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<bool>("closed");
        QTest::newRow("folio grid") << "DBGridEh3" << QStringList({"F1"}) << false;
        QTest::newRow("chosen folio grid") << "DBGridEh4" << QStringList() << false;
        QTest::newRow("folio search box") << "DBGridEh3 search" << QStringList() << false;
        QTest::newRow("chart grid") << "DBGridEh1" << QStringList({"C10"}) << false;
        QTest::newRow("chosen chart grid") << "DBGridEh2" << QStringList() << false;
        QTest::newRow("OK") << "OkBtn" << QStringList() << true;
    }
    void enterKey() {
        QFETCH(QString, target);
        QFETCH(QStringList, chosen);
        QFETCH(bool, closed);
        TDialogSeed seed;
        TfmFilter dialog;
        seed.Load(dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Only the part before the first space is an object name.
        const QString name = target.section(QLatin1Char(' '), 0, 0);
        QWidget* widget = dialog.findChild<QWidget*>(name);
        QVERIFY(widget);
        // A widget on the charts page gets keys only once that page is current.
        if (dialog.tabCharts->isAncestorOf(widget))
            dialog.PageControl->setCurrentWidget(dialog.tabCharts);
        if (target.endsWith(QStringLiteral(" search")))
            widget = qobject_cast<TDataGrid*>(widget)->SearchPanel()->Edit();
        QTest::keyClick(widget, Qt::Key_Return);
        QCOMPARE(dialog.isVisible(), !closed);
        // A dialog that was never closed still reports QDialog's initial result, Rejected.
        QCOMPARE(dialog.result(), closed ? int(QDialog::Accepted) : int(QDialog::Rejected));
        const TJournalFilter& data = dialog.Data();
        // Folio ids come before chart ids. For example, "folio grid" expects just F1, the current
        // source row that Enter added.
        QCOMPARE(Column(data.FolioFilter(), "FOLIO_ID") + Column(data.ChartFilter(), "CHART_ID"),
                 chosen);
    }

    // The dialog starts from the text it is given; OK hands back the text of
    // the choice made in it.
    void okGivesTheFilterText() {
        TDialogSeed seed;
        TfmFilter dialog;
        seed.Load(dialog);
        // The CHART_PUBLISHED>=ON_BOARD clause is what ticks the box when the filter is set.
        dialog.SetFilter(QStringLiteral("(FOLIO_ID in ('F2')) and (CHART_PUBLISHED>=ON_BOARD)"));
        QVERIFY(dialog.cbHideInvalid->isChecked());
        // The callback runs against the dialog while exec is showing it, and must end by closing
        // it, or exec would not return.
        TModalScript script({[](QDialog* shown) {
            auto* filter = qobject_cast<TfmFilter*>(shown);
            QVERIFY(filter);
            // Unticking the box drops the CHART_PUBLISHED clause from the text that GetFilter
            // builds.
            filter->cbHideInvalid->click();
            filter->PageControl->setCurrentWidget(filter->tabCharts);
            filter->AddChart->click(); // C30, the one chart of F2
            filter->OkBtn->click();
        }});
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(script.Unexpected, QStringList());
        // The chosen folio clause is kept, the chosen chart is added as a second clause joined by
        // "and", and the publication clause is gone.
        QCOMPARE(dialog.GetFilter(),
                 QStringLiteral("(FOLIO_ID in ('F2')) and (CHART_ID in ('C30'))"));
    }

    void cancelRejects() {
        TDialogSeed seed;
        TfmFilter dialog;
        seed.Load(dialog);
        TModalScript script({[](QDialog* shown) {
            // Cancel is looked up by object name on the shown dialog, so the callback needs no
            // cast to TfmFilter.
            shown->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
        }});
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QCOMPARE(script.Unexpected, QStringList());
    }
};

// The class is registered with the test registry, and the moc include is needed because a Q_OBJECT
// class is declared in this .cpp file.
VENDRA_REGISTER_TEST(TFilterDialogTest)
#include "tst_filter.moc"
