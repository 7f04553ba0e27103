/*
 * Paints the collection editor's grids and turns the edit buttons of chosen columns into click
 * reports. FButtons holds the button captions for each model column. Buttons appear only in cells
 * of the view's current row. ShowsButtons makes that decision for painting and for mouse handling
 * alike, so a click is caught only where a button is drawn. ButtonRect lays the buttons out from
 * the cell's right edge leftwards, and the text is narrowed to leave room for them.
 */
#include "collection/ui/TEditorGridDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

TEditorGridDelegate::TEditorGridDelegate(QAbstractItemView* view)
    : TGridDelegate(view), FView(view) {}

void TEditorGridDelegate::SetButtons(int column, const QStringList& captions) {
    // An empty list erases the column's entry instead of storing it, so FButtons.contains means
    // the column really has buttons.
    if (captions.isEmpty())
        FButtons.remove(column);
    else
        FButtons.insert(column, captions);
}

QRect TEditorGridDelegate::ButtonRect(const QRect& cell, int button) {
    // Button 0 ends at the cell's right edge, and each next button sits one width further left.
    // For a cell spanning x 100..199, button 0 covers 182..199 and button 1 covers 164..181.
    const int right = cell.right() - button * kButtonWidth;
    return QRect(right - kButtonWidth + 1, cell.top(), kButtonWidth, cell.height());
}

bool TEditorGridDelegate::ShowsButtons(const QModelIndex& index) const {
    // The view needs a valid current index; while it has none, no cell shows buttons.
    return FButtons.contains(index.column()) && FView->currentIndex().isValid() &&
           FView->currentIndex().row() == index.row();
}

void TEditorGridDelegate::initStyleOption(QStyleOptionViewItem* option,
                                          const QModelIndex& index) const {
    TGridDelegate::initStyleOption(option, index);
    // Only selected cells change; the highlighted text turns black, in bold.
    if (option->state & QStyle::State_Selected) {
        option->font.setBold(true);
        option->palette.setColor(QPalette::HighlightedText, Qt::black);
    }
}

void TEditorGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    if (!ShowsButtons(index)) {
        TGridDelegate::paint(painter, option, index);
        return;
    }
    const QStringList captions = FButtons.value(index.column());
    QStyleOptionViewItem text(option);
    // With two buttons, the text stops 36 pixels short of the cell's right edge.
    text.rect.setRight(option.rect.right() - int(captions.size()) * kButtonWidth);
    TGridDelegate::paint(painter, text, index);
    // The text's part leaves the buttons' room in the row's colour.
    QStyleOptionViewItem room(option);
    // Starts one pixel after the text's right edge, so text and room together cover the whole
    // cell.
    room.rect.setLeft(text.rect.right() + 1);
    // Falls back to the application style when the option names no widget.
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &room, painter, option.widget);
    for (int b = 0; b < captions.size(); ++b) {
        QStyleOptionButton button;
        button.rect = ButtonRect(option.rect, b);
        button.text = captions.at(b);
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        button.palette = option.palette;
        style->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
    }
}

bool TEditorGridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                      const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    // Only a release inside a button counts; presses and all other events go on to the base
    // delegate.
    if (event->type() == QEvent::MouseButtonRelease && ShowsButtons(index)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QStringList captions = FButtons.value(index.column());
        for (int b = 0; b < captions.size(); ++b)
            if (mouse->button() == Qt::LeftButton &&
                ButtonRect(option.rect, b).contains(mouse->position().toPoint())) {
                // Returning true consumes the release, so the base delegate never sees this click.
                emit ButtonClicked(index.column(), b);
                return true;
            }
    }
    // Right-button releases, and releases outside every button, fall through to here.
    return TGridDelegate::editorEvent(event, model, option, index);
}
