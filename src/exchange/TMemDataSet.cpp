#include "exchange/TMemDataSet.h"

#include "base/EError.h"
#include "exchange/TMemDataSetException.h"
#include "exchange/TStreamIO.h"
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

// The value of one field as the stream carries it, read from the device.
QVariant ReadValue(QIODevice* stream, TFieldDataType type) {
    switch (FormOf(type)) {
    case TForm::Text: {
        const qint32 size = TStreamIO::ReadI32(stream);
        const QByteArray bytes = TStreamIO::Read(stream, size);
        QString text(bytes.size() / 2, Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(text.data());
        for (qsizetype i = 0; i < text.size(); ++i)
            out[i] = char16_t(quint8(bytes[2 * i]) | (quint8(bytes[2 * i + 1]) << 8));
        return text;
    }
    case TForm::Int16:
        return int(TStreamIO::ReadI16(stream));
    case TForm::UInt16:
        return int(TStreamIO::ReadU16(stream));
    case TForm::Int32:
    case TForm::Bcd:
        return TStreamIO::ReadI32(stream);
    case TForm::Int64:
        return TStreamIO::ReadI64(stream);
    case TForm::Boolean:
        return TStreamIO::ReadU8(stream) != 0;
    case TForm::Float80:
        return TExtended::FromBytes(TStreamIO::Read(stream, 10).constData()).ToDouble();
    case TForm::Extended80:
        return QVariant::fromValue(TExtended::FromBytes(TStreamIO::Read(stream, 10).constData()));
    case TForm::Currency:
        return double(TStreamIO::ReadI64(stream)) / 10000.0;
    case TForm::DateTime: {
        const double days = TStreamIO::ReadDouble(stream);
        QDate date;
        QTime time;
        if (!TOleDate::ToDateTime(days, date, time))
            throw EError(QStringLiteral("'%1' is not a valid date and time").arg(days),
                         QStringLiteral("EConvertError"));
        if (type == ftDate)
            return date;
        if (type == ftTime)
            return time;
        return QDateTime(date, time);
    }
    case TForm::Bytes: {
        const qint32 size = TStreamIO::ReadI32(stream);
        return TStreamIO::Read(stream, size);
    }
    case TForm::Char: {
        // Code unit 0 stands for an empty text (what an empty text writes).
        const quint16 unit = TStreamIO::ReadU16(stream);
        return unit == 0 ? QString() : QString(QChar(unit));
    }
    case TForm::Single:
        return double(TStreamIO::ReadSingle(stream));
    case TForm::Refused:
        NotMarshalable();
    case TForm::Unknown:
        break;
    }
    UnknownType();
}

// The value of one field as the stream carries it, appended to a buffer.
void AppendValue(QByteArray& out, TFieldDataType type, const QVariant& value) {
    switch (FormOf(type)) {
    case TForm::Text: {
        const QString text = TMemValue::ToString(type, value);
        if (text.size() > std::numeric_limits<qint32>::max() / 2)
            TStreamIO::WriteError();
        TStreamIO::AppendI32(out, qint32(text.size() * 2));
        for (const QChar c : text)
            TStreamIO::AppendU16(out, c.unicode());
        return;
    }
    case TForm::Int16:
    case TForm::UInt16:
        TStreamIO::AppendU16(out, quint16(quint64(TMemValue::ToLargeInt(type, value))));
        return;
    case TForm::Int32:
    case TForm::Bcd:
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

// Suspends the table's display updates for one load.
class TControlsOff {
  public:
    explicit TControlsOff(TMemTable& table) : FTable(table) { FTable.DisableControls(); }
    ~TControlsOff() { FTable.EnableControls(); }

  private:
    TMemTable& FTable;
};

} // namespace

TMemDataSet::TMemDataSet(QObject* parent) : TMemTable(parent) {}

TMemDataSet::~TMemDataSet() = default;

void TMemDataSet::LoadFromStream(QIODevice* stream) {
    TControlsOff controlsOff(*this);
    try {
        if (!stream)
            throw TMemDataSetException(QStringLiteral("Loading stream undefined!"));
        Open();
        const qint32 bodySize = TStreamIO::ReadI32(stream);
        // The body size only guards the stream's total size; the reading that
        // follows checks every length against what is left.
        if (bodySize < 0 || stream->size() < qint64(bodySize) + 4)
            throw TMemDataSetException(QStringLiteral("Reading stream size is wrong!"));
        ReadHeaders(stream);
        const qint32 count = TStreamIO::ReadI32(stream);
        if (count < 0)
            throw TMemDataSetException(QStringLiteral("Data record reading is failed!"));
        for (qint32 i = 0; i < count; ++i) {
            ReadRecord(stream);
            if (OnLoadFromStream)
                OnLoadFromStream(this, i, count);
        }
        if (OnLoaded)
            OnLoaded(this);
    } catch (...) {
        Close();
        throw TMemDataSetException(QStringLiteral("Dataset loading from stream are failed!"));
    }
}

void TMemDataSet::ReadHeaders(QIODevice* stream) {
    const int count = TStreamIO::ReadU8(stream);
    for (int i = 0; i < count; ++i) {
        const int fieldNo = TStreamIO::ReadU8(stream);
        const int type = TStreamIO::ReadU8(stream);
        const int length = TStreamIO::ReadU8(stream);
        const QString name = TWin1251Codec::Decode(TStreamIO::Read(stream, length));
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

void TMemDataSet::ReadRecord(QIODevice* stream) {
    try {
        Append();
        const int fields = FieldDefCount();
        for (int i = 0; i < fields; ++i) {
            // FieldNo is the 1-based position of the definition.
            const int fieldNo = TStreamIO::ReadU8(stream);
            if (fieldNo < 1 || fieldNo > fields)
                throw EError(QStringLiteral("Field number %1 not found").arg(fieldNo),
                             QStringLiteral("EDatabaseError"));
            const int index = fieldNo - 1;
            SetValue(index, ReadValue(stream, FieldDef(index).DataType));
        }
        Post();
    } catch (...) {
        Cancel();
        throw TMemDataSetException(QStringLiteral("Data record reading is failed!"));
    }
}

void TMemDataSet::SaveToStream(QIODevice* stream) {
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
            const qint64 bodySize = end - start - 4;
            if (bodySize > std::numeric_limits<qint32>::max() || !stream->seek(start))
                TStreamIO::WriteError();
            TStreamIO::WriteI32(stream, qint32(bodySize));
            if (!stream->seek(end))
                TStreamIO::WriteError();
            if (auto* file = qobject_cast<QFileDevice*>(stream); file && !file->flush())
                TStreamIO::WriteError();
        } catch (...) {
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
        QByteArray out;
        const int count = FieldDefCount();
        for (int i = 0; i < count; ++i) {
            const TMemFieldDef& def = FieldDef(i);
            TStreamIO::AppendU8(out, quint8(def.FieldNo));
            AppendValue(out, def.DataType, Value(i));
        }
        TStreamIO::Write(stream, out);
    } catch (...) {
        throw TMemDataSetException(QStringLiteral("Field data write error!"));
    }
}

void TMemDataSet::LoadFromFile(const QString& fileName) {
    TRegularFile::Check(fileName, kMaxFileSize);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()),
            QStringLiteral("EFOpenError"));
    Close();
    LoadFromStream(&file);
}

void TMemDataSet::SaveToFile(const QString& fileName) {
    TAtomicFile::Save(fileName, [&](QIODevice& file) { SaveToStream(&file); });
}
