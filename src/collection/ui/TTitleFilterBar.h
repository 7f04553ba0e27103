#pragma once

#include <QHash>
#include <QStringList>
#include <QWidget>
#include <functional>

class QComboBox;
class TDataGrid;
class TTitleFilter;

// The filter cells of a grid's titles: a line above the titles with one
// editable box per listed column, lying over its column. A box offers the
// values the column shows (or the values a caller gives) and filters the
// grid's table, through the table's title filter, when a value is chosen or
// a typed text is confirmed; an empty box removes its condition.
class TTitleFilterBar : public QWidget {
    Q_OBJECT
  public:
    using TValues = std::function<QStringList(const QString& field)>;

    TTitleFilterBar(TDataGrid* grid, TTitleFilter& filter, QWidget* parent = nullptr);

    // The columns (field names) that get a box; values gives each box's
    // choices when it opens (by default the column's shown values).
    void SetFields(const QStringList& fields, TValues values = {});
    QComboBox* Box(const QString& field) const { return FBoxes.value(field.toUpper()); }
    // Sets a box's text and filters by it, as a confirmed entry does.
    void SetText(const QString& field, const QString& text);

    QSize sizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Arrange();
    void Apply(const QString& field);

    TDataGrid* FGrid;
    TTitleFilter& FFilter;
    QStringList FFields;
    QHash<QString, QComboBox*> FBoxes; // upper-case field name -> box
    TValues FValues;
};
