/*
 * Turns the catalogue listing into rows of a memory table. The bytes are decoded from Windows-1251
 * and matched as UTF-8 against the listing expression, and each match's groups fill one appended
 * row. Integers are read from trimmed groups and dates through TListingDate. A row that fails is
 * cancelled before its error goes on, so rows already posted stay.
 */
#include "catalogue/TCatalogListing.h"

#include "base/EError.h"
#include "base/TException.h"
#include "base/TFormat.h"
#include "catalogue/TListingDate.h"
#include "platform/memtable/TDisabledControls.h"
#include "platform/memtable/TMemTable.h"
#include "platform/os/TRegularFile.h"
#include "platform/regex/TRegex.h"
#include "platform/text/TWin1251Codec.h"

#include <memory>

namespace {

// Groups of the expression the rows are made of.
constexpr int kChartNumber = 2;
// Groups 1 and 4 wrap the whole chart and folio fields and are not read. In "12345 A|12 3b
// |01.02.2015 |", group 2 is "12345", group 3 " A", group 5 "12", group 6 " 3b " and group 7
// "01.02.2015 ".
constexpr int kChartSuffix = 3;
constexpr int kFolioNumber = 5;
constexpr int kFolioSuffix = 6;
constexpr int kPublished = 7;

// Any compile failure is reported as the same message; the expression is compiled anew on each
// Load.
std::unique_ptr<TRegex> CompiledExpression() {
    try {
        return std::make_unique<TRegex>(TCatalogListing::Expression());
    } catch (...) {
        throw TException(QStringLiteral("Wrong regular expression!"));
    }
}

} // namespace

QString TCatalogListing::Expression() {
    return QStringLiteral("(([0-9]{5,6})([-.,0-9a-zA-Zа-яА-Я ]*))\\|(([ 0-9]{2})([0-9-. "
                          "а-яА-Яa-zA-Z]{4}))\\|([0-9. ]{11})\\|");
}

void TCatalogListing::LoadFromFile(const QString& fileName, TMemTable& table,
                                   const TCatalogStatus& status) {
    // An active table is emptied before the file is read, not after the read succeeds.
    if (table.Active())
        table.EmptyTable();
    Load(TRegularFile::ReadAll(fileName, kMaxFileSize), table, status);
}

void TCatalogListing::Load(const QByteArray& bytes, TMemTable& table,
                           const TCatalogStatus& status) {
    if (!table.Active())
        table.Open();
    table.EmptyTable();
    const QByteArray text = TWin1251Codec::Decode(bytes).toUtf8();
    const std::unique_ptr<TRegex> expression = CompiledExpression();
    const TDisabledControls controlsOff(table);
    // Each search continues after the previous match, so text between entries is passed over and
    // entries load in text order.
    for (TRegex::TMatch match = expression->Search(text); match.Found;
         match = expression->SearchNext(text, match)) {
        AppendEntry(table, match.Groups);
        if (status)
            status(TFormat::Format(QStringLiteral("Loaded chart from catalog: %d"),
                                   {table.RecordCount()}));
    }
}

void TCatalogListing::AppendEntry(TMemTable& table, const QStringList& groups) {
    table.Append();
    try {
        // Suffix groups are stored trimmed, so " A" becomes "A" and " 3b " becomes "3b".
        table.SetValue(QStringLiteral("CHART_NUMBER"), Integer(groups.at(kChartNumber)));
        table.SetValue(QStringLiteral("CHART_SUFFIX"), groups.at(kChartSuffix).trimmed());
        table.SetValue(QStringLiteral("FOLIO_NUMBER"), Integer(groups.at(kFolioNumber)));
        table.SetValue(QStringLiteral("FOLIO_SUFFIX"), groups.at(kFolioSuffix).trimmed());
        table.SetValue(QStringLiteral("PUBLISHED"), TListingDate::Published(groups.at(kPublished)));
        table.Post();
    } catch (...) {
        // Cancel discards the half-filled appended row, so the table holds only posted rows when
        // the error goes on.
        table.Cancel();
        throw;
    }
}

// The trimmed text as an integer; an empty text is a null.
QVariant TCatalogListing::Integer(const QString& text) {
    // A folio group of two blanks gives a null number; text such as "1a" raises EConvertError.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QVariant();
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    if (!ok)
        throw EError(QStringLiteral("'%1' is not a valid integer value").arg(trimmed),
                     QStringLiteral("EConvertError"));
    return value;
}
