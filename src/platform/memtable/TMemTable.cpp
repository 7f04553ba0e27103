/*
 * Keeps an in-memory dataset: field definitions, records held packed in table order, a cursor, a
 * one-record edit buffer and an optional filtered view. Definitions can change only while the
 * table is closed. Open makes the table active, and from then on navigation, editing, sorting,
 * filtering and loading from a query act on the records. Insert, Append and Edit fill the buffer
 * and leave the Browse state; Post, which most moving operations call before they act, turns the
 * buffer into a stored record. Changes are reported through signals unless DisableControls has
 * been called more often than EnableControls.
 */
#include "platform/memtable/TMemTable.h"

#include "base/EError.h"
#include "platform/memtable/TMemFilter.h"
#include "platform/memtable/TMemRecordBuilder.h"
#include "platform/memtable/TMemSorter.h"
#include "platform/memtable/TMemValue.h"
#include "platform/os/TCancellation.h"
#include "platform/sql/TQuery.h"

#include <algorithm>

namespace {

// Records are stored packed; the record being edited is held unpacked.
using TRecord = TMemRecord;
using TRow = QVector<QVariant>;

// Insert and Append differ only in where Post stores the new record.
enum class TState { Browse, Insert, Append, Edit };

[[noreturn]] void DatabaseError(const QString& message) {
    throw EError(message, QStringLiteral("EDatabaseError"));
}

[[noreturn]] void FieldNotFound(const QString& name) {
    DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

TFieldDataType TypeOfColumn(TFieldType type) {
    switch (type) {
    case TFieldType::String:
        return ftString;
    case TFieldType::Int16:
        return ftSmallint;
    case TFieldType::Int32:
        return ftInteger;
    case TFieldType::Int64:
        return ftLargeint;
    case TFieldType::Double:
        return ftFloat;
    case TFieldType::Date:
        return ftDate;
    case TFieldType::Time:
        return ftTime;
    case TFieldType::DateTime:
        return ftDateTime;
    case TFieldType::Memo:
        return ftMemo;
    case TFieldType::Blob:
        return ftBlob;
    case TFieldType::Boolean:
        return ftBoolean;
    case TFieldType::Unknown:
        break;
    }
    return ftVariant;
}

} // namespace

struct TMemTable::Impl {
    QVector<TMemFieldDef> Defs;
    // Folded keys make lookup ignore case, so "Name" and "NAME" are the same field. Values are
    // 0-based, while TMemFieldDef::FieldNo is 1-based.
    QHash<QString, int> Index; // folded name -> definition index
    bool Active = false;
    std::vector<TRecord> Records; // in table order
    bool Filtered = false;
    // Starts out as a filter with an empty expression, so RebuildView shows every record until an
    // expression is set.
    std::unique_ptr<TMemFilter> Filter = std::make_unique<TMemFilter>(QString());
    // While a non-blank filter applies: the storage indexes of the visible
    // records, ascending.
    bool UseView = false;
    std::vector<int> View;
    // A position among the visible records (the RecNo), not a storage index; it is -1 when there
    // is no record.
    int Cursor = -1;
    bool Eof = true;
    bool Bof = true;
    TState State = TState::Browse;
    TRow Buffer;
    QStringList SortFields;
    // Nesting count; signals are suppressed while it is above zero.
    int Disabled = 0;
    TAssignFieldValue Hook;

    int Count() const { return UseView ? int(View.size()) : int(Records.size()); }
    // Maps a visible position to an index in Records: with View {2, 5, 9}, position 1 is record 5.
    int Storage(int recNo) const { return UseView ? View[size_t(recNo)] : recNo; }
    bool HasCurrent() const { return Cursor >= 0 && Cursor < Count(); }

    static QString Key(const QString& name) { return name.toCaseFolded(); }

    void CheckActive() const {
        if (!Active)
            DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    }
    void CheckInactive() const {
        if (Active)
            DatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    }
    void CheckField(int index) const {
        if (index < 0 || index >= Defs.size())
            throw EError(QStringLiteral("List index out of bounds (%1)").arg(index),
                         QStringLiteral("EListError"));
    }
    int FieldOrThrow(const QString& name) const {
        const int index = Index.value(Key(name), -1);
        if (index < 0)
            FieldNotFound(name);
        return index;
    }

