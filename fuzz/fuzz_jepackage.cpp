// Feeds arbitrary bytes to the package stream reader. Every input must
// either load or fail with "Package load from stream are failed!", leaving
// the package empty; an input that loads must write back and load again to
// the same filters and the same number of rows in every table. Anything else
// (a crash, a leak, a foreign exception, a hang, memory beyond the input's
// measure) is a finding.

#include "exchange/TJEPException.h"
#include "exchange/TJEPackage.h"

#include <QBuffer>
#include <QVector>
#include <cstdint>
#include <cstdlib>

namespace {

bool IsEmpty(TJEPackage& package) {
    return package.PreFilters().isEmpty() && package.PostFilters().isEmpty() &&
           package.TotalRecordCount() == 0;
}

// The row count of every table, a closed table as -1.
QVector<int> Counts(TJEPackage& package) {
    QVector<int> counts;
    for (int kind : TJEPackage::TableOrder()) {
        TMemDataSet& table = package.Table(kind);
        counts << (table.Active() ? table.RecordCount() : -1);
    }
    return counts;
}

// A package whose input lacked a table leaves that table closed; it is
// opened empty so that the package can be written.
void OpenAll(TJEPackage& package) {
    for (int kind : TJEPackage::TableOrder())
        if (!package.Table(kind).Active())
            package.Table(kind).Open();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TJEPackage package;
    QBuffer input;
    input.setData(reinterpret_cast<const char*>(data), qsizetype(size));
    input.open(QIODevice::ReadOnly);
    try {
        package.LoadFromStream(&input);
    } catch (const TJEPException& e) {
        if (e.Message() != QLatin1String("Package load from stream are failed!") ||
            !IsEmpty(package))
            std::abort();
        return 0;
    }
    OpenAll(package);
    QByteArray written;
    QBuffer output(&written);
    output.open(QIODevice::WriteOnly);
    package.SaveToStream(&output);
    TJEPackage again;
    QBuffer reread(&written);
    reread.open(QIODevice::ReadOnly);
    again.LoadFromStream(&reread);
    if (again.PreFilters() != package.PreFilters() ||
        again.PostFilters() != package.PostFilters() || Counts(again) != Counts(package))
        std::abort();
    return 0;
}
