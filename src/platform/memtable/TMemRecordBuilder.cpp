/*
 * Builds a TMemRecord field by field in a scratch buffer that Start keeps between records. Start
 * makes one slot per field, and each setter writes a tagged cell into the buffer and notes its
 * place in that field's slot. When FInOrder still holds, FNextField has reached the field count
 * and nothing went aside, Finish copies the buffer whole. Otherwise Finish lays the cells out in
 * field order, writes a one-byte null cell for each empty slot and renumbers the aside values.
 * Texts go in as Latin-1 when every unit fits in a byte, else as UTF-16.
 */
#include "platform/memtable/TMemRecordBuilder.h"

#include "base/EError.h"
#include "platform/memtable/TExtended.h"

#include <QDateTime>
#include <QtEndian>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Example: "café" passes since é is 0xE9; "€" is 0x20AC and fails.
bool IsLatin1(QStringView text) {
    for (const QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

// Copies the low bytes of units little-endian UTF-16 code units to out;
// returns whether any high byte was set (the text is not Latin-1 then and
// what was copied is of no use).
bool NarrowUtf16LE(const char* bytes, qsizetype units, char* out) {
    qsizetype i = 0;
    quint64 high = 0;
#if defined(__SSE2__)
    // Sixteen code units at a time: the high bytes gathered, the low ones
    // packed (exact, since each masked unit is at most 255).
    const __m128i highBytes = _mm_set1_epi16(short(0xFF00));
    // The ORed high bytes of every vector block, tested once after the vector loops.
    __m128i gathered = _mm_setzero_si128();
    for (; i + 16 <= units; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 2 * i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 2 * i + 16));
        gathered = _mm_or_si128(
            gathered, _mm_or_si128(_mm_and_si128(a, highBytes), _mm_and_si128(b, highBytes)));
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(out + i),
            _mm_packus_epi16(_mm_andnot_si128(highBytes, a), _mm_andnot_si128(highBytes, b)));
    }
    if (i + 8 <= units) { // eight more, most of a chart's number or a notice's
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 2 * i));
        gathered = _mm_or_si128(gathered, _mm_and_si128(a, highBytes));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i),
                         _mm_packus_epi16(_mm_andnot_si128(highBytes, a), _mm_setzero_si128()));
        i += 8;
    }
    // cmpeq yields 0xFF for each zero byte, so only a mask of 0xFFFF means no unit above 255 was
    // seen.
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(gathered, _mm_setzero_si128())) != 0xFFFF)
        return true;
#endif
    for (; i + 4 <= units; i += 4) { // four code units at a time
        // Example: units 0x0041, 0x00E9, 0x0042, 0x0043 load as 0x0043004200E90041. The mask
        // leaves zero, and the shifts by 0, 16, 32 and 48 give 0x41, 0xE9, 0x42, 0x43.
        const quint64 four = qFromLittleEndian<quint64>(bytes + 2 * i);
        high |= four & 0xFF00FF00FF00FF00ull;
        out[i] = char(four);
        out[i + 1] = char(four >> 16);
        out[i + 2] = char(four >> 32);
        out[i + 3] = char(four >> 48);
    }
    // Fewer than four units remain; high collects every high byte, so one nonzero anywhere makes
    // the result true.
    for (; i < units; ++i) {
        out[i] = bytes[2 * i];
        high |= quint8(bytes[2 * i + 1]);
    }
    return high != 0;
}

} // namespace

// FScratch and FCapacity stay, so later records reuse the grown buffer. Resetting FSize discards
// the previous cells.
void TMemRecordBuilder::Start(int fieldCount) {
    FSize = 0;
    FSlots.assign(size_t(qMax(0, fieldCount)), TSlot());
    FNextField = 0;
    FInOrder = true;
    FAside.clear();
}

void TMemRecordBuilder::Grow(size_t count) {
    // Refuses growth past quint32, the width TMemRecord keeps its size in.
    if (count > std::numeric_limits<quint32>::max() - FSize)
        TooLarge();
    // Takes the largest of double the capacity, 256 and what is asked. Example: capacity 256, size
    // 250, 20 more gives max(512, 270) = 512.
    const size_t capacity = qMax<size_t>(qMax<size_t>(FCapacity * 2, 256), FSize + count);
    auto grown = std::make_unique<char[]>(capacity);
    if (FSize > 0)
        std::memcpy(grown.get(), FScratch.get(), FSize);
    FScratch = std::move(grown);
    FCapacity = capacity;
}

