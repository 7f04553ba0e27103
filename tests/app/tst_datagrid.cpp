// The program's grid widget over an in-memory table: row numbers, the list
// of columns, widths that fit the grid, selection, searching, sorting by
// title, the layout file, and the notices drawn over the rows.

#include "TTestRegistry.h"

#include "app/TLayoutStore.h"
#include "platform/memtable/TMemTable.h"
#include "widgets/grid/TDataGrid.h"
#include "widgets/grid/TGridFindDialog.h"
#include "widgets/grid/TGridSearchPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

struct TRow {
    int Id;
    QString Name;
    QString Notes;
};

const QList<TRow> kRows = {{2, QStringLiteral("Alpha"), QStringLiteral("zeta one")},
                           {3, QStringLiteral("beta"), QStringLiteral("two")},
                           {1, QStringLiteral("Gamma"), QStringLiteral("three")},
                           {4, QStringLiteral("alphabet"), QStringLiteral("four")}};

void DefineFields(TMemTable& table) {
    table.AddFieldDef(QStringLiteral("ID"), ftInteger);
    table.AddFieldDef(QStringLiteral("NAME"), ftString, 40);
    table.AddFieldDef(QStringLiteral("NOTES"), ftString, 400);
}

void Fill(TMemTable& table, const QList<TRow>& rows = kRows) {
    if (table.FieldDefCount() == 0)
        DefineFields(table);
    table.Open();
    for (const TRow& row : rows) {
        table.Append();
        table.SetValue(QStringLiteral("ID"), row.Id);
        table.SetValue(QStringLiteral("NAME"), row.Name);
        table.SetValue(QStringLiteral("NOTES"), row.Notes);
        table.Post();
    }
}

QVector<TGridColumn> ThreeColumns() {
    return {{QStringLiteral("ID"), QStringLiteral("Id"), 100, Qt::AlignCenter},
            {QStringLiteral("NAME"), QStringLiteral("Name"), 200},
            {QStringLiteral("NOTES"), QStringLiteral("Notes"), 100}};
}

// The texts of one column, top row first.
QStringList ColumnTexts(const TDataGrid& grid, int column) {
    QStringList texts;
    for (int row = 0; row < grid.model()->rowCount(); ++row)
        texts << grid.model()->index(row, column).data().toString();
    return texts;
}

// The visible sections' sizes in display order.
QList<int> ShownWidths(const TDataGrid& grid) {
    QList<int> widths;
    const QHeaderView* header = grid.horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual)
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            widths << header->sectionSize(header->logicalIndex(visual));
    return widths;
}

int Sum(const QList<int>& values) {
    int sum = 0;
    for (int value : values)
        sum += value;
    return sum;
}

void ClickTitle(TDataGrid& grid, int section) {
    QHeaderView* header = grid.horizontalHeader();
    const QPoint centre(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                        header->viewport()->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
}

QStringList MenuTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text() + (action->isChecked() ? "*" : "") +
                     (action->isEnabled() ? "" : "-");
    return texts;
}

QAction* MenuAction(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// A grid that counts, per row, how often it is asked for a row's fitted
// height.
class TCountingGrid : public TDataGrid {
  public:
    mutable QMap<int, int> Asked;
    int sizeHintForRow(int row) const override {
        ++Asked[row];
        return TDataGrid::sizeHintForRow(row);
    }
};

// Many rows whose notes wrap to one, two or more lines, in a grid that
// shows a few dozen of them; the cursor on the first.
void FillWrapping(TMemTable& table, int rows) {
    QList<TRow> list;
    for (int i = 0; i < rows; ++i)
        list << TRow{i, QStringLiteral("name %1").arg(i, 3, 10, QLatin1Char('0')),
                     QStringLiteral("note ").repeated(1 + (i % 4) * 8).trimmed()};
    Fill(table, list);
    table.First();
}

QVector<TGridColumn> WrappingColumns() {
    QVector<TGridColumn> columns = ThreeColumns();
    columns[2].WordWrap = true;
    columns[2].Width = 150;
    return columns;
}

// The rows whose top is inside the viewport.
QList<int> RowsInView(const TDataGrid& grid) {
    QList<int> rows;
    for (int row = std::max(grid.rowAt(0), 0); row < grid.model()->rowCount(); ++row) {
        if (grid.rowViewportPosition(row) >= grid.viewport()->height())
            break;
        rows << row;
    }
    return rows;
}

// Lets queued fits and paints run.
void Settle() {
    QTest::qWait(20);
    QCoreApplication::processEvents();
}

// Shows the grid over the wrapping rows at the tests' size and lets its
// first fits and paints run; false when the window never showed.
bool ShowWrapping(TDataGrid& grid, TMemTable& table) {
    grid.SetDataSource(&table, WrappingColumns());
    grid.resize(500, 400);
    grid.show();
    const bool exposed = QTest::qWaitForWindowExposed(&grid);
    Settle();
    return exposed;
}

// The height the whole-grid fit gives a row.
int FittedHeight(const TDataGrid& grid, int row) {
    const QAbstractItemView& view = grid;
    return std::max(view.sizeHintForRow(row), grid.verticalHeader()->sectionSizeHint(row));
}
} // namespace

