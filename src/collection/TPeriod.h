#pragma once

#include "collection/TTimePoint.h"

// A range of weeks from From to To, both inclusive. The points are owned and
// changed in place, never replaced. The period neither notifies nor checks
// that From lies before To.
class TPeriod {
  public:
    // Both points hold the present week.
    TPeriod();
    TPeriod(const TPeriod&) = delete;
    TPeriod& operator=(const TPeriod&) = delete;
    ~TPeriod();

    TTimePoint& From() { return FFrom; }
    const TTimePoint& From() const { return FFrom; }
    TTimePoint& To() { return FTo; }
    const TTimePoint& To() const { return FTo; }

  private:
    TTimePoint FFrom;
    TTimePoint FTo;
};
