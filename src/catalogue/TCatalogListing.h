#pragma once

#include "catalogue/TCatalogStatus.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

class TMemTable;

// The national chart catalogue as a text listing in Windows-1251: every
// entry "chart|folio|date|" that the listing expression finds becomes one row
// of the catalogue table (TRuCatalogTables::DefineCatalog), in the order of
// the text. Text between entries is skipped.
class TCatalogListing {
  public:
    // Larger listings are refused before they are read.
    static constexpr qint64 kMaxFileSize = qint64(64) << 20;

    static QString Expression();

    // Empties the table, then reads the file (a regular file of at most
    // kMaxFileSize bytes) and loads its entries.
    static void LoadFromFile(const QString& fileName, TMemTable& table,
                             const TCatalogStatus& status = {});
    // Empties the table and loads the entries of the listing's bytes. Shows
    // "Loaded chart from catalog: %d" after every row. A field that cannot be
    // stored (a date such as 31.02.2015) ends the load with its conversion
    // error; the rows before it stay. "Wrong regular expression!" when the
    // expression does not compile.
    static void Load(const QByteArray& bytes, TMemTable& table, const TCatalogStatus& status = {});

  private:
    static void AppendEntry(TMemTable& table, const QStringList& groups);
    static QVariant Integer(const QString& text);
};
