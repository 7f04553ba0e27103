/*
 * Opens an ODBC connection handle on the shared environment, sets its login and connection
 * timeouts, connects with the wide-character driver call, and runs each query through a statement
 * made for that call. Open must come before Select. Every failure raises through the diagnostics
 * with the connection string's password masked, and a failed Open leaves the object closed.
 */
#include "platform/odbc/TOdbcConnection.h"

#include "platform/odbc/TOdbcConnectionString.h"
#include "platform/odbc/TOdbcDiagnostics.h"
#include "platform/odbc/TOdbcEnvironment.h"
#include "platform/odbc/TOdbcException.h"
#include "platform/sql/TUtf8ThreadLocale.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
#include <string>

TOdbcConnection::TOdbcConnection() = default;

TOdbcConnection::~TOdbcConnection() {
    Close();
}

void TOdbcConnection::SetTimeout(int attribute, int seconds) {
    const SQLRETURN result =
        SQLSetConnectAttr(FHandle, attribute,
                          reinterpret_cast<SQLPOINTER>(SQLULEN(qMax(seconds, 0))), SQL_IS_UINTEGER);
    if (!SQL_SUCCEEDED(result))
        TOdbcDiagnostics::Raise(SQL_HANDLE_DBC, FHandle, QStringLiteral("SQLSetConnectAttr"),
                                result, FPassword);
}

void TOdbcConnection::Open(const QString& connectionString) {
    // Closing first lets Open be called again on an open connection without leaking the old
    // handle.
    Close();
    // Taken before any call, so the messages of every later failure, including those of Select,
    // have the password masked.
    FPassword = TOdbcConnectionString::Password(connectionString);
    // The driver manager converts the texts of a driver without wide calls
    // in the character set of the locale in force when the connection is
    // made: UTF-8, whatever the process's locale.
    const TUtf8ThreadLocale utf8;
    SQLHANDLE handle = SQL_NULL_HANDLE;
    const SQLRETURN allocated = SQLAllocHandle(SQL_HANDLE_DBC, TOdbcEnvironment::Handle(), &handle);
    if (!SQL_SUCCEEDED(allocated))
        TOdbcDiagnostics::Raise(SQL_HANDLE_ENV, TOdbcEnvironment::Handle(),
                                QStringLiteral("SQLAllocHandle"), allocated);
    FHandle = handle;
    try {
        // Set on the handle before SQLDriverConnectW, since the login timeout bounds the connect
        // itself.
        SetTimeout(SQL_ATTR_LOGIN_TIMEOUT, LoginTimeout);
        SetTimeout(SQL_ATTR_CONNECTION_TIMEOUT, ConnectionTimeout);
        std::u16string text = connectionString.toStdU16String();
        const SQLRETURN connected =
            SQLDriverConnectW(FHandle, nullptr, reinterpret_cast<SQLWCHAR*>(text.data()),
                              SQLSMALLINT(text.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(connected))
            TOdbcDiagnostics::Raise(SQL_HANDLE_DBC, FHandle, QStringLiteral("SQLDriverConnect"),
                                    connected, FPassword);
    } catch (...) {
        // The handle is freed without SQLDisconnect because no connection was made; FHandle is
        // cleared so Connected gives false and the destructor does nothing.
        SQLFreeHandle(SQL_HANDLE_DBC, FHandle);
        FHandle = nullptr;
        throw;
    }
}

void TOdbcConnection::Close() {
    if (!FHandle)
        return;
    SQLDisconnect(FHandle);
    SQLFreeHandle(SQL_HANDLE_DBC, FHandle);
    FHandle = nullptr;
}

TOdbcRows TOdbcConnection::Select(const QString& sql, const TOdbcStatement::TProgress& progress) {
    if (!FHandle)
        throw TOdbcException(QStringLiteral("Connection is not open"));
    TOdbcStatement statement(FHandle, FPassword);
    return statement.Fetch(sql, QueryTimeout, progress);
}
