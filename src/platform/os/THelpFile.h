#pragma once

#include <QString>
#include <functional>

// The help file "palvor.chm" in the program folder, opened by the opener
// given (the help viewer).
class THelpFile {
  public:
    using Opener = std::function<bool(const QString& fileName)>;
    static QString FileName(const QString& programFolder);
    // Raises the help-file message with the platform's code when the file is
    // missing (2) or no program opens it (31).
    static void Open(const QString& programFolder, const Opener& opener);
};
