/*
 * A modal window showing one chart's record in the open collection as a coloured grid, with print
 * preview and PDF export. The record is read once in the constructor and its rows are filled into
 * an owned memory table. The label, grid, printout and PDF are all built from that record and
 * table.
 */
#include "journal/ui/TfmChartRecord.h"

#include "journal/TChartRecordSheet.h"
#include "journal/ui/TGridPrintPreview.h"
#include "platform/memtable/TMemTable.h"
#include "platform/os/TDialogs.h"
#include "widgets/grid/TDataGrid.h"
#include "widgets/print/TGridPrinter.h"
#include "widgets/print/TPdfFile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kPdfFilter = QStringLiteral("PDF files (*.pdf)|*.pdf");
const QString kPdfExtension = QStringLiteral(".pdf");
} // namespace

// The record is read and the rows filled before CreateControls, which binds the grid to FRows and
// reads FRecord for the label.
TfmChartRecord::TfmChartRecord(QWidget* owner, TDatabase& database, const QString& collection,
                               const QString& chart)
    : QDialog(owner), FRecord(TChartRecord::Read(database, collection, chart)),
      FRows(std::make_unique<TMemTable>()) {
    setObjectName(QStringLiteral("fmChartRecord"));
    setWindowTitle(QStringLiteral("Chart record - ") + FRecord.ChartNumber);
    TChartRecordSheet::Fill(FRecord, *FRows);
    CreateControls();
    resize(560, 520);
}

TfmChartRecord::~TfmChartRecord() = default;

QString TfmChartRecord::ChartText() const {
    // The label drops the last of the header lines, built here with a null date, and ends with the
    // folio number instead.
    const QStringList lines = TChartRecordSheet::HeaderLines(FRecord, QDate());
    return lines.mid(0, lines.size() - 1).join(QLatin1Char('\n')) + QStringLiteral("\nFolio: ") +
           FRecord.FolioNumber;
}

void TfmChartRecord::CreateControls() {
    lblChart = new QLabel(ChartText(), this);
    lblChart->setObjectName(QStringLiteral("lblChart"));
    lblChart->setTextInteractionFlags(Qt::TextSelectableByMouse);

    RecordGrid = new TDataGrid(this);
    RecordGrid->setObjectName(QStringLiteral("RecordGrid"));
    RecordGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QVector<TGridColumn> columns;
    for (const TJournalColumn& column : TChartRecordSheet::Columns())
        columns << TGridColumn(column.FieldName, column.Title, column.Width, column.Alignment,
                               column.WordWrap, column.Visible);
    RecordGrid->SetDataSource(FRows.get(), columns);
    RecordGrid->SetAutoFitColWidths(true);
    // Row colours come from the record sheet for each row of FRows.
    RecordGrid->SetRowColor([this](int row) {
        const TRgb rgb = TChartRecordSheet::ColorOf(*FRows, row);
        return QColor(rgb.Red, rgb.Green, rgb.Blue);
    });

    btnPrint = new QPushButton(QStringLiteral("&Print..."), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnSaveAsPdf = new QPushButton(QStringLiteral("Save as P&DF..."), this);
    btnSaveAsPdf->setObjectName(QStringLiteral("btnSaveAsPdf"));
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // With auto-default off, Enter in the dialog does not press Print or another button.
    for (QPushButton* button : {btnPrint, btnSaveAsPdf, btnClose})
        button->setAutoDefault(false);
    connect(btnPrint, &QPushButton::clicked, this, &TfmChartRecord::btnPrintClick);
    connect(btnSaveAsPdf, &QPushButton::clicked, this, &TfmChartRecord::btnSaveAsPdfClick);
    // Close rejects the dialog; Print and Save leave it open.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnSaveAsPdf);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblChart);
    layout->addWidget(RecordGrid, 1);
    layout->addLayout(buttons);
}

QStringList TfmChartRecord::PrintHeaderLines() const {
    // The printed header is dated today, unlike the label's.
    return TChartRecordSheet::HeaderLines(FRecord, QDate::currentDate());
}

void TfmChartRecord::btnPrintClick() {
    // The preview is portrait and named after the chart number; the sheet is rebuilt from the
    // record and rows at each click.
    TGridPrintPreview::Show(
        TGridPrinter(TChartRecordSheet::Build(FRecord, *FRows, locale()), PrintHeaderLines()),
        FRecord.ChartNumber, this, QPageLayout::Portrait);
}

void TfmChartRecord::btnSaveAsPdfClick() {
    const TDialogs::TSaveChoice choice =
        TDialogs::Current().SaveFile(QStringLiteral("Save as PDF..."), QString(),
                                     FRecord.ChartNumber + kPdfExtension, kPdfFilter);
    if (choice.FileName.isEmpty())
        return;
    QString fileName = choice.FileName;
    // The check ignores case: "rec.PDF" is kept, and "rec" becomes "rec.pdf".
    if (!fileName.toLower().endsWith(kPdfExtension))
        fileName += kPdfExtension;
    // The PDF holds the same pages as the printout, in portrait.
    TPdfFile::Write(
        TGridPrinter(TChartRecordSheet::Build(FRecord, *FRows, locale()), PrintHeaderLines()),
        FRecord.ChartNumber, fileName, QPageLayout::Portrait);
}
