/*
 * Connects the journal grid to its commands: it sets the grid's columns and row colours, builds
 * the pop-up menu and toolbar actions, and runs each command against the database, journal table,
 * period and order held by reference in TContext. Commands that change what the grid shows end
 * with the UpdateView callback. The Admiralty callback supplies the admiralty for reloading,
 * filtering and printing. FillToolBar must run before UpdateActions, which uses the toolbar
 * actions it creates.
 */
#include "journal/ui/TJournalCommands.h"

#include "base/TFormat.h"
#include "collection/TCollection.h"
#include "collection/TPeriod.h"
#include "collection/ui/TPeriodPickerDlg.h"
#include "collection/ui/TfmFilter.h"
#include "journal/TCorrectedTo.h"
#include "journal/TJournal.h"
#include "journal/TJournalColumns.h"
#include "journal/TJournalPrintHeader.h"
#include "journal/TJournalSheet.h"
#include "journal/TSaveAsFormats.h"
#include "journal/ui/TGridPrintPreview.h"
#include "journal/ui/TfmChartRecord.h"
#include "journal/ui/TfmNoteSelect.h"
#include "platform/os/TDialogs.h"
#include "platform/sql/TDatabase.h"
#include "widgets/grid/TDataGrid.h"
#include "widgets/print/TGridPrinter.h"
#include "widgets/toolbar/TToolbarIcons.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

// The grid is bound to the journal table before the pop-up menu is built, since the menu's enabled
// state reads that table.
TJournalCommands::TJournalCommands(const TContext& context, QObject* parent)
    : QObject(parent), FContext(context) {
    setObjectName(QStringLiteral("JournalCommands"));
    ConfigureJournalGrid();
    CreatePopupMenu();
}

