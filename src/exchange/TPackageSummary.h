#pragma once

#include <QStringList>

class TJEPackage;

// The four summary lines of a package: filter counts, admiralty captions in
// table order, and the issues as week/year sorted by year and week (the
// issues table stays sorted so).
class TPackageSummary {
  public:
    static QStringList Lines(TJEPackage& package);
};
