#pragma once

#include <QString>

// The diagnostic records that the driver manager and the driver leave on a
// handle after a call, read with SQLGetDiagRec.
class TOdbcDiagnostics {
  public:
    // Every record of handle (an SQL_HANDLE_* type), one a line, each as
    // "<message> (SQLSTATE <state>)" with password masked in the message;
    // empty when there is none.
    static QString Text(short handleType, void* handle, const QString& password = QString());

    // Raises TOdbcException with the records of handle, password masked in
    // them; when there is none, the message says which call failed and how.
    [[noreturn]] static void Raise(short handleType, void* handle, const QString& call,
                                   short result, const QString& password = QString());
};
