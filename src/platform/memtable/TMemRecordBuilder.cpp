#include "platform/memtable/TMemRecordBuilder.h"

#include "base/EError.h"
#include "platform/memtable/TExtended.h"

#include <QDateTime>
#include <QtEndian>
#include <cstring>
#include <limits>

namespace {

bool IsLatin1(QStringView text) {
    for (const QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

} // namespace

void TMemRecordBuilder::Start(int fieldCount) {
    FScratch.clear();
    FSlots.assign(size_t(qMax(0, fieldCount)), TSlot());
    FAside.clear();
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

void TMemRecordBuilder::SetDate(int field, const QDate& value) {
    if (!value.isValid()) {
        SetNull(field);
        return;
    }
    Begin(field, TMemRecord::tgDate);
    Put(qint64(value.toJulianDay()));
    End(field);
}

void TMemRecordBuilder::SetText(int field, QStringView text) {
    if (IsLatin1(text)) {
        PutLength(TMemRecord::tgLatin1Short, TMemRecord::tgLatin1, field, text.size());
        for (const QChar c : text)
            FScratch.push_back(char(quint8(c.unicode())));
    } else {
        PutLength(TMemRecord::tgUtf16Short, TMemRecord::tgUtf16, field, text.size());
        FScratch.append(reinterpret_cast<const char*>(text.utf16()), size_t(text.size()) * 2);
    }
    End(field);
}

void TMemRecordBuilder::SetUtf16LE(int field, const char* bytes, qsizetype units) {
    // Latin-1 first, the high bytes gathered on the way; any of them set
    // turns the cell into UTF-16.
    PutLength(TMemRecord::tgLatin1Short, TMemRecord::tgLatin1, field, units);
    const size_t at = FScratch.size();
    FScratch.resize(at + size_t(units));
    char* out = FScratch.data() + at;
    quint64 high = 0;
    qsizetype i = 0;
    for (; i + 4 <= units; i += 4) { // four code units at a time
        const quint64 four = qFromLittleEndian<quint64>(bytes + 2 * i);
        high |= four & 0xFF00FF00FF00FF00ull;
        out[i] = char(four);
        out[i + 1] = char(four >> 16);
        out[i + 2] = char(four >> 32);
        out[i + 3] = char(four >> 48);
    }
    for (; i < units; ++i) {
        out[i] = bytes[2 * i];
        high |= quint8(bytes[2 * i + 1]);
    }
    if (high != 0) {
        FScratch.resize(FSlots[size_t(field)].Offset);
        PutLength(TMemRecord::tgUtf16Short, TMemRecord::tgUtf16, field, units);
        for (qsizetype i = 0; i < units; ++i)
            Put(char16_t(quint8(bytes[2 * i]) | (quint8(bytes[2 * i + 1]) << 8)));
    }
    End(field);
}

void TMemRecordBuilder::SetBytes(int field, QByteArrayView bytes) {
    PutLength(TMemRecord::tgBytesShort, TMemRecord::tgBytes, field, bytes.size());
    FScratch.append(bytes.data(), size_t(bytes.size()));
    End(field);
}

void TMemRecordBuilder::SetValue(int field, const QVariant& value) {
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
            FScratch.append(value.value<TExtended>().ToBytes().constData(), 10);
            End(field);
            return;
        }
        break;
    }
    Begin(field, TMemRecord::tgAside);
    Put(qint32(FAside.size()));
    End(field);
    FAside.append(value);
}

TMemRecord TMemRecordBuilder::Finish() {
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
        std::memcpy(out, FScratch.data() + slot.Offset, slot.Size);
        if (quint8(*out) == TMemRecord::tgAside) {
            // Renumbered in field order: a field set twice left a value behind.
            if (!record.FAside)
                record.FAside = std::make_unique<QVector<QVariant>>();
            qint32 index = 0;
            std::memcpy(&index, out + 1, sizeof index);
            const qint32 kept = qint32(record.FAside->size());
            record.FAside->append(FAside.at(index));
            std::memcpy(out + 1, &kept, sizeof kept);
        }
        out += slot.Size;
    }
    return record;
}
