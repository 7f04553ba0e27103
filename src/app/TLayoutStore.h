#pragma once

#include <QString>

class QMainWindow;
class TDataGrid;
class TIniFile;

// Saves and restores a window's position and size and its grid's columns in
// an INI file (gui.ini, section "MainGrid", for the main window). Keys are
// written as they stand: "<P>.Width" for the window, and for the grid (named
// by its object name, "DBGridEh") "DBGridEh.<P>.Columns.ColumnsIndex" and,
// per column of its list, "DBGridEh.<P>.Columns.<ItemN>" (the field) and
// "DBGridEh.<P>.Columns.<ItemN>.<Property>". Other sections of the file are
// kept. A missing file, section or key leaves that part of the layout as
// built. Numbers are held to ranges before use: positions to -32000..32000,
// the window's size to 0..32000 and the desktop's free area, column widths
// to 0..10000, column places to the stored list.
class TLayoutStore {
  public:
    TLayoutStore(const QString& fileName, const QString& section);
    // A file in the way that is not a regular settings file (a pipe, a
    // device, a folder, one beyond TIniFile::kMaxFileSize) is left as it is.
    void Save(const QMainWindow& window, const TDataGrid& grid) const;
    // Such a file raises EError ("EFOpenError") naming it, as a file that
    // cannot be read does.
    void Restore(QMainWindow& window, TDataGrid& grid) const;

  private:
    void RestoreGeometry(const TIniFile& ini, QMainWindow& window) const;

    QString FFileName;
    QString FSection;
};
