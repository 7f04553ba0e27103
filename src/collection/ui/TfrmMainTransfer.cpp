// The main window's collection import and export commands.
#include "app/TfrmMain.h"

#include "collection/TCollection.h"
#include "collection/TCollectionTransfer.h"
#include "collection/ui/TfmSelectCollection.h"
#include "platform/os/TDialogs.h"

namespace {
const QString kFilter = QStringLiteral("Chart collection|*.xml");
}

// Exports the chosen collection to the file the user names (proposed: the
// collection's caption); ".xml" is added when the name lacks it and an
// existing file is replaced.
void TfrmMain::mmExpCollectionClick() {
    TfmSelectCollection chooser(this, FDatabase);
    if (chooser.exec() != QDialog::Accepted)
        return;
    const QString fileName =
        TDialogs::Current().SaveFileName(QString(), QString(), chooser.Collection().Caption(), kFilter);
    if (fileName.isEmpty())
        return;
    const TCollectionTransfer::TExported exported =
        TCollectionTransfer::Export(*FDatabase, chooser.Collection().Id(), fileName);
    TDialogs::Current().MessageDlg(QStringLiteral("Collection \"%1\" successful exported!").arg(exported.Caption),
                                   TMsgDlgType::mtCustom, mbOK);
}

// Merges the chosen collection file into the database; the open collection
// and the journal are not touched.
void TfrmMain::mmImpCollectionClick() {
    const QString fileName =
        TDialogs::Current().OpenFileName(QStringLiteral("Select collection file..."), QString(), kFilter);
    if (fileName.isEmpty())
        return;
    TCollectionTransfer::Import(*FDatabase, fileName);
    TDialogs::Current().MessageDlg(QStringLiteral("Collection successful imported!"), TMsgDlgType::mtCustom, mbOK);
}
