/*
 * Holds a .jep package in seven in-memory tables and two lists of filter statements, and converts
 * it to and from bytes. The stream is a 32-bit part count, then parts, each a 32-bit size (payload
 * plus the 4-byte type), a 32-bit type and the payload: filters as UTF-16LE text, tables as the
 * table's own SaveToStream output. Loading clears the package before it starts and again on
 * failure, and saving writes a placeholder count that it patches at the end.
 */
#include "exchange/TJEPackage.h"

#include "base/EError.h"
#include "exchange/TByteReader.h"
#include "exchange/TJEPException.h"
#include "exchange/TStreamIO.h"
#include "platform/os/TAtomicFile.h"
#include "platform/os/TRegularFile.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

namespace {

// Each code unit becomes two little-endian bytes; the array is exactly twice the length, so every
// uninitialised byte is overwritten.
QByteArray Utf16Le(const QString& text) {
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), bytes.data() + 2 * i);
    return bytes;
}

// The length is halved before decoding, so an odd trailing byte is dropped; each byte pair becomes
// one code unit as it stands.
QString FromUtf16Le(QByteArrayView bytes) {
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 * i));
    return text;
}

// The size counts the 4-byte type field plus the text, matching what LoadFromBytes subtracts: a
// 3-character statement gives 6 bytes of text and size 10.
void WriteFilterPart(QIODevice& stream, const QString& statement, int kind) {
    const QByteArray text = Utf16Le(statement);
    TStreamIO::WriteI32(&stream, qint32(text.size() + 4));
    TStreamIO::WriteI32(&stream, kind);
    TStreamIO::Write(&stream, text);
}

} // namespace

// Part type numbers do not follow this order (folios, type 5, precede charts, type 3), so saving
// and totals iterate this list rather than the enum.
const QVector<int>& TJEPackage::TableOrder() {
    static const QVector<int> order = {pkAdmiralties, pkFolios, pkCharts,  pkEditions,
                                       pkIssues,      pkNotes,  pkNoteRefs};
    return order;
}

QString TJEPackage::TableName(int kind) {
    switch (kind) {
    case pkAdmiralties:
        return QStringLiteral("ADMIRALTIES");
    case pkCharts:
        return QStringLiteral("CHARTS");
    case pkEditions:
        return QStringLiteral("EDITIONS");
    case pkFolios:
        return QStringLiteral("FOLIOS");
    case pkIssues:
        return QStringLiteral("ISSUES");
    case pkNotes:
        return QStringLiteral("NOTES");
    case pkNoteRefs:
        return QStringLiteral("NOTE_REFS");
    default:
        // Kinds 0 and 1 are filters, not tables, and also land here.
        throw TJEPException(QStringLiteral("Unknown table!"));
    }
}

TJEPackage::TJEPackage(TDatabase* database)
    : FDataBase(database), FAdmiralties(std::make_unique<TMemDataSet>()),
      FCharts(std::make_unique<TMemDataSet>()), FEditions(std::make_unique<TMemDataSet>()),
      FFolios(std::make_unique<TMemDataSet>()), FIssues(std::make_unique<TMemDataSet>()),
      FNotes(std::make_unique<TMemDataSet>()), FNoteRefs(std::make_unique<TMemDataSet>()),
      FPeriod(std::make_unique<TPeriod>()) {
    // Field definitions are set here once; ClearTables only empties rows and leaves them in place.
    DefineTables();
}

TJEPackage::~TJEPackage() = default;

