/*
 * Builds the Collection menu's actions and runs each command against the shared context: the
 * database, the current collection record and the window's callbacks. The actions exist only once
 * FillMenu has run, so UpdateActions relies on that call coming first. Each command first opens a
 * chooser or file dialog and returns with nothing changed when the user cancels. The work itself
 * goes to TCollectionRows or TCollectionTransfer. New and delete refresh the window through a
 * guard object on every way out, exceptions included; close refreshes it directly.
 */
#include "collection/ui/TCollectionCommands.h"

#include "base/TException.h"
#include "collection/TCollection.h"
#include "collection/TCollectionRows.h"
#include "collection/TCollectionTransfer.h"
#include "collection/ui/TddfSelectEdition.h"
#include "collection/ui/TddfSelectNote.h"
#include "collection/ui/TfmAddCollection.h"
#include "collection/ui/TfmEditCollection.h"
#include "collection/ui/TfmSelectCollection.h"
#include "platform/os/TDialogs.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {
// Import and export share this filter, so both dialogs offer the same files.
const QString kCollectionFileFilter = QStringLiteral("Chart collection|*.xml");

// Brings the window in line when a command ends, also when it fails.
struct TUpdateViewOnExit {
    // Held by reference, so the guard must not outlive the context that owns the callback; each
    // guard lives only inside one command of this object.
    const std::function<void()>& UpdateView;
    // A destructor also runs during stack unwinding, so an exception from a dialog or the database
    // still leaves the window refreshed.
    ~TUpdateViewOnExit() { UpdateView(); }
};
} // namespace

TCollectionCommands::TCollectionCommands(const TContext& context, QObject* parent)
    : QObject(parent), FContext(context) {
    setObjectName(QStringLiteral("CollectionCommands"));
    // The drop-downs are made once here, before any edit command can run, so every collection
    // editor shares the same two instances.
    CreateCollectionDropDowns();
}

void TCollectionCommands::FillMenu(QMenu& menu) {
    // Creates each action with this object as its Qt parent and names it so it can be found by
    // object name. It appends the action to the menu in call order and routes its trigger to the
    // given member slot. The pointer is stored through the reference so UpdateActions can reach it
    // later.
    auto add = [this, &menu](QAction*& action, const char* name, const QString& caption,
                             void (TCollectionCommands::*handler)()) {
        action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        menu.addAction(action);
        connect(action, &QAction::triggered, this, handler);
    };
    add(mmOpenCollection, "mmOpenCollection", QStringLiteral("Open collection..."),
        &TCollectionCommands::mmOpenCollectionClick);
    add(mmCloseCollection, "mmCloseCollection", QStringLiteral("Close collection..."),
        &TCollectionCommands::mmCloseCollectionClick);
    menu.addSeparator();
    add(mmNewCollection, "mmNewCollection", QStringLiteral("New collection..."),
        &TCollectionCommands::mmNewCollectionClick);
    add(mmEditCollection, "mmEditCollection", QStringLiteral("Edit collection..."),
        &TCollectionCommands::mmEditCollectionClick);
    add(mmDelCollection, "mmDelCollection", QStringLiteral("Del collection..."),
        &TCollectionCommands::mmDelCollectionClick);
    menu.addSeparator();
    add(mmImpCollection, "mmImpCollection", QStringLiteral("Import collection..."),
        &TCollectionCommands::mmImpCollectionClick);
    add(mmExpCollection, "mmExpCollection", QStringLiteral("Export collection..."),
        &TCollectionCommands::mmExpCollectionClick);
}

void TCollectionCommands::UpdateActions(bool connected, bool collectionOpen) {
    // With a connection, exactly one of open and close is enabled, depending on collectionOpen;
    // without one, all seven actions are disabled.
    mmOpenCollection->setEnabled(connected && !collectionOpen);
    mmCloseCollection->setEnabled(connected && collectionOpen);
    // The maintenance commands follow the same rule as opening, so stored collections change only
    // while none is open.
    for (QAction* item :
         {mmNewCollection, mmEditCollection, mmDelCollection, mmImpCollection, mmExpCollection})
        item->setEnabled(connected && !collectionOpen);
}

// One edition drop-down and one note drop-down for the run of the program;
// the main window frees them at exit.
void TCollectionCommands::CreateCollectionDropDowns() {
    FSelectEdition = new TddfSelectEdition(FContext.DialogParent);
    FSelectNote = new TddfSelectNote(FContext.DialogParent);
}

