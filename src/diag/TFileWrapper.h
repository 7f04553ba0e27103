#pragma once

#include "diag/TWrapper.h"

#include <QDateTime>
#include <functional>

class QIODevice;

// Appends exceptions to a text file in UTF-16 little-endian without
// byte-order mark (the error log) and keeps the file below MaxFileSize by
// dropping its oldest records.
//
// In wmFullTrace mode a record is a head line
//     "<date time of writing> [<class>] <message>\r\n"
// then one line per further exception of the chain
//     "\t{Type: <class>; Date&Time: <raised at or undefined>; Message: "<message>"}\r\n"
// then the record separator U+001E with no line end. In the other modes the
// bare message is appended.
class TFileWrapper : public TWrapper {
    Q_OBJECT
  public:
    static constexpr char16_t RecordSeparator = 0x001E;

    explicit TFileWrapper(QObject* parent = nullptr);
    ~TFileWrapper() override;

    // Bytes from the start of the file after which shortening looks for the
    // first record boundary. Stored as given.
    int CleanBufferSize() const { return FCleanBufferSize; }
    void SetCleanBufferSize(int value) { FCleanBufferSize = value; }
    QString Filename() const { return FFilename; }
    void SetFilename(const QString& value) { FFilename = value; }
    // Size in bytes at which the file is shortened; 0 never shortens.
    // Setting it also fits CleanBufferSize: 0 with 0, half the size when none
    // was set, and never more than the size.
    int MaxFileSize() const { return FMaxFileSize; }
    void SetMaxFileSize(int value);

    // The clock that stamps head lines; the local clock unless replaced.
    void SetClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }

    // Replaces text with the record of exc. A chain longer than MaxChainSteps
    // further exceptions raises the overflow error after its line number
    // MaxChainSteps + 1 has been appended.
    void FormatTrace(std::exception_ptr exc, QString& text) override;
    // Appends the text of exc to Filename (created when missing) and shortens
    // the file when it has reached MaxFileSize. Errors of the file raise, and
    // so does a Filename that names no regular file (a folder, a pipe).
    bool Wrap(std::exception_ptr exc) override;
    // Drops everything up to and including the first separator at or after
    // byte CleanBufferSize of the open stream. Without such a separator, or
    // when nothing follows it, the stream is left unchanged. The stream must
    // be a file or a buffer, which can be cut.
    virtual void CleanFile(QIODevice& stream);

    // Date and time as the log writes them: the system locale's short date
    // format, a space, and its long time format.
    static QString FormatDateTime(const QDateTime& value);

  private:
    int FCleanBufferSize = 0;
    QString FFilename;
    int FMaxFileSize = 0;
    std::function<QDateTime()> FClock;
};