void TJEPackage::DefineTables() {
    struct Field {
        const char* Name;
        TFieldDataType Type;
        int Size;
    };
    // Each call clears the table's field definitions first, so defining a table again does not
    // duplicate its fields.
    auto define = [](TMemDataSet& table, std::initializer_list<Field> fields) {
        table.ClearFieldDefs();
        for (const Field& field : fields)
            table.AddFieldDef(QString::fromLatin1(field.Name), field.Type, field.Size, true);
    };
    define(*FAdmiralties, {{"ID", ftString, 21},
                           {"CAPTION", ftString, 256},
                           {"PRESETED", ftBoolean, 0},
                           {"VISIBLE", ftBoolean, 0},
                           {"UPDNUM", ftLargeint, 0}});
    define(*FFolios, {{"ID", ftString, 21},
                      {"CAPTION", ftString, 256},
                      {"NUMBER", ftInteger, 0},
                      {"SUFFIX", ftString, 33},
                      {"ADMIRALTY", ftString, 21},
                      {"VISIBLE", ftBoolean, 0},
                      {"UPDNUM", ftLargeint, 0}});
    define(*FCharts, {{"ID", ftString, 21},
                      {"PREFIX", ftString, 21},
                      {"NUMBER", ftInteger, 0},
                      {"SUFFIX", ftString, 33},
                      {"CAPTION", ftString, 256},
                      {"FOLIO", ftString, 21},
                      {"SCALE", ftInteger, 0},
                      {"LLAT", ftFloat, 0},
                      {"LLNG", ftFloat, 0},
                      {"RLAT", ftFloat, 0},
                      {"RLNG", ftFloat, 0},
                      {"TERMINATED", ftBoolean, 0},
                      {"TERMINATION_DATE", ftDate, 0},
                      {"PREVIOUS", ftMemo, 4096},
                      {"PRESETED", ftBoolean, 0},
                      {"VISIBLE", ftBoolean, 0},
                      {"UPDNUM", ftLargeint, 0}});
    define(*FEditions, {{"ID", ftString, 21},
                        {"CHART", ftString, 21},
                        {"PUBLISHED", ftDate, 0},
                        {"UPDNUM", ftLargeint, 0}});
    define(*FIssues, {{"ID", ftString, 21},
                      {"NUMBER", ftSmallint, 0},
                      {"YEAR", ftSmallint, 0},
                      {"ADMIRALTY", ftString, 21},
                      {"VISIBLE", ftBoolean, 0},
                      {"UPDNUM", ftLargeint, 0}});
    define(*FNotes, {{"ID", ftString, 21},
                     {"NUMBER", ftString, 50},
                     {"ISSUE", ftString, 21},
                     {"CANCELED", ftDate, 0},
                     {"UPDNUM", ftLargeint, 0}});
    define(*FNoteRefs, {{"ID", ftString, 21}, {"NOTE", ftString, 21}, {"CHART", ftString, 21}});
}

TMemDataSet& TJEPackage::Table(int kind) {
    switch (kind) {
    case pkAdmiralties:
        return *FAdmiralties;
    case pkCharts:
        return *FCharts;
    case pkEditions:
        return *FEditions;
    case pkFolios:
        return *FFolios;
    case pkIssues:
        return *FIssues;
    case pkNotes:
        return *FNotes;
    case pkNoteRefs:
        return *FNoteRefs;
    default:
        throw TJEPException(QStringLiteral("Unknown table!"));
    }
}

// Table is non-const, hence the cast; it only selects a member or raises. The sum is 32-bit, like
// the progress counts of saving.
qint32 TJEPackage::TotalRecordCount() const {
    qint32 total = 0;
    for (int kind : TableOrder())
        total += const_cast<TJEPackage*>(this)->Table(kind).RecordCount();
    return total;
}

// OnChange fires only on a real change, so setting the current value again is silent.
void TJEPackage::SetExtractFullCatalog(bool value) {
    if (value == FFullCatalog)
        return;
    FFullCatalog = value;
    Fire(OnChange);
}

void TJEPackage::ClearTables() {
    for (int kind : TableOrder()) {
        TMemDataSet& table = Table(kind);
        table.DisableControls();
        if (table.Active())
            table.EmptyTable();
        table.EnableControls();
    }
}

void TJEPackage::Clear() {
    FPreFilters.clear();
    SetExtractFullCatalog(false);
    ClearTables();
    FPostFilters.clear();
}

// Any failure here, including the wrong-kind check, is replaced by one generic TJEPException, so
// the first message is lost to callers.
void TJEPackage::LoadFilter(int kind, QByteArrayView part) {
    try {
        if (kind != pkPreFilter && kind != pkPostFilter)
            throw TJEPException(QStringLiteral("Try to load table as filter!"));
        const QString statement = FromUtf16Le(part);
        (kind == pkPreFilter ? FPreFilters : FPostFilters).append(statement);
    } catch (...) {
        throw TJEPException(QStringLiteral("Loading filter from stream are failed!"));
    }
}

// Kinds are checked before Table so each gets its own message; a failed load empties the table
// again when it is active, so it does not keep part of a load.
void TJEPackage::LoadTable(int kind, QByteArrayView part) {
    if (kind > pkNoteRefs)
        throw TJEPException(QStringLiteral("Unknown table!"));
    if (kind < pkAdmiralties)
        throw TJEPException(QStringLiteral("Filter can not be loaded as table!"));
    TMemDataSet& table = Table(kind);
    try {
        if (table.Active())
            table.EmptyTable();
        table.LoadFromBytes(part);
    } catch (...) {
        if (table.Active())
            table.EmptyTable();
        throw TJEPException::CreateFmt(
            QStringLiteral("Table \"%s\" can not be loaded from current stream!"),
            {TableName(kind)});
    }
}

