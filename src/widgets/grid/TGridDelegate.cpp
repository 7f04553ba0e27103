/*
 * Draws grid cells. When a row colour hook is set, initStyleOption and paint put the hook's colour
 * under each cell; otherwise drawing is left to QStyledItemDelegate. In both cases wrapping is off
 * except where the proxy's WordWrapRole asks for it.
 */
#include "widgets/grid/TGridDelegate.h"

#include "platform/memtable/TMemValue.h"

#include "widgets/grid/TGridColumnsProxy.h"

#include <QLineEdit>
#include <QPainter>

TGridDelegate::TGridDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void TGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (!index.data(TGridColumnsProxy::WordWrapRole).toBool())
        option->features &= ~QStyleOptionViewItem::WrapText;
    // The row's colour, painted beforehand, wins over a column's.
    if (FRowColor)
        option->backgroundBrush = Qt::NoBrush;
}

void TGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    if (!FRowColor) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem cell(option);
    painter->fillRect(cell.rect, FRowColor(index.row()));
    // With the selected state cleared, the style draws no highlight over the row colour just
    // filled.
    cell.state &= ~QStyle::State_Selected;
    cell.palette.setColor(QPalette::Text, Qt::black);
    cell.backgroundBrush = Qt::NoBrush;
    QStyledItemDelegate::paint(painter, cell, index);
}

QWidget* TGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    // Int, LongLong and Double values get a frameless line edit instead of the default editor for
    // their type; every other type keeps the default.
    switch (index.data(Qt::EditRole).typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double: {
        auto* line = new QLineEdit(parent);
        line->setFrame(false);
        return line;
    }
    default:
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
}

QString TGridDelegate::displayText(const QVariant& value, const QLocale& locale) const {
    return TMemValue::DisplayText(value, locale);
}
