#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <Qt>
#include <optional>
#include <utility>

// How a column offers an edit button in its cells. The grids of the program
// are read-only, so the style is kept for the layout file only.
enum class TColumnButtonStyle {
    cbsAuto,
    cbsEllipsis,
    cbsNone,
    cbsUpDown,
    cbsDropDown,
    cbsAltDropDown,
    cbsAltUpDown
};

// One column of a grid over an in-memory table: the field it shows, its
// title and its look. The members past Visible default to the grid's own
// look.
struct TGridColumn {
    TGridColumn() = default;
    TGridColumn(QString fieldName, QString title, int width = 80,
                Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter, bool wordWrap = false,
                bool visible = true)
        : FieldName(std::move(fieldName)), Title(std::move(title)), Width(width),
          Alignment(alignment), WordWrap(wordWrap), Visible(visible) {}

    QString FieldName;
    QString Title;
    // The column's share of the grid's width: columns that fit the grid keep
    // the proportions of their widths.
    int Width = 80;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool WordWrap = false;
    bool Visible = true;
    bool AlwaysShowEditButton = false;
    bool AutoDropDown = false;
    // Whether the column stretches with the grid; a column that does not keeps
    // its width.
    bool AutoFitColWidth = true;
    TColumnButtonStyle ButtonStyle = TColumnButtonStyle::cbsAuto;
    // Cell background; invalid leaves the grid's.
    QColor Color;
    // Cell font; empty leaves the grid's.
    std::optional<QFont> Font;
    // Limits of the width in pixels; 0 means no limit.
    int MaxWidth = 0;
    int MinWidth = 0;

    bool operator==(const TGridColumn&) const = default;
};
