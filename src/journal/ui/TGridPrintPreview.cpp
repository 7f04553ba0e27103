/*
 * Shows a high-resolution print preview of grid pages with the given orientation and document
 * name.
 */
#include "journal/ui/TGridPrintPreview.h"

#include "widgets/print/TGridPrinter.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <exception>

void TGridPrintPreview::Show(const TGridPrinter& pages, const QString& documentName,
                             QWidget* parent, QPageLayout::Orientation orientation) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(orientation);
    printer.setDocName(documentName);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("PrintPreview"));
    // The paint handler stores any exception instead of letting it leave the slot inside exec's
    // event loop; if painting runs more than once, the last failure is the one rethrown.
    std::exception_ptr failure;
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&](QPrinter* target) {
                         try {
                             pages.Print(*target);
                         } catch (...) {
                             failure = std::current_exception();
                         }
                     });
    preview.exec();
    if (failure)
        std::rethrow_exception(failure);
}
