#pragma once

#include <QString>

class TChartRecord;

// A chart's correction record as tab-separated text: a line of field names,
// then a line per notice, current part first; PART is "current" or
// "earlier", EDITION the edition the notice applies to as YYYY-MM-DD (empty
// when none), CORRECTED and CORRECTED_TO 0/1.
class TChartRecordTsv {
  public:
    static QString Text(const TChartRecord& record);
};
