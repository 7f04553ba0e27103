/*
 * Computes medians of run timings and prints each benchmark figure as one tab-separated line, with
 * the subject-to-reference ratio worked out here.
 */
#include "TBenchFigures.h"

#include <algorithm>
#include <cstdio>

double TBenchFigures::Median(QVector<double> values) {
    if (values.isEmpty())
        return 0;
    // The vector is taken by value, so sorting here leaves the caller's list unchanged; e.g.
    // {3,1,2,4} sorts to 1,2,3,4, and n = 4 gives (2+3)/2 = 2.5.
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

void TBenchFigures::Print(const QString& figure, double subject, const QString& reference,
                          double referenceValue, const QString& target) {
    // A reference of zero or less prints a ratio of 0.00 instead of dividing.
    std::printf("FIGURE\t%s\t%.3f\t%s\t%.3f\t%.2f\t%s\n", qPrintable(figure), subject,
                qPrintable(reference), referenceValue,
                referenceValue > 0 ? subject / referenceValue : 0.0, qPrintable(target));
}
