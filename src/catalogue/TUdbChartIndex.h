#pragma once

#include "catalogue/TUdbChart.h"

#include <QHash>
#include <QString>
#include <QVector>

// Finds charts among the catalogue server's rows by prefix, number and
// suffix, as a walk from the first row would: the first row that matches
// wins. Texts compare exactly, letter case included; a missing text counts
// as empty text and a missing number as 0. The rows are read once, into a
// hash, so that a search does not walk them.
class TUdbChartIndex {
  public:
    struct TFound {
        bool Found = false;
        bool Old = false; // the row's OLD; a missing OLD counts as false
    };

    explicit TUdbChartIndex(const QVector<TUdbChart>& rows);

    TFound FindUDBChart(const QString& prefix, qint64 number, const QString& suffix) const;

  private:
    struct TKey {
        QString Prefix;
        qint64 Number = 0;
        QString Suffix;
        bool operator==(const TKey&) const = default;
    };
    friend size_t qHash(const TKey& key, size_t seed) {
        return qHashMulti(seed, key.Prefix, key.Number, key.Suffix);
    }
    static TKey KeyOf(const QString& prefix, qint64 number, const QString& suffix);

    QVector<TUdbChart> FRows; // shared with the caller's rows, not copied
    QHash<TKey, int> FFirstRow;
};
