#pragma once

#include <QString>

class QMainWindow;
class TDataGrid;

// Saves and restores a window's position and size and its grid's columns in
// an INI file (gui.ini, section "MainGrid", for the main window). Keys are
// written as they stand: "<P>.Width" for the window, and for the grid (named
// by its object name, "DBGridEh") "DBGridEh.<P>.Columns.ColumnsIndex" and,
// per column of its list, "DBGridEh.<P>.Columns.<ItemN>" (the field) and
// "DBGridEh.<P>.Columns.<ItemN>.<Property>". Other sections of the file are
// kept. A missing file, section or key leaves that part of the layout as
// built.
class TLayoutStore {
  public:
    TLayoutStore(const QString& fileName, const QString& section);
    void Save(const QMainWindow& window, const TDataGrid& grid) const;
    void Restore(QMainWindow& window, TDataGrid& grid) const;

  private:
    QString FFileName;
    QString FSection;
};