void TJournalCommands::FillToolBar(QToolBar& toolBar) {
    // Each action is owned by this object and stored through the reference, so the tb members are
    // set only here; picture is the icon's index in TToolbarIcons.
    auto add = [this, &toolBar](QAction*& action, const char* name, const QString& hint,
                                int picture, bool checkable) {
        action = new QAction(TToolbarIcons::Icon(picture), hint, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(hint);
        action->setCheckable(checkable);
        toolBar.addAction(action);
        // The fixed button size applies only where the toolbar made a widget for the action.
        if (QWidget* button = toolBar.widgetForAction(action))
            button->setFixedSize(39, 38);
    };
    add(tbPeriod, "tbPeriod", QStringLiteral("Select notes period"), 0, false);
    add(tbFilterOn, "tbFilterOn", QStringLiteral("Set filters"), 1, true);
    add(tbFilterOff, "tbFilterOff", QStringLiteral("Off all filters"), 2, true);
    add(tbAutoCorr, "tbAutoCorr", QStringLiteral("Set all charts corrected"), 7, false);
    add(tbPrint, "tbPrint", QStringLiteral("Print"), 3, false);
    add(tbSaveAs, "tbSaveAs", QStringLiteral("Save as..."), 6, false);
    add(tbOrderByChart, "tbOrderByChart", QStringLiteral("Sort by chart number"), 4, true);
    add(tbOrderByFolio, "tbOrderByFolio", QStringLiteral("Sort by folio number"), 5, true);

    connect(tbPeriod, &QAction::triggered, this, &TJournalCommands::tbPeriodClick);
    connect(tbAutoCorr, &QAction::triggered, this, &TJournalCommands::tbAutoCorrClick);
    // Both sort actions share one slot, which tells them apart by sender.
    connect(tbOrderByChart, &QAction::triggered, this, &TJournalCommands::OrderByClick);
    connect(tbOrderByFolio, &QAction::triggered, this, &TJournalCommands::OrderByClick);
    connect(tbFilterOn, &QAction::triggered, this, &TJournalCommands::tbFilterOnClick);
    connect(tbFilterOff, &QAction::triggered, this, &TJournalCommands::tbFilterOffClick);
    connect(tbPrint, &QAction::triggered, this, &TJournalCommands::tbPrintClick);
    connect(tbSaveAs, &QAction::triggered, this, &TJournalCommands::tbSaveAsClick);
}

void TJournalCommands::UpdateActions(bool journalOpen, bool collectionOpen) {
    const bool filtered = FContext.Journal.Table().Filtered();
    // Sort buttons show as pressed only while both journal and collection are open; tbAutoCorr is
    // not in the enabled list and keeps its state.
    const bool sorted = journalOpen && collectionOpen;
    tbFilterOn->setChecked(journalOpen && filtered);
    tbFilterOff->setChecked(journalOpen && !filtered);
    tbOrderByChart->setChecked(sorted && FContext.OrderBy == TOrderBy::obChart);
    tbOrderByFolio->setChecked(sorted && FContext.OrderBy == TOrderBy::obFolio);
    for (QAction* button :
         {tbPeriod, tbFilterOn, tbFilterOff, tbPrint, tbSaveAs, tbOrderByChart, tbOrderByFolio})
        button->setEnabled(journalOpen);
}

void TJournalCommands::ConfigureJournalGrid() {
    TDataGrid& grid = FContext.Grid;
    QVector<TGridColumn> columns;
    for (const TJournalColumn& column : TJournalColumns::Defaults())
        columns << TGridColumn(column.FieldName, column.Title, column.Width, column.Alignment,
                               column.WordWrap, column.Visible);
    grid.SetDataSource(&FContext.Journal.Table(), columns);
    // Each row's colour comes from the state the journal gives that row, turned into a QColor.
    grid.SetRowColor([this](int row) {
        const TRgb rgb = TJournalStates::ColorOf(FContext.Journal.StateOf(row));
        return QColor(rgb.Red, rgb.Green, rgb.Blue);
    });
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid.SetAutoFitColWidths(true);
}

void TJournalCommands::CreatePopupMenu() {
    TDataGrid& grid = FContext.Grid;
    PopupMenu = new QMenu(&grid);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    ppCorrectedTo = PopupMenu->addAction(QStringLiteral("Corrected to..."));
    ppCorrectedTo->setObjectName(QStringLiteral("ppCorrectedTo"));
    connect(ppCorrectedTo, &QAction::triggered, this, &TJournalCommands::ppCorrectedToClick);
    ppChartRecord = PopupMenu->addAction(QStringLiteral("Chart record..."));
    ppChartRecord->setObjectName(QStringLiteral("ppChartRecord"));
    connect(ppChartRecord, &QAction::triggered, this, &TJournalCommands::ppChartRecordClick);
    // Offered while the journal has a current row, from the menu or its key.
    const auto offer = [this] { ppChartRecord->setEnabled(HasCurrentRow()); };
    // Called once so the action starts in the right state before any signal arrives.
    offer();
    connect(PopupMenu, &QMenu::aboutToShow, this, offer);
    connect(&FContext.Journal.Table(), &TMemTable::Reset, this, offer);
    connect(&FContext.Journal.Table(), &TMemTable::CursorMoved, this, offer);
    connect(&FContext.Journal.Table(), &TMemTable::RowRemoved, this, offer);
    grid.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&grid, &QWidget::customContextMenuRequested, this, [this, &grid](const QPoint& point) {
        const QModelIndex index = grid.indexAt(point);
        // A click below the last row opens no menu; otherwise the clicked row is selected first,
        // so the commands act on it rather than on the previous current row.
        if (!index.isValid())
            return;
        grid.selectRow(index.row());
        PopupMenu->popup(grid.viewport()->mapToGlobal(point));
    });
}

void TJournalCommands::RefreshJournal() {
    // The local struct's destructor runs UpdateView on every exit, including the disconnected
    // return and an exception from Refresh. It is declared first, so it runs after the busy scope
    // below has ended.
    struct Finally {
        TJournalCommands* Commands;
        ~Finally() { Commands->FContext.UpdateView(); }
    } finally{this};
    // Without a connection the open journal is kept, not closed.
    if (!FContext.Database.Connected())
        return;
    FContext.Journal.Close();
    TBusyScope busy(&FContext.Grid, QStringLiteral("Loading..."));
    FContext.Journal.Refresh(FContext.Database, FContext.Collection.Id(), FContext.Admiralty(),
                             FContext.Period, FContext.OrderBy);
}