// Opening loads the journal of the chosen collection; a cancelled choice
// leaves everything as it was.
void TCollectionCommands::mmOpenCollectionClick() {
    // The chooser lists the collections stored in the database; only its accepted choice is read.
    TfmSelectCollection chooser(FContext.DialogParent, &FContext.Database);
    if (chooser.exec() != QDialog::Accepted)
        return;
    // Id and caption are set before OpenJournal, which loads the journal of the collection the
    // context now holds.
    FContext.Collection.SetId(chooser.Collection().Id());
    FContext.Collection.SetCaption(chooser.Collection().Caption());
    FContext.OpenJournal();
}

void TCollectionCommands::mmCloseCollectionClick() {
    // The journal is closed while the Id still names the collection; only then is the Id emptied.
    FContext.CloseJournal();
    FContext.Collection.SetId(QString());
    FContext.Collection.SetCaption(QString());
    FContext.UpdateView();
}

void TCollectionCommands::mmNewCollectionClick() {
    // Declared first so the window refreshes whether the dialog is cancelled or accepted, or the
    // insert throws.
    TUpdateViewOnExit finally{FContext.UpdateView};
    TfmAddCollection dialog(FContext.DialogParent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Name and description go to the database as the dialog holds them.
    TCollectionRows::Add(FContext.Database, dialog.Collection->text(), dialog.DescriptionText());
}

void TCollectionCommands::mmEditCollectionClick() {
    TfmSelectCollection chooser(FContext.DialogParent, &FContext.Database);
    if (chooser.exec() != QDialog::Accepted)
        return;
    // The editor borrows the shared drop-downs by reference, so their state carries over from one
    // edit to the next.
    TfmEditCollection editor(*FSelectEdition, *FSelectNote);
    editor.SetDataBase(&FContext.Database);
    editor.SetAdmiralty(FContext.Admiralty());
    editor.SetCollection(chooser.Collection().Id());
    // The editor's result is not read, and no refresh follows an edit.
    editor.exec();
}

void TCollectionCommands::mmDelCollectionClick() {
    // Checked before the guard exists, so this refusal neither opens a dialog nor refreshes the
    // window; the exception carries the message to whoever catches it.
    if (FContext.IsCollectionOpen())
        throw TException(
            QStringLiteral("You need close active collection before deleting anything!"));
    TUpdateViewOnExit finally{FContext.UpdateView};
    TfmSelectCollection chooser(FContext.DialogParent, &FContext.Database);
    chooser.setWindowTitle(QStringLiteral("Please, select deleting collection..."));
    // The chooser is relabelled so it reads as a choice of what to delete.
    chooser.OKBtn->setText(QStringLiteral("Delete"));
    chooser.CancelBtn->setText(QStringLiteral("Cancel"));
    if (chooser.exec() != QDialog::Accepted)
        return;
    // A second confirmation with No preselected; any answer but Yes leaves the collection in
    // place.
    if (TDialogs::Current().MessageDlg(QStringLiteral("Please, confim collection deleting..."),
                                       TMsgDlgType::mtConfirmation, mbYes | mbNo, QString(),
                                       mbNo) != mrYes)
        return;
    TCollectionRows::Delete(FContext.Database, chooser.Collection().Id());
}

// Exports the chosen collection to the file the user names (proposed: the
// collection's caption); ".xml" is added when the name lacks it and an
// existing file is replaced.
void TCollectionCommands::mmExpCollectionClick() {
    TfmSelectCollection chooser(FContext.DialogParent, &FContext.Database);
    if (chooser.exec() != QDialog::Accepted)
        return;
    const QString fileName = TDialogs::Current().SaveFileName(
        QString(), QString(), chooser.Collection().Caption(), kCollectionFileFilter);
    // An empty name from the save dialog means the user cancelled, so nothing is exported.
    if (fileName.isEmpty())
        return;
    const TCollectionTransfer::TExported exported =
        TCollectionTransfer::Export(FContext.Database, chooser.Collection().Id(), fileName);
    // The message shows the caption that Export reports back, not the one read from the chooser.
    TDialogs::Current().MessageDlg(
        QStringLiteral("Collection \"%1\" successful exported!").arg(exported.Caption),
        TMsgDlgType::mtCustom, mbOK);
}

// Merges the chosen collection file into the database; the open collection
// and the journal are not touched.
void TCollectionCommands::mmImpCollectionClick() {
    const QString fileName = TDialogs::Current().OpenFileName(
        QStringLiteral("Select collection file..."), QString(), kCollectionFileFilter);
    if (fileName.isEmpty())
        return;
    // Import gets only the file name; the collection it creates or merges into is settled inside
    // TCollectionTransfer.
    TCollectionTransfer::Import(FContext.Database, fileName);
    // Reached only when Import returns normally; an exception from it skips this message.
    TDialogs::Current().MessageDlg(QStringLiteral("Collection successful imported!"),
                                   TMsgDlgType::mtCustom, mbOK);
}
