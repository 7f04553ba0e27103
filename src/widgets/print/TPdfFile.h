#pragma once

#include <QPageLayout>
#include <QString>

class TGridPrinter;

// Printed pages saved as a PDF file, whole or not at all.
class TPdfFile {
  public:
    // Needs the font system of Qt Gui: without a QGuiApplication it refuses.
    static void Write(const TGridPrinter& pages, const QString& title, const QString& fileName,
                      QPageLayout::Orientation orientation = QPageLayout::Landscape);
};