    // Recomputes the visible records; binding the filter comes first, so a
    // failure changes nothing.
    void RebuildView() {
        // When the table is unfiltered or the filter is blank, every record is visible and no view
        // is kept.
        if (!Filtered || Filter->IsEmpty()) {
            UseView = false;
            View.clear();
            return;
        }
        Filter->Bind(Defs);
        std::vector<int> view;
        view.reserve(Records.size());
        for (size_t i = 0; i < Records.size(); ++i)
            if (Filter->Matches(Records[i]))
                view.push_back(int(i));
        View = std::move(view);
        UseView = true;
    }

    // Bof is always set here, but Eof is set only when there are no records.
    void ToFirst() {
        Cursor = Count() > 0 ? 0 : -1;
        Bof = true;
        Eof = Count() == 0;
    }
};

TMemTable::TMemTable(QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {}

TMemTable::~TMemTable() = default;

// Field definitions.

void TMemTable::ClearFieldDefs() {
    d->CheckInactive();
    d->Defs.clear();
    d->Index.clear();
}

// Blank names are rejected, yet the name is stored untrimmed. The first definition gets FieldNo 1.
const TMemFieldDef& TMemTable::AddFieldDef(const QString& name, TFieldDataType type, int size,
                                           bool required) {
    d->CheckInactive();
    if (name.trimmed().isEmpty())
        DatabaseError(QStringLiteral("Field name missing"));
    if (d->Index.contains(Impl::Key(name)))
        DatabaseError(QStringLiteral("Duplicate field name '%1'").arg(name));
    TMemFieldDef def;
    def.Name = name;
    def.DataType = type;
    def.Size = size;
    def.Required = required;
    def.FieldNo = int(d->Defs.size()) + 1;
    d->Index.insert(Impl::Key(name), int(d->Defs.size()));
    d->Defs.append(def);
    return d->Defs.last();
}

int TMemTable::FieldDefCount() const {
    return int(d->Defs.size());
}

const TMemFieldDef& TMemTable::FieldDef(int index) const {
    d->CheckField(index);
    return d->Defs.at(index);
}

int TMemTable::FieldIndex(const QString& name) const {
    // Returns -1 for an unknown name instead of throwing, unlike FieldOrThrow.
    return d->Index.value(Impl::Key(name), -1);
}

const TMemFieldDef* TMemTable::FindFieldDef(const QString& name) const {
    const int index = FieldIndex(name);
    return index < 0 ? nullptr : &d->Defs.at(index);
}

// Open and close.

void TMemTable::Open() {
    if (d->Active)
        return;
    if (d->Defs.isEmpty())
        DatabaseError(QStringLiteral("Cannot open a dataset without field definitions"));
    // Binding the filter comes before Active is set, so a filter that fails to bind leaves the
    // table closed.
    d->RebuildView();
    d->Active = true;
    d->ToFirst();
    if (!d->Disabled)
        emit Reset();
}

void TMemTable::Close() {
    if (!d->Active)
        return;
    d->State = TState::Browse;
    d->Buffer.clear();
    // Swapping with an empty vector releases the storage; clear would keep the capacity.
    std::vector<TRecord>().swap(d->Records);
    std::vector<int>().swap(d->View);
    d->UseView = false;
    d->Active = false;
    d->Cursor = -1;
    d->Eof = d->Bof = true;
    if (!d->Disabled)
        emit Reset();
}

bool TMemTable::Active() const {
    return d->Active;
}

// Cursor.

int TMemTable::RecordCount() const {
    return d->Active ? d->Count() : 0;
}

int TMemTable::RecNo() const {
    return d->Active && d->HasCurrent() ? d->Cursor : -1;
}

// Out-of-range numbers are clamped: 10 with three records gives 2, and -5 gives 0. An empty table
// is left as it is, with no signal.
void TMemTable::SetRecNo(int recNo) {
    d->CheckActive();
    if (d->State != TState::Browse)
        Post();
    if (d->Count() == 0)
        return;
    d->Cursor = std::clamp(recNo, 0, d->Count() - 1);
    d->Eof = d->Bof = false;
    if (!d->Disabled)
        emit CursorMoved(d->Cursor);
}

void TMemTable::First() {
    d->CheckActive();
    if (d->State != TState::Browse)
        Post();
    d->ToFirst();
    if (!d->Disabled)
        emit CursorMoved(d->Cursor);
}

void TMemTable::Next() {
    d->CheckActive();
    if (d->State != TState::Browse)
        Post();
    // On the last record the cursor stays put, Eof is set and no signal is sent.
    if (d->Cursor < d->Count() - 1) {
        ++d->Cursor;
        d->Eof = d->Bof = false;
        if (!d->Disabled)
            emit CursorMoved(d->Cursor);
    } else {
        d->Eof = true;
    }
}

void TMemTable::Prior() {
    d->CheckActive();
    if (d->State != TState::Browse)
        Post();
    if (d->Cursor > 0) {
        --d->Cursor;
        d->Eof = d->Bof = false;
        if (!d->Disabled)
            emit CursorMoved(d->Cursor);
    } else {
        d->Bof = true;
    }
}

void TMemTable::Last() {
    d->CheckActive();
    if (d->State != TState::Browse)
        Post();
    // Eof is set even though a record is current. On an empty table the cursor becomes -1, and
    // CursorMoved(-1) is still emitted.
    d->Cursor = d->Count() - 1;
    d->Eof = true;
    d->Bof = d->Count() == 0;
    if (!d->Disabled)
        emit CursorMoved(d->Cursor);
}

bool TMemTable::Eof() const {
    return !d->Active || d->Eof;
}

bool TMemTable::Bof() const {
    return !d->Active || d->Bof;
}

// Editing.

void TMemTable::Insert() {
    d->CheckActive();
    if (d->State != TState::Browse)
        Post();
    d->State = TState::Insert;
    // The new buffer holds one null value per field.
    d->Buffer = TRow(d->Defs.size());
}

void TMemTable::Append() {
    d->CheckActive();
    if (d->State != TState::Browse)
        Post();
    d->State = TState::Append;
    d->Buffer = TRow(d->Defs.size());
}

void TMemTable::Edit() {
    d->CheckActive();
    // Calling Edit again while already editing, inserting or appending changes nothing.
    if (d->State != TState::Browse)
        return;
    // With no current record, an edit becomes an append.
    if (!d->HasCurrent()) {
        Append();
        return;
    }
    d->Buffer = d->Records[size_t(d->Storage(d->Cursor))].Values();
    // Makes the buffer hold one entry per field, so SetValue can index any field.
    d->Buffer.resize(d->Defs.size());
    d->State = TState::Edit;
}

void TMemTable::Post() {
    if (!d->Active || d->State == TState::Browse)
        return;
    const TState state = d->State;
    // The state is Browse and the buffer is empty before the record is stored, so anything that
    // throws afterwards leaves no edit pending.
    d->State = TState::Browse;
    TRecord record(d->Buffer);
    d->Buffer.clear();
    if (state == TState::Edit) {
        const int storage = d->Storage(d->Cursor);
        d->Records[size_t(storage)] = std::move(record);
        // An edited record that no longer passes the filter stays in Records but leaves the view,
        // and the cursor then shows its successor. With View {2, 5, 9} and record 9 at cursor 2
        // edited to fail, View becomes {2, 5} and the cursor becomes min(2, 1) = 1.
        if (d->UseView && !d->Filter->Matches(d->Records[size_t(storage)])) {
            const int removed = d->Cursor;
            d->View.erase(d->View.begin() + removed);
            d->Cursor = std::min(d->Cursor, d->Count() - 1);
            if (!d->Disabled)
                emit RowRemoved(removed);
        } else if (!d->Disabled) {
            emit RowChanged(d->Cursor);
        }
        return;
    }
    // A new record: before the current one (Insert) or at the end (Append).
    StoreNew(std::move(record), state == TState::Append || !d->HasCurrent());
}

// Stores an already packed record as given, without the buffer or TMemValue::Coerce.
void TMemTable::AppendRecord(TMemRecord&& record) {
    d->CheckActive();
    if (d->State != TState::Browse)
        Post();
    StoreNew(std::move(record), true);
}

// Works whether the table is open or closed; zero or negative counts are ignored.
void TMemTable::ReserveRecords(int count) {
    if (count > 0)
        d->Records.reserve(d->Records.size() + size_t(count));
}

void TMemTable::StoreNew(TMemRecord&& record, bool atEnd) {
    // A record that is not at the end goes before the storage index of the current record.
    const int storage = atEnd ? int(d->Records.size()) : d->Storage(d->Cursor);
    // Visibility is tested before the record is moved into storage.
    const bool visible = !d->UseView || d->Filter->Matches(record);
    if (atEnd)
        d->Records.emplace_back(std::move(record));
    else
        d->Records.insert(d->Records.begin() + storage, std::move(record));
    if (d->UseView) {
        // Inserting into Records pushes every later record back one place, so the storage indexes
        // in View at or after the insertion point are raised to match.
        for (int& index : d->View)
            if (index >= storage)
                ++index;
        if (visible) {
            // lower_bound keeps View ascending, and the cursor moves to the new record. With View
            // {2, 5, 9} and a match inserted before record 5, View shifts to {2, 6, 10} and then
            // becomes {2, 5, 6, 10}, with the cursor at 1.
            const auto at = std::lower_bound(d->View.begin(), d->View.end(), storage);
            d->Cursor = int(at - d->View.begin());
            d->View.insert(at, storage);
        } else if (d->Cursor < 0 && d->Count() > 0) {
            d->Cursor = 0;
        }
    } else {
        d->Cursor = storage;
    }
    d->Eof = d->Bof = false;
    // A record hidden by the filter is stored silently, and the cursor stays where it was unless
    // it had none.
    if (visible && !d->Disabled) {
        emit RowInserted(d->Cursor);
        emit CursorMoved(d->Cursor);
    }
}

// Works whether the table is open or closed and simply discards the buffer.
void TMemTable::Cancel() {
    d->State = TState::Browse;
    d->Buffer.clear();
}

void TMemTable::Delete() {
    d->CheckActive();
    // During an insert or append, Delete only drops the unsaved record.
    if (d->State == TState::Insert || d->State == TState::Append) {
        Cancel();
        return;
    }
    // During an edit, the changes are discarded and the record itself is deleted.
    Cancel();
    if (!d->HasCurrent())
        DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    const int removed = d->Cursor;
    const int storage = d->Storage(removed);
    d->Records.erase(d->Records.begin() + storage);
    if (d->UseView) {
        d->View.erase(d->View.begin() + removed);
        // Storage indexes above the removed record move down one place to match the shrunk
        // Records.
        for (int& index : d->View)
            if (index > storage)
                --index;
    }
    // Deleting the last record leaves the cursor on the new last one and at
    // the end, so that "while not Eof: delete or move on" loops stop.
    d->Eof = d->Cursor >= d->Count();
    if (d->Cursor >= d->Count())
        d->Cursor = d->Count() - 1;
    // Bof is set only when no records remain.
    d->Bof = d->Count() == 0;
    if (!d->Disabled)
        emit RowRemoved(removed);
}

bool TMemTable::Editing() const {
    return d->State != TState::Browse;
}

void TMemTable::EmptyTable() {
    if (!d->Active)
        return;
    Cancel();
    std::vector<TRecord>().swap(d->Records);
    // UseView can stay set: an empty View then means zero visible records. The filter and the
    // definitions are kept.
    d->View.clear();
    d->ToFirst();
    if (!d->Disabled)
        emit Reset();
}

// Values.

QVariant TMemTable::Value(const QString& name) const {
    return Value(d->FieldOrThrow(name));
}

QVariant TMemTable::Value(int fieldIndex) const {
    // A bad index throws even on a closed table.
    d->CheckField(fieldIndex);
    if (!d->Active)
        return QVariant();
    // While inserting or appending, the buffer holds the new record, not the current one.
    if (d->State != TState::Browse)
        return d->Buffer.value(fieldIndex);
    if (!d->HasCurrent())
        return QVariant();
    return d->Records[size_t(d->Storage(d->Cursor))].Value(fieldIndex);
}

void TMemTable::SetValue(const QString& name, const QVariant& value) {
    SetValue(d->FieldOrThrow(name), value);
}

void TMemTable::SetValue(int fieldIndex, const QVariant& value) {
    d->CheckField(fieldIndex);
    d->CheckActive();
    // Setting a value starts an edit, or an append when there is no current record.
    if (d->State == TState::Browse)
        Edit();
    // Coerce turns the value into the kept form of the field before it is buffered.
    d->Buffer[fieldIndex] = TMemValue::Coerce(d->Defs.at(fieldIndex), value);
}

bool TMemTable::IsNull(const QString& name) const {
    return TMemValue::IsNull(Value(name));
}

QString TMemTable::AsString(const QString& name) const {
    const int index = d->FieldOrThrow(name);
    return TMemValue::ToString(d->Defs.at(index).DataType, Value(index));
}

qint32 TMemTable::AsInteger(const QString& name) const {
    // Keeps the low 32 bits through unsigned casts, so 4294967301 gives 5 and 4294967295 gives -1.
    return qint32(quint32(quint64(AsLargeInt(name))));
}

qint64 TMemTable::AsLargeInt(const QString& name) const {
    const int index = d->FieldOrThrow(name);
    return TMemValue::ToLargeInt(d->Defs.at(index).DataType, Value(index));
}

bool TMemTable::AsBoolean(const QString& name) const {
    const int index = d->FieldOrThrow(name);
    return TMemValue::ToBoolean(d->Defs.at(index).DataType, Value(index));
}

double TMemTable::AsFloat(const QString& name) const {
    const int index = d->FieldOrThrow(name);
    return TMemValue::ToDouble(d->Defs.at(index).DataType, Value(index));
}

QDateTime TMemTable::AsDateTime(const QString& name) const {
    const int index = d->FieldOrThrow(name);
    return TMemValue::ToDateTime(d->Defs.at(index).DataType, Value(index));
}

QByteArray TMemTable::AsBytes(const QString& name) const {
    const int index = d->FieldOrThrow(name);
    return TMemValue::ToBytes(d->Defs.at(index).DataType, Value(index));
}

TExtended TMemTable::AsExtended(const QString& name) const {
    const int index = d->FieldOrThrow(name);
    return TMemValue::ToExtended(d->Defs.at(index).DataType, Value(index));
}

QVariant TMemTable::RecordValue(int recNo, int fieldIndex) const {
    // Bad positions or fields give a null value instead of an error.
    if (!d->Active || recNo < 0 || recNo >= d->Count() || fieldIndex < 0 ||
        fieldIndex >= d->Defs.size())
        return QVariant();
    // Only an edit shows its buffer here; a pending insert or append has no position yet.
    if (d->State == TState::Edit && recNo == d->Cursor)
        return d->Buffer.value(fieldIndex);
    return d->Records[size_t(d->Storage(recNo))].Value(fieldIndex);
}

// Sorting and filtering.

void TMemTable::SortOnFields(const QStringList& fields, bool caseInsensitive, bool descending) {
    d->CheckActive();
    if (d->State != TState::Browse)
        Post();
    QVector<int> indexes;
    QStringList names;
    for (const QString& item : fields)
        for (const QString& part : item.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString name = part.trimmed();
            if (name.isEmpty())
                continue;
            // An unknown name throws before any record has moved.
            indexes.append(d->FieldOrThrow(name));
            // Keeps the spelling of the definition, not the one given.
            names.append(d->Defs.at(indexes.last()).Name);
        }
    // An empty list leaves the records and the earlier SortFields as they are.
    if (indexes.isEmpty())
        return;
    // The sort covers every stored record, not only the visible ones; the view is rebuilt
    // afterwards.
    const std::vector<int> order =
        TMemSorter::Order(d->Records, d->Defs, indexes, caseInsensitive, descending);
    std::vector<TRecord> sorted;
    sorted.reserve(d->Records.size());
    for (int index : order)
        sorted.push_back(std::move(d->Records[size_t(index)]));
    d->Records = std::move(sorted);
    d->SortFields = names;
    d->RebuildView();
    d->ToFirst();
    if (!d->Disabled)
        emit Reset();
}

QStringList TMemTable::SortFields() const {
    return d->SortFields;
}

void TMemTable::SetFilter(const QString& expression) {
    auto filter = std::make_unique<TMemFilter>(expression);
    // The new expression is bound before anything changes, so a bad one throws and leaves the old
    // filter in place. A filter set while closed or unfiltered is bound later, by Open or
    // SetFiltered.
    if (d->Active && d->Filtered)
        filter->Bind(d->Defs);
    if (d->State != TState::Browse && d->Active)
        Post();
    d->Filter = std::move(filter);
    if (!d->Active || !d->Filtered)
        return;
    d->RebuildView();
    d->ToFirst();
    if (!d->Disabled)
        emit Reset();
}

QString TMemTable::Filter() const {
    return d->Filter->Expression();
}

void TMemTable::SetFiltered(bool value) {
    if (d->Filtered == value)
        return;
    if (d->Active && d->State != TState::Browse)
        Post();
    d->Filtered = value;
    if (!d->Active)
        return;
    // RebuildView binds before it touches the view, so restoring the flag is enough to undo a
    // failed switch.
    try {
        d->RebuildView();
    } catch (...) {
        d->Filtered = !value;
        throw;
    }
    d->ToFirst();
    if (!d->Disabled)
        emit Reset();
}

bool TMemTable::Filtered() const {
    return d->Filtered;
}

// Filling from a query.

void TMemTable::SetAssignFieldValue(TAssignFieldValue hook) {
    d->Hook = std::move(hook);
}

void TMemTable::LoadFromQuery(TQuery& query, TLoadMode mode) {
    // Copy mode rebuilds the definitions from the query columns: an unnamed column becomes
    // COLUMN1, COLUMN2 and so on.
    if (mode == TLoadMode::Copy) {
        Close();
        ClearFieldDefs();
        for (int c = 0; c < query.FieldCount(); ++c) {
            const TFieldDef& column = query.FieldDef(c);
            const QString base =
                column.Name.isEmpty() ? QStringLiteral("COLUMN%1").arg(c + 1) : column.Name;
            QString name = base;
            // Repeated names get suffixes, and lookup ignores case: columns "ID" and "id" become
            // "ID" and "id_1".
            for (int n = 1; FieldIndex(name) >= 0; ++n)
                name = QStringLiteral("%1_%2").arg(base).arg(n);
            const TFieldDataType type = TypeOfColumn(column.Type);
            // Only string fields keep the column size, and a column that is not nullable makes the
            // field required.
            AddFieldDef(name, type, type == ftString ? column.Size : 0, !column.Nullable);
        }
    }
    Open();
    if (d->State != TState::Browse)
        Post();
    // In the other mode, columns are matched to fields by name; an unmatched column keeps -1 and
    // is skipped.
    QVector<int> target(query.FieldCount(), -1);
    for (int c = 0; c < query.FieldCount(); ++c)
        target[c] = mode == TLoadMode::Copy ? c : FieldIndex(query.FieldDef(c).Name);

    // The records already read stay when the query or the hook fails; the
    // view and the notification follow in every case.
    struct TFinish {
        TMemTable& Table;
        ~TFinish() {
            try {
                // Errors are swallowed because this runs in a destructor, possibly while another
                // exception unwinds; on failure every record becomes visible.
                Table.d->RebuildView();
            } catch (...) {
                Table.d->UseView = false;
                Table.d->View.clear();
            }
            Table.d->ToFirst();
            if (!Table.d->Disabled)
                emit Table.Reset();
        }
    } finish{*this};
    const int fieldCount = int(d->Defs.size());
    TMemRecordBuilder builder;
    // Reading starts at the current query row and runs until Eof. Each record is appended at the
    // end of storage, whatever the cursor or the filter.
    while (!query.Eof()) {
        // Checked once per row, so a cancelled load keeps the rows already read.
        TCancellation::ThrowIfRequested();
        // The builder is reused across rows, and fields with no matching column stay null.
        builder.Start(fieldCount);
        for (int c = 0; c < target.size(); ++c) {
            const int field = target.at(c);
            if (field < 0)
                continue;
            QVariant value = query.Value(c);
            if (d->Hook)
                value = d->Hook(d->Defs.at(field), query, c, value);
            // The hook sees the raw query value, and Coerce then applies to the hook's result.
            builder.SetValue(field, TMemValue::Coerce(d->Defs.at(field), value));
        }
        d->Records.push_back(builder.Finish());
        query.Next();
    }
}

// Display updates.

void TMemTable::DisableControls() {
    ++d->Disabled;
}

void TMemTable::EnableControls() {
    // Reset is emitted only when the count returns to zero; calls made while the count is already
    // zero are ignored.
    if (d->Disabled > 0 && --d->Disabled == 0)
        emit Reset();
}

bool TMemTable::ControlsDisabled() const {
    return d->Disabled > 0;
}
