#pragma once

#include <QString>

// The column types the SQL layer reads and writes.
enum class TFieldType {
    Unknown,
    String, // CHAR and VARCHAR
    Int16,
    Int32,
    Int64,
    Double, // DOUBLE PRECISION, FLOAT and scaled integers
    Date,
    Time,
    DateTime, // TIMESTAMP
    Memo,     // text blob
    Blob,     // binary blob
    Boolean,  // the flag domain and the engine's own BOOLEAN
};

// Description of one result column.
struct TFieldDef {
    QString Name;     // alias as the statement names it
    QString Relation; // table of origin, empty for expressions
    QString Origin;   // column name in its table
    TFieldType Type = TFieldType::Unknown;
    int Size = 0; // characters for text, bytes otherwise
    int Scale = 0;
    bool Nullable = true;
};
