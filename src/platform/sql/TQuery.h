#pragma once

#include "platform/sql/TFieldType.h"

#include "platform/sql/TEngineTypes.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

class EValueTooLong;
class TDatabase;
class TTransaction;

// One statement with parameters by name. The text uses :NAME placeholders; a
// name may occur several times and takes one value. A statement is prepared
// once and may be executed many times with new parameter values.
class TQuery {
  public:
    TQuery(TDatabase& database, TTransaction& transaction, const QString& sql = QString());
    ~TQuery();
    TQuery(const TQuery&) = delete;
    TQuery& operator=(const TQuery&) = delete;

    void SetSQL(const QString& sql);
    QString SQL() const { return FSQL; }
    TTransaction& Transaction() { return FTransaction; }

    void Prepare();
    bool Prepared() const { return FStatement != 0; }
    // Frees the engine statement (for instance when the connection closes).
    void Unprepare();

    // Parameters. Names are matched without regard to case.
    QStringList ParamNames() const { return FParamNames; }
    bool HasParam(const QString& name) const;
    void SetParam(const QString& name, const QVariant& value);
    // The position of a parameter among ParamNames, for callers that set the
    // same parameters for many rows; raises when the statement has none of
    // that name.
    int ParamIndex(const QString& name) const;
    void SetParam(int index, const QVariant& value) { FParamValues[index] = value; }
    void SetNull(const QString& name) { SetParam(name, QVariant()); }
    void ClearParams();

    // Runs the statement. A select opens its cursor and reads the first row.
    void ExecQuery();
    // Runs the statement and returns the value of the first column of its
    // first row (null when no row).
    QVariant ExecScalar();
    bool Eof() const { return FEof; }
    void Next();
    void Close();
    bool IsOpen() const { return FOpen; }
    // Called when the transaction ended and took the open cursor with it.
    void CursorClosedByEngine();
    // Rows the last statement inserted, updated or deleted (0 for a select).
    qint64 RowsAffected() const;

    // Columns of the current row, by position or name.
    int FieldCount() const { return FFields.size(); }
    const TFieldDef& FieldDef(int index) const { return FFields.at(index); }
    int FieldIndex(const QString& name) const; // -1 when missing
    QVariant Value(int index) const;
    QVariant Value(const QString& name) const;
    bool IsNull(const QString& name) const { return Value(name).isNull(); }
    QString AsString(const QString& name) const { return Value(name).toString(); }
    qint16 AsInt16(const QString& name) const { return qint16(Value(name).toInt()); }
    qint32 AsInt32(const QString& name) const { return Value(name).toInt(); }
    qint64 AsInt64(const QString& name) const { return Value(name).toLongLong(); }
    double AsDouble(const QString& name) const { return Value(name).toDouble(); }
    QDate AsDate(const QString& name) const { return Value(name).toDate(); }
    QDateTime AsDateTime(const QString& name) const { return Value(name).toDateTime(); }
    bool AsBoolean(const QString& name) const { return Value(name).toBool(); }

  private:
    struct Buffers;
    void EnsureTransaction();
    void DescribeOutput();
    void DescribeInput();
    void BindParams();
    void Fetch();
    QVariant ReadColumn(int index) const;
    QString ReadBlobText(GDS_QUAD_t id) const;
    QString BlobText(GDS_QUAD_t id) const;
    GDS_QUAD_t WriteBlobText(const QByteArray& bytes);
    [[noreturn]] void Fail(const TEngineStatus* status) const;
    EValueTooLong TooLong(const QString& engineText) const;

    TDatabase& FDatabase;
    TTransaction& FTransaction;
    QString FSQL;
    QByteArray FEngineSQL;    // text with ? in place of each :NAME
    QStringList FParamNames;  // distinct names, upper case
    QVector<int> FParamSlots; // for each ?, its index in FParamNames
    QVector<QVariant> FParamValues;
    TEngineHandle FStatement = 0;
    int FStatementType = 0;
    std::unique_ptr<Buffers> FBuffers;
    QVector<TFieldDef> FFields;
    QHash<QString, int> FFieldIndex;
    QVector<QVariant> FRow;
    // Texts of stored blobs read by this result, by identifier.
    mutable QHash<quint64, QString> FBlobTexts;
    bool FOpen = false;
    bool FEof = true;
    mutable qint64 FRowsAffected = 0;
    mutable bool FRowsAffectedPending = false;
};
