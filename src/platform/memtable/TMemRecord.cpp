/*
 * Packs a record into one block of tagged cells and reads the cells back as QVariant. The block
 * lives in the 52-byte FInline array or on the heap, with its address kept in FInline. FSize alone
 * decides which, so Allocate, Cells and Release must agree on it. Finding a field walks the cells
 * from the start by CellSize. Values with no cell form come from FAside through an index held in
 * their cell.
 */
#include "platform/memtable/TMemRecord.h"

#include "platform/memtable/TExtended.h"
#include "platform/memtable/TMemRecordBuilder.h"

#include <QDateTime>
#include <cstring>

namespace {

// Reads through memcpy because cells start at any byte offset and the heap address sits unaligned
// in FInline.
template <typename T> T Load(const char* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

} // namespace

// The record is as large as a few variants: a package's link or notice
// needs nothing more.
static_assert(sizeof(TMemRecord) == 64);

// Packs through the builder and moves its result in, so the layout matches a record built field by
// field.
TMemRecord::TMemRecord(const QVector<QVariant>& values) {
    TMemRecordBuilder builder;
    builder.Start(int(values.size()));
    for (int i = 0; i < values.size(); ++i)
        builder.SetValue(i, values.at(i));
    *this = builder.Finish();
}

TMemRecord::TMemRecord(const TMemRecord& other)
    : FAside(other.FAside ? std::make_unique<QVector<QVariant>>(*other.FAside) : nullptr) {
    // Allocate chooses inline or heap room by size, so a heap block is duplicated rather than its
    // address shared.
    std::memcpy(Allocate(other.FSize), other.Cells(), other.FSize);
}

// Copying all of FInline moves either the inline block or the heap address. Zeroing the source's
// FSize keeps its destructor from deleting a block now owned here.
TMemRecord::TMemRecord(TMemRecord&& other) noexcept
    : FAside(std::move(other.FAside)), FSize(other.FSize) {
    std::memcpy(FInline, other.FInline, kInline);
    other.FSize = 0;
}

// Builds the full copy before moving it in, so a copy that throws leaves this record as it was.
TMemRecord& TMemRecord::operator=(const TMemRecord& other) {
    if (this != &other)
        *this = TMemRecord(other);
    return *this;
}

TMemRecord& TMemRecord::operator=(TMemRecord&& other) noexcept {
    if (this != &other) {
        Release();
        FAside = std::move(other.FAside);
        FSize = other.FSize;
        std::memcpy(FInline, other.FInline, kInline);
        other.FSize = 0;
    }
    return *this;
}

TMemRecord::~TMemRecord() {
    Release();
}

const char* TMemRecord::Cells() const {
    // A block of up to kInline bytes is FInline itself; a larger one is reached through the
    // address stored at its start.
    return FSize <= kInline ? FInline : Load<const char*>(FInline);
}

char* TMemRecord::Allocate(quint32 size) {
    FSize = size;
    if (size <= kInline)
        return FInline;
    char* heap = new char[size];
    std::memcpy(FInline, &heap, sizeof heap);
    return heap;
}

void TMemRecord::Release() {
    if (FSize > kInline)
        delete[] Load<char*>(FInline);
    FSize = 0;
}

// Example: a short Latin-1 text of 3 characters takes 2 + 3 = 5 bytes. Null, the booleans and null
// text or bytes have no payload and fall to 1.
qsizetype TMemRecord::CellSize(qsizetype at) const {
    const char* cell = Cells() + at;
    switch (quint8(cell[0])) {
    case tgInt32:
    case tgTime:
    case tgAside:
        return 1 + 4;
    case tgInt64:
    case tgDouble:
    case tgDate:
        return 1 + 8;
    case tgLocalDateTime:
        return 1 + 8 + 4;
    case tgExtended:
        return 1 + 10;
    case tgLatin1Short:
    case tgBytesShort:
        return 2 + quint8(cell[1]);
    case tgUtf16Short:
        return 2 + 2 * qsizetype(quint8(cell[1]));
    case tgLatin1:
    case tgBytes:
        return 5 + qsizetype(Load<quint32>(cell + 1));
    case tgUtf16:
        return 5 + 2 * qsizetype(Load<quint32>(cell + 1));
    default:
        return 1;
    }
}

// Example: an Int32 cell (5 bytes) then a short Latin-1 "abc" (5 bytes) puts field 1 at 5. Field 2
// would be at 10, which equals FSize, so it gives -1.
qsizetype TMemRecord::CellOf(int field) const {
    if (field < 0)
        return -1;
    qsizetype at = 0;
    for (int i = 0; i < field; ++i) {
        if (at >= qsizetype(FSize))
            return -1;
        at += CellSize(at);
    }
    return at < qsizetype(FSize) ? at : -1;
}

int TMemRecord::Count() const {
    int count = 0;
    for (qsizetype at = 0; at < qsizetype(FSize); at += CellSize(at))
        ++count;
    return count;
}

QVariant TMemRecord::Value(int field) const {
    const qsizetype at = CellOf(field);
    return at < 0 ? QVariant() : Decode(at);
}

QVector<QVariant> TMemRecord::Values() const {
    QVector<QVariant> values;
    for (qsizetype at = 0; at < qsizetype(FSize); at += CellSize(at))
        values.append(Decode(at));
    return values;
}

// The reads mirror the builder's writes byte for byte, so a layout change must touch both and
// CellSize.
QVariant TMemRecord::Decode(qsizetype at) const {
    const char* cell = Cells() + at;
    const char* payload = cell + 1;
    switch (quint8(cell[0])) {
    case tgFalse:
        return false;
    case tgTrue:
        return true;
    case tgInt32:
        return Load<qint32>(payload);
    case tgInt64:
        return Load<qint64>(payload);
    case tgDouble:
        return Load<double>(payload);
    case tgDate:
        return QDate::fromJulianDay(Load<qint64>(payload));
    case tgTime:
        return QTime::fromMSecsSinceStartOfDay(Load<qint32>(payload));
    case tgLocalDateTime:
        return QDateTime(QDate::fromJulianDay(Load<qint64>(payload)),
                         QTime::fromMSecsSinceStartOfDay(Load<qint32>(payload + 8)));
    case tgExtended:
        return QVariant::fromValue(TExtended::FromBytes(payload));
    case tgLatin1Short:
        return QString::fromLatin1(payload + 1, quint8(payload[0]));
    case tgLatin1:
        return QString::fromLatin1(payload + 4, qsizetype(Load<quint32>(payload)));
    case tgUtf16Short:
    case tgUtf16: {
        const bool isShort = quint8(cell[0]) == tgUtf16Short;
        const qsizetype units = isShort ? quint8(payload[0]) : qsizetype(Load<quint32>(payload));
        // Copies the code units straight into the string's storage in the order the builder wrote
        // them.
        QString text(units, Qt::Uninitialized);
        std::memcpy(text.data(), payload + (isShort ? 1 : 4), size_t(units) * 2);
        return text;
    }
    case tgBytesShort:
        return QByteArray(payload + 1, quint8(payload[0]));
    case tgBytes:
        return QByteArray(payload + 4, qsizetype(Load<quint32>(payload)));
    case tgAside:
        return FAside ? FAside->value(Load<qint32>(payload)) : QVariant();
    // Kept apart from tgNull so a null QString comes back as a valid variant.
    case tgNullText:
        return QString();
    case tgNullBytes:
        return QByteArray();
    default:
        return QVariant();
    }
}
