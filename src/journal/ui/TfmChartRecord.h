#pragma once

#include "journal/TChartRecord.h"

#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;
class TDatabase;
class TDataGrid;
class TMemTable;

// A chart's correction record in the open collection: the chart, its
// edition on board and what it is corrected to above a grid of every notice
// loaded for it, the notices of earlier editions below a divider row and the
// corrected-to notice highlighted. It prints through the journal's preview
// and saves the same pages as a PDF file.
class TfmChartRecord : public QDialog {
    Q_OBJECT
  public:
    // Reads the record at once: an unknown collection or a chart not in it
    // is refused here.
    TfmChartRecord(QWidget* owner, TDatabase& database, const QString& collection,
                   const QString& chart);
    ~TfmChartRecord() override;

    const TChartRecord& Record() const { return FRecord; }
    TMemTable& Rows() { return *FRows; }
    // The lines printed above the rows, dated today.
    QStringList PrintHeaderLines() const;

    QLabel* lblChart = nullptr;
    TDataGrid* RecordGrid = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnSaveAsPdf = nullptr;
    QPushButton* btnClose = nullptr;

  public slots:
    void btnPrintClick();
    void btnSaveAsPdfClick();

  private:
    void CreateControls();
    QString ChartText() const;

    TChartRecord FRecord;
    std::unique_ptr<TMemTable> FRows;
};
