#include "widgets/grid/TGridHeader.h"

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
