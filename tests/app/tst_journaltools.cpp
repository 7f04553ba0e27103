// The journal's toolbar commands for the filter, printing and "Save as...",
// run in the main window as the officer runs them.

#include "TJournalWindowFixture.h"
#include "TMainWindowParts.h"
#include "TScriptedDialogs.h"
#include "TTestFiles.h"
#include "TTestRegistry.h"

#include "app/TfrmMain.h"
#include "collection/TJournalFilter.h"
#include "collection/ui/TfmFilter.h"
#include "journal/ui/TJournalCommands.h"
#include "widgets/grid/TDataGrid.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Collection "A": charts C1 and C2 in folio 1, C3 in folio 2, a notice for
// each in week 3 of 2016.
void Seed(TJournalWindowFixture& fixture) {
    TJournalFixture& journal = fixture.Journal;
    const QString f1 = journal.AddFolio(1);
    const QString f2 = journal.AddFolio(2);
    for (const auto& [number, folio] : QList<std::pair<int, QString>>{{1, f1}, {2, f1}, {3, f2}}) {
        const QString chart = journal.AddChart(number, folio);
        journal.AddEdition(chart, QDate(2010, 1, 4));
        journal.AddNotice(2016, 3, QStringLiteral("%1").arg(100 + number), {chart});
    }
    journal.Import();
    for (int number = 1; number <= 3; ++number)
        journal.OnBoard("A", QStringLiteral("C%1").arg(number),
                        QStringLiteral("E%1-20100104").arg(number));
}

std::unique_ptr<TfrmMain> OpenWindow(TJournalWindowFixture& fixture) {
    Seed(fixture);
    auto w = fixture.Connected();
    w->show();
    w->Period().From().SetTimePoint(1, 2016);
    w->Period().To().SetTimePoint(5, 2016);
    OpenCollection(*w);
    return w;
}

QStringList Charts(TfrmMain& w) {
    QStringList charts;
    for (const QString& row : JournalRows(w))
        charts << row.section('|', 0, 0);
    return charts;
}

// Runs the filter dialog: fills it from the text and presses OK (or
// Cancel).
void RunFilterDialog(TfrmMain& w, const QString& text, bool ok = true) {
    TModalScript script({[&](QDialog* dialog) {
        auto* filter = qobject_cast<TfmFilter*>(dialog);
        if (!filter)
            return;
        filter->Data().Clear();
        filter->SetFilter(text);
        (ok ? filter->OkBtn : filter->CancelBtn)->click();
    }});
    Action(w, "tbFilterOn")->trigger();
    QVERIFY2(script.Unexpected.isEmpty(), qPrintable(script.Unexpected.join("; ")));
    QCOMPARE(script.Left(), 0);
}

void VerifyFilter(TfrmMain& w, const QString& text, bool on) {
    QCOMPARE(w.Journal().Table().Filter(), text);
    QCOMPARE(w.Journal().Table().Filtered(), on);
    QCOMPARE(Action(w, "tbFilterOn")->isChecked(), on);
    QCOMPARE(Action(w, "tbFilterOff")->isChecked(), !on);
}

// Collection "B": 80 charts in two folios, each with one to seventeen
// notices in 2016, so that the notes wrap to different heights and the
// journal runs far below the window's bottom edge.
std::unique_ptr<TfrmMain> OpenLongJournal(TJournalWindowFixture& fixture) {
    TJournalFixture& journal = fixture.Journal;
    const QString folios[] = {journal.AddFolio(1), journal.AddFolio(2)};
    for (int number = 1; number <= 80; ++number) {
        const QString chart = journal.AddChart(number, folios[number % 2]);
        journal.AddEdition(chart, QDate(2010, 1, 4));
        for (int notice = 0; notice <= (number % 5) * 4; ++notice)
            journal.AddNotice(2016, 1 + notice % 40, QStringLiteral("%1").arg(1000 + notice),
                              {chart});
    }
    journal.Import();
    for (int number = 1; number <= 80; ++number)
        journal.OnBoard("B", QStringLiteral("C%1").arg(number),
                        QStringLiteral("E%1-20100104").arg(number));
    auto w = fixture.Connected();
    w->resize(900, 500);
    w->show();
    w->Period().From().SetTimePoint(1, 2016);
    w->Period().To().SetTimePoint(53, 2016);
    OpenCollection(*w);
    return w;
}

