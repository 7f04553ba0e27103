// The main window's period of weeks.
#include "app/TPeriodPickerDlg.h"
#include "app/TfrmMain.h"

// Week and year come separately from QDate, so a date in an ISO week that starts in the previous
// or following year keeps its calendar year.
void TfrmMain::GetYearAndWeekNum(const QDate& date, TWeek& week, TYear& year) {
    week = TWeek(date.weekNumber());
    year = TYear(date.year());
}

// The dialog edits copies of both ends, so a cancelled dialog leaves FPeriod unchanged; on OK both
// ends are copied back and the journal is refreshed.
void TfrmMain::tbPeriodClick() {
    TPeriodPickerDlg dialog(this);
    dialog.From().Assign(FPeriod->From());
    dialog.To().Assign(FPeriod->To());
    if (!dialog.Execute())
        return;
    FPeriod->From().Assign(dialog.From());
    FPeriod->To().Assign(dialog.To());
    RefreshJournal();
}
