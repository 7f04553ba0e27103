#pragma once

#include <QString>

// The title under which a window shows one field of the catalogue tool's
// tables.
struct TFieldCaption {
    QString FieldName;
    QString Caption;

    bool operator==(const TFieldCaption&) const = default;
};
