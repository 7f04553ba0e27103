// Feeds arbitrary bytes to the memory dataset stream reader. Every input must
// either load or fail with the reader's own exception, leaving the table
// closed; an input that loads must write back and load again to the same
// number of records. Anything else (a crash, a leak, a foreign exception, a
// hang) is a finding.

#include "exchange/TMemDataSet.h"
#include "exchange/TMemDataSetException.h"

#include <QBuffer>
#include <cstdint>
#include <cstdlib>

namespace {

// One field of every kind the stream transfers, small text sizes included.
void Define(TMemDataSet& table) {
    const struct {
        const char* Name;
        TFieldDataType Type;
        int Size;
    } fields[] = {
        {"ID", ftString, 21}, {"S", ftSmallint, 0}, {"I", ftInteger, 0},    {"W", ftWord, 0},
        {"B", ftBoolean, 0},  {"F", ftFloat, 0},    {"CUR", ftCurrency, 0}, {"BCD", ftBCD, 0},
        {"D", ftDate, 0},     {"T", ftTime, 0},     {"DT", ftDateTime, 0},  {"BY", ftBytes, 0},
        {"BL", ftBlob, 0},    {"M", ftMemo, 0},     {"C", ftFixedChar, 1},  {"WS", ftWideString, 4},
        {"L", ftLargeint, 0}, {"G", ftGuid, 0},     {"E", ftExtended, 0},   {"SI", ftSingle, 0}};
    for (const auto& field : fields)
        table.AddFieldDef(QString::fromLatin1(field.Name), field.Type, field.Size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemDataSet table;
    Define(table);
    QBuffer input;
    input.setData(reinterpret_cast<const char*>(data), qsizetype(size));
    input.open(QIODevice::ReadOnly);
    try {
        table.LoadFromStream(&input);
    } catch (const TMemDataSetException&) {
        if (table.Active())
            std::abort();
        return 0;
    }
    QByteArray written;
    QBuffer output(&written);
    output.open(QIODevice::WriteOnly);
    table.SaveToStream(&output);
    TMemDataSet again;
    Define(again);
    QBuffer reread(&written);
    reread.open(QIODevice::ReadOnly);
    again.LoadFromStream(&reread);
    if (again.RecordCount() != table.RecordCount())
        std::abort();
    return 0;
}
