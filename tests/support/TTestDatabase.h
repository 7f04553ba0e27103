#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

class TDatabase;

// A database file of its own for one test: a copy of a template that is built
// once per test program from db/schema.sql with isql-fb.
class TTestDatabase {
  public:
    TTestDatabase();
    ~TTestDatabase();

    QString FileName() const { return FFileName; }
    QString Folder() const { return FDir.path(); }
    // A connection to the copy, opened, with the program's defaults.
    TDatabase& Database();

    // Builds (once) and returns the template database file.
    static QString TemplateFile();

  private:
    QTemporaryDir FDir;
    QString FFileName;
    std::unique_ptr<TDatabase> FDatabase;
};
