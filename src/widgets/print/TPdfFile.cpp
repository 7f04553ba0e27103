/*
 * Writes the printer's pages into a PDF file: a QPdfWriter paints into the device that
 * TAtomicFile::Save hands to the callback, and any exception from Print leaves that callback.
 */
#include "widgets/print/TPdfFile.h"

#include "base/TException.h"
#include "platform/os/TAtomicFile.h"
#include "widgets/print/TGridPrinter.h"

#include <QGuiApplication>
#include <QPdfWriter>

void TPdfFile::Write(const TGridPrinter& pages, const QString& title, const QString& fileName,
                     QPageLayout::Orientation orientation) {
    // A plain QCoreApplication, or none, fails this cast, and the file is not touched.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw TException(QStringLiteral("PDF output needs the graphical font system."));
    TAtomicFile::Save(fileName, [&](QIODevice& device) {
        QPdfWriter writer(&device);
        writer.setPageOrientation(orientation);
        writer.setTitle(title);
        pages.Print(writer);
    });
}
