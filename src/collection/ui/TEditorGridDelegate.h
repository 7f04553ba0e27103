#pragma once

#include "widgets/grid/TGridDelegate.h"

#include <QHash>
#include <QStringList>

class QAbstractItemView;

// The look of the collection editor's grids: selected cells in a bold black
// font, and edit buttons at the right end of chosen columns' cells in the
// current row (the rightmost button is the first one listed). A click on a
// button is reported, the cell is never edited.
class TEditorGridDelegate : public TGridDelegate {
    Q_OBJECT
  public:
    static constexpr int kButtonWidth = 18;

    explicit TEditorGridDelegate(QAbstractItemView* view);

    // Buttons of a column (model column), by caption; none removes them.
    void SetButtons(int column, const QStringList& captions);
    QStringList Buttons(int column) const { return FButtons.value(column); }
    // Where button number button lies in a cell.
    static QRect ButtonRect(const QRect& cell, int button);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

  signals:
    void ButtonClicked(int column, int button);

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

  private:
    bool ShowsButtons(const QModelIndex& index) const;

    QAbstractItemView* FView;
    QHash<int, QStringList> FButtons;
};