void TJournalCommands::OrderByClick() {
    // Any sender other than the folio action, including a direct call, selects chart order; the
    // loaded rows are re-sorted without reloading.
    FContext.OrderBy = sender() == tbOrderByFolio ? TOrderBy::obFolio : TOrderBy::obChart;
    FContext.Journal.Sort(FContext.OrderBy);
    FContext.UpdateView();
}

void TJournalCommands::tbPeriodClick() {
    // The dialog starts on the current period; Cancel leaves the period and the journal untouched,
    // while OK copies both ends and reloads.
    TPeriodPickerDlg dialog(FContext.DialogParent);
    dialog.From().Assign(FContext.Period.From());
    dialog.To().Assign(FContext.Period.To());
    if (!dialog.Execute())
        return;
    FContext.Period.From().Assign(dialog.From());
    FContext.Period.To().Assign(dialog.To());
    RefreshJournal();
}

void TJournalCommands::SetCorrectedToInView(const QString& chart, const QString& text) {
    TCorrectedTo::SetCorrectedToInView(FContext.Journal.Table(), chart, text);
}

bool TJournalCommands::HasCurrentRow() const {
    const TMemTable& journal = FContext.Journal.Table();
    // A negative RecNo counts as no current row.
    return journal.Active() && journal.RecordCount() > 0 && journal.RecNo() >= 0;
}

void TJournalCommands::ppCorrectedToClick() {
    TMemTable& journal = FContext.Journal.Table();
    if (!HasCurrentRow())
        return;
    // Chart identifiers are cut to 20 characters, the same length the notice query takes.
    const QString chart = journal.AsString(QStringLiteral("CHART_ID")).left(20);
    const QDate onBoard = journal.Value(QStringLiteral("ON_BOARD")).toDate();
    // A non-empty refusal from the on-board and published dates stops the command with a warning
    // before the notice dialog opens.
    const QString refusal =
        TCorrectedTo::Refusal(onBoard, journal.Value(QStringLiteral("CHART_PUBLISHED")).toDate());
    if (!refusal.isEmpty()) {
        TDialogs::Current().MessageDlg(refusal, TMsgDlgType::mtWarning, mbOK);
        return;
    }
    TfmNoteSelect dialog(FContext.DialogParent, &FContext.Database, FContext.Collection.Id(), chart,
                         onBoard.isValid() ? onBoard.startOfDay() : QDateTime());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // With no notice listed there is nothing to mark the chart to; an empty
    // correction is not written.
    if (dialog.CorrectedTo().isEmpty()) {
        TDialogs::Current().MessageDlg(
            QStringLiteral("There is no note to correct the chart to. Nothing is changed."),
            TMsgDlgType::mtInformation, mbOK);
        return;
    }
    // The busy indicator lasts until MarkChart returns.
    TBusyScope busy(&FContext.Grid, QStringLiteral("UPDATING..."));
    TCorrectedTo::MarkChart(FContext.Database, dialog.CollectionRef(), dialog.CorrectedTo(),
                            &journal, chart, dialog.Note());
}

// The record of the current row's chart in the open collection.
void TJournalCommands::ppChartRecordClick() {
    if (!HasCurrentRow())
        return;
    const QString chart = FContext.Journal.Table().AsString(QStringLiteral("CHART_ID")).left(20);
    // The window is shown modally and destroyed when this method returns.
    TfmChartRecord window(FContext.DialogParent, FContext.Database, FContext.Collection.Id(),
                          chart);
    window.exec();
}

void TJournalCommands::tbAutoCorrClick() {
    TBusyScope busy(&FContext.Grid, QStringLiteral("PROCESSING..."));
    const QStringList charts = TCorrectedTo::ChartsToCorrect(FContext.Journal.Table());
    // The count in the message is the number of charts found; Cancel is the default button, and
    // any answer but OK stops before anything is written.
    if (TDialogs::Current().MessageDlg(
            TFormat::Format(QStringLiteral("There are %d charts will be corrected. Confirm?"),
                            {charts.size()}),
            TMsgDlgType::mtConfirmation, mbOK | mbCancel, QString(), mbCancel) != mrOk)
        return;
    // After the confirmation the busy indicator is shown again for the update itself.
    busy.ShowAgain();
    TCorrectedTo::AutoCorrect(FContext.Database, FContext.Collection.Id(), charts,
                              &FContext.Journal.Table());
}

