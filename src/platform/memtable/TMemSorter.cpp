/*
 * Computes a stable sort order for packed records over several fields. Order first builds one key
 * column per field with BuildColumn, turning each value once into an integer, a double or a
 * string, then stable-sorts a list of record indexes by comparing those columns in field order.
 * The result is a permutation: entry k is the input index of the record that belongs at position
 * k.
 */
#include "platform/memtable/TMemSorter.h"

#include "platform/memtable/TMemValue.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The keys of one field for every record.
struct TKeyColumn {
    // Says which of the three key vectors holds the keys; BuildColumn sizes only that one, plus
    // Null.
    enum class TType { Int, Float, Text };
    TType Type = TType::Int;
    // One flag per record, nonzero when its value is null; the key slot of a null record keeps its
    // default.
    std::vector<char> Null;
    std::vector<qint64> Ints;
    std::vector<double> Floats;
    std::vector<QString> Texts;

    // Three-way result, negative when record a sorts first. A null sorts before any value and
    // equals another null: null against 5 gives 0 - 1 = -1.
    int Compare(int a, int b) const {
        if (Null[a] || Null[b])
            return int(!Null[a]) - int(!Null[b]);
        switch (Type) {
        case TType::Int:
            return Ints[a] < Ints[b] ? -1 : (Ints[a] > Ints[b] ? 1 : 0);
        case TType::Float: {
            const double x = Floats[a];
            const double y = Floats[b];
            if (std::isnan(x) || std::isnan(y)) // NaN after every number
                return int(std::isnan(x)) - int(std::isnan(y));
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        case TType::Text:
            // The comparison is case-sensitive on the stored keys; case is ignored only through
            // the folding done in BuildColumn.
            return QString::compare(Texts[a], Texts[b], Qt::CaseSensitive);
        }
        return 0;
    }
};

// Puts a date, time or date-time on one millisecond scale, so a date counts as its midnight:
// Julian day 10 gives 864000000, and the same day at 00:00:01 as a date-time gives 864001000.
qint64 MomentKey(TMemValue::TKind kind, const QVariant& value) {
    constexpr qint64 msPerDay = 86400000;
    switch (kind) {
    case TMemValue::TKind::Date:
        return value.toDate().toJulianDay() * msPerDay;
    case TMemValue::TKind::Time:
        return value.toTime().msecsSinceStartOfDay();
    default: {
        const QDateTime dt = value.toDateTime();
        return dt.date().toJulianDay() * msPerDay + dt.time().msecsSinceStartOfDay();
    }
    }
}

// Booleans, dates and times share the integer path. Any other kind falls through to text, taken
// from TMemValue::ToString for the field type.
TKeyColumn BuildColumn(const std::vector<TMemRecord>& records, const TMemFieldDef& def, int field,
                       bool caseInsensitive) {
    TKeyColumn column;
    const size_t n = records.size();
    column.Null.assign(n, 0);
    const TMemValue::TKind kind = TMemValue::KindOf(def.DataType);
    switch (kind) {
    case TMemValue::TKind::Integer:
    case TMemValue::TKind::Boolean:
    case TMemValue::TKind::Date:
    case TMemValue::TKind::Time:
    case TMemValue::TKind::DateTime:
        column.Type = TKeyColumn::TType::Int;
        column.Ints.resize(n);
        break;
    case TMemValue::TKind::Float:
    case TMemValue::TKind::Extended:
        column.Type = TKeyColumn::TType::Float;
        column.Floats.resize(n);
        break;
    default:
        column.Type = TKeyColumn::TType::Text;
        column.Texts.resize(n);
        break;
    }
    for (size_t i = 0; i < n; ++i) {
        const QVariant value = records[i].Value(field);
        if (TMemValue::IsNull(value)) {
            column.Null[i] = 1;
            continue;
        }
        switch (kind) {
        case TMemValue::TKind::Integer:
            column.Ints[i] = value.toLongLong();
            break;
        case TMemValue::TKind::Boolean:
            column.Ints[i] = value.toBool() ? 1 : 0;
            break;
        case TMemValue::TKind::Date:
        case TMemValue::TKind::Time:
        case TMemValue::TKind::DateTime:
            column.Ints[i] = MomentKey(kind, value);
            break;
        case TMemValue::TKind::Float:
            column.Floats[i] = value.toDouble();
            break;
        case TMemValue::TKind::Extended:
            column.Floats[i] = TMemValue::ToDouble(def.DataType, value);
            break;
        default: {
            QString text = TMemValue::ToString(def.DataType, value);
            // Folding once per record here avoids folding again on every comparison.
            column.Texts[i] = caseInsensitive ? text.toCaseFolded() : std::move(text);
            break;
        }
        }
    }
    return column;
}

} // namespace

std::vector<int> TMemSorter::Order(const std::vector<TMemRecord>& records,
                                   const QVector<TMemFieldDef>& defs, const QVector<int>& fields,
                                   bool caseInsensitive, bool descending) {
    std::vector<TKeyColumn> columns;
    columns.reserve(fields.size());
    for (int field : fields)
        columns.push_back(BuildColumn(records, defs.at(field), field, caseInsensitive));
    std::vector<int> order(records.size());
    std::iota(order.begin(), order.end(), 0);
    // Descending flips the result of the first differing field, nulls included, so nulls end up
    // last. When every field ties, the lambda returns false, and stable_sort then keeps the input
    // order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (const TKeyColumn& column : columns) {
            const int c = column.Compare(a, b);
            if (c != 0)
                return descending ? c > 0 : c < 0;
        }
        return false;
    });
    return order;
}
