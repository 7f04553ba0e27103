#pragma once

#include "platform/odbc/TOdbcRows.h"

#include <QString>
#include <functional>

// One statement on an open connection: run once and its rows fetched whole.
// The statement handle is freed when the object goes, whatever happened.
class TOdbcStatement {
  public:
    // Called after every fetched row with the number fetched so far.
    using TProgress = std::function<void(qsizetype rows)>;

    // password is masked in the driver's messages.
    TOdbcStatement(void* connectionHandle, const QString& password);
    ~TOdbcStatement();
    TOdbcStatement(const TOdbcStatement&) = delete;
    TOdbcStatement& operator=(const TOdbcStatement&) = delete;

    // Runs sql with a time-out in seconds (0: none) and returns its rows;
    // raises TOdbcException with the driver's records when a step fails.
    TOdbcRows Fetch(const QString& sql, int queryTimeout, const TProgress& progress = {});

  private:
    QStringList DescribeColumns(QVector<short>* types);
    QVariant ReadValue(int column, short type);
    QVariant ReadText(int column);
    QVariant ReadBinary(int column);
    // Raises the statement's diagnostics when result is not a success.
    void Check(short result, const QString& call);

    void* FHandle = nullptr;
    QString FPassword;
};
