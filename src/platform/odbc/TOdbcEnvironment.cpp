#include "platform/odbc/TOdbcEnvironment.h"

#include "platform/odbc/TOdbcDiagnostics.h"
#include "platform/odbc/TOdbcException.h"

#include <sql.h>
#include <sqlext.h>

namespace {

// Owns the environment handle; a static of this type is made once, under
// the lock that the language puts around the first use of a local static.
class TEnvironmentHandle {
  public:
    TEnvironmentHandle() {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &FHandle)))
            throw TOdbcException(
                QStringLiteral("The ODBC driver manager could not make an environment"));
        const SQLRETURN set = SQLSetEnvAttr(FHandle, SQL_ATTR_ODBC_VERSION,
                                            reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        if (!SQL_SUCCEEDED(set)) {
            const QString text = TOdbcDiagnostics::Text(SQL_HANDLE_ENV, FHandle);
            SQLFreeHandle(SQL_HANDLE_ENV, FHandle);
            throw TOdbcException(text);
        }
    }
    ~TEnvironmentHandle() { SQLFreeHandle(SQL_HANDLE_ENV, FHandle); }
    TEnvironmentHandle(const TEnvironmentHandle&) = delete;
    TEnvironmentHandle& operator=(const TEnvironmentHandle&) = delete;

    SQLHENV Handle() const { return FHandle; }

  private:
    SQLHENV FHandle = SQL_NULL_HENV;
};

} // namespace

void* TOdbcEnvironment::Handle() {
    static const TEnvironmentHandle environment;
    return environment.Handle();
}