// The rows in view are fitted to their notes, with the texts of the journal
// rows they show; the rows below keep the default height.
void VerifyRowHeights(TfrmMain& w) {
    TDataGrid& grid = w.Grid();
    QCoreApplication::processEvents();
    const TMemTable& table = w.Journal().Table();
    const int notes = table.FieldIndex(QStringLiteral("NOTES_LIST"));
    int shown = 0;
    QSet<int> heights;
    for (int row = 0; row < grid.model()->rowCount(); ++row) {
        if (grid.rowViewportPosition(row) < grid.viewport()->height()) {
            ++shown;
            QVERIFY2(grid.RowFitted(row), qPrintable(QString::number(row)));
            const QAbstractItemView& view = grid;
            const int fitted =
                std::max(view.sizeHintForRow(row), grid.verticalHeader()->sectionSizeHint(row));
            QCOMPARE(grid.rowHeight(row), fitted);
            heights << fitted;
            const QModelIndex cell = grid.model()->index(row, notes);
            QCOMPARE(cell.data().toString(),
                     table.RecordValue(grid.RecordOf(row), notes).toString());
        } else {
            QVERIFY2(!grid.RowFitted(row), qPrintable(QString::number(row)));
            QCOMPARE(grid.rowHeight(row), grid.verticalHeader()->defaultSectionSize());
        }
    }
    QVERIFY2(shown > 3 && shown < 60, qPrintable(QString::number(shown)));
    QVERIFY2(heights.size() >= 2, "the notes wrap to different heights");
}
} // namespace

class TJournalToolsTest : public QObject {
    Q_OBJECT

  private slots:
    // Reloading and sorting fit the heights of the rows in view, not those of
    // every row.
    void rowHeightsFitTheRowsInView() {
        TJournalWindowFixture fixture;
        auto w = OpenLongJournal(fixture);
        QCOMPARE(w->Journal().Table().RecordCount(), 80);
        VerifyRowHeights(*w);
        w->RefreshJournal();
        VerifyRowHeights(*w);
        Action(*w, "tbOrderByFolio")->trigger();
        QCOMPARE(w->OrderBy(), TOrderBy::obFolio);
        VerifyRowHeights(*w);
    }

    // OK puts the dialog's text on the journal; Cancel and "Off all
    // filters" behave as the buttons say; a new period keeps the filter and
    // closing the collection drops it.
    void filterOnAndOff() {
        TJournalWindowFixture fixture;
        auto w = OpenWindow(fixture);
        QCOMPARE(Charts(*w), QStringList({"C1", "C2", "C3"}));
        VerifyFilter(*w, QString(), false);

        RunFilterDialog(*w, "(FOLIO_ID in ('F1'))");
        VerifyFilter(*w, "(FOLIO_ID in ('F1'))", true);
        QCOMPARE(Charts(*w), QStringList({"C1", "C2"}));

        RunFilterDialog(*w, "(CHART_ID in ('C3'))", false);
        VerifyFilter(*w, "(FOLIO_ID in ('F1'))", true);

        w->RefreshJournal();
        VerifyFilter(*w, "(FOLIO_ID in ('F1'))", true);
        QCOMPARE(Charts(*w), QStringList({"C1", "C2"}));

        Action(*w, "tbFilterOff")->trigger();
        VerifyFilter(*w, QString(), false);
        QCOMPARE(Charts(*w), QStringList({"C1", "C2", "C3"}));

        RunFilterDialog(*w, QString());
        VerifyFilter(*w, QString(), true);
        QCOMPARE(Charts(*w), QStringList({"C1", "C2", "C3"}));

        RunFilterDialog(*w, "(FOLIO_ID in ('F1')) and (CHART_ID in ('C3'))");
        QCOMPARE(Charts(*w), QStringList());
        Action(*w, "mmCloseCollection")->trigger();
        QCOMPARE(w->Journal().Table().Filter(), QString());
        QVERIFY(!w->Journal().Table().Filtered());
    }