// The filter dialog opens on the journal's current filter; OK puts its text
// on the journal and switches filtering on, also when the text is empty.
void TJournalCommands::tbFilterOnClick() {
    // UpdateView runs through this struct also when the dialog is cancelled or throws.
    struct Finally {
        TJournalCommands* Commands;
        ~Finally() { Commands->FContext.UpdateView(); }
    } finally{this};
    TfmFilter dialog(FContext.DialogParent);
    {
        TBusyScope busy(&FContext.Grid, QStringLiteral("LOADING FILTERS..."));
        dialog.SetDataBase(&FContext.Database);
        dialog.SetCollection(FContext.Collection.Id());
        dialog.SetAdmiralty(FContext.Admiralty());
        dialog.SetFilter(FContext.Journal.Table().Filter());
    }
    if (dialog.exec() != QDialog::Accepted)
        return;
    TMemTable& journal = FContext.Journal.Table();
    journal.SetFilter(dialog.GetFilter());
    journal.SetFiltered(true);
}

void TJournalCommands::tbFilterOffClick() {
    struct Finally {
        TJournalCommands* Commands;
        ~Finally() { Commands->FContext.UpdateView(); }
    } finally{this};
    // Both the filter text and the filtering flag are cleared, so the next filter dialog opens on
    // an empty filter.
    TMemTable& journal = FContext.Journal.Table();
    journal.SetFilter(QString());
    journal.SetFiltered(false);
}

QStringList TJournalCommands::PrintHeaderLines() const {
    // The folios are worked out from the journal table together with the open collection and
    // admiralty.
    const QStringList folios =
        TJournalPrintHeader::FilterFolios(FContext.Database, FContext.Collection.Id(),
                                          FContext.Admiralty(), FContext.Journal.Table());
    return TJournalPrintHeader::Lines(FContext.Collection.Caption(), FContext.AdmiraltyCaption(),
                                      FContext.Period, folios, FContext.OrderBy);
}

TExportTable TJournalCommands::Sheet() const {
    const QVector<TGridColumn> columns = FContext.Grid.Columns();
    QVector<TJournalColumn> shown;
    // ColumnOrder lists indexes into Columns in on-screen order; hidden columns are skipped and
    // each kept one is marked visible for the sheet.
    for (int item : FContext.Grid.ColumnOrder()) {
        const TGridColumn& column = columns.at(item);
        if (column.Visible)
            shown << TJournalColumn{column.FieldName, column.Title,    column.Width,
                                    column.Alignment, column.WordWrap, true};
    }
    return TJournalSheet::Build(FContext.Journal, shown, FContext.Collection.Caption(),
                                FContext.Grid.locale());
}

// When the header cannot be built the preview still opens, without it, and
// the failure is reported afterwards.
void TJournalCommands::tbPrintClick() {
    QStringList header;
    std::exception_ptr failure;
    try {
        header = PrintHeaderLines();
    } catch (...) {
        failure = std::current_exception();
    }
    ShowPreview(header);
    if (failure)
        std::rethrow_exception(failure);
}

void TJournalCommands::ShowPreview(const QStringList& headerLines) {
    // The sheet is built anew at each call, named after the open collection and printed landscape,
    // the preview's default orientation.
    TGridPrintPreview::Show(TGridPrinter(Sheet(), headerLines), FContext.Collection.Caption(),
                            FContext.DialogParent);
}

void TJournalCommands::tbSaveAsClick() {
    const TDialogs::TSaveChoice choice = TDialogs::Current().SaveFile(
        QStringLiteral("Save as..."), QString(), QString(), TSaveAsFormats::DialogFilter());
    // An empty file name, as from a cancelled dialog, ends the command.
    if (choice.FileName.isEmpty())
        return;
    // FilterIndex is passed as the entry counted from 1, as FormatOfEntry expects; FileNameFor
    // then adds the extension, so "journal" as Rtf becomes "journal.rtf".
    const TSaveAsFormats::TFormat format = TSaveAsFormats::FormatOfEntry(choice.FilterIndex);
    TBusyScope busy(&FContext.Grid, QStringLiteral("SAVING..."));
    TSaveAsFormats::Write(Sheet(), format, TSaveAsFormats::FileNameFor(choice.FileName, format));
}
