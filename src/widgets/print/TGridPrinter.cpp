/*
 * Prints a TExportTable over as many pages as its rows need. Print opens a painter on the device,
 * sets the font at the device's resolution and has LayOut compute every measure in device pixels
 * once. It then paints page after page, asking the device for a new page between them. Column
 * widths, row heights and each page's first row, kept in TLayout, are all that passes between the
 * steps. PaintPage draws the header lines on the first page, the titles on every page, that page's
 * rows through PaintRow, and the "Page n of m" footer.
 */
#include "widgets/print/TGridPrinter.h"

#include "base/TException.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <numeric>

namespace {
// Converted to device pixels in LayOut at 72 points to the inch.
const double kCellPaddingPoints = 2.0;
const QColor kTitleBackground(224, 224, 224);
const QColor kRuleColour(128, 128, 128);

// Left, and any value not listed, falls through to left alignment.
int AlignmentFlags(TExportTable::TAlignment alignment) {
    switch (alignment) {
    case TExportTable::TAlignment::Centre:
        return Qt::AlignHCenter;
    case TExportTable::TAlignment::Right:
        return Qt::AlignRight;
    case TExportTable::TAlignment::Left:
        break;
    }
    return Qt::AlignLeft;
}
} // namespace

// Where everything goes, in device units: the page's printable rectangle,
// the columns' widths scaled to it, each row's height and the first row of
// each page.
struct TGridPrinter::TLayout {
    QRectF Page;
    double Padding = 0;
    // Half a point, so that the rules show at every resolution.
    double RuleWidth = 0;
    // The font's line spacing, the unit for header lines, footer and the minimum row height.
    double LineHeight = 0;
    // One line for each header line plus one blank line: two header lines give three line heights.
    double HeaderHeight = 0;
    // Two lines kept clear at the bottom; the footer text sits in the lower one.
    double FooterHeight = 0;
    // Scaled so that together they fill Page.width().
    QVector<double> ColumnWidths;
    double TitleHeight = 0;
    // Indexed like FSheet.Rows.
    QVector<double> RowHeights;
    QVector<int> PageStarts; // first row of each page
};

TGridPrinter::TGridPrinter(TExportTable sheet, QStringList headerLines)
    : FSheet(std::move(sheet)), FHeaderLines(std::move(headerLines)),
      FFont(QStringLiteral("Tahoma"), 8) {}

// An empty sheet still gives one page, because PageStarts always begins with 0.
int TGridPrinter::Print(QPagedPaintDevice& device) const {
    QPainter painter;
    if (!painter.begin(&device))
        throw TException(QStringLiteral("The printer cannot be opened for printing."));
    // Building the font for the device resolves its point size at the device's resolution, so the
    // metrics in LayOut match what is printed.
    painter.setFont(QFont(FFont, &device));
    const TLayout layout = LayOut(painter, device);
    for (int page = 0; page < layout.PageStarts.size(); ++page) {
        // The device already stands on the first page; only later pages need newPage.
        if (page > 0 && !device.newPage())
            throw TException(QStringLiteral("The printer refused a new page."));
        PaintPage(painter, layout, page);
    }
    if (!painter.end())
        throw TException(QStringLiteral("Printing did not finish."));
    return int(layout.PageStarts.size());
}

TGridPrinter::TLayout TGridPrinter::LayOut(QPainter& painter,
                                           const QPagedPaintDevice& device) const {
    TLayout layout;
    layout.Page = QRectF(device.pageLayout().paintRectPixels(device.logicalDpiX()));
    // Painter coordinates start at the top left of the printable area, so the rectangle is moved
    // to the origin.
    layout.Page.moveTo(0, 0);
    const QFontMetricsF metrics(painter.font(), painter.device());
    // At 600 dpi, 2 points come to 2 * 600 / 72, about 16.7 pixels.
    layout.Padding = kCellPaddingPoints * device.logicalDpiX() / 72.0;
    // At 600 dpi, half a point is about 4.2 pixels; at 72 dpi, 0.5 is raised to 1.
    layout.RuleWidth = std::max(1.0, 0.5 * device.logicalDpiX() / 72.0);
    layout.LineHeight = metrics.lineSpacing();
    layout.HeaderHeight = FHeaderLines.size() * layout.LineHeight + layout.LineHeight;
    layout.FooterHeight = 2 * layout.LineHeight;

    // Widths below 1 count as 1, so such a column still gets a sliver and the total is not zero
    // while there are columns. Widths 100, 50 and 0 on a 1510-pixel page give 1000, 500 and 10
    // pixels.
    const double total = std::accumulate(FSheet.Columns.cbegin(), FSheet.Columns.cend(), 0.0,
                                         [](double sum, const TExportTable::TColumn& column) {
                                             return sum + std::max(column.Width, 1);
                                         });
    for (const TExportTable::TColumn& column : FSheet.Columns)
        layout.ColumnWidths << layout.Page.width() * std::max(column.Width, 1) / total;

    // Measures the tallest wrapped cell, at least one line, and adds padding above and below. The
    // 1e9 height keeps the measure from clipping. A row with fewer cells than columns counts the
    // rest as empty through value().
    auto heightOf = [&](const QStringList& cells) {
        double height = layout.LineHeight;
        for (int c = 0; c < layout.ColumnWidths.size(); ++c) {
            const double width = std::max(1.0, layout.ColumnWidths.at(c) - 2 * layout.Padding);
            const QRectF needed =
                metrics.boundingRect(QRectF(0, 0, width, 1e9), Qt::TextWordWrap, cells.value(c));
            height = std::max(height, needed.height());
        }
        return height + 2 * layout.Padding;
    };
    QStringList titles;
    for (const TExportTable::TColumn& column : FSheet.Columns)
        titles << column.Title;
    layout.TitleHeight = heightOf(titles);

    // Rows fill a page below the titles; the first page also holds the
    // header lines. A row taller than a page gets a page of its own.
    const double bottom = layout.Page.height() - layout.FooterHeight;
    double top = layout.HeaderHeight + layout.TitleHeight;
    layout.PageStarts << 0;
    for (int r = 0; r < FSheet.Rows.size(); ++r) {
        const double height = heightOf(FSheet.Rows.at(r).Cells);
        layout.RowHeights << height;
        // The r > last start test keeps a row that already begins a page from moving again, so a
        // row taller than a page stands alone. It also means the first row never moves off page
        // one. With bottom 1000, top 900 and a row of 150, the row opens a new page and top
        // becomes TitleHeight + 150.
        if (top + height > bottom && r > layout.PageStarts.last()) {
            layout.PageStarts << r;
            // Later pages carry only the titles above their rows.
            top = layout.TitleHeight;
        }
        top += height;
    }
    return layout;
}

