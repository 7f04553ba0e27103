#pragma once

#include <QString>

class QMainWindow;
class QTableView;

// Saves and restores the main window's position and size and the journal
// grid's columns in gui.ini, section "MainGrid". A missing file or section
// leaves the layout as built.
class TLayoutStore {
public:
    TLayoutStore(const QString& fileName, const QString& section);
    void Save(const QMainWindow& window, const QTableView& grid) const;
    void Restore(QMainWindow& window, QTableView& grid) const;

private:
    QString FFileName;
    QString FSection;
};
