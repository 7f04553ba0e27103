#pragma once

#include "platform/export/TExportTable.h"

#include <QFont>
#include <QStringList>

class QPagedPaintDevice;
class QPainter;

// Prints a grid made ready for output: the lines of text before it, then the
// table scaled to the page width by its column widths, each row as tall as
// its whole wrapped text, rows in their colours, the titles repeated on every
// page and the page number in the footer. The same pages go to the print
// preview, to a printer and to a PDF file.
class TGridPrinter {
  public:
    TGridPrinter(TExportTable sheet, QStringList headerLines);

    // "Tahoma", 8 points; where it is not installed the font system puts the
    // nearest installed face in its place.
    void SetFont(const QFont& font) { FFont = font; }
    // Lays the pages out for the device and paints every one; returns the
    // number of pages. Fails when the device cannot be painted on.
    int Print(QPagedPaintDevice& device) const;

  private:
    struct TLayout;
    TLayout LayOut(QPainter& painter, const QPagedPaintDevice& device) const;
    void PaintPage(QPainter& painter, const TLayout& layout, int page) const;
    double PaintHeader(QPainter& painter, const TLayout& layout) const;
    double PaintRow(QPainter& painter, const TLayout& layout, const QStringList& cells, double top,
                    double height, const TExportTable::TColour& colour, bool titles) const;

    TExportTable FSheet;
    QStringList FHeaderLines;
    QFont FFont;
};
