#pragma once

#include "platform/memtable/TFieldDataType.h"

#include <QString>

// One field definition of an in-memory table.
struct TMemFieldDef {
    QString Name;
    TFieldDataType DataType = ftUnknown;
    // Text fields: the maximum number of characters (longer text is cut when
    // assigned). Memo fields: a hint only.
    int Size = 0;
    bool Required = false; // neither stored nor enforced
    int FieldNo = 0;       // 1-based position in the definition list
};
