#pragma once

#include "platform/memtable/TMemRecord.h"

#include <QByteArrayView>
#include <QDate>
#include <QStringView>
#include <cstring>
#include <limits>
#include <string>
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
    // Opens the cell of a field: its tag written, its payload to follow.
    void Begin(int field, quint8 tag) {
        CheckField(field);
        FSlots[size_t(field)].Offset = quint32(FScratch.size());
        FScratch.push_back(char(tag));
    }
    void End(int field) {
        if (FScratch.size() > std::numeric_limits<quint32>::max())
            TooLarge();
        TSlot& slot = FSlots[size_t(field)];
        slot.Size = quint32(FScratch.size() - slot.Offset);
    }
    // A cell that is its tag alone.
    void SetTag(int field, quint8 tag) {
        Begin(field, tag);
        End(field);
    }
    template <typename T> void Put(const T& value) {
        char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        FScratch.append(raw, sizeof(T));
    }
    // Opens a cell whose payload starts with its length: one byte when it
    // fits, four otherwise.
    void PutLength(quint8 shortTag, quint8 longTag, int field, qsizetype length) {
        if (length < 0 || quint64(length) > std::numeric_limits<quint32>::max())
            TooLarge();
        if (length <= 0xFF) {
            Begin(field, shortTag);
            FScratch.push_back(char(quint8(length)));
        } else {
            Begin(field, longTag);
            Put(quint32(length));
        }
    }
    [[noreturn]] static void OutOfBounds(int field);
    [[noreturn]] static void TooLarge();

    std::string FScratch;
    std::vector<TSlot> FSlots;
    QVector<QVariant> FAside; // values kept aside, by the index in their cell
};
