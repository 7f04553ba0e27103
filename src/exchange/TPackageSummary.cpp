/*
 * Builds the text the importer shows for a loaded package: summary lines from its filter lists and
 * its admiralty and issue tables, and the filters as captioned statements. Lines moves the cursor
 * of both tables and sorts the issues table; Filters only reads the two string lists.
 */
#include "exchange/TPackageSummary.h"

#include "exchange/TJEPackage.h"

QStringList TPackageSummary::Lines(TJEPackage& package) {
    QString admiralties = QStringLiteral("Admiralties: ");
    TMemDataSet& admiraltyTable = package.Admiralties();
    // Every path through Lines that reaches EnableControls below pairs it with this call, whether
    // or not the table is active.
    admiraltyTable.DisableControls();
    // An inactive table leaves just "Admiralties: "; each caption is followed by "; ", the last
    // one too.
    if (admiraltyTable.Active())
        for (admiraltyTable.First(); !admiraltyTable.Eof(); admiraltyTable.Next())
            admiralties +=
                admiraltyTable.AsString(QStringLiteral("CAPTION")) + QStringLiteral("; ");
    admiraltyTable.EnableControls();

    QString issues = QStringLiteral("Issues: ");
    TMemDataSet& issueTable = package.Issues();
    issueTable.DisableControls();
    if (issueTable.Active()) {
        issueTable.SortOnFields({QStringLiteral("YEAR"), QStringLiteral("NUMBER")});
        // An issue with NUMBER 3 and YEAR 2026 adds "3/2026; ".
        for (issueTable.First(); !issueTable.Eof(); issueTable.Next())
            issues += QStringLiteral("%1/%2; ")
                          .arg(issueTable.AsInteger(QStringLiteral("NUMBER")))
                          .arg(issueTable.AsInteger(QStringLiteral("YEAR")));
    }
    issueTable.EnableControls();

    return {QStringLiteral("Pre-filter count: %1").arg(package.PreFilters().size()),
            QStringLiteral("Post-filter count: %1").arg(package.PostFilters().size()), admiralties,
            issues};
}

QVector<TPackageSummary::TFilter> TPackageSummary::Filters(TJEPackage& package) {
    QVector<TFilter> filters;
    // Numbering restarts at 1 for each kind: two pre-filters and one post-filter give "Pre-filter
    // 1", "Pre-filter 2", "Post-filter 1".
    const auto add = [&](const QString& kind, const QStringList& statements) {
        for (qsizetype i = 0; i < statements.size(); ++i)
            filters.append({QStringLiteral("%1 %2").arg(kind).arg(i + 1), statements.at(i)});
    };
    add(QStringLiteral("Pre-filter"), package.PreFilters());
    add(QStringLiteral("Post-filter"), package.PostFilters());
    return filters;
}
