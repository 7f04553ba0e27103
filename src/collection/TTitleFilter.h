#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class TMemTable;

// The filter cells in a grid's titles: one text per column, a row shows when
// each column with a text matches it. The texts become the table's filter
// expression, so the table itself hides the rows (and a caller that must see
// every row switches the table's filter off).
//
// A text column keeps the rows whose text contains the cell's text anywhere,
// without regard to letter case ("kiel" finds "Harbour of Kiel"); a number
// column the rows holding the number; a date column the rows holding the
// date, written as the grid shows it (the short date form of the locale) or
// as "yyyy-MM-dd" or "dd.MM.yyyy". A text that cannot be such a number or
// date keeps no row.
class TTitleFilter {
  public:
    explicit TTitleFilter(TMemTable& table);

    // Sets the text of one column (an empty text removes its condition) and
    // filters the table anew.
    void SetText(const QString& field, const QString& text);
    QString Text(const QString& field) const { return FTexts.value(field.toUpper()); }
    // Removes every condition.
    void Clear();
    QMap<QString, QString> Texts() const { return FTexts; }

    // The expression for a set of column texts on the table's fields; empty
    // when no column has a text. Unknown fields are skipped.
    static QString Expression(const TMemTable& table, const QMap<QString, QString>& texts);
    // The distinct texts the visible rows show in a column, in natural order
    // (numbers within texts by value), empty values left out: the choices a
    // filter cell offers.
    static QStringList Values(const TMemTable& table, const QString& field);
    // A value as the grids show it.
    static QString DisplayText(const QVariant& value);

  private:
    void Apply();

    TMemTable& FTable;
    QMap<QString, QString> FTexts; // upper-case field name -> text
};
