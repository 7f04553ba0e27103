#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

// The rows of a statement, fetched whole into memory, read by column name
// (without regard to case). A value is what the driver gave for the column's
// type: qint64 for integers, double for floating and fixed-point numbers,
// bool for bits, QDate, QTime and QDateTime, QString for texts, QByteArray for
// binary values, and a null QVariant for NULL. The typed reads also take a
// value of another type when it converts without loss (a text "12" as an
// integer, a 1 as true), since some drivers describe computed columns as
// texts; one that does not convert raises TOdbcException.
class TOdbcRows {
  public:
    TOdbcRows() = default;
    explicit TOdbcRows(const QStringList& columns);

    void Append(const QVector<QVariant>& row);

    const QStringList& Columns() const { return FColumns; }
    qsizetype Count() const { return FRows.size(); }
    bool IsEmpty() const { return FRows.isEmpty(); }

    // The position of a column; -1 when the rows have none of that name.
    int ColumnIndex(const QString& column) const;

    // The raw value; raises TOdbcException for a missing column or a row out
    // of range.
    QVariant Value(qsizetype row, const QString& column) const;
    bool IsNull(qsizetype row, const QString& column) const { return Value(row, column).isNull(); }
    std::optional<qint64> Integer(qsizetype row, const QString& column) const;
    std::optional<double> Float(qsizetype row, const QString& column) const;
    std::optional<bool> Boolean(qsizetype row, const QString& column) const;
    std::optional<QDate> Date(qsizetype row, const QString& column) const;
    // A null string for NULL; numbers and dates as their plain text form.
    QString Text(qsizetype row, const QString& column) const;

  private:
    [[noreturn]] void RaiseNotA(qsizetype row, const QString& column, const QString& kind) const;

    QStringList FColumns;
    QHash<QString, int> FIndex; // upper-cased column name -> position
    QVector<QVector<QVariant>> FRows;
};
