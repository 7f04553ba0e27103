#pragma once

#include <QString>

// The folder of the running executable, with a trailing "/": every file the
// program names without a folder (settings, layout, error log, database,
// daily copy, help) is taken there.
class TProgramFolder {
  public:
    static QString Path();
    // Completes a bare file name with the program folder; a name with any
    // folder part, relative or absolute, stays as it is.
    static QString Complete(const QString& fileName, const QString& folder = Path());
};
