#include "widgets/grid/TGridHeader.h"

#include <QStyle>

TGridHeader::TGridHeader(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent) {}

void TGridHeader::SetTopMargin(int margin) {
    if (margin == FTopMargin)
        return;
    FTopMargin = margin;
    setViewportMargins(0, margin, 0, 0);
    updateGeometry();
}

QSize TGridHeader::sizeHint() const {
    QSize size = QHeaderView::sizeHint();
    size.rheight() += FTopMargin;
    return size;
}

// The text with the style's margins on both sides and a pixel for each
// section line; the section that carries the sort marker has room for it
// beside the text as well.
int TGridHeader::TitleWidth(int section) const {
    const QString title =
        model() ? model()->headerData(section, orientation()).toString() : QString();
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    int width = fontMetrics().horizontalAdvance(title) + 2 * margin + 2;
    if (isSortIndicatorShown() && sortIndicatorSection() == section)
        width += 2 * (style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, this) + margin);
    return width;
}
