#pragma once

#include <QByteArray>
#include <QString>

// The program reads only regular files: opening a named pipe waits for a
// writer that may never come, and a device such as /dev/zero gives bytes
// without end. Every reader asks here before it opens a file, so that both
// are refused by the file's type and size alone, without opening it.
class TRegularFile {
  public:
    static constexpr qint64 kNoLimit = -1;

    // Why the file is not to be read, or an empty text when it may be: it
    // exists and is not a regular file (links followed), or it is larger than
    // maxSize bytes (unless maxSize is kNoLimit). A missing file may be read:
    // opening it tells the reason.
    static QString Refusal(const QString& fileName, qint64 maxSize = kNoLimit);
    // Raises EError "Cannot open file "<name>". <reason>" ("EFOpenError")
    // with the reason Refusal gives.
    static void Check(const QString& fileName, qint64 maxSize = kNoLimit);
    // Checks the file and reads it whole, never more than maxSize bytes
    // (maxSize is a limit, not kNoLimit). A
    // file that cannot be opened raises EError "Cannot open file ..."
    // ("EFOpenError") with the file system's reason, a failed read "Read
    // error on file ..." ("EReadError"); a file that grew beyond maxSize
    // since the check is refused as too large.
    static QByteArray ReadAll(const QString& fileName, qint64 maxSize);

  private:
    static QString TooLarge(qint64 maxSize);
    [[noreturn]] static void RaiseOpenError(const QString& fileName, const QString& reason);
};