class TDataGridTest : public QObject {
    Q_OBJECT

  private slots:
    // The vertical header numbers the shown rows from 1, also when the search
    // panel filters them, and the row colour hook still gets table records.
    void rowNumbers() {
        TMemTable table;
        Fill(table);
        TDataGrid grid;
        grid.SetDataSource(&table, ThreeColumns());
        QList<int> recordsColoured;
        grid.SetRowColor([&](int record) {
            recordsColoured << record;
            return QColor(Qt::white);
        });
        const auto numbers = [&] {
            QStringList texts;
            for (int row = 0; row < grid.model()->rowCount(); ++row)
                texts << grid.model()->headerData(row, Qt::Vertical).toString();
            return texts;
        };
        QVERIFY(!grid.verticalHeader()->isHidden());
        QCOMPARE(numbers(), QStringList({"1", "2", "3", "4"}));

        grid.SetSearchPanelFilters(true);
        grid.ShowSearchPanel();
        grid.SearchPanel()->Edit()->setText(QStringLiteral("gamma"));
        QCOMPARE(numbers(), QStringList({"1"}));
        QCOMPARE(grid.RecordOf(0), 2);
        QCOMPARE(grid.RowOf(2), 0);
        QCOMPARE(grid.RowOf(0), -1);

        grid.resize(500, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        recordsColoured.clear();
        grid.grab();
        QVERIFY(!recordsColoured.isEmpty());
        for (int record : std::as_const(recordsColoured))
            QCOMPARE(record, 2);
    }

    // The button left of the titles lists every column with a check mark in
    // display order; checking a hidden one shows it, unchecking hides it, and
    // the last visible column cannot be hidden.
    void columnListShowsHiddenColumn() {
        TMemTable table;
        Fill(table);
        QVector<TGridColumn> columns = ThreeColumns();
        columns[2].Visible = false;
        TDataGrid grid;
        grid.SetDataSource(&table, columns);
        grid.resize(500, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QHeaderView* header = grid.horizontalHeader();
        QVERIFY(header->isSectionHidden(2));
        QVERIFY(grid.ColumnsButton());
        QVERIFY(grid.ColumnsButton()->isVisible());

        QTest::mouseClick(grid.ColumnsButton(), Qt::LeftButton);
        QTRY_VERIFY(grid.ColumnsMenu()->isVisible());
        QCOMPARE(MenuTexts(grid.ColumnsMenu()), QStringList({"Id*", "Name*", "Notes"}));
        MenuAction(grid.ColumnsMenu(), "Notes")->trigger();
        QVERIFY(!header->isSectionHidden(2));
        QVERIFY(grid.Columns().at(2).Visible);
        grid.ColumnsMenu()->hide();

        grid.SetColumnVisible(0, false);
        grid.SetColumnVisible(2, false);
        QTest::mouseClick(grid.ColumnsButton(), Qt::LeftButton);
        QTRY_VERIFY(grid.ColumnsMenu()->isVisible());
        QCOMPARE(MenuTexts(grid.ColumnsMenu()), QStringList({"Id", "Name*-", "Notes"}));
        MenuAction(grid.ColumnsMenu(), "Id")->trigger();
        QVERIFY(!header->isSectionHidden(0));
        QVERIFY(header->isSectionHidden(2));
        grid.ColumnsMenu()->hide();
    }

    // Fitted columns fill the grid in the proportions of their widths at any
    // grid width; bounds and columns that do not stretch are kept; a column
    // the user resizes keeps its new width and the others share the rest.
    void widthScalingKeepsProportions() {
        TMemTable table;
        Fill(table);
        TDataGrid grid;
        grid.SetAutoFitColWidths(true);
        grid.SetDataSource(&table, ThreeColumns());
        grid.resize(840, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));

        for (int gridWidth : {840, 460, 1200}) {
            grid.resize(gridWidth, 300);
            QCoreApplication::processEvents();
            const int width = grid.viewport()->width();
            const QList<int> widths = ShownWidths(grid);
            QCOMPARE(Sum(widths), width);
            QVERIFY2(qAbs(widths.at(0) - width / 4) <= 1,
                     qPrintable(QString::number(widths.at(0))));
            QVERIFY2(qAbs(widths.at(1) - width / 2) <= 1,
                     qPrintable(QString::number(widths.at(1))));
            QVERIFY2(qAbs(widths.at(2) - width / 4) <= 1,
                     qPrintable(QString::number(widths.at(2))));
        }

        // The user widens Name: it keeps the width, Id and Notes share the
        // rest equally, as their widths were equal.
        QHeaderView* header = grid.horizontalHeader();
        header->resizeSection(1, 700);
        const int width = grid.viewport()->width();
        QList<int> widths = ShownWidths(grid);
        QCOMPARE(widths.at(1), 700);
        QCOMPARE(Sum(widths), width);
        QVERIFY(qAbs(widths.at(0) - widths.at(2)) <= 1);

        // Bounds and a column that keeps its width.
        QVector<TGridColumn> columns = ThreeColumns();
        columns[0].MaxWidth = 120;
        columns[2].AutoFitColWidth = false;
        grid.SetColumns(columns);
        widths = ShownWidths(grid);
        QCOMPARE(widths.at(0), 120);
        QCOMPARE(widths.at(2), 100);
        QCOMPARE(widths.at(1), width - 220);

        // Without fitting every column keeps its set width.
        grid.SetAutoFitColWidths(false);
        QCOMPARE(ShownWidths(grid), QList<int>({100, 200, 100}));
    }

    // Rows grow to show the wrapped text of word-wrap columns, and grow again
    // when the column narrows; long text in other columns stays on one line.
    void wrappedRowsGrow() {
        TMemTable table;
        const QString longText = QStringLiteral("word ").repeated(40).trimmed();
        Fill(table, {{1, QStringLiteral("short"), longText}, {2, longText, QStringLiteral("x")}});
        QVector<TGridColumn> columns = ThreeColumns();
        columns[2].WordWrap = true;
        columns[2].Width = 200;
        TDataGrid grid;
        grid.SetDataSource(&table, columns);
        grid.resize(700, 400);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.FitRows();
        const int line = grid.rowHeight(1);
        const int wrapped = grid.rowHeight(0);
        QVERIFY2(wrapped > 3 * line, qPrintable(QStringLiteral("%1 vs %2").arg(wrapped).arg(line)));
        grid.horizontalHeader()->resizeSection(2, 100);
        QTRY_VERIFY(grid.rowHeight(0) > wrapped);
        QCOMPARE(grid.rowHeight(1), line);
    }

    // A reload (new rows, another sort, a filter) fits each row in view once
    // and no row out of view: those keep the default height until they are
    // scrolled to.
    void reloadFitsRowsInViewOnce_data() {
        QTest::addColumn<QString>("reload");

        QTest::newRow("reopened") << QStringLiteral("reopened");
        QTest::newRow("sorted") << QStringLiteral("sorted");
        QTest::newRow("filtered") << QStringLiteral("filtered");
    }
    void reloadFitsRowsInViewOnce() {
        QFETCH(QString, reload);
        TMemTable table;
        FillWrapping(table, 400);
        TCountingGrid grid;
        QVERIFY(ShowWrapping(grid, table));

        grid.Asked.clear();
        if (reload == QLatin1String("reopened")) {
            table.Close();
            table.DisableControls();
            FillWrapping(table, 400);
            table.EnableControls();
        } else if (reload == QLatin1String("sorted")) {
            table.SortOnFields({QStringLiteral("NAME")}, true, true);
        } else {
            table.SetFilter(QStringLiteral("ID > 100"));
            table.SetFiltered(true);
        }
        grid.FitRows(); // a caller's own fit after the reload adds nothing
        Settle();

        const QList<int> inView = RowsInView(grid);
        QVERIFY2(inView.size() > 5 && inView.size() < 100,
                 qPrintable(QString::number(inView.size())));
        const int rows = grid.model()->rowCount();
        QVERIFY(rows > inView.last() + 50);
        for (int row = 0; row < rows; ++row) {
            const bool shown = inView.contains(row);
            QVERIFY2(
                grid.Asked.value(row) == (shown ? 1 : 0),
                qPrintable(
                    QStringLiteral("row %1 asked %2 times").arg(row).arg(grid.Asked.value(row))));
            QCOMPARE(grid.RowFitted(row), shown);
            if (!shown)
                QCOMPARE(grid.rowHeight(row), grid.verticalHeader()->defaultSectionSize());
        }
    }

    // The rows in view get the heights the fit of every row gave them; rows
    // of one line keep one line's height.
    void rowsInViewHaveTheirFittedHeights() {
        TMemTable table;
        FillWrapping(table, 300);
        TDataGrid grid;
        QVERIFY(ShowWrapping(grid, table));
        TDataGrid whole;
        QVERIFY(ShowWrapping(whole, table));
        whole.resizeRowsToContents();

        const QList<int> inView = RowsInView(grid);
        QSet<int> heights;
        for (const int row : inView) {
            QCOMPARE(grid.rowHeight(row), whole.rowHeight(row));
            QCOMPARE(grid.rowHeight(row), FittedHeight(grid, row));
            QCOMPARE(grid.model()->index(row, 2).data(), whole.model()->index(row, 2).data());
            heights << grid.rowHeight(row);
        }
        QVERIFY2(heights.size() >= 3, "the rows in view wrap to different heights");
    }

    // Scrolling fits the rows it brings into view, once, and leaves the rows
    // passed over alone; a row moved to (the cursor, a search) is shown whole
    // at its fitted height, its neighbours fitted too.
    void scrollingFitsTheRowsShown() {
        TMemTable table;
        FillWrapping(table, 400);
        TCountingGrid grid;
        QVERIFY(ShowWrapping(grid, table));
        const QList<int> first = RowsInView(grid);

        grid.Asked.clear();
        grid.verticalScrollBar()->setValue(200);
        Settle();
        const QList<int> second = RowsInView(grid);
        QVERIFY(second.first() > first.last());
        for (const int row : second) {
            QCOMPARE(grid.Asked.value(row), 1);
            QCOMPARE(grid.rowHeight(row), FittedHeight(grid, row));
        }
        for (int row = first.last() + 1; row < second.first(); ++row) {
            QCOMPARE(grid.Asked.value(row), 0);
            QCOMPARE(grid.rowHeight(row), grid.verticalHeader()->defaultSectionSize());
        }
        // Scrolling back asks for nothing again.
        grid.Asked.clear();
        grid.verticalScrollBar()->setValue(0);
        Settle();
        QVERIFY2(grid.Asked.isEmpty(), qPrintable(QString::number(grid.Asked.size())));

        // The cursor moves far down: that row is shown whole at its height.
        table.SetRecNo(350);
        Settle();
        const int row = grid.RowOf(350);
        QCOMPARE(grid.currentIndex().row(), row);
        const QList<int> third = RowsInView(grid);
        QVERIFY(third.contains(row));
        for (const int shown : third) {
            QVERIFY2(grid.RowFitted(shown), qPrintable(QString::number(shown)));
            QCOMPARE(grid.Asked.value(shown), 1);
        }
        // Rows between the top and the rows around the cursor stay unasked.
        for (int passed = 0; passed < third.first() - third.size(); ++passed)
            QCOMPARE(grid.Asked.value(passed), 0);
        QCOMPARE(grid.rowHeight(row), FittedHeight(grid, row));
        QVERIFY(grid.rowViewportPosition(row) >= 0);
        QVERIFY(grid.rowViewportPosition(row) + grid.rowHeight(row) <= grid.viewport()->height());
    }

    // Whole rows are selected, cells cannot be edited, and the selected row
    // keeps the active highlight when the focus and the window's activation
    // go elsewhere.
    void selectionStaysWhenFocusLeaves() {
        const QPalette appPalette = QApplication::palette();
        QPalette distinct = appPalette;
        distinct.setColor(QPalette::Active, QPalette::Highlight, QColor(200, 30, 30));
        distinct.setColor(QPalette::Inactive, QPalette::Highlight, QColor(30, 200, 30));
        QApplication::setPalette(distinct);
        struct Restore {
            QPalette Palette;
            ~Restore() { QApplication::setPalette(Palette); }
        } restore{appPalette};

        TMemTable table;
        Fill(table);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* grid = new TDataGrid(&window);
        auto* edit = new QLineEdit(&window);
        layout->addWidget(grid);
        layout->addWidget(edit);
        grid->SetDataSource(&table, ThreeColumns());
        window.resize(500, 300);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        grid->setFocus();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid->visualRect(grid->model()->index(1, 1)).center());
        QVERIFY(grid->selectionModel()->isRowSelected(1, QModelIndex()));
        QCOMPARE(table.RecNo(), 1);
        QVERIFY(!(grid->model()->flags(grid->model()->index(1, 1)) & Qt::ItemIsEditable));
        QTest::keyClick(grid, Qt::Key_F2);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                           grid->visualRect(grid->model()->index(1, 1)).center());
        QVERIFY(grid->viewport()->findChildren<QWidget*>().isEmpty()); // no editor opened

