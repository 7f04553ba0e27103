// The main window's corrected-to commands.
#include "app/TfrmMain.h"

#include "collection/TCollection.h"
#include "journal/TCorrectedTo.h"
#include "journal/ui/TfmNoteSelect.h"
#include "widgets/grid/TDataGrid.h"
#include "platform/os/TDialogs.h"
#include "base/TFormat.h"

// The change is made in the journal's table, the rows the grid shows.
void TfrmMain::SetCorrectedToInView(const QString& chart, const QString& text) {
    TCorrectedTo::SetCorrectedToInView(FJournal.Table(), chart, text);
}

void TfrmMain::ppCorrectedToClick() {
    TMemTable& journal = FJournal.Table();
    // Acts on the journal's current record, which the context menu has just made the clicked row.
    // Without a current record nothing happens.
    if (!journal.Active() || journal.RecordCount() == 0 || journal.RecNo() < 0)
        return;
    const QString chart = journal.AsString(QStringLiteral("CHART_ID")).left(20);
    const QDate onBoard = journal.Value(QStringLiteral("ON_BOARD")).toDate();
    // A non-empty refusal stops the command before the dialog opens.
    const QString refusal = TCorrectedTo::Refusal(onBoard, journal.Value(QStringLiteral("CHART_PUBLISHED")).toDate());
    if (!refusal.isEmpty()) {
        TDialogs::Current().MessageDlg(refusal, TMsgDlgType::mtWarning, mbOK);
        return;
    }
    TfmNoteSelect dialog(this, FDatabase, FCollection->Id(), chart,
                         onBoard.isValid() ? onBoard.startOfDay() : QDateTime());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // With no notice listed there is nothing to mark the chart to; an empty
    // correction is not written.
    if (dialog.CorrectedTo().isEmpty()) {
        TDialogs::Current().MessageDlg(QStringLiteral("There is no note to correct the chart to. Nothing is changed."),
                                       TMsgDlgType::mtInformation, mbOK);
        return;
    }
    // The busy scope lasts until the function returns, so it covers MarkChart.
    TBusyScope busy(FGrid, QStringLiteral("UPDATING..."));
    TCorrectedTo::MarkChart(*FDatabase, dialog.CollectionRef(), dialog.CorrectedTo(), &journal, chart, dialog.Note());
}

void TfrmMain::tbAutoCorrClick() {
    // The busy scope stays up through the counting, the confirmation and the correction, and ends
    // at return.
    TBusyScope busy(FGrid, QStringLiteral("PROCESSING..."));
    const QStringList charts = TCorrectedTo::ChartsToCorrect(FJournal.Table());
    // Only an OK answer goes on; the count may be zero.
    if (TDialogs::Current().MessageDlg(
            TFormat::Format(QStringLiteral("There are %d charts will be corrected. Confirm?"), {charts.size()}),
            TMsgDlgType::mtConfirmation, mbOK | mbCancel) != mrOk)
        return;
    TCorrectedTo::AutoCorrect(*FDatabase, FCollection->Id(), charts, &FJournal.Table());
}
