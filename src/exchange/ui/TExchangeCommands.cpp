/*
 * Puts the two Exchange actions into a menu and opens the importer or the issues viewer as modal
 * dialogs on the shared database. FillMenu must run before UpdateActions, since the actions are
 * created there and are null until then.
 */
#include "exchange/ui/TExchangeCommands.h"

#include "exchange/ui/TfmImporter.h"
#include "exchange/ui/TfmIssuesViewer.h"

#include <QAction>
#include <QMenu>

TExchangeCommands::TExchangeCommands(const TContext& context, QObject* parent)
    : QObject(parent), FContext(context) {
    setObjectName(QStringLiteral("ExchangeCommands"));
}

void TExchangeCommands::FillMenu(QMenu& menu) {
    // The actions are children of this object; each call creates new ones and repoints the
    // members.
    mmImportIssues = new QAction(QStringLiteral("Import NtMs..."), this);
    mmImportIssues->setObjectName(QStringLiteral("mmImportIssues"));
    menu.addAction(mmImportIssues);
    menu.addSeparator();
    tbLoadedIssues = new QAction(QStringLiteral("Loaded NtMs..."), this);
    tbLoadedIssues->setObjectName(QStringLiteral("tbLoadedIssues"));
    menu.addAction(tbLoadedIssues);
    connect(mmImportIssues, &QAction::triggered, this, &TExchangeCommands::mmImportIssuesClick);
    connect(tbLoadedIssues, &QAction::triggered, this, &TExchangeCommands::tbLoadedIssuesClick);
}

void TExchangeCommands::UpdateActions(bool connected, bool collectionOpen) {
    // Only the import action is switched; the viewer stays enabled.
    mmImportIssues->setEnabled(connected && !collectionOpen);
}

void TExchangeCommands::mmImportIssuesClick() {
    // The dialog lives on the stack and is destroyed when exec returns.
    TfmImporter importer(FContext.DialogParent);
    importer.SetDataBase(&FContext.Database);
    importer.exec();
}

void TExchangeCommands::tbLoadedIssuesClick() {
    // Admiralty is called at click time, so the viewer gets the admiralty current then.
    TfmIssuesViewer viewer(FContext.DialogParent, &FContext.Database, FContext.Admiralty());
    viewer.exec();
}
