#pragma once

#include "platform/memtable/TMemFieldDef.h"
#include "platform/memtable/TMemRecord.h"

#include <QVariant>
#include <QVector>
#include <vector>

// Orders records on a list of fields. The key of every record is computed
// once per field (folded text, numbers, moments) and records are compared on
// those keys, field after field; records with equal keys keep their order.
// Ascending puts nulls first; descending reverses the whole order of each
// field, nulls last. Texts compare by character codes after case folding
// when case is ignored; memo and byte values compare as Windows-1251 text.
class TMemSorter {
  public:
    static std::vector<int> Order(const std::vector<TMemRecord>& records,
                                  const QVector<TMemFieldDef>& defs, const QVector<int>& fields,
                                  bool caseInsensitive, bool descending);
};