void TMemRecordBuilder::OutOfBounds(int field) {
    throw EError(QStringLiteral("List index out of bounds (%1)").arg(field),
                 QStringLiteral("EListError"));
}

void TMemRecordBuilder::TooLarge() {
    // A record holds a few fields of bounded text; a block beyond the
    // 32-bit lengths and offsets is refused rather than wrapped.
    throw EError(QStringLiteral("Value too large"), QStringLiteral("EDatabaseError"));
}

void TMemRecordBuilder::SetNull(int field) {
    CheckField(field);
    FSlots[size_t(field)] = TSlot();
    FInOrder = false; // the cell has no bytes in the buffer
}

void TMemRecordBuilder::SetBoolean(int field, bool value) {
    SetTag(field, value ? TMemRecord::tgTrue : TMemRecord::tgFalse);
}

void TMemRecordBuilder::SetInt32(int field, qint32 value) {
    Begin(field, TMemRecord::tgInt32);
    Put(value);
    End(field);
}

void TMemRecordBuilder::SetInt64(int field, qint64 value) {
    Begin(field, TMemRecord::tgInt64);
    Put(value);
    End(field);
}

void TMemRecordBuilder::SetDouble(int field, double value) {
    Begin(field, TMemRecord::tgDouble);
    Put(value);
    End(field);
}

// An invalid date becomes a null value here, while SetValue keeps an invalid QDate variant aside.
void TMemRecordBuilder::SetDate(int field, const QDate& value) {
    if (!value.isValid()) {
        SetNull(field);
        return;
    }
    SetJulianDay(field, value.toJulianDay());
}

void TMemRecordBuilder::SetJulianDay(int field, qint64 julianDay) {
    Begin(field, TMemRecord::tgDate);
    Put(julianDay);
    End(field);
}

void TMemRecordBuilder::SetText(int field, QStringView text) {
    if (IsLatin1(text)) {
        PutLength(TMemRecord::tgLatin1Short, TMemRecord::tgLatin1, field, text.size());
        char* out = Extend(size_t(text.size()));
        for (const QChar c : text)
            *out++ = char(quint8(c.unicode()));
    } else {
        PutLength(TMemRecord::tgUtf16Short, TMemRecord::tgUtf16, field, text.size());
        std::memcpy(Extend(size_t(text.size()) * 2), text.utf16(), size_t(text.size()) * 2);
    }
    End(field);
}

void TMemRecordBuilder::SetUtf16LE(int field, const char* bytes, qsizetype units) {
    // Latin-1 first; any high byte set turns the cell into UTF-16.
    PutLength(TMemRecord::tgLatin1Short, TMemRecord::tgLatin1, field, units);
    // Writes the Latin-1 attempt first. On a high byte the buffer is cut back to where this cell
    // began and the text is written again as UTF-16, each unit assembled from its two
    // little-endian bytes into native order.
    if (NarrowUtf16LE(bytes, units, Extend(size_t(units)))) {
        FSize = FSlots[size_t(field)].Offset;
        PutLength(TMemRecord::tgUtf16Short, TMemRecord::tgUtf16, field, units);
        char* out = Extend(size_t(units) * 2);
        for (qsizetype i = 0; i < units; ++i) {
            const char16_t unit = char16_t(quint8(bytes[2 * i]) | (quint8(bytes[2 * i + 1]) << 8));
            std::memcpy(out + 2 * i, &unit, sizeof unit);
        }
    }
    End(field);
}

void TMemRecordBuilder::SetBytes(int field, QByteArrayView bytes) {
    PutLength(TMemRecord::tgBytesShort, TMemRecord::tgBytes, field, bytes.size());
    if (!bytes.isEmpty())
        std::memcpy(Extend(size_t(bytes.size())), bytes.data(), size_t(bytes.size()));
    End(field);
}

