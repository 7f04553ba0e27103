/*
 * Builds the BIFF8 workbook stream of a table and stores it as the one "Workbook" stream of a
 * compound file, on a device or through TAtomicFile into a file.
 */
#include "platform/export/TXlsWriter.h"

#include "platform/export/TCompoundFile.h"
#include "platform/export/TXlsWorkbook.h"
#include "platform/os/TAtomicFile.h"

#include <QIODevice>

void TXlsWriter::Write(const TExportTable& table, QIODevice& device, TMode mode) {
    // The workbook constructor throws TException for a table larger than a sheet, before anything
    // reaches the device.
    const TXlsWorkbook workbook(table, mode == TMode::Styled);
    TCompoundFile::Write(device, QStringLiteral("Workbook"), workbook.Stream());
}

void TXlsWriter::WriteFile(const TExportTable& table, const QString& fileName, TMode mode) {
    TAtomicFile::Save(fileName, [&table, mode](QIODevice& device) { Write(table, device, mode); });
}