    // The dialog opens on the journal's filter: the chosen lists and the box
    // come back from the text.
    void filterDialogShowsTheCurrentFilter() {
        TJournalWindowFixture fixture;
        auto w = OpenWindow(fixture);
        RunFilterDialog(*w, "(FOLIO_ID in ('F2')) and (CHART_PUBLISHED>=ON_BOARD)");
        QString seen;
        bool ticked = false;
        TModalScript script({[&](QDialog* dialog) {
            auto* filter = qobject_cast<TfmFilter*>(dialog);
            if (!filter)
                return;
            seen = filter->GetFilter();
            ticked = filter->cbHideInvalid->isChecked();
            filter->CancelBtn->click();
        }});
        Action(*w, "tbFilterOn")->trigger();
        QCOMPARE(seen, QStringLiteral("(FOLIO_ID in ('F2')) and (CHART_PUBLISHED>=ON_BOARD)"));
        QVERIFY(ticked);
    }

    // The header names the filter's folios; the preview opens in landscape
    // and closing it prints nothing.
    void printPreview() {
        TJournalWindowFixture fixture;
        auto w = OpenWindow(fixture);
        RunFilterDialog(*w, "(FOLIO_ID in ('F2', 'F1'))");
        const QStringList header = Commands<TJournalCommands>(*w).PrintHeaderLines();
        QCOMPARE(header.value(0), QStringLiteral("Collection: Collection A"));
        QCOMPARE(header.value(1), QStringLiteral("Admiralty: Admiralty GB"));
        QCOMPARE(header.value(2), QStringLiteral("Period: form 1/2016 to 5/2016"));
        QCOMPARE(header.value(4), QStringLiteral("Folios: 1, 2"));
        QCOMPARE(header.value(6), QStringLiteral("Sort by: Chart No"));

        bool landscape = false;
        TModalScript script({[&](QDialog* dialog) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(dialog);
            if (!preview)
                return;
            landscape = preview->printer()->pageLayout().orientation() == QPageLayout::Landscape;
            preview->reject();
        }});
        Action(*w, "tbPrint")->trigger();
        QVERIFY2(script.Unexpected.isEmpty(), qPrintable(script.Unexpected.join("; ")));
        QCOMPARE(script.Left(), 0);
        QVERIFY(landscape);
    }

    // "Save as..." writes the rows the filter lets through in the chosen
    // entry's format, adding its extension; Cancel writes nothing.
    void saveAs() {
        TJournalWindowFixture fixture;
        auto w = OpenWindow(fixture);
        RunFilterDialog(*w, "(FOLIO_ID in ('F1'))");
        QTemporaryDir dir;
        TScriptedDialogs dialogs;
        dialogs.FileNames << dir.filePath("journal.TXT") << dir.filePath("journal");
        dialogs.FilterIndexes << 5 << 1;
        Commands<TJournalCommands>(*w).tbSaveAsClick();
        Commands<TJournalCommands>(*w).tbSaveAsClick();
        Commands<TJournalCommands>(*w).tbSaveAsClick(); // cancelled
        QCOMPARE(dialogs.FileDialogTitles, QStringList(3, "Save as..."));
        QVERIFY(dialogs.FileDialogFilters.first().startsWith("Excel files (*.xls)|*.xls|Ole"));

        const QStringList lines =
            QString::fromUtf8(ReadAll(dir.filePath("journal.TXT"))).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0).section('\t', 0, 1), QStringLiteral("Chart No\tFolio No"));
        QCOMPARE(lines.at(1).section('\t', 0, 1), QStringLiteral("1\t1"));
        QCOMPARE(lines.at(2).section('\t', 0, 1), QStringLiteral("2\t1"));
        QVERIFY(ReadAll(dir.filePath("journal.xls")).startsWith("\xD0\xCF\x11\xE0"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }

    // Hidden columns stay out of the file; a moved column keeps its place.
    void saveAsFollowsTheGridColumns() {
        TJournalWindowFixture fixture;
        auto w = OpenWindow(fixture);
        TDataGrid& grid = w->Grid();
        grid.SetColumnVisible(1, false);
        QVector<int> order = grid.ColumnOrder();
        order.move(order.indexOf(3), 0);
        grid.SetColumnOrder(order);
        const TExportTable sheet = Commands<TJournalCommands>(*w).Sheet();
        QStringList titles;
        for (const TExportTable::TColumn& column : sheet.Columns)
            titles << column.Title;
        QCOMPARE(titles,
                 QStringList({"NtM Year", "Chart No", "Edition year", "Corrected to", "Notes"}));
        QCOMPARE(sheet.Rows.size(), 3);
    }
};

VENDRA_REGISTER_TEST(TJournalToolsTest)
#include "tst_journaltools.moc"