void TGridPrinter::PaintPage(QPainter& painter, const TLayout& layout, int page) const {
    // Page 0 starts below the header; other pages start at the top with the titles.
    double top = page == 0 ? PaintHeader(painter, layout) : 0;
    QStringList titles;
    for (const TExportTable::TColumn& column : FSheet.Columns)
        titles << column.Title;
    // The grey is turned into the sheet's colour type so that PaintRow fills the titles like a
    // coloured row.
    TExportTable::TColour titleColour = TExportTable::TColour::FromRgb(
        quint8(kTitleBackground.red()), quint8(kTitleBackground.green()),
        quint8(kTitleBackground.blue()));
    top = PaintRow(painter, layout, titles, top, layout.TitleHeight, titleColour, true);
    const int first = layout.PageStarts.at(page);
    // Rows run up to the next page's first row, or to the end of the sheet on the last page.
    const int end = page + 1 < layout.PageStarts.size() ? layout.PageStarts.at(page + 1)
                                                        : int(FSheet.Rows.size());
    for (int r = first; r < end; ++r) {
        const TExportTable::TRow& row = FSheet.Rows.at(r);
        top = PaintRow(painter, layout, row.Cells, top, layout.RowHeights.at(r), row.Background,
                       false);
    }
    // The last line of the page, inside the two lines that LayOut keeps clear.
    const QRectF footer(0, layout.Page.height() - layout.LineHeight, layout.Page.width(),
                        layout.LineHeight);
    painter.setPen(Qt::black);
    painter.drawText(footer, Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("Page %1 of %2").arg(page + 1).arg(layout.PageStarts.size()));
}

double TGridPrinter::PaintHeader(QPainter& painter, const TLayout& layout) const {
    painter.setPen(Qt::black);
    double top = 0;
    for (const QString& line : FHeaderLines) {
        painter.drawText(QRectF(0, top, layout.Page.width(), layout.LineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, line);
        top += layout.LineHeight;
    }
    // Returns HeaderHeight, one line more than it drew, which leaves a gap above the titles.
    return layout.HeaderHeight;
}

// Draws each column's cell with its fill, its grey frame and its wrapped text inside the padding,
// and returns the top of the next row. Titles are bold and centred; other cells take their
// column's alignment.
double TGridPrinter::PaintRow(QPainter& painter, const TLayout& layout, const QStringList& cells,
                              double top, double height, const TExportTable::TColour& colour,
                              bool titles) const {
    QFont font = painter.font();
    font.setBold(titles);
    painter.setFont(font);
    double left = 0;
    for (int c = 0; c < layout.ColumnWidths.size(); ++c) {
        const QRectF cell(left, top, layout.ColumnWidths.at(c), height);
        if (colour.HasColour)
            painter.fillRect(cell, QColor(colour.Red, colour.Green, colour.Blue));
        // The pen is set again for each cell because the text step below switches it to black.
        painter.setPen(QPen(kRuleColour, layout.RuleWidth));
        painter.drawRect(cell);
        painter.setPen(Qt::black);
        const int align =
            titles ? Qt::AlignHCenter : AlignmentFlags(FSheet.Columns.at(c).Alignment);
        painter.drawText(
            cell.adjusted(layout.Padding, layout.Padding, -layout.Padding, -layout.Padding),
            align | Qt::AlignVCenter | Qt::TextWordWrap, cells.value(c));
        left += layout.ColumnWidths.at(c);
    }
    // Bold is cleared after the row so that later rows and the footer are drawn in the regular
    // face.
    font.setBold(false);
    painter.setFont(font);
    return top + height;
}
