#pragma once

#include "platform/grid/TGridColumn.h"
#include "platform/os/TBusyIndicator.h"

#include <QTableView>
#include <QVector>
#include <functional>

class TGridColumnsProxy;
class TGridDelegate;
class TMemTable;
class TMemTableModel;

// The program's grid: a table view that draws a notice over its rows while
// long work runs, and "NO DATA" when it has no rows to show.
class TDataGrid : public QTableView, public TBusyIndicator {
    Q_OBJECT
public:
    explicit TDataGrid(QWidget* parent = nullptr);

    void Show(const QString& caption) override;
    void Progress(qint64 done, qint64 total) override;
    void Hide() override;
    QString BusyCaption() const { return FBusyCaption; }
    bool IsBusy() const { return FBusy; }
    QString EmptyDataText() const { return FEmptyDataText; }

    // Shows the table with the listed columns in list order; fields not
    // listed are hidden.
    void SetDataSource(TMemTable* table, const QVector<TGridColumn>& columns);
    TMemTable* DataSource() const { return FTable; }
    // Fits row heights to wrapped text after the rows changed.
    void FitRows();
    // The background of each row (visible record number), asked for at
    // every paint.
    void SetRowColor(std::function<QColor(int row)> hook);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Repaint();

    void ApplyColumns();

    TMemTable* FTable = nullptr;
    TMemTableModel* FModel = nullptr;
    TGridColumnsProxy* FProxy = nullptr;
    TGridDelegate* FDelegate = nullptr;
    QVector<TGridColumn> FColumns;
    bool FBusy = false;
    QString FBusyCaption;
    int FPercent = -1;
    QString FEmptyDataText = QStringLiteral("NO DATA");
};
