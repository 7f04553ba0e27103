#pragma once

#include "platform/memtable/TExtended.h"
#include "platform/memtable/TMemFieldDef.h"
#include "platform/memtable/TMemRecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

class TQuery;
class TMemFilter;

// The program's in-memory table: field definitions, records, a cursor,
// insert/append/post/cancel/delete, typed access by field name, sorting on a
// list of fields, a filter expression, and filling from a database query. It
// is the table behind every grid and list of the program.
//
// Values are kept packed (TMemRecord) and read as QVariant in the form of
// the field's type:
//   ftString, ftWideString, ftFixedChar -> QString (cut to Size; FixedChar to 1)
//   ftSmallint, ftInteger, ftWord, ftAutoInc -> int;   ftLargeint -> qint64
//   ftBoolean -> bool;   ftFloat, ftCurrency, ftBCD, ftSingle -> double
//   ftExtended -> TExtended (all 80 bits kept)
//   ftDate -> QDate;   ftTime -> QTime;   ftDateTime -> QDateTime
//   ftMemo, ftFmtMemo -> QByteArray of Windows-1251 text (AsString decodes)
//   other byte forms -> QByteArray
// A null value is an invalid QVariant.
class TMemTable : public QObject {
    Q_OBJECT
  public:
    enum class TLoadMode {
        Copy,  // field definitions replaced by the query's columns
        Append // definitions kept; each column copied into the field of its name
    };

    explicit TMemTable(QObject* parent = nullptr);
    ~TMemTable() override;

    // Field definitions. Changing them requires the table to be closed.
    void ClearFieldDefs();
    const TMemFieldDef& AddFieldDef(const QString& name, TFieldDataType type, int size = 0,
                                    bool required = false);
    int FieldDefCount() const;
    const TMemFieldDef& FieldDef(int index) const;
    // -1 when missing; names compare without regard to case.
    int FieldIndex(const QString& name) const;
    const TMemFieldDef* FindFieldDef(const QString& name) const;

    // Opening needs field definitions; closing discards every record.
    void Open();
    void Close();
    bool Active() const;

    // Cursor over the visible records (all records, or those passing the
    // filter while Filtered).
    int RecordCount() const;
    int RecNo() const; // 0-based; -1 when empty
    void SetRecNo(int recNo);
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const;
    bool Bof() const;
    bool IsEmpty() const { return RecordCount() == 0; }

    // Editing. Insert adds a new record before the cursor, Append at the end;
    // Edit changes the current record; Post stores, Cancel drops the change.
    void Insert();
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    bool Editing() const;
    // Removes every record; the table stays open.
    void EmptyTable();
    // Adds a record built outside the table (TMemRecordBuilder, one value
    // per field definition, each in the kept form of its field) at the end,
    // as Append, setting every value and Post would; the cursor moves to it.
    void AppendRecord(TMemRecord&& record);
    // Makes room for that many more records, for a caller that knows how
    // many it is about to add.
    void ReserveRecords(int count);

    // Values of the current record (or of the record being edited). Setting a
    // value outside Insert/Append/Edit starts Edit.
    QVariant Value(const QString& name) const;
    QVariant Value(int fieldIndex) const;
    void SetValue(const QString& name, const QVariant& value);
    void SetValue(int fieldIndex, const QVariant& value);
    bool IsNull(const QString& name) const;
    QString AsString(const QString& name) const;
    qint32 AsInteger(const QString& name) const;
    qint64 AsLargeInt(const QString& name) const;
    bool AsBoolean(const QString& name) const;
    double AsFloat(const QString& name) const;
    QDateTime AsDateTime(const QString& name) const;
    QByteArray AsBytes(const QString& name) const;
    TExtended AsExtended(const QString& name) const;
    // Value of any visible record without moving the cursor.
    QVariant RecordValue(int recNo, int fieldIndex) const;

    // Sorting on a list of field names, all ascending or all descending.
    void SortOnFields(const QStringList& fields, bool caseInsensitive = true,
                      bool descending = false);
    QStringList SortFields() const;

    // Filter expression: conditions joined by "and"/"or", "not", parentheses,
    // FIELD in ('a', 'b'), comparisons (= <> < > <= >=) of fields, quoted
    // texts and numbers. A comparison with a null value is false.
    void SetFilter(const QString& expression); // raises on a malformed expression
    QString Filter() const;
    void SetFiltered(bool value);
    bool Filtered() const;

    // Fills from a query that is open on its first row (TQuery::ExecQuery),
    // reading it to its end. Copy mode closes the table, replaces the field
    // definitions by the query's columns and opens it again:
    //   String -> ftString (size from the column), Int16 -> ftSmallint,
    //   Int32 -> ftInteger, Int64 -> ftLargeint, Double -> ftFloat,
    //   Date -> ftDate, Time -> ftTime, DateTime -> ftDateTime,
    //   Boolean -> ftBoolean, Memo (text blob) -> ftMemo, Blob -> ftBlob,
    //   a column of unknown type -> ftVariant.
    // A text blob becomes a memo field, as the package tables declare it, so
    // that a table filled this way has the types of the preset tables; its
    // text is kept in Windows-1251 like every memo. Repeated column names get
    // "_1", "_2", ... appended. Append mode opens the table if needed, keeps
    // its definitions and records, and copies every column into the field of
    // the same name (others are ignored; fields without a column stay null).
    // It stops with "Interrupted." when the process is asked to stop
    // (TCancellation).
    void LoadFromQuery(TQuery& query, TLoadMode mode);

    // Called for every value LoadFromQuery stores, with the field it fills,
    // the query on its current row and the query column; returns the value to
    // store. No hook stores the query's value.
    using TAssignFieldValue = std::function<QVariant(const TMemFieldDef& field, TQuery& query,
                                                     int column, const QVariant& value)>;
    void SetAssignFieldValue(TAssignFieldValue hook);

    // Display-update suspension: while disabled, the table emits no change
    // notifications; enabling the last time emits one Reset.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const;

  signals:
    // Everything may have changed (open, close, sort, filter, fill, empty).
    void Reset();
    void RowInserted(int recNo);
    void RowRemoved(int recNo);
    void RowChanged(int recNo);
    void CursorMoved(int recNo);

  private:
    // Stores a new record at the end or before the current one, keeping the
    // filter's view and the cursor, and tells the views.
    void StoreNew(TMemRecord&& record, bool atEnd);

    struct Impl;
    std::unique_ptr<Impl> d;
};
