/*
 * Wires the administrator's catalogue command to its action. The constructor ties the action's
 * trigger to the slot. EnableForAdministrator gives the action an application-wide shortcut and
 * puts it on the window, and UpdateActions follows the connection state. Each trigger builds a new
 * loader window, fills it from the context and shows it modally.
 */
#include "catalogue/ui/TCatalogueCommands.h"

#include "catalogue/TRuCatalog.h"
#include "catalogue/ui/TfmRuCatalogLoader.h"

#include <QAction>
#include <QWidget>

TCatalogueCommands::TCatalogueCommands(const TContext& context, QAction* updateRuCatalog,
                                       QObject* parent)
    : QObject(parent), FContext(context), FAction(updateRuCatalog) {
    connect(FAction, &QAction::triggered, this, &TCatalogueCommands::mmUpdateRuCatalogClick);
}

bool TCatalogueCommands::Requested(const QStringList& arguments) {
    return arguments.contains(kSwitch);
}

void TCatalogueCommands::EnableForAdministrator(QWidget& window) {
    // Qt::ApplicationShortcut lets the shortcut fire while any window of the program is active.
    // Adding the action to the window lets an action with no menu entry still answer its shortcut.
    FAction->setShortcut(QKeySequence(kShortcut));
    FAction->setShortcutContext(Qt::ApplicationShortcut);
    window.addAction(FAction);
}

void TCatalogueCommands::UpdateActions(bool connected) {
    FAction->setEnabled(connected);
}

// A failure to open the tables reaches the logger and the window is not
// shown.
void TCatalogueCommands::mmUpdateRuCatalogClick() {
    TfmRuCatalogLoader loader(FContext.DialogParent);
    loader.SetDataBase(&FContext.Database);
    // The connection string is read each time the command runs, so later changes to the settings
    // are picked up. Without a provider the field starts empty.
    loader.SetUDBConnString(FContext.UDBConnString ? FContext.UDBConnString() : QString());
    loader.SetAdmiralty(TRuCatalog::kDefaultAdmiralty);
    loader.ShowModal();
}
