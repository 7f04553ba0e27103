#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// An OLE2 compound file (version 3, sectors of 512 bytes) holding one
// stream, the container of the binary Office formats: the header, the
// stream's sectors, one directory sector, the sector allocation table (FAT)
// and, when the FAT takes more sectors than the header lists (109, a file
// of about 7 MB), the DIFAT sectors that list the rest. A stream shorter
// than the 4096 bytes below which streams belong in the mini stream is
// padded with zeros to that length.
class TCompoundFile {
  public:
    static void Write(QIODevice& device, const QString& streamName, const QByteArray& stream);
};
