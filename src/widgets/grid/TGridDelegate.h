#pragma once

#include <QColor>
#include <QStyledItemDelegate>
#include <functional>

// Paints a grid cell on the background its row's colour hook gives; a
// selected row keeps that colour, with black text so it stays readable (the
// grid frames the selected row). Only the columns marked for it wrap their text; the
// others show one line that ends with an ellipsis when it does not fit.
class TGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using TRowColor = std::function<QColor(int row)>;
    explicit TGridDelegate(QObject* parent = nullptr);
    void SetRowColor(TRowColor hook) { FRowColor = std::move(hook); }
    bool HasRowColor() const { return bool(FRowColor); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // Numbers are edited as text, so that an emptied cell stores null.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    // The cell's text as every output of a grid writes it.
    QString displayText(const QVariant& value, const QLocale& locale) const override;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

  private:
    TRowColor FRowColor;
};
