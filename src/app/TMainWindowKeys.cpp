#include "app/TMainWindowKeys.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

struct TShortcut {
    const char* Action;
    QKeySequence Keys;
};

// Desktop conventions where there is one (F1, Ctrl+Q, Ctrl+O, Ctrl+P,
// Ctrl+Shift+S); the journal grid keeps Ctrl+F, Ctrl+Shift+F and F3 for its
// search. Deleting a collection, backups and restores have no shortcut:
// they are reached through their menus only.
const TShortcut kShortcuts[] = {
    {"mmClose", QKeySequence(Qt::CTRL | Qt::Key_Q)},
    {"mmOpenCollection", QKeySequence(Qt::CTRL | Qt::Key_O)},
    {"mmCloseCollection", QKeySequence(Qt::CTRL | Qt::Key_W)},
    {"mmNewCollection", QKeySequence(Qt::CTRL | Qt::Key_N)},
    {"mmEditCollection", QKeySequence(Qt::CTRL | Qt::Key_E)},
    {"mmImportIssues", QKeySequence(Qt::CTRL | Qt::Key_I)},
    {"tbLoadedIssues", QKeySequence(Qt::CTRL | Qt::Key_L)},
    {"mmHelp", QKeySequence(Qt::Key_F1)},
    {"tbPeriod", QKeySequence(Qt::CTRL | Qt::Key_D)},
    {"tbFilterOn", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L)},
    {"tbFilterOff", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U)},
    {"tbAutoCorr", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A)},
    {"tbPrint", QKeySequence(Qt::CTRL | Qt::Key_P)},
    {"tbSaveAs", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
    {"tbOrderByChart", QKeySequence(Qt::CTRL | Qt::Key_1)},
    {"tbOrderByFolio", QKeySequence(Qt::CTRL | Qt::Key_2)},
    {"ppCorrectedTo", QKeySequence(Qt::CTRL | Qt::Key_M)},
    {"ppChartRecord", QKeySequence(Qt::CTRL | Qt::Key_R)},
};

} // namespace

void TMainWindowKeys::Assign(QMainWindow& window) {
    QString taken;
    for (QAction* entry : window.menuBar()->actions()) {
        QMenu* menu = entry->menu();
        if (!menu || !entry->isVisible())
            continue;
        entry->setText(WithMnemonic(entry->text(), taken));
        AssignMnemonics(*menu);
    }
    AssignShortcuts(window);
}

void TMainWindowKeys::AssignMnemonics(QMenu& menu) {
    QString taken;
    for (QAction* item : menu.actions())
        if (!item->isSeparator() && !item->menu())
            item->setText(WithMnemonic(item->text(), taken));
}

QString TMainWindowKeys::WithMnemonic(const QString& caption, QString& taken) {
    for (int i = 0; i < caption.size(); ++i) {
        const QChar letter = caption.at(i).toLower();
        if (!letter.isLetterOrNumber() || taken.contains(letter))
            continue;
        taken += letter;
        return caption.left(i) + QLatin1Char('&') + caption.mid(i);
    }
    return caption;
}

// A toolbar button's shortcut works while its toolbar is enabled, that is
// while the journal is open. "Corrected to..." and "Chart record..." live in
// the grid's pop-up menu; added to the grid too, their keys work where the
// grid is.
void TMainWindowKeys::AssignShortcuts(QMainWindow& window) {
    for (const TShortcut& shortcut : kShortcuts)
        if (auto* action = window.findChild<QAction*>(QString::fromLatin1(shortcut.Action)))
            action->setShortcut(shortcut.Keys);
    for (const char* name : {"ppCorrectedTo", "ppChartRecord"})
        if (auto* item = window.findChild<QAction*>(QString::fromLatin1(name)))
            if (QWidget* grid = window.centralWidget())
                grid->addAction(item);
}