// peek leaves the device in place, so skip can then move it by exactly the bytes the package
// consumed; data after the package stays readable.
void TJEPackage::LoadFromStream(QIODevice* stream) {
    // One read of everything the device holds (no device reads as no bytes);
    // the device then moves on by what the package took.
    const qint64 taken =
        LoadFromBytes(stream ? stream->peek(TStreamIO::Remaining(stream)) : QByteArray());
    stream->skip(taken);
}

qint64 TJEPackage::LoadFromBytes(QByteArrayView bytes) {
    try {
        // Clearing first makes a successful load replace the previous content rather than merge
        // with it.
        Clear();
        TByteReader reader(bytes);
        // Every read goes through TByteReader, so a truncated stream raises inside the try and
        // ends as the generic package failure.
        const qint32 count = reader.ReadI32();
        // A negative part count is damaged input, not an empty package.
        if (count < 0)
            TStreamIO::ReadError();
        for (qint32 i = 0; i < count; ++i) {
            const qint32 size = reader.ReadI32();
            // Only the low byte of the type selects the part: a type of 0x105 loads as folios.
            const quint32 type = quint32(reader.ReadI32());
            // The size counts the type field; a payload beyond the end fails
            // the read.
            if (size < 4)
                TStreamIO::ReadError();
            // Take checks size - 4 against what remains before the view is formed; a size of 4
            // gives an empty part.
            const QByteArrayView part(reader.Take(size - 4), size - 4);
            const int kind = int(type & 0xFF);
            // Kinds 9 to 255 are skipped; their bytes are already consumed, and progress still
            // fires for them.
            if (kind <= pkPostFilter)
                LoadFilter(kind, part);
            else if (kind <= pkNoteRefs)
                LoadTable(kind, part);
            Fire(OnStreamLoad, i, count);
        }
        Fire(OnStreamLoadSuccess);
        return reader.Position();
    } catch (...) {
        // Clear may fire OnChange before OnStreamLoadFail, and the caught exception is replaced by
        // the generic message.
        Clear();
        Fire(OnStreamLoadFail);
        throw TJEPException(QStringLiteral("Package load from stream are failed!"));
    }
}

void TJEPackage::SaveToStream(QIODevice* stream) {
    try {
        if (!stream)
            TStreamIO::WriteError();
        // Writing starts at the current position; the count is written as 0 now and patched at
        // start once every part is out.
        const qint64 start = stream->pos();
        TStreamIO::WriteI32(stream, 0);
        for (const QString& filter : std::as_const(FPreFilters))
            WriteFilterPart(*stream, filter, pkPreFilter);
        F_RecNum = 0;
        // Save progress counts rows across the tables, not parts; filters do not advance it.
        F_RecCount = TotalRecordCount();
        for (int kind : TableOrder()) {
            TMemDataSet& table = Table(kind);
            // Each table is serialised into a scratch buffer first, since its size must precede
            // its bytes.
            QBuffer scratch;
            scratch.open(QIODevice::ReadWrite);
            table.SaveToStream(&scratch);
            TStreamIO::WriteI32(stream, qint32(scratch.size() + 4));
            TStreamIO::WriteI32(stream, kind);
            TStreamIO::Write(stream, scratch.data());
            F_RecNum += table.RecordCount();
            Fire(OnStreamSave, F_RecNum, F_RecCount);
        }
        for (const QString& filter : std::as_const(FPostFilters))
            WriteFilterPart(*stream, filter, pkPostFilter);
        const qint64 end = stream->pos();
        stream->seek(start);
        // All seven table parts are written even when empty, so the count is 7 plus the filter
        // parts: 2 pre-filters and 1 post-filter give 10.
        TStreamIO::WriteI32(stream, qint32(7 + FPreFilters.size() + FPostFilters.size()));
        stream->seek(end);
        Fire(OnStreamSaveSuccess);
    } catch (...) {
        Fire(OnStreamSaveFailed);
        // The original exception is rethrown unchanged, unlike loading, which replaces it.
        throw;
    }
}

void TJEPackage::LoadFromFile(const QString& fileName) {
    // Bytes past the package in the file are ignored, as the count LoadFromBytes returns is not
    // used.
    LoadFromBytes(TRegularFile::ReadAll(fileName, kMaxFileSize));
}

void TJEPackage::SaveToFile(const QString& fileName) {
    // The whole package is built in memory first, so a failure while serialising throws before
    // TAtomicFile::Save and leaves the target file untouched.
    QBuffer memory;
    memory.open(QIODevice::ReadWrite);
    SaveToStream(&memory);
    TAtomicFile::Save(fileName,
                      [&](QIODevice& file) { TAtomicFile::WriteAll(file, memory.data()); });
}
