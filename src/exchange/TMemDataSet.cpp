/*
 * Turns an in-memory table into a binary stream and back. The stream holds a 4-byte body size, a
 * header with each field's number, type code and TWin1251Codec name, a record count, and then, for
 * each record, each field's number followed by its value. Loading never creates definitions: the
 * header must agree with the ones the table already has. Saving writes a zero size slot first and
 * seeks back to fill it in once the body is written. A failed load closes the table, a failed save
 * truncates the stream, and both leave as TMemDataSetException.
 */
#include "exchange/TMemDataSet.h"

#include "base/EError.h"
#include "exchange/TByteReader.h"
#include "exchange/TMemDataSetException.h"
#include "exchange/TStreamIO.h"
#include "platform/memtable/TDisabledControls.h"
#include "platform/memtable/TMemValue.h"
#include "platform/memtable/TOleDate.h"
#include "platform/os/TAtomicFile.h"
#include "platform/os/TRegularFile.h"
#include "platform/text/TWin1251Codec.h"

#include <QFile>
#include <limits>

namespace {

// Types that have no stream form, and types missing from the stream's table.
[[noreturn]] void NotMarshalable() {
    throw TMemDataSetException(QStringLiteral("This type can not be marshaling!"));
}

[[noreturn]] void UnknownType() {
    throw TMemDataSetException(QStringLiteral("Try to marshaing unknown type!"));
}

// How a value sits in the stream. Float80 and Extended80 both take 10 bytes; Float80 is read back
// as a double.
enum class TForm {
    Text,
    Int16,
    UInt16,
    Int32,
    Int64,
    Boolean,
    Float80,
    Extended80,
    Currency,
    Bcd,
    DateTime,
    Bytes,
    Char,
    Single,
    Refused,
    Unknown
};

// Several field types share one form: every blob-like type is length-prefixed bytes, and date,
// time and date-time are all one day-count double. Refused types throw NotMarshalable, and
// anything not listed throws UnknownType.
TForm FormOf(TFieldDataType type) {
    switch (type) {
    case ftString:
    case ftWideString:
        return TForm::Text;
    case ftSmallint:
        return TForm::Int16;
    case ftWord:
        return TForm::UInt16;
    case ftInteger:
        return TForm::Int32;
    case ftLargeint:
        return TForm::Int64;
    case ftBoolean:
        return TForm::Boolean;
    case ftFloat:
        return TForm::Float80;
    case ftExtended:
        return TForm::Extended80;
    case ftCurrency:
        return TForm::Currency;
    case ftBCD:
        return TForm::Bcd;
    case ftDate:
    case ftTime:
    case ftDateTime:
        return TForm::DateTime;
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftTypedBinary:
    case ftOraBlob:
    case ftOraClob:
    case ftGuid:
        return TForm::Bytes;
    case ftFixedChar:
        return TForm::Char;
    case ftSingle:
        return TForm::Single;
    case ftParadoxOle:
    case ftADT:
    case ftVariant:
        return TForm::Refused;
    default:
        return TForm::Unknown;
    }
}

[[noreturn]] void InvalidDate(double days) {
    throw EError(QStringLiteral("'%1' is not a valid date and time").arg(days),
                 QStringLiteral("EConvertError"));
}

// The value of one field as the stream carries it.
QVariant ReadValue(TByteReader& stream, TFieldDataType type) {
    switch (FormOf(type)) {
    case TForm::Text: {
        // An int32 byte count is followed by UTF-16LE code units. An odd count drops its last
        // byte: a size of 5 reads 5 bytes but gives 2 units.
        const qint32 size = stream.ReadI32();
        const QByteArray bytes = stream.Read(size);
        QString text(bytes.size() / 2, Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(text.data());
        for (qsizetype i = 0; i < text.size(); ++i)
            out[i] = char16_t(quint8(bytes[2 * i]) | (quint8(bytes[2 * i + 1]) << 8));
        return text;
    }
    case TForm::Int16:
        return int(stream.ReadI16());
    case TForm::UInt16:
        return int(stream.ReadU16());
    case TForm::Int32:
    // BCD uses the 4-byte integer form both ways, on write as well.
    case TForm::Bcd:
        return stream.ReadI32();
    case TForm::Int64:
        return stream.ReadI64();
    case TForm::Boolean:
        return stream.ReadU8() != 0;
    case TForm::Float80:
        return TExtended::FromBytes(stream.Take(10)).ToDouble();
    case TForm::Extended80:
        return QVariant::fromValue(TExtended::FromBytes(stream.Take(10)));
    case TForm::Currency:
        // The stream carries currency as a 64-bit count of ten-thousandths: 123456 reads as
        // 12.3456.
        return double(stream.ReadI64()) / 10000.0;
    case TForm::DateTime: {
        const double days = stream.ReadDouble();
        QDate date;
        QTime time;
        // A day count that TOleDate rejects throws EConvertError. Otherwise ftDate keeps only the
        // date part and ftTime only the time part.
        if (!TOleDate::ToDateTime(days, date, time))
            InvalidDate(days);
        if (type == ftDate)
            return date;
        if (type == ftTime)
            return time;
        return QDateTime(date, time);
    }
    case TForm::Bytes: {
        const qint32 size = stream.ReadI32();
        return stream.Read(size);
    }
    case TForm::Char: {
        // Code unit 0 stands for an empty text (what an empty text writes).
        const quint16 unit = stream.ReadU16();
        return unit == 0 ? QString() : QString(QChar(unit));
    }
    case TForm::Single:
        return double(stream.ReadSingle());
    case TForm::Refused:
        // NotMarshalable never returns, so this case cannot fall through to the next one.
        NotMarshalable();
    case TForm::Unknown:
        break;
    }
    UnknownType();
}

// Reads one field's value straight into the record in the form the table
// keeps it (what setting the read value would store). The forms of the
// package tables have their own short paths; the rest go through the
// variant and the table's conversion.
void ReadCell(TByteReader& stream, const TMemFieldDef& def, int field, TMemRecordBuilder& out) {
    const TFieldDataType type = def.DataType;
    switch (FormOf(type)) {
    case TForm::Text: {
        const qint32 size = stream.ReadI32();
        const char* bytes = stream.Take(size);
        // The text is cut to the field's Size when that is positive, but all of its bytes are
        // still consumed. For Size 10 and a size of 30 bytes, 15 units are read and 10 are kept.
        qsizetype units = size / 2;
        if (def.Size > 0 && units > def.Size)
            units = def.Size;
        if (units > 0)
            out.SetUtf16LE(field, bytes, units);
        else // no text read is an empty text
            out.SetValue(field, QString(qsizetype(0), Qt::Uninitialized));
        return;
    }
    case TForm::Int16:
        out.SetInt32(field, stream.ReadI16());
        return;
    case TForm::Int32:
        // Only ftInteger takes the short path; other 4-byte forms, and ftWord, go through
        // ReadValue and Coerce.
        if (type != ftInteger)
            break;
        out.SetInt32(field, stream.ReadI32());
        return;
    case TForm::Int64:
        out.SetInt64(field, stream.ReadI64());
        return;
    case TForm::Boolean:
        out.SetBoolean(field, stream.ReadU8() != 0);
        return;
    case TForm::Float80:
        out.SetDouble(field, TExtended::FromBytes(stream.Take(10)).ToDouble());
        return;
    case TForm::DateTime: {
        // Only ftDate is stored as a Julian day here; time and date-time values go through the
        // variant.
        if (type != ftDate)
            break;
        const double days = stream.ReadDouble();
        qint64 julianDay = 0;
        if (!TOleDate::ToJulianDay(days, julianDay))
            InvalidDate(days);
        out.SetJulianDay(field, julianDay);
        return;
    }
    case TForm::Bytes: {
        // No bytes read is a null byte array.
        const qint32 size = stream.ReadI32();
        const char* bytes = stream.Take(size);
        if (size == 0)
            out.SetValue(field, QByteArray());
        else
            out.SetBytes(field, QByteArrayView(bytes, size));
        return;
    }
    default:
        break;
    }
    // ReadValue reads from the same position the short paths would, so the stream stays aligned
    // whichever path is taken.
    out.SetValue(field, TMemValue::Coerce(def, ReadValue(stream, type)));
}

// The value of one field as the stream carries it, appended to a buffer.
void AppendValue(QByteArray& out, TFieldDataType type, const QVariant& value) {
    switch (FormOf(type)) {
    case TForm::Text: {
        const QString text = TMemValue::ToString(type, value);
        // The byte count, two per unit, has to fit the int32 prefix.
        if (text.size() > std::numeric_limits<qint32>::max() / 2)
            TStreamIO::WriteError();
        TStreamIO::AppendI32(out, qint32(text.size() * 2));
        for (const QChar c : text)
            TStreamIO::AppendU16(out, c.unicode());
        return;
    }
    case TForm::Int16:
    case TForm::UInt16:
        // Only the low 16 bits are written: 70000 goes out as 4464. ftWord reads back unsigned and
        // ftSmallint signed.
        TStreamIO::AppendU16(out, quint16(quint64(TMemValue::ToLargeInt(type, value))));
        return;
    case TForm::Int32:
    case TForm::Bcd:
        // Only the low 32 bits of the integer are written.
        TStreamIO::AppendI32(out, qint32(quint32(quint64(TMemValue::ToLargeInt(type, value)))));
        return;
    case TForm::Int64:
        TStreamIO::AppendI64(out, TMemValue::ToLargeInt(type, value));
        return;
    case TForm::Boolean:
        TStreamIO::AppendU8(out, TMemValue::ToBoolean(type, value) ? 1 : 0);
        return;
    case TForm::Float80:
        out.append(TExtended::FromDouble(TMemValue::ToDouble(type, value)).ToBytes());
        return;
    case TForm::Extended80:
        out.append(TMemValue::ToExtended(type, value).ToBytes());
        return;
    case TForm::Currency:
        TStreamIO::AppendI64(out,
                             TMemValue::RoundToInt64(TMemValue::ToDouble(type, value) * 10000.0));
        return;
    case TForm::DateTime:
        TStreamIO::AppendDouble(out, TMemValue::ToDouble(type, value));
        return;
    case TForm::Bytes: {
        const QByteArray bytes = TMemValue::ToBytes(type, value);
        if (bytes.size() > std::numeric_limits<qint32>::max())
            TStreamIO::WriteError();
        TStreamIO::AppendI32(out, qint32(bytes.size()));
        out.append(bytes);
        return;
    }
    case TForm::Char: {
        const QString text = TMemValue::ToString(type, value);
        // An empty text writes unit 0, which the read path turns back into a null text. Only the
        // first code unit of a longer text is written.
        TStreamIO::AppendU16(out, text.isEmpty() ? 0 : text.at(0).unicode());
        return;
    }
    case TForm::Single:
        TStreamIO::AppendSingle(out, float(TMemValue::ToDouble(type, value)));
        return;
    case TForm::Refused:
        NotMarshalable();
    case TForm::Unknown:
        break;
    }
    UnknownType();
}

} // namespace

TMemDataSet::TMemDataSet(QObject* parent) : TMemTable(parent) {}

TMemDataSet::~TMemDataSet() = default;

void TMemDataSet::LoadFromStream(QIODevice* stream) {
    // The table's controls stay off for the whole load, even when it fails.
    TDisabledControls controlsOff(*this);
    try {
        if (!stream)
            throw TMemDataSetException(QStringLiteral("Loading stream undefined!"));
        // One read of everything the device holds; the device then moves on
        // by what the stream took.
        const QByteArray bytes = stream->peek(TStreamIO::Remaining(stream));
        TByteReader reader(bytes);
        // The size passed is the device's total size, not what is left from the current position,
        // so the body-size check compares against the whole device.
        ReadStream(reader, stream->size());
        if (stream->skip(reader.Position()) != reader.Position())
            TStreamIO::ReadError();
    } catch (...) {
        // Closing on failure drops the records that were only partly loaded.
        Close();
        throw TMemDataSetException(QStringLiteral("Dataset loading from stream are failed!"));
    }
}

qint64 TMemDataSet::LoadFromBytes(QByteArrayView bytes) {
    TDisabledControls controlsOff(*this);
    try {
        TByteReader reader(bytes);
        ReadStream(reader, bytes.size());
        // The bytes consumed are returned, so a caller can go on reading whatever follows this
        // table.
        return reader.Position();
    } catch (...) {
        Close();
        throw TMemDataSetException(QStringLiteral("Dataset loading from stream are failed!"));
    }
}

void TMemDataSet::ReadStream(TByteReader& reader, qint64 streamSize) {
    // The table is opened before the header is read, because the header is checked against the
    // definitions it already holds.
    Open();
    const qint32 bodySize = reader.ReadI32();
    // The body size only guards the stream's total size; the reading that
    // follows checks every length against what is left.
    if (bodySize < 0 || streamSize < qint64(bodySize) + 4)
        throw TMemDataSetException(QStringLiteral("Reading stream size is wrong!"));
    ReadHeaders(reader);
    const qint32 count = reader.ReadI32();
    if (count < 0)
        throw TMemDataSetException(QStringLiteral("Data record reading is failed!"));
    // Room for the records the bytes left can hold (a field takes at least
    // two), so that a damaged count reserves nothing beyond the input.
    const qint64 fieldBytes = 2 * qint64(qMax(1, FieldDefCount()));
    // With 3 fields, 60 bytes left and a count of 1000000, room for 10 records is reserved.
    ReserveRecords(int(qMin<qint64>(count, reader.Remaining() / fieldBytes)));
    // The definitions are copied once here so ReadRecord can use them for every cell.
    FReadFields.clear();
    for (int f = 0; f < FieldDefCount(); ++f)
        FReadFields.append(FieldDef(f));
    for (qint32 i = 0; i < count; ++i) {
        ReadRecord(reader);
        // The callback gets a record index that starts at 0.
        if (OnLoadFromStream)
            OnLoadFromStream(this, i, count);
    }
    if (OnLoaded)
        OnLoaded(this);
}

void TMemDataSet::ReadHeaders(TByteReader& stream) {
    // The count is one byte, which matches the 255-field limit in WriteHeaders. Each header only
    // has to agree with a definition in the table; records are then read by the table's own field
    // count.
    const int count = stream.ReadU8();
    for (int i = 0; i < count; ++i) {
        const int fieldNo = stream.ReadU8();
        const int type = stream.ReadU8();
        const int length = stream.ReadU8();
        const QString name = TWin1251Codec::Decode(stream.Read(length));
        const TMemFieldDef* def = FindFieldDef(name);
        if (!def)
            throw TMemDataSetException(QStringLiteral("Loading field not contained in Dataset!"));
        if (def->FieldNo != fieldNo)
            throw TMemDataSetException(QStringLiteral("Field number is wrong!"));
        if (int(def->DataType) != type)
            throw TMemDataSetException(
                QStringLiteral("Loading field info and presetted are type mismatch!"));
    }
}

void TMemDataSet::ReadRecord(TByteReader& stream) {
    try {
        const int fields = FieldDefCount();
        FBuilder.Start(fields);
        for (int i = 0; i < fields; ++i) {
            // FieldNo is the 1-based position of the definition.
            const int fieldNo = stream.ReadU8();
            // The number read chooses the slot, so a record's fields may come in any order. A
            // number outside 1 to the field count fails the record.
            if (fieldNo < 1 || fieldNo > fields)
                throw EError(QStringLiteral("Field number %1 not found").arg(fieldNo),
                             QStringLiteral("EDatabaseError"));
            const int index = fieldNo - 1;
            // The copied definitions are used only while their count still matches the table's.
            ReadCell(stream, FReadFields.size() == fields ? FReadFields.at(index) : FieldDef(index),
                     index, FBuilder);
        }
        // The record is added only once all of its fields are read, so a failure partway through
        // adds nothing for it.
        AppendRecord(FBuilder.Finish());
    } catch (...) {
        throw TMemDataSetException(QStringLiteral("Data record reading is failed!"));
    }
}

void TMemDataSet::SaveToStream(QIODevice* stream) {
    // A null device is handled before the main try block, whose handler would call Truncate on the
    // device.
    if (!stream) {
        try {
            throw TMemDataSetException(QStringLiteral("Saving stream undefined!"));
        } catch (...) {
            throw TMemDataSetException(QStringLiteral("Dataset saving to the stream are failed!"));
        }
    }
    try {
        if (!Active())
            throw TMemDataSetException(QStringLiteral("Can't save closed dataset!"));
        // Writing starts at the device's current position, so the table can follow other data in
        // the same stream.
        const qint64 start = stream->pos();
        TStreamIO::WriteI32(stream, 0);
        try {
            WriteHeaders(stream);
        } catch (...) {
            throw TMemDataSetException(QStringLiteral("Headers saving to the stream is failed!"));
        }
        const qint32 count = RecordCount();
        TStreamIO::WriteI32(stream, count);
        if (count > 0) {
            First();
            for (qint32 i = 0; !Eof(); ++i) {
                WriteRecord(stream);
                if (OnSaveToStream)
                    OnSaveToStream(this, i, count);
                Next();
            }
        }
        const qint64 end = stream->pos();
        try {
            // The body size leaves out the 4-byte slot itself.
            const qint64 bodySize = end - start - 4;
            if (bodySize > std::numeric_limits<qint32>::max() || !stream->seek(start))
                TStreamIO::WriteError();
            TStreamIO::WriteI32(stream, qint32(bodySize));
            if (!stream->seek(end))
                TStreamIO::WriteError();
            // A file device is flushed here so that a failed write shows up in this call.
            if (auto* file = qobject_cast<QFileDevice*>(stream); file && !file->flush())
                TStreamIO::WriteError();
        } catch (...) {
            // The device is put back at the table's start before the outer handler calls Truncate.
            stream->seek(start);
            throw TMemDataSetException(QStringLiteral("Item size rewrite failed!"));
        }
        if (OnSaved)
            OnSaved(this);
    } catch (...) {
        TStreamIO::Truncate(stream);
        throw TMemDataSetException(QStringLiteral("Dataset saving to the stream are failed!"));
    }
}

void TMemDataSet::WriteHeaders(QIODevice* stream) {
    const int count = FieldDefCount();
    // The count, each field number and each encoded name length must each fit in one byte, which
    // is what ReadHeaders reads.
    if (count > 255)
        throw EError(QStringLiteral("Too many fields for a stream: %1").arg(count),
                     QStringLiteral("EDatabaseError"));
    QByteArray out;
    TStreamIO::AppendU8(out, quint8(count));
    for (int i = 0; i < count; ++i) {
        const TMemFieldDef& def = FieldDef(i);
        const QByteArray name = TWin1251Codec::Encode(def.Name);
        if (def.FieldNo < 1 || def.FieldNo > 255 || name.size() > 255)
            throw EError(QStringLiteral("Field '%1' has no stream description").arg(def.Name),
                         QStringLiteral("EDatabaseError"));
        TStreamIO::AppendU8(out, quint8(def.FieldNo));
        TStreamIO::AppendU8(out, quint8(def.DataType));
        TStreamIO::AppendU8(out, quint8(name.size()));
        out.append(name);
    }
    TStreamIO::Write(stream, out);
}

void TMemDataSet::WriteRecord(QIODevice* stream) {
    try {
        // Each record is built in a buffer and written in one Write, so a field that fails writes
        // nothing of its record.
        QByteArray out;
        const int count = FieldDefCount();
        for (int i = 0; i < count; ++i) {
            const TMemFieldDef& def = FieldDef(i);
            // The field number goes before its value, and ReadRecord uses it to choose the slot.
            TStreamIO::AppendU8(out, quint8(def.FieldNo));
            AppendValue(out, def.DataType, Value(i));
        }
        TStreamIO::Write(stream, out);
    } catch (...) {
        throw TMemDataSetException(QStringLiteral("Field data write error!"));
    }
}

void TMemDataSet::LoadFromFile(const QString& fileName) {
    // The file is checked against kMaxFileSize before it is opened.
    TRegularFile::Check(fileName, kMaxFileSize);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()),
            QStringLiteral("EFOpenError"));
    // The table is closed before the load, and ReadStream opens it again.
    Close();
    LoadFromStream(&file);
}

void TMemDataSet::SaveToFile(const QString& fileName) {
    // The writer is handed the device that TAtomicFile::Save provides; if it fails, SaveToStream
    // truncates that device before the exception leaves.
    TAtomicFile::Save(fileName, [&](QIODevice& file) { SaveToStream(&file); });
}
