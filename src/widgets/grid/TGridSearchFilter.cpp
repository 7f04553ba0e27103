/*
 * Filters rows by text. SetText and SetSearchColumns store the text and the columns, and
 * filterAcceptsRow tests each row's shown values against that text.
 */
#include "widgets/grid/TGridSearchFilter.h"

TGridSearchFilter::TGridSearchFilter(QObject* parent) : QSortFilterProxyModel(parent) {}

void TGridSearchFilter::SetText(const QString& text) {
    if (text == FText)
        return;
    FText = text;
    invalidateFilter();
}

void TGridSearchFilter::SetSearchColumns(const QSet<int>& columns) {
    if (columns == FColumns)
        return;
    FColumns = columns;
    // With no text, every row passes whatever the columns are, so no refilter is needed.
    if (!FText.isEmpty())
        invalidateFilter();
}

bool TGridSearchFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (FText.isEmpty())
        return true;
    for (int column : FColumns) {
        const QVariant value =
            sourceModel()->index(sourceRow, column, sourceParent).data(Qt::DisplayRole);
        const QString shown = FDisplayText ? FDisplayText(value) : value.toString();
        if (shown.contains(FText, Qt::CaseInsensitive))
            return true;
    }
    // Also reached when the column set is empty, so in that case any text hides every row.
    return false;
}
