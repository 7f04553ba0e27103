// The main window's "Edit collection..." command and the drop-downs the
// collection editor borrows.
#include "app/TfrmMain.h"

#include "collection/TCollection.h"
#include "collection/ui/TddfSelectEdition.h"
#include "collection/ui/TddfSelectNote.h"
#include "collection/ui/TfmEditCollection.h"
#include "collection/ui/TfmSelectCollection.h"

// One edition drop-down and one note drop-down for the run of the program;
// the main window frees them at exit.
void TfrmMain::CreateCollectionDropDowns() {
    FSelectEdition = new TddfSelectEdition(this);
    FSelectNote = new TddfSelectNote(this);
}

void TfrmMain::mmEditCollectionClick() {
    TfmSelectCollection chooser(this, FDatabase);
    if (chooser.exec() != QDialog::Accepted)
        return;
    TfmEditCollection editor(*FSelectEdition, *FSelectNote);
    editor.SetDataBase(FDatabase);
    editor.SetAdmiralty(GetAdmiralty());
    editor.SetCollection(chooser.Collection().Id());
    editor.exec();
}
