#pragma once

#include <QString>

class QMainWindow;
class QMenu;

// The main window's keyboard access: a mnemonic for every menu of the bar
// and every item of those menus (Alt+F opens "File"), and shortcuts for the
// commands of every week. The captions read as before; the mnemonic is the
// underlined letter.
class TMainWindowKeys {
  public:
    // Run once the menus and the toolbar are built and the hidden menus
    // hidden. Admiralty items, made on connecting, are reached by the arrows.
    static void Assign(QMainWindow& window);

    // The caption with a mnemonic on its first letter that taken does not
    // hold yet (letters compared without case), which is added to taken; the
    // caption unchanged when every letter is taken.
    static QString WithMnemonic(const QString& caption, QString& taken);

  private:
    static void AssignMnemonics(QMenu& menu);
    static void AssignShortcuts(QMainWindow& window);
};
