#pragma once

#include <QHash>
#include <QString>

// Reads an INI file the way the program's settings are kept: sections in
// square brackets, one key=value a line, names compared without regard to
// case, values taken as they stand (no quoting or list rules).
class TIniFile {
  public:
    // Settings files are a few kilobytes; anything larger is no settings file.
    static constexpr qint64 kMaxFileSize = 1 << 20;

    // A missing file reads as empty; a file that exists and cannot be read,
    // is not a regular file (a folder, a pipe, a device) or is larger than
    // kMaxFileSize raises EError ("EFOpenError") naming the file.
    explicit TIniFile(const QString& fileName);

    QString FileName() const { return FFileName; }
    bool ValueExists(const QString& section, const QString& key) const;
    QString ReadString(const QString& section, const QString& key,
                       const QString& defaultValue) const;
    // Integers in decimal or with a "$"/"0x" hexadecimal prefix; anything else
    // gives the default.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    // Written as integers: 0 is false, any other number true.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

  private:
    static QString KeyOf(const QString& section, const QString& key);
    QString FFileName;
    QHash<QString, QString> FValues;
};
