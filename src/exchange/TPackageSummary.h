#pragma once

#include <QStringList>
#include <QVector>

class TJEPackage;

// The four summary lines of a package: filter counts, admiralty captions in
// table order, and the issues as week/year sorted by year and week (the
// issues table stays sorted so). Beside them, the filters themselves: the
// import runs their SQL as it stands, so whoever imports sees it first.
class TPackageSummary {
  public:
    // One filter: "Pre-filter N" or "Post-filter N" (counted from 1) and its
    // statement as the package holds it.
    struct TFilter {
        QString Caption;
        QString Statement;
    };

    static QStringList Lines(TJEPackage& package);
    // The pre-filters in the order they run, then the post-filters.
    static QVector<TFilter> Filters(TJEPackage& package);
};