void TMemRecordBuilder::SetValue(int field, const QVariant& value) {
    // An invalid variant is a null value. A valid variant holding a null QString or QByteArray
    // gets its own tag below, so Value returns it as it came.
    if (!value.isValid()) {
        SetNull(field);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        SetBoolean(field, value.toBool());
        return;
    case QMetaType::Int:
        SetInt32(field, value.toInt());
        return;
    case QMetaType::LongLong:
        SetInt64(field, value.toLongLong());
        return;
    case QMetaType::Double:
        SetDouble(field, value.toDouble());
        return;
    case QMetaType::QString: {
        const QString text = value.toString();
        if (!text.isNull())
            SetText(field, text);
        else
            SetTag(field, TMemRecord::tgNullText);
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        if (!bytes.isNull())
            SetBytes(field, bytes);
        else
            SetTag(field, TMemRecord::tgNullBytes);
        return;
    }
    // An invalid date or time, a date-time failing the local-time test and any type not named here
    // break out to be kept aside whole.
    case QMetaType::QDate:
        if (value.toDate().isValid()) {
            SetDate(field, value.toDate());
            return;
        }
        break;
    case QMetaType::QTime:
        if (value.toTime().isValid()) {
            Begin(field, TMemRecord::tgTime);
            Put(qint32(value.toTime().msecsSinceStartOfDay()));
            End(field);
            return;
        }
        break;
    case QMetaType::QDateTime: {
        // Local time rebuilt from its date and time is the same moment unless
        // the clock was turned back over it; such a value is kept aside.
        const QDateTime stamp = value.toDateTime();
        // Example: a UTC or offset date-time fails the time-spec test and goes aside, so it keeps
        // its spec when read.
        if (stamp.timeSpec() == Qt::LocalTime && stamp.isValid() &&
            QDateTime(stamp.date(), stamp.time()) == stamp) {
            Begin(field, TMemRecord::tgLocalDateTime);
            Put(qint64(stamp.date().toJulianDay()));
            Put(qint32(stamp.time().msecsSinceStartOfDay()));
            End(field);
            return;
        }
        break;
    }
    default:
        if (value.metaType() == QMetaType::fromType<TExtended>()) {
            Begin(field, TMemRecord::tgExtended);
            // The cell holds the first ten bytes of ToBytes, which TExtended::FromBytes reads
            // back.
            std::memcpy(Extend(10), value.value<TExtended>().ToBytes().constData(), 10);
            End(field);
            return;
        }
        break;
    }
    // The cell holds the value's index in the builder's FAside; Finish maps it into the record's
    // own list.
    Begin(field, TMemRecord::tgAside);
    Put(qint32(FAside.size()));
    End(field);
    FAside.append(value);
}

TMemRecord TMemRecordBuilder::Finish() {
    // SetNull clears FInOrder; a null field has no bytes in the buffer, so it needs the path below
    // that writes its tgNull cell.
    if (FInOrder && size_t(FNextField) == FSlots.size() && FAside.isEmpty()) {
        // Every field once, in order, none null: the buffer is the record.
        TMemRecord record;
        if (FSize > 0)
            std::memcpy(record.Allocate(quint32(FSize)), FScratch.get(), FSize);
        return record;
    }
    // Example: three fields with the middle one null and the others 5 bytes each give 5 + 1 + 5 =
    // 11.
    qsizetype total = 0;
    for (const TSlot& slot : FSlots)
        total += slot.Size == 0 ? 1 : qsizetype(slot.Size);
    if (quint64(total) > std::numeric_limits<quint32>::max())
        TooLarge();
    TMemRecord record;
    char* out = record.Allocate(quint32(total));
    for (const TSlot& slot : FSlots) {
        if (slot.Size == 0) {
            *out++ = char(TMemRecord::tgNull);
            continue;
        }
        std::memcpy(out, FScratch.get() + slot.Offset, slot.Size);
        if (quint8(*out) == TMemRecord::tgAside) {
            // Renumbered in field order: a field set twice left a value behind.
            if (!record.FAside)
                record.FAside = std::make_unique<QVector<QVariant>>();
            qint32 index = 0;
            std::memcpy(&index, out + 1, sizeof index);
            const qint32 kept = qint32(record.FAside->size());
            // Only values whose index a cell holds are copied, in field order. Example: a lone
            // aside cell holding index 1 is rewritten to 0, and the record's list holds that one
            // value.
            record.FAside->append(FAside.at(index));
            std::memcpy(out + 1, &kept, sizeof kept);
        }
        out += slot.Size;
    }
    return record;
}
