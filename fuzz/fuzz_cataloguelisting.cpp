// Feeds arbitrary bytes to the national catalogue listing reader. Every input
// must either load or fail with a conversion error of one entry's fields
// ("EConvertError"), keeping the rows before it; every stored row has a chart
// number and a valid publication date. Anything else (a crash, a leak, a
// foreign exception, a hang) is a finding.

#include "base/EError.h"
#include "catalogue/TCatalogListing.h"
#include "catalogue/TRuCatalogTables.h"
#include "platform/memtable/TMemTable.h"

#include <QDate>
#include <cstdint>
#include <cstdlib>

namespace {

bool RowsSound(TMemTable& table) {
    for (int row = 0; row < table.RecordCount(); ++row) {
        if (table.RecordValue(row, table.FieldIndex(QStringLiteral("CHART_NUMBER"))).isNull())
            return false;
        if (!table.RecordValue(row, table.FieldIndex(QStringLiteral("PUBLISHED")))
                 .toDate()
                 .isValid())
            return false;
    }
    return !table.Editing();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemTable table;
    TRuCatalogTables::DefineCatalog(table);
    table.Open();
    try {
        TCatalogListing::Load(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                              table);
    } catch (const EError& e) {
        if (e.ClassName() != QLatin1String("EConvertError"))
            std::abort();
    }
    if (!RowsSound(table))
        std::abort();
    return 0;
}
