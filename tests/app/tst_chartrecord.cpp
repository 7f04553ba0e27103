/*
 * Drives the main window through the journal's pop-up menu to open the chart record window for
 * chart C100, and checks what that window shows and does. The helpers read the interface as a user
 * would see it. RightClickChart makes a journal row current through the grid's context-menu
 * signal, GridRows flattens the visible cells into strings, and PaintedColour samples pixels from
 * a grab of the viewport. The single test puts one new edition on board and widens the period. A
 * modal script then inspects the record window while it runs, saves a PDF into a temporary folder
 * and closes the window with Escape. The saved file and the command's disabled state without a
 * current row are checked afterwards.
 */
#include "TChartRecordFixture.h"
#include "TJournalWindowFixture.h"
#include "TScriptedDialogs.h"
#include "TTestRegistry.h"

#include "TMainWindowParts.h"
#include "app/TfrmMain.h"
#include "journal/TChartRecordSheet.h"
#include "journal/ui/TfmChartRecord.h"
#include "widgets/grid/TDataGrid.h"

#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Right-clicks the first journal row of the chart: the row becomes current
// and the pop-up menu shows (it is closed again).
bool RightClickChart(TfrmMain& w, const QString& chart) {
    TMemTable& table = w.Journal().Table();
    TDataGrid& grid = w.Grid();
    // The loop walks table records because CHART_ID is read from the table. RowOf then turns the
    // record index into the grid row the index is built from.
    for (int r = 0; r < table.RecordCount(); ++r) {
        if (table.RecordValue(r, table.FieldIndex("CHART_ID")).toString() != chart)
            continue;
        const QModelIndex index = grid.model()->index(grid.RowOf(r), 0);
        grid.scrollTo(index);
        // Emitting the signal runs the connected handler without a real mouse event. The point is
        // the cell's centre, so any hit-testing lands on this row.
        emit grid.customContextMenuRequested(grid.visualRect(index).center());
        QMenu* menu = Menu(w, "PopupMenu");
        const bool shown = menu->isVisible();
        menu->hide();
        // Succeeds only if the menu appeared and the handler made the clicked record current. The
        // menu is hidden first so it does not stay open over later steps.
        return shown && table.RecNo() == r;
    }
    // No record carries the chart, so no menu is requested.
    return false;
}

// The grid's rows as their cells joined by "|", in display order.
QStringList GridRows(TDataGrid& grid) {
    QStringList rows;
    for (int r = 0; r < grid.model()->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid.model()->columnCount(); ++c)
            if (!grid.isColumnHidden(c))
                cells << grid.model()->index(r, c).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The colour painted in the middle of a row's "T&P" cell (empty in the rows asked for).
QColor PaintedColour(TDataGrid& grid, int row) {
    // The viewport is grabbed once. visualRect is in viewport coordinates, which match the grabbed
    // image.
    const QImage image = grid.viewport()->grab().toImage();
    for (int c = 0; c < grid.model()->columnCount(); ++c) {
        if (grid.model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("T&P"))
            return image.pixelColor(grid.visualRect(grid.model()->index(row, c)).center());
    }
    // With no column titled "T&P" an invalid colour comes back, and it equals none of the expected
    // colours.
    return QColor();
}

} // namespace

// "Chart record..." on the journal's pop-up menu: the record window of the
// current row's chart, its rows, highlight, PDF and keys.
class TChartRecordWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void fromPopupMenu() {
        TJournalWindowFixture fixture;
        TChartRecordFixture record(fixture.Journal);
        // Put on board before Connected() builds the window, so the journal is loaded with it.
        record.OnBoard(record.NewEdition, QStringLiteral("5/2016"));
        auto w = fixture.Connected();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // The journal is filtered by this period. Weeks 1/2012 to 52/2017 span the 2015 and 2016
        // rows the record is expected to show.
        w->Period().From().SetTimePoint(1, 2012);
        w->Period().To().SetTimePoint(52, 2017);
        OpenCollection(*w);
        QVERIFY(RightClickChart(*w, QStringLiteral("C100")));
        QAction* ppChartRecord = Action(*w, "ppChartRecord");
        QCOMPARE(ppChartRecord->text(), QStringLiteral("Chart record..."));
        QVERIFY(ppChartRecord->isEnabled());

        QTemporaryDir work;
        TScriptedDialogs dialogs;
        // The queued name is what the save dialog hands back. The file checked later is
        // record.pdf, so the saving code adds the extension.
        dialogs.FileNames.enqueue(work.filePath("record"));
        QStringList rows;
        QString title;
        QColor highlighted, divider, plain;
        bool closedByEscape = false;
        QStringList mnemonics;
        // The record window is modal, so the step copies everything it sees into captured locals.
        // These are compared only after trigger() returns.
        TModalScript script({[&](QDialog* dialog) {
            auto* window = qobject_cast<TfmChartRecord*>(dialog);
            if (!window)
                return;
            title = window->windowTitle();
            TDataGrid& grid = *window->RecordGrid;
            rows = GridRows(grid);
            // Rows 2, 5 and 4 are sampled. The row checks below confirm row 2 as the "Yes" row and
            // row 5 as the divider.
            highlighted = PaintedColour(grid, 2);
            divider = PaintedColour(grid, 5);
            plain = PaintedColour(grid, 4);
            for (QPushButton* button : {window->btnPrint, window->btnSaveAsPdf, window->btnClose})
                mnemonics << button->text();
            window->btnSaveAsPdf->click();
            QTest::keyClick(window, Qt::Key_Escape);
            closedByEscape = !window->isVisible();
        }});
        ppChartRecord->trigger();
        QCOMPARE(script.Unexpected, QStringList());
        QCOMPARE(script.Left(), 0);
        QCOMPARE(title, QStringLiteral("Chart record - 100"));
        QCOMPARE(rows.size(), 9);
        // section('|', 0, 3) keeps the first four visible cells. "2015|30|12|" therefore means
        // cells 2015, 30 and 12 followed by an empty fourth cell.
        QCOMPARE(rows.at(0).section('|', 0, 3), QStringLiteral("2015|30|12|"));
        QCOMPARE(rows.at(2).section('|', 0, 3), QStringLiteral("2016|3|5|"));
        QCOMPARE(rows.at(2).section('|', 5), QStringLiteral("Yes"));
        QCOMPARE(rows.at(3).section('|', 0, 3), QStringLiteral("2016|20|(T)88|T"));
        QCOMPARE(rows.at(3).section('|', 5), QStringLiteral("No"));
        QCOMPARE(rows.at(5).section('|', 2, 2), TChartRecordSheet::kDividerText);
        QCOMPARE(rows.at(8).section('|', 0, 3), QStringLiteral("2015|22|300|"));
        QCOMPARE(highlighted, QColor(99, 222, 119));
        QCOMPARE(divider, QColor(215, 215, 215));
        QCOMPARE(plain, QColor(255, 255, 255));
        QCOMPARE(mnemonics, (QStringList{"&Print...", "Save as P&DF...", "&Close"}));
        QVERIFY(closedByEscape);

        // Exactly one file dialog was shown, and the file's first five bytes must be the PDF
        // signature.
        QCOMPARE(dialogs.FileDialogTitles, QStringList{"Save as PDF..."});
        QFile pdf(work.filePath("record.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");

        // Without a current journal row the command is offered disabled.
        w->Journal().Close();
        emit Menu(*w, "PopupMenu")->aboutToShow();
        QVERIFY(!ppChartRecord->isEnabled());
    }
};

VENDRA_REGISTER_TEST(TChartRecordWindowTest)
#include "tst_chartrecord.moc"
