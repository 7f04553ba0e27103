#pragma once

#include <QByteArray>
#include <QVariant>
#include <QVector>
#include <memory>

// One stored record of the in-memory table, its values packed into a single
// block of bytes: for every field a one-byte tag, then the value in the
// fewest bytes its form needs (text as Latin-1 when every character fits,
// else as UTF-16). A block of up to kInline bytes (a link, a notice, an
// edition of a package) lives inside the record itself, a larger one on the
// heap. Values the block has no form for (a date-time outside local time, a
// variant field's own types) are kept aside as QVariant. Reading a value
// rebuilds the QVariant the table documents for its field, so a record
// costs a small fraction of a vector of variants. A record is built once
// (TMemRecordBuilder) and never changed in place.
class TMemRecord {
  public:
    TMemRecord() = default;
    // Packs the values; each one is already in the kept form of its field.
    explicit TMemRecord(const QVector<QVariant>& values);
    TMemRecord(const TMemRecord& other);
    TMemRecord(TMemRecord&& other) noexcept;
    TMemRecord& operator=(const TMemRecord& other);
    TMemRecord& operator=(TMemRecord&& other) noexcept;
    ~TMemRecord();

    static constexpr quint32 kInline = 52;

    // The number of fields packed.
    int Count() const;
    // The value of a field; an invalid QVariant for a null value and for a
    // field beyond the record. A null text or byte array held in a valid
    // variant comes back as such.
    QVariant Value(int field) const;
    // Every value, in field order.
    QVector<QVariant> Values() const;

  private:
    friend class TMemRecordBuilder;
    enum TTag : quint8 {
        tgNull,
        tgFalse,
        tgTrue,
        tgInt32,         // 4 bytes
        tgInt64,         // 8 bytes
        tgDouble,        // 8 bytes
        tgDate,          // Julian day, 8 bytes
        tgTime,          // milliseconds of the day, 4 bytes
        tgLocalDateTime, // Julian day, 8 bytes, then milliseconds, 4 bytes
        tgExtended,      // 10 bytes
        tgLatin1Short,   // length in 1 byte, then the characters
        tgLatin1,        // length in 4 bytes, then the characters
        tgUtf16Short,    // length in 1 byte, then the code units
        tgUtf16,         // length in 4 bytes, then the code units
        tgBytesShort,    // length in 1 byte, then the bytes
        tgBytes,         // length in 4 bytes, then the bytes
        tgAside,         // index into FAside, 4 bytes
        tgNullText,      // a null QString (not a null value)
        tgNullBytes,     // a null QByteArray (not a null value)
    };
    // The size of the cell starting at the position, tag included.
    qsizetype CellSize(qsizetype at) const;
    // The position of a field's cell; -1 beyond the record.
    qsizetype CellOf(int field) const;
    QVariant Decode(qsizetype at) const;

    const char* Cells() const;
    // Room for a block of that size (the record must be empty); the
    // builder writes the cells there.
    char* Allocate(quint32 size);
    void Release();

    std::unique_ptr<QVector<QVariant>> FAside;
    quint32 FSize = 0;       // bytes of the block
    char FInline[kInline]{}; // the block, or the address of the heap block
};
