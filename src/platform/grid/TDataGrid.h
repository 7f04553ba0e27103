#pragma once

#include "platform/os/TBusyIndicator.h"

#include <QTableView>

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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Repaint();

    bool FBusy = false;
    QString FBusyCaption;
    int FPercent = -1;
    QString FEmptyDataText = QStringLiteral("NO DATA");
};
