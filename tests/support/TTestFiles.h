#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QString>

// The bytes of a file, or "<unreadable>" when it cannot be read, so that a
// comparison with expected contents fails visibly.
inline QByteArray ReadAll(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Writes a file whole; false when it could not be written.
inline bool WriteFile(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

// A buffer that takes only the first Limit bytes written to it; a write that
// would go beyond fails whole, as a full disk fails a writer.
class TFailingBuffer : public QBuffer {
  public:
    explicit TFailingBuffer(qint64 limit) : FLimit(limit) {}
    qint64 Written = 0;

  protected:
    qint64 writeData(const char* data, qint64 length) override {
        if (Written + length > FLimit)
            return -1;
        Written += length;
        return QBuffer::writeData(data, length);
    }

  private:
    qint64 FLimit;
};
