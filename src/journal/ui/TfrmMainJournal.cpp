// The main window's journal: its grid, reloading and sorting.
#include "app/TfrmMain.h"

#include "collection/TCollection.h"
#include "widgets/grid/TDataGrid.h"
#include "platform/os/TDialogs.h"
#include "platform/sql/TDatabase.h"

#include <QAction>
#include <QMenu>

// Wires up the grid, its context menu and the toolbar actions. A second call would connect every
// action again, and each handler would then run twice.
void TfrmMain::ConfigureJournalGrid() {
    const Qt::Alignment centred = Qt::AlignCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    FGrid->SetDataSource(&FJournal.Table(),
                         {{QStringLiteral("CHART_NUMBER"), QStringLiteral("Chart No"), 104, centred, false, true},
                          {QStringLiteral("FOLIO_FULLNUMBER"), QStringLiteral("Folio No"), 56, centred, false, true},
                          {QStringLiteral("EDITION_YEAR"), QStringLiteral("Edition year"), 66, centred, false, true},
                          {QStringLiteral("ISSUE_YEAR"), QStringLiteral("NtM Year"), 72, centred, false, true},
                          {QStringLiteral("CORRECTED_TO"), QStringLiteral("Corrected to"), 101, centred, false, true},
                          {QStringLiteral("NOTES_LIST"), QStringLiteral("Notes"), 267, left, true, true},
                          {QStringLiteral("CHART_CAPTION"), QStringLiteral("Chart title"), 193, left, false, false},
                          {QStringLiteral("FOLIO_CAPTION"), QStringLiteral("Folio title"), 199, left, false, false},
                          {QStringLiteral("ON_BOARD"), QStringLiteral("On board"), 80, centred, false, false},
                          {QStringLiteral("CHART_PUBLISHED"), QStringLiteral("Published"), 80, centred, false, false}});
    // The colour is asked for each row and follows the journal's state for that row, so it stays
    // right after sorting and reloading without being set again.
    FGrid->SetRowColor([this](int row) {
        const TRgb rgb = TJournalStates::ColorOf(FJournal.StateOf(row));
        return QColor(rgb.Red, rgb.Green, rgb.Blue);
    });
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->SetAutoFitColWidths(true);
    PopupMenu = new QMenu(FGrid);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    ppCorrectedTo = PopupMenu->addAction(QStringLiteral("Corrected to..."));
    ppCorrectedTo->setObjectName(QStringLiteral("ppCorrectedTo"));
    connect(ppCorrectedTo, &QAction::triggered, this, &TfrmMain::ppCorrectedToClick);
    FGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right click outside the rows shows no menu. On a row it first selects that row, so
    // ppCorrectedToClick acts on the row clicked, not on the one selected before.
    connect(FGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        const QModelIndex index = FGrid->indexAt(point);
        if (!index.isValid())
            return;
        FGrid->selectRow(index.row());
        PopupMenu->popup(FGrid->viewport()->mapToGlobal(point));
    });
    connect(tbPeriod, &QAction::triggered, this, &TfrmMain::tbPeriodClick);
    connect(tbAutoCorr, &QAction::triggered, this, &TfrmMain::tbAutoCorrClick);
    // tbOrderByChart and tbOrderByFolio share OrderByClick, which tells them apart by sender.
    connect(tbOrderByChart, &QAction::triggered, this, &TfrmMain::OrderByClick);
    // The journal's filter, printing and saving are not in this build yet;
    // their buttons say so and leave the view as it was.
    for (QAction* pending : {tbFilterOn, tbFilterOff, tbPrint, tbSaveAs})
        connect(pending, &QAction::triggered, this, [this, pending] {
            // The view is brought in line before the message is shown.
            UpdateView();
            TDialogs::Current().MessageDlg(
                QStringLiteral("\"%1\" is not available in this version.").arg(pending->toolTip()),
                TMsgDlgType::mtInformation, mbOK);
        });
    connect(tbOrderByFolio, &QAction::triggered, this, &TfrmMain::OrderByClick);
}

// Reloads for the open collection, the current admiralty and the period;
// the window is brought in line in every case.
void TfrmMain::RefreshJournal() {
    // The destructor runs on every way out, the early return and a throw from Refresh included, so
    // UpdateView always runs. Being declared first, it runs after the busy scope below has ended.
    struct Finally {
        TfrmMain* Window;
        ~Finally() { Window->UpdateView(); }
    } finally{this};
    // When not connected, the journal keeps whatever it held and is not closed.
    if (!FDatabase->Connected())
        return;
    // Closed before reloading, so no stale rows remain if Refresh fails.
    FJournal.Close();
    TBusyScope busy(FGrid, QStringLiteral("Loading..."));
    FJournal.Refresh(*FDatabase, FCollection->Id(), GetAdmiralty(), *FPeriod, FOrderBy);
    // Row heights are refitted after every reload, as after every sort.
    FGrid->FitRows();
}

void TfrmMain::OrderByClick() {
    // Any sender other than tbOrderByFolio, a direct call without a sender included, sorts by
    // chart.
    FOrderBy = sender() == tbOrderByFolio ? TOrderBy::obFolio : TOrderBy::obChart;
    // Only the loaded rows are sorted; nothing is reloaded. FOrderBy is kept, so the next
    // RefreshJournal loads in the same order.
    FJournal.Sort(FOrderBy);
    FGrid->FitRows();
    UpdateView();
}
