/*
 * Stores a chart's four values, cutting identifier, edition and correction to kIdLength (20)
 * characters; the number is kept at full length.
 */
#include "collection/TChartInfo.h"

TChartInfo::TChartInfo(const QString& id, const QString& number, const QString& edition,
                       const QString& correctedTo) {
    SetChartInfo(id, number, edition, correctedTo);
}

void TChartInfo::SetChartInfo(const QString& id, const QString& number, const QString& edition,
                              const QString& correctedTo) {
    Id = id.left(kIdLength);
    Number = number;
    Edition = edition.left(kIdLength);
    CorrectedTo = correctedTo.left(kIdLength);
}
