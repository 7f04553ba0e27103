#pragma once

#include <QByteArray>
#include <QIODevice>
#include <cerrno>

// An output that takes a given number of bytes and then fails as a full
// disk does.
class TFailingDevice : public QIODevice {
  public:
    explicit TFailingDevice(qint64 capacity) : FCapacity(capacity) {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    const QByteArray& Written() const { return FWritten; }
    static QString Reason() { return qt_error_string(ENOSPC); }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (FWritten.size() + size > FCapacity) {
            setErrorString(Reason());
            return -1;
        }
        FWritten.append(data, size);
        return size;
    }

  private:
    qint64 FCapacity;
    QByteArray FWritten;
};
