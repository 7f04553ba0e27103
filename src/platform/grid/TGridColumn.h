#pragma once

#include <QString>
#include <Qt>

// One column of a grid over an in-memory table: the field it shows, its
// title and its look.
struct TGridColumn {
    QString FieldName;
    QString Title;
    int Width = 80;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool WordWrap = false;
    bool Visible = true;
};
