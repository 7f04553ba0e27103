#include "catalogue/TUdbChartIndex.h"

TUdbChartIndex::TUdbChartIndex(const QVector<TUdbChart>& rows) : FRows(rows) {
    FFirstRow.reserve(rows.size());
    // Walking back, an earlier row of a key replaces a later one.
    for (int i = int(rows.size()) - 1; i >= 0; --i) {
        const TUdbChart& row = rows.at(i);
        FFirstRow.insert(KeyOf(row.Prefix, row.CodInt.value_or(0), row.Cod), i);
    }
}

TUdbChartIndex::TFound TUdbChartIndex::FindUDBChart(const QString& prefix, qint64 number,
                                                    const QString& suffix) const {
    const auto row = FFirstRow.constFind(KeyOf(prefix, number, suffix));
    if (row == FFirstRow.constEnd())
        return {};
    return {true, FRows.at(*row).Old.value_or(false)};
}

// A null text and an empty one are the same key.
TUdbChartIndex::TKey TUdbChartIndex::KeyOf(const QString& prefix, qint64 number,
                                           const QString& suffix) {
    return {prefix.isNull() ? QStringLiteral("") : prefix, number,
            suffix.isNull() ? QStringLiteral("") : suffix};
}
