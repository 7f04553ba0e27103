#pragma once

#include <QByteArrayView>
#include <QString>
#include <functional>

class QIODevice;

// How the export writers put bytes out: every byte or an exception that
// carries the device's own reason, and whole files that either appear
// complete or leave the target as it was.
class TExportFile {
  public:
    // Writes all of data; throws TException when the device is not open for
    // writing or takes less than all of it.
    static void WriteAll(QIODevice& device, QByteArrayView data);

    // Creates or replaces fileName with what write puts into the device it
    // is handed: a temporary file beside the target, renamed over it only
    // after write returned and every byte reached the disk. A target that
    // exists and is not a regular file (a folder, a device, a pipe) is
    // refused. Throws TException naming the file and the cause; the target
    // is then unchanged and no temporary file remains.
    static void Save(const QString& fileName, const std::function<void(QIODevice&)>& write);
};
