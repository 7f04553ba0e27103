/*
 * Reads the diagnostic records of an ODBC handle one by one, numbered from 1 until the driver
 * manager reports none. Each record becomes one masked line and the lines are joined. Raise throws
 * TOdbcException with that text, or, when there is none, with the name and result of the failed
 * call.
 */
#include "platform/odbc/TOdbcDiagnostics.h"

#include "platform/odbc/TOdbcConnectionString.h"
#include "platform/odbc/TOdbcException.h"

#include <QStringList>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
#include <vector>

namespace {

QString FromWide(const SQLWCHAR* text, qsizetype length) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

// One record, or a null string when there is no record number.
QString Record(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT number,
               const QString& password) {
    SQLWCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    std::vector<SQLWCHAR> message(SQL_MAX_MESSAGE_LENGTH + 1);
    SQLRETURN result = SQLGetDiagRecW(handleType, handle, number, state, &native, message.data(),
                                      SQLSMALLINT(message.size()), &length);
    // length counts characters without the terminator, so a message of buffer size or more was
    // cut; the buffer grows to length + 1 and the record is read again.
    if (result == SQL_SUCCESS_WITH_INFO && length >= SQLSMALLINT(message.size())) {
        message.resize(std::size_t(length) + 1);
        result = SQLGetDiagRecW(handleType, handle, number, state, &native, message.data(),
                                SQLSMALLINT(message.size()), &length);
    }
    if (!SQL_SUCCEEDED(result))
        return QString();
    // Clamped in case the second read is still cut, so the text never runs past the buffer.
    const qsizetype size = qMin<qsizetype>(length, qsizetype(message.size()) - 1);
    const QString text = FromWide(message.data(), size).trimmed();
    return TOdbcConnectionString::MaskPassword(text, password) + QStringLiteral(" (SQLSTATE ") +
           FromWide(state, SQL_SQLSTATE_SIZE) + QLatin1Char(')');
}

} // namespace

QString TOdbcDiagnostics::Text(short handleType, void* handle, const QString& password) {
    QStringList records;
    for (SQLSMALLINT number = 1;; ++number) {
        const QString record = Record(handleType, handle, number, password);
        if (record.isNull())
            break;
        records << record;
    }
    return records.join(QLatin1Char('\n'));
}

void TOdbcDiagnostics::Raise(short handleType, void* handle, const QString& call, short result,
                             const QString& password) {
    // A null handle has no records to read; then a result of -1 gives "SQLAllocHandle failed with
    // result -1 and no diagnostic".
    const QString text = handle ? Text(handleType, handle, password) : QString();
    if (text.isEmpty())
        throw TOdbcException(
            QStringLiteral("%1 failed with result %2 and no diagnostic").arg(call).arg(result));
    throw TOdbcException(text);
}
