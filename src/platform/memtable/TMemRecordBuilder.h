#pragma once

#include "platform/memtable/TMemRecord.h"

#include <QByteArrayView>
#include <QDate>
#include <QStringView>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

// Builds TMemRecord values field by field, in any order; a field set twice
// keeps its last value and a field never set is null. One builder serves
// many records: Start clears it and keeps its buffers. The values given are
// stored as they are, so they must already be in the kept form of their
// fields (text cut to size, integers in the field's width).
class TMemRecordBuilder {
  public:
    void Start(int fieldCount);
    void SetNull(int field);
    void SetBoolean(int field, bool value);
    void SetInt32(int field, qint32 value);
    void SetInt64(int field, qint64 value);
    void SetDouble(int field, double value);
    void SetDate(int field, const QDate& value);
    // A date given as its Julian day number (a valid one).
    void SetJulianDay(int field, qint64 julianDay);
    void SetText(int field, QStringView text);
    // Text given as little-endian UTF-16 code units (units * 2 bytes).
    void SetUtf16LE(int field, const char* bytes, qsizetype units);
    void SetBytes(int field, QByteArrayView bytes);
    // Any kept value, in its most compact form.
    void SetValue(int field, const QVariant& value);
    // The record of the values set since Start.
    TMemRecord Finish();

  private:
    struct TSlot {
        quint32 Offset = 0;
        quint32 Size = 0; // 0: null
    };
    void CheckField(int field) const {
        if (field < 0 || size_t(field) >= FSlots.size())
            OutOfBounds(field);
    }
    // Room for count more bytes at the end of the scratch buffer; the bytes
    // are not initialised.
    char* Extend(size_t count) {
        if (count > FCapacity - FSize)
            Grow(count);
        char* at = FScratch.get() + FSize;
        FSize += count;
        return at;
    }
    // Opens the cell of a field at the end of the scratch buffer. Fields
    // opened one after another from the first make the buffer the record
    // itself, which Finish then copies in one piece.
    void Open(int field) {
        CheckField(field);
        if (field != FNextField)
            FInOrder = false;
        FNextField = field + 1;
        FSlots[size_t(field)].Offset = quint32(FSize);
    }
    // Opens the cell of a field: its tag written, its payload to follow.
    void Begin(int field, quint8 tag) {
        Open(field);
        *Extend(1) = char(tag);
    }
    void End(int field) {
        if (FSize > std::numeric_limits<quint32>::max())
            TooLarge();
        TSlot& slot = FSlots[size_t(field)];
        slot.Size = quint32(FSize - slot.Offset);
    }
    // A cell that is its tag alone.
    void SetTag(int field, quint8 tag) {
        Begin(field, tag);
        End(field);
    }
    template <typename T> void Put(const T& value) {
        std::memcpy(Extend(sizeof(T)), &value, sizeof(T));
    }
    // Opens a cell whose payload starts with its length: one byte when it
    // fits, four otherwise.
    void PutLength(quint8 shortTag, quint8 longTag, int field, qsizetype length) {
        if (length < 0 || quint64(length) > std::numeric_limits<quint32>::max())
            TooLarge();
        Open(field);
        if (length <= 0xFF) {
            char* at = Extend(2);
            at[0] = char(shortTag);
            at[1] = char(quint8(length));
        } else {
            char* at = Extend(5);
            at[0] = char(longTag);
            const quint32 wide = quint32(length);
            std::memcpy(at + 1, &wide, sizeof wide);
        }
    }
    void Grow(size_t count);
    [[noreturn]] static void OutOfBounds(int field);
    [[noreturn]] static void TooLarge();

    std::unique_ptr<char[]> FScratch;
    size_t FSize = 0;
    size_t FCapacity = 0;
    std::vector<TSlot> FSlots;
    int FNextField = 0;
    bool FInOrder = true;
    QVector<QVariant> FAside; // values kept aside, by the index in their cell
};
