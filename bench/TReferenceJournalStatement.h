#pragma once

#include <QString>

// The journal statement in its original form, with two sorts inside derived
// tables and the applicable edition looked up for every note link of the
// period, whatever chart it names. The journal runs a faster statement;
// tests and the benchmark hold it against this one on generated data: same
// rows, same values, same order of the entries inside the lists.
class TReferenceJournalStatement {
  public:
    static QString Text();
};