        edit->setFocus();
        QWidget other;
        other.resize(100, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!grid->hasFocus());
        QVERIFY(!window.isActiveWindow());
        QVERIFY(grid->selectionModel()->isRowSelected(1, QModelIndex()));
        const QRect cell = grid->visualRect(grid->model()->index(1, 0));
        const QImage image = grid->viewport()->grab().toImage();
        QCOMPARE(QColor(image.pixel(cell.left() + 2, cell.top() + 2)), QColor(200, 30, 30));
    }

    // A grid whose rows have colours of their own keeps the selected row's
    // colour (none of them taken for another by a shade) with black text,
    // and frames the row in the highlight colour; other rows have no frame.
    void selectedRowKeepsItsColour_data() {
        QTest::addColumn<QColor>("colour");
        QTest::newRow("white") << QColor(255, 255, 255);
        QTest::newRow("grey: no edition on board") << QColor(215, 215, 215);
        QTest::newRow("green") << QColor(99, 222, 119);
        QTest::newRow("pale yellow") << QColor(253, 255, 195);
        QTest::newRow("pale red") << QColor(251, 184, 184);
    }
    void selectedRowKeepsItsColour() {
        QFETCH(QColor, colour);
        const QColor frame(200, 30, 30);
        TMemTable table;
        Fill(table);
        TDataGrid grid;
        QPalette colours = grid.palette();
        colours.setColor(QPalette::Active, QPalette::Highlight, frame);
        grid.setPalette(colours);
        QVector<TGridColumn> columns = ThreeColumns();
        columns[2].Visible = false;
        grid.SetDataSource(&table, columns);
        grid.SetRowColor([&](int) { return colour; });
        grid.resize(500, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.selectRow(1);
        QVERIFY(grid.selectionModel()->isRowSelected(1, QModelIndex()));

        const QImage image =
            grid.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const auto at = [&](int x, int y) { return QColor(image.pixel(x, y)); };
        const QRect selected = grid.visualRect(grid.model()->index(1, 1));
        const QRect other = grid.visualRect(grid.model()->index(2, 1));
        const int inside = TDataGrid::kSelectionFrameWidth + 1;
        // The background: the row's own colour, just inside the frame and
        // at the cell's right end, past its text.
        QCOMPARE(at(selected.right() - 2, selected.top() + inside), colour);
        QCOMPARE(at(selected.right() - 2, selected.bottom() - inside), colour);
        QCOMPARE(at(other.right() - 2, other.center().y()), colour);
        // The frame along the selected row's top and bottom, none elsewhere.
        QCOMPARE(at(selected.center().x(), selected.top()), frame);
        QCOMPARE(at(selected.center().x(), selected.bottom()), frame);
        QCOMPARE(at(grid.visualRect(grid.model()->index(1, 0)).left(), selected.center().y()),
                 frame);
        QVERIFY(at(other.center().x(), other.top()) != frame);
        // The text ("beta") in black: the darkest pixel of the cell.
        int darkest = 255;
        for (int y = selected.top() + inside; y < selected.bottom() - inside; ++y)
            for (int x = selected.left() + inside; x < selected.right() - inside; ++x)
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
        QVERIFY2(darkest < 60, qPrintable(QString::number(darkest)));
    }

    // Columns that fit the grid keep room for their whole titles, also when
    // their shares are small.
    void titlesStayReadable() {
        TMemTable table;
        Fill(table);
        QVector<TGridColumn> columns = ThreeColumns();
        columns[0].Title = QStringLiteral("Edition year");
        columns[0].Width = 10;
        columns[2].Title = QStringLiteral("Corrected to");
        columns[2].Width = 10;
        TDataGrid grid;
        grid.SetAutoFitColWidths(true);
        grid.SetDataSource(&table, columns);
        grid.resize(600, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QHeaderView* header = grid.horizontalHeader();
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int section = 0; section < 3; ++section) {
            const QString title = header->model()->headerData(section, Qt::Horizontal).toString();
            QVERIFY2(
                header->sectionSize(section) >=
                    header->fontMetrics().horizontalAdvance(title) + 2 * margin,
                qPrintable(QStringLiteral("%1: %2").arg(title).arg(header->sectionSize(section))));
        }
        QCOMPARE(Sum(ShownWidths(grid)), grid.viewport()->width());
        // The wide column gives up what the narrow ones need.
        QVERIFY(header->sectionSize(1) < grid.viewport()->width() * 200 / 220);
    }

    // The search panel (Ctrl+F) moves to the next row showing the text in a
    // visible column; Enter goes on, wrapping round; the table's cursor
    // follows. Filtering mode shows only matching rows and leaves the
    // table's own filter alone; closing the panel shows every row again.
    void searchPanelFindsAndFilters() {
        TMemTable table;
        Fill(table);
        QVector<TGridColumn> columns = ThreeColumns();
        columns[2].Visible = false; // holds "zeta one"
        TDataGrid grid;
        grid.SetDataSource(&table, columns);
        grid.resize(500, 300);
        grid.show();
        grid.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&grid));
        grid.selectRow(0);
        grid.setFocus();

        QTest::keyClick(&grid, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(grid.SearchPanelShown());
        QLineEdit* edit = grid.SearchPanel()->Edit();
        QVERIFY(edit->hasFocus());
        QVERIFY(grid.SearchPanel()->geometry().bottom() <
                grid.horizontalHeader()->geometry().top() + grid.horizontalHeader()->height());
        QVERIFY(grid.horizontalHeader()->viewport()->geometry().top() >=
                grid.SearchPanel()->height());

        QTest::keyClicks(edit, QStringLiteral("ALP"));
        QCOMPARE(grid.currentIndex().row(), 0);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(grid.currentIndex().row(), 3);
        QCOMPARE(table.RecNo(), 3);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(grid.currentIndex().row(), 0);
        QVERIFY(!grid.FindNext(QStringLiteral("zeta")));
        QCOMPARE(grid.currentIndex().row(), 0);

        grid.SetSearchPanelFilters(true);
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("alp"));
        QCOMPARE(ColumnTexts(grid, 1), QStringList({"Alpha", "alphabet"}));
        QVERIFY(!table.Filtered());
        QCOMPARE(table.RecordCount(), 4);
        edit->setText(QStringLiteral("zeta"));
        QCOMPARE(grid.model()->rowCount(), 0);
        QVERIFY(grid.EmptyDataShown());

        QTest::keyClick(edit, Qt::Key_Escape);
        QVERIFY(!grid.SearchPanelShown());
        QCOMPARE(grid.model()->rowCount(), 4);
    }

    // The find dialog (Ctrl+Shift+F) finds the next row from the current
    // one, honours "Match case", and says when nothing is found.
    void findDialogFindsNext() {
        TMemTable table;
        Fill(table);
        TDataGrid grid;
        grid.SetDataSource(&table, ThreeColumns());
        grid.resize(500, 300);
        grid.show();
        grid.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&grid));
        grid.selectRow(0);
        grid.setFocus();

        QTest::keyClick(&grid, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        TGridFindDialog* dialog = grid.FindDialog();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        dialog->FindText->setText(QStringLiteral("t"));
        QTest::mouseClick(dialog->FindNext, Qt::LeftButton);
        QCOMPARE(grid.currentIndex().row(), 1); // beta / two
        QTest::mouseClick(dialog->FindNext, Qt::LeftButton);
        QCOMPARE(grid.currentIndex().row(), 2); // three
        QCOMPARE(dialog->Status->text(), QString());

        dialog->FindText->setText(QStringLiteral("ALPHA"));
        dialog->MatchCase->setChecked(true);
        QTest::mouseClick(dialog->FindNext, Qt::LeftButton);
        QCOMPARE(grid.currentIndex().row(), 2);
        QVERIFY(dialog->Status->text().contains("not found"));
        dialog->MatchCase->setChecked(false);
        QTest::mouseClick(dialog->FindNext, Qt::LeftButton);
        QCOMPARE(grid.currentIndex().row(), 3);
        dialog->close();
    }

    // With TitleClickSorts a title click sorts the table on that column,
    // ascending, then descending, and the marker shows it; without it a
    // click leaves the order. A sort made elsewhere is marked too.
    void titleClickSorts() {
        TMemTable table;
        Fill(table);
        TDataGrid grid;
        grid.SetDataSource(&table, ThreeColumns());
        grid.resize(500, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QHeaderView* header = grid.horizontalHeader();

        ClickTitle(grid, 0);
        QCOMPARE(table.SortFields(), QStringList());
        QCOMPARE(ColumnTexts(grid, 0), QStringList({"2", "3", "1", "4"}));

        grid.SetTitleClickSorts(true);
        ClickTitle(grid, 0);
        QCOMPARE(table.SortFields(), QStringList({"ID"}));
        QCOMPARE(ColumnTexts(grid, 0), QStringList({"1", "2", "3", "4"}));
        QCOMPARE(header->sortIndicatorSection(), 0);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);

        ClickTitle(grid, 0);
        QCOMPARE(ColumnTexts(grid, 0), QStringList({"4", "3", "2", "1"}));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);

        ClickTitle(grid, 1);
        QCOMPARE(ColumnTexts(grid, 1), QStringList({"Alpha", "alphabet", "beta", "Gamma"}));
        QCOMPARE(header->sortIndicatorSection(), 1);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);

        table.SortOnFields({QStringLiteral("NOTES"), QStringLiteral("ID")});
        QCOMPARE(header->sortIndicatorSection(), 2);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        table.Close();
        QCOMPARE(header->sortIndicatorSection(), -1);
    }

    // The layout file keeps the window's keys, the column order, and every
    // column's properties; restoring into a grid whose table opens later
    // brings back order, widths and visibility; other sections stay.
    void layoutStoreRoundTrip() {
        QTemporaryDir dir;
        const QString fileName = dir.path() + "/gui.ini";
        {
            QFile file(fileName);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Other]\nKey=kept value, with comma\n\n[MainGrid]\nStale=1\n");
        }
        TMemTable table;
        Fill(table);
        QMainWindow first;
        auto* grid = new TDataGrid(&first);
        grid->setObjectName(QStringLiteral("DBGridEh"));
        grid->SetAutoFitColWidths(true);
        first.setCentralWidget(grid);
        grid->SetDataSource(&table, ThreeColumns());
        first.resize(700, 400);
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));

        QVector<TGridColumn> columns = grid->Columns();
        columns[0].Alignment = Qt::AlignRight | Qt::AlignVCenter;
        columns[0].AlwaysShowEditButton = true;
        columns[0].AutoDropDown = true;
        columns[0].ButtonStyle = TColumnButtonStyle::cbsEllipsis;
        columns[0].Color = QColor(10, 20, 30);
        columns[0].Font = QFont(QStringLiteral("DejaVu Sans"), 13, QFont::Bold);
        columns[0].MinWidth = 40;
        columns[0].MaxWidth = 400;
        columns[1].WordWrap = true;
        columns[2].AutoFitColWidth = false;
        grid->SetColumns(columns);
        grid->horizontalHeader()->moveSection(2, 0); // Notes first
        grid->horizontalHeader()->resizeSection(1, 250);
        grid->SetColumnVisible(0, false);
        const QVector<TGridColumn> saved = grid->Columns();
        QCOMPARE(grid->ColumnOrder(), QVector<int>({2, 0, 1}));
        TLayoutStore(fileName, QStringLiteral("MainGrid")).Save(first, *grid);

        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.startsWith("[Other]\nKey=kept value, with comma\n"));
        QVERIFY(!text.contains("Stale"));
        for (const QString& line :
             {QStringLiteral("<P>.Width=%1").arg(first.width()),
              QStringLiteral("DBGridEh.<P>.Columns.ColumnsIndex=1,2,0"),
              QStringLiteral("DBGridEh.<P>.Columns.<Item1>=ID"),
              QStringLiteral("DBGridEh.<P>.Columns.<Item1>.Alignment=taRightJustify"),
              QStringLiteral("DBGridEh.<P>.Columns.<Item1>.Color=$001E140A"),
              QStringLiteral("DBGridEh.<P>.Columns.<Item1>.Visible=False"),
              QStringLiteral("DBGridEh.<P>.Columns.<Item1>.ButtonStyle=cbsEllipsis"),
              QStringLiteral("DBGridEh.<P>.Columns.<Item3>.Width=%1").arg(saved.at(2).Width)})
            QVERIFY2(text.contains("\n" + line + "\n"), qPrintable(line));
        for (const char* property :
             {"Alignment", "AlwaysShowEditButton", "AutoDropDown", "AutoFitColWidth", "ButtonStyle",
              "Color", "Font", "MaxWidth", "MinWidth", "Visible", "Width", "WordWrap"})
            for (int item = 1; item <= 3; ++item)
                QVERIFY(text.contains(
                    QStringLiteral("\nDBGridEh.<P>.Columns.<Item%1>.%2=").arg(item).arg(property)));

        // A second window whose table has no fields yet, as the journal's
        // before a collection opens.
        TMemTable later;
        QMainWindow second;
        auto* restored = new TDataGrid(&second);
        restored->setObjectName(QStringLiteral("DBGridEh"));
        restored->SetAutoFitColWidths(true);
        second.setCentralWidget(restored);
        restored->SetDataSource(&later, ThreeColumns());
        second.resize(300, 200);
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        TLayoutStore(fileName, QStringLiteral("MainGrid")).Restore(second, *restored);
        QTRY_COMPARE(second.size(), first.size());
        Fill(later);
        QCoreApplication::processEvents();
        QCOMPARE(restored->ColumnOrder(), QVector<int>({2, 0, 1}));
        const QVector<TGridColumn> back = restored->Columns();
        for (int item = 0; item < 3; ++item) {
            QVERIFY2(qAbs(back.at(item).Width - saved.at(item).Width) <= 1,
                     qPrintable(QString::number(item)));
            TGridColumn a = back.at(item), b = saved.at(item);
            a.Width = b.Width = 0;
            QVERIFY2(a == b, qPrintable(QString::number(item)));
        }
        QHeaderView* header = restored->horizontalHeader();
        QVERIFY(header->isSectionHidden(0));
        QCOMPARE(header->visualIndex(2), 0);
        QCOMPARE(header->visualIndex(1) > header->visualIndex(2), true);
        QCOMPARE(header->sectionSize(2), saved.at(2).Width);
    }

    // A file without the section leaves the layout as built.
    void layoutWithoutSectionChangesNothing() {
        QTemporaryDir dir;
        const QString fileName = dir.path() + "/gui.ini";
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Elsewhere]\nDBGridEh.<P>.Columns.<Item1>.Visible=False\n<P>.Width=90\n");
        file.close();
        TMemTable table;
        Fill(table);
        QMainWindow window;
        auto* grid = new TDataGrid(&window);
        grid->setObjectName(QStringLiteral("DBGridEh"));
        window.setCentralWidget(grid);
        grid->SetDataSource(&table, ThreeColumns());
        window.resize(500, 300);
        const QVector<TGridColumn> before = grid->Columns();
        TLayoutStore(fileName, QStringLiteral("MainGrid")).Restore(window, *grid);
        QCOMPARE(window.size(), QSize(500, 300));
        QVERIFY(grid->Columns() == before);
        QCOMPARE(grid->ColumnOrder(), QVector<int>({0, 1, 2}));
    }

    // "NO DATA" stands for a closed or empty table and is drawn; the busy
    // notice replaces it while work runs.
    void emptyTextAndBusyNotice() {
        TMemTable table;
        DefineFields(table);
        TDataGrid grid;
        grid.SetDataSource(&table, ThreeColumns());
        grid.resize(500, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(grid.EmptyDataText(), QStringLiteral("NO DATA"));
        QVERIFY(grid.EmptyDataShown()); // closed

        const QImage blank = [&] {
            QImage image(grid.viewport()->size(), QImage::Format_ARGB32);
            image.fill(grid.palette().color(QPalette::Base));
            return image;
        }();
        const auto drawn = [&] {
            const QImage image =
                grid.viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            const QRect centre(image.width() / 2 - 60, image.height() / 2 - 10, 120, 20);
            return image.copy(centre) != blank.copy(centre);
        };
        QVERIFY(drawn());

        grid.Show(QStringLiteral("Loading..."));
        QVERIFY(grid.IsBusy());
        QCOMPARE(grid.BusyCaption(), QStringLiteral("Loading..."));
        QVERIFY(!grid.EmptyDataShown());
        grid.Hide();
        QVERIFY(!grid.IsBusy());
        QVERIFY(grid.EmptyDataShown());

        table.Open(); // open, empty
        QVERIFY(grid.EmptyDataShown());
        QVERIFY(drawn());
        table.Close();
        Fill(table);
        QVERIFY(!grid.EmptyDataShown());
        table.EmptyTable();
        QVERIFY(grid.EmptyDataShown());
    }
};

VENDRA_REGISTER_TEST(TDataGridTest)
#include "tst_datagrid.moc"
