// The main window's collection commands: open, close, new and delete.
#include "app/TfrmMain.h"

#include "collection/TCollection.h"
#include "collection/TCollectionRows.h"
#include "collection/ui/TfmAddCollection.h"
#include "collection/ui/TfmSelectCollection.h"
#include "base/TException.h"
#include "platform/os/TDialogs.h"

#include <QLineEdit>
#include <QPushButton>

// Opening loads the journal of the chosen collection; a cancelled choice
// leaves everything as it was.
void TfrmMain::mmOpenCollectionClick() {
    TfmSelectCollection chooser(this, FDatabase);
    if (chooser.exec() != QDialog::Accepted)
        return;
    // Only Id and Caption are copied, because the chooser and its collection are destroyed when
    // this method returns.
    FCollection->SetId(chooser.Collection().Id());
    FCollection->SetCaption(chooser.Collection().Caption());
    RefreshJournal();
}

void TfrmMain::mmCloseCollectionClick() {
    // The filter text and its switch are cleared first, so a journal opened later starts with no
    // rows hidden by this collection's filter.
    FJournal.Table().SetFilter(QString());
    FJournal.Table().SetFiltered(false);
    FJournal.Close();
    // The identity is emptied before UpdateView, so the refreshed view shows no collection.
    FCollection->SetId(QString());
    FCollection->SetCaption(QString());
    UpdateView();
}

void TfrmMain::mmNewCollectionClick() {
    // The guard refreshes the view on every exit, including the early return after Cancel and an
    // exception thrown by Add.
    struct Finally {
        TfrmMain* Window;
        ~Finally() { Window->UpdateView(); }
    } finally{this};
    TfmAddCollection dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    TCollectionRows::Add(*FDatabase, dialog.Collection->text(), dialog.DescriptionText());
}

void TfrmMain::mmDelCollectionClick() {
    // This throws before the guard exists, so the view is not refreshed in that case.
    if (IsCollectionOpen())
        throw TException(QStringLiteral("You need close active collection before deleting anything!"));
    struct Finally {
        TfrmMain* Window;
        ~Finally() { Window->UpdateView(); }
    } finally{this};
    TfmSelectCollection chooser(this, FDatabase);
    chooser.setWindowTitle(QStringLiteral("Please, select deleting collection..."));
    // The chooser is reused with OK relabelled; a double-click still accepts, and the confirmation
    // below is asked either way.
    chooser.OKBtn->setText(QStringLiteral("Delete"));
    chooser.CancelBtn->setText(QStringLiteral("Cancel"));
    if (chooser.exec() != QDialog::Accepted)
        return;
    if (TDialogs::Current().MessageDlg(QStringLiteral("Please, confim collection deleting..."),
                                       TMsgDlgType::mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    TCollectionRows::Delete(*FDatabase, chooser.Collection().Id());
}
