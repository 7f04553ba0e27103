#pragma once

#include <QPageLayout>
#include <QString>

class QWidget;
class TGridPrinter;

// The print preview of printed pages: the user prints from it. A failure to
// paint the pages is raised once the preview closes.
class TGridPrintPreview {
  public:
    static void Show(const TGridPrinter& pages, const QString& documentName, QWidget* parent,
                     QPageLayout::Orientation orientation = QPageLayout::Landscape);
};
