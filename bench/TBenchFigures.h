#pragma once

#include <QString>
#include <QVector>

// What every benchmark reports: medians of its alternating runs, and one
// machine-readable line per figure that run-all.sh gathers into its table:
//   FIGURE<TAB>figure<TAB>subject<TAB>reference name<TAB>reference<TAB>ratio<TAB>target
class TBenchFigures {
  public:
    // The middle value (the mean of the two middle ones for an even count);
    // 0 when there is none.
    static double Median(QVector<double> values);
    // The target is the ratio to reach, or "-" where none is set.
    static void Print(const QString& figure, double subject, const QString& reference,
                      double referenceValue, const QString& target);
};
