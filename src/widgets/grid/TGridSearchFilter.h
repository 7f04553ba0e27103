#pragma once

#include <QSet>
#include <QSortFilterProxyModel>
#include <functional>

// Keeps the rows in which some searched column shows the search text
// (without regard to case); with no text every row passes. Rows keep the
// order of the model below: this proxy never sorts.
class TGridSearchFilter : public QSortFilterProxyModel {
    Q_OBJECT
  public:
    // The text a value is shown as, so that the search matches what is seen.
    using TDisplayText = std::function<QString(const QVariant& value)>;

    explicit TGridSearchFilter(QObject* parent = nullptr);
    void SetDisplayText(TDisplayText displayText) { FDisplayText = std::move(displayText); }
    void SetText(const QString& text);
    QString Text() const { return FText; }
    // Source columns searched: the grid's visible ones.
    void SetSearchColumns(const QSet<int>& columns);

  protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

  private:
    QString FText;
    QSet<int> FColumns;
    TDisplayText FDisplayText;
};
