// bench_print: times the journal's print preview for a journal of ROWS rows
// (default 2000), against writing the same rows as a text file in the same
// run, and prints the ratio.
//   bench_print [ROWS]
// The preview is measured from the command to the first page painted: the
// dialog is made, every page laid out and painted into it, as the officer
// waits for it.
#include "TBenchFigures.h"
#include "platform/export/TTextWriter.h"
#include "widgets/print/TGridPrinter.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

// Journal-like rows: chart and folio numbers, years, a corrected-to notice
// and a notices list that wraps, in the journal's colours.
TExportTable Journal(int rows) {
    TExportTable sheet;
    sheet.Title = QStringLiteral("Bench");
    sheet.AddColumn(QStringLiteral("Chart No"), 104, TExportTable::TAlignment::Centre);
    sheet.AddColumn(QStringLiteral("Folio No"), 56, TExportTable::TAlignment::Centre);
    sheet.AddColumn(QStringLiteral("Edition year"), 66, TExportTable::TAlignment::Centre);
    sheet.AddColumn(QStringLiteral("NtM Year"), 72, TExportTable::TAlignment::Centre);
    sheet.AddColumn(QStringLiteral("Corrected to"), 101, TExportTable::TAlignment::Centre);
    sheet.AddColumn(QStringLiteral("Notes"), 267);
    const TExportTable::TColour colours[] = {TExportTable::TColour::FromRgb(255, 255, 255),
                                             TExportTable::TColour::FromRgb(200, 255, 200),
                                             TExportTable::TColour::FromRgb(255, 255, 200),
                                             TExportTable::TColour::FromRgb(255, 210, 210)};
    for (int r = 0; r < rows; ++r) {
        QStringList notes;
        for (int n = 0; n < 1 + r % 12; ++n)
            notes << QStringLiteral("%1/%2").arg(1000 + r * 7 + n).arg(10 + n % 40);
        sheet.AddRow({QString::number(1000 + r), QString::number(r % 100), "2015", "2024",
                      "1234/24", notes.join("; ")},
                     colours[r % 4]);
    }
    return sheet;
}

double PreviewSeconds(const TGridPrinter& pages) {
    QElapsedTimer timer;
    timer.start();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog preview(&printer);
    double seconds = 0;
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, [&](QPrinter* target) {
        pages.Print(*target);
        seconds = timer.nsecsElapsed() / 1e9;
        QTimer::singleShot(0, &preview, &QDialog::accept);
    });
    preview.exec();
    return seconds;
}

double TextSeconds(const TExportTable& sheet) {
    QElapsedTimer timer;
    timer.start();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TTextWriter::Write(sheet, buffer);
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 2000;
    const TExportTable sheet = Journal(rows);
    const TGridPrinter pages(sheet, {QStringLiteral("Collection: Bench")});
    QVector<double> preview, text;
    for (int run = 0; run < 3; ++run) {
        preview << PreviewSeconds(pages);
        text << TextSeconds(sheet);
    }
    std::printf("print preview of %d rows: %.3f s (median of 3)\n", rows,
                TBenchFigures::Median(preview));
    std::printf("reference, the same rows as a text file: %.4f s\n", TBenchFigures::Median(text));
    std::printf("ratio: %.1f\n", TBenchFigures::Median(preview) / TBenchFigures::Median(text));
    return 0;
}
