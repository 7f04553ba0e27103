#include "platform/export/TCompoundFile.h"

#include "platform/export/TBiffBuffer.h"
#include "platform/os/TAtomicFile.h"

#include <QList>

namespace {

constexpr qsizetype kSectorSize = 512;
constexpr qsizetype kMiniStreamCutoff = 4096;
constexpr quint32 kFreeSector = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kDifatSector = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;
constexpr quint32 kHeaderDifat = 109;
constexpr quint32 kFatPerSector = kSectorSize / 4;
constexpr quint32 kDifatPerSector = kFatPerSector - 1; // the last entry chains on

// Where everything goes, in sectors: the stream from sector 0, then the
// directory, the FAT and the DIFAT.
struct TLayout {
    quint32 Stream = 0;
    quint32 Fat = 1;
    quint32 Difat = 0;

    quint32 Directory() const { return Stream; }
    quint32 FirstFat() const { return Stream + 1; }
    quint32 FirstDifat() const { return Stream + 1 + Fat; }
    quint32 Total() const { return Stream + 1 + Fat + Difat; }
};

quint32 DivideUp(quint32 a, quint32 b) {
    return (a + b - 1) / b;
}

// The FAT lists every sector, its own and the DIFAT's included, so their
// counts grow until they cover themselves.
TLayout Plan(quint32 streamSectors) {
    TLayout layout;
    layout.Stream = streamSectors;
    for (;;) {
        const quint32 fat = DivideUp(layout.Total(), kFatPerSector);
        const quint32 difat =
            fat > kHeaderDifat ? DivideUp(fat - kHeaderDifat, kDifatPerSector) : 0;
        if (fat == layout.Fat && difat == layout.Difat)
            return layout;
        layout.Fat = fat;
        layout.Difat = difat;
    }
}

// The signature, a null class id, version 3.62 in little-endian order with
// sectors of 2^9 and mini sectors of 2^6 bytes, the sector counts and first
// sectors, and the first 109 FAT sectors.
QByteArray Header(const TLayout& layout) {
    TBiffBuffer header;
    header.AddBytes(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    header.AddBytes(QByteArray(16, '\0'));
    for (const quint16 field : {0x003E, 0x0003, 0xFFFE, 9, 6, 0, 0, 0})
        header.AddU16(field);
    const quint32 firstDifat = layout.Difat ? layout.FirstDifat() : kEndOfChain;
    for (const quint32 field :
         {quint32(0), layout.Fat, layout.Directory(), quint32(0), quint32(kMiniStreamCutoff),
          kEndOfChain, quint32(0), firstDifat, layout.Difat})
        header.AddU32(field);
    for (quint32 i = 0; i < kHeaderDifat; ++i)
        header.AddU32(i < layout.Fat ? layout.FirstFat() + i : kFreeSector);
    return header.Bytes();
}

void AddEntry(TBiffBuffer& directory, const QString& name, quint8 type, quint32 child,
              quint32 start, quint32 size) {
    const qsizetype begin = directory.Size();
    directory.AddUtf16(name);
    directory.AddBytes(QByteArray(64 - name.size() * 2, '\0'));
    directory.AddU16(name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
    directory.AddU8(type);
    directory.AddU8(type == 0 ? 0 : 1); // black in the red-black tree of siblings
    directory.AddU32(kNoStream);
    directory.AddU32(kNoStream);
    directory.AddU32(child);
    directory.AddBytes(QByteArray(128 - 12 - (directory.Size() - begin), '\0')); // class, times
    directory.AddU32(start);
    directory.AddU32(size);
    directory.AddU32(0);
}

// The root storage with the stream as its only child, and two unused entries.
QByteArray Directory(const QString& streamName, quint32 streamSize) {
    TBiffBuffer directory;
    AddEntry(directory, QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    AddEntry(directory, streamName, 2, kNoStream, 0, streamSize);
    AddEntry(directory, QString(), 0, kNoStream, 0, 0);
    AddEntry(directory, QString(), 0, kNoStream, 0, 0);
    return directory.Bytes();
}

QByteArray Fat(const TLayout& layout) {
    QList<quint32> fat(layout.Fat * kFatPerSector, kFreeSector);
    for (quint32 i = 0; i < layout.Stream; ++i)
        fat[i] = i + 1 < layout.Stream ? i + 1 : kEndOfChain;
    fat[layout.Directory()] = kEndOfChain;
    for (quint32 i = 0; i < layout.Fat; ++i)
        fat[layout.FirstFat() + i] = kFatSector;
    for (quint32 i = 0; i < layout.Difat; ++i)
        fat[layout.FirstDifat() + i] = kDifatSector;
    TBiffBuffer bytes;
    for (const quint32 entry : fat)
        bytes.AddU32(entry);
    return bytes.Bytes();
}

// Each DIFAT sector lists the next FAT sectors after the header's 109 and
// ends with the number of the next DIFAT sector.
QByteArray Difat(const TLayout& layout) {
    TBiffBuffer bytes;
    quint32 fat = kHeaderDifat;
    for (quint32 sector = 0; sector < layout.Difat; ++sector) {
        for (quint32 i = 0; i < kDifatPerSector; ++i, ++fat)
            bytes.AddU32(fat < layout.Fat ? layout.FirstFat() + fat : kFreeSector);
        bytes.AddU32(sector + 1 < layout.Difat ? layout.FirstDifat() + sector + 1 : kEndOfChain);
    }
    return bytes.Bytes();
}

} // namespace

void TCompoundFile::Write(QIODevice& device, const QString& streamName, const QByteArray& stream) {
    const qsizetype size = qMax(stream.size(), kMiniStreamCutoff);
    const quint32 sectors = quint32((size + kSectorSize - 1) / kSectorSize);
    const TLayout layout = Plan(sectors);
    TAtomicFile::WriteAll(device, Header(layout));
    TAtomicFile::WriteAll(device, stream);
    TAtomicFile::WriteAll(device, QByteArray(sectors * kSectorSize - stream.size(), '\0'));
    TAtomicFile::WriteAll(device, Directory(streamName, quint32(size)));
    TAtomicFile::WriteAll(device, Fat(layout));
    TAtomicFile::WriteAll(device, Difat(layout));
}
