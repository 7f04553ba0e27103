#pragma once

#include <QString>

// One chart of a collection: the chart, its number as text (informative
// only, never used to find the chart), the edition on board and the notice
// the chart is corrected to. An empty edition or correction means none is
// recorded.
class TChartInfo {
  public:
    static constexpr int kIdLength = 20;

    TChartInfo() = default;
    TChartInfo(const QString& id, const QString& number, const QString& edition,
               const QString& correctedTo);

    // Stores the four values; the identifiers are cut to 20 characters.
    void SetChartInfo(const QString& id, const QString& number, const QString& edition,
                      const QString& correctedTo);

    QString Id;
    QString Number;
    QString Edition;
    QString CorrectedTo;
};
