/*
 * Runs one SQL text on a statement handle and copies every row into TOdbcRows. It sets the query
 * timeout, executes the text, and describes the columns to learn each one's SQL type. It then
 * reads each fetched row column by column with SQLGetData, in a C type chosen from that SQL type.
 * Numbers, bits, dates and times are read whole into fixed-size buffers; texts and binary values
 * are read in chunks. Every failed step raises through the statement handle's diagnostics with the
 * password masked.
 */
#include "platform/odbc/TOdbcStatement.h"

#include "platform/odbc/TOdbcDiagnostics.h"

#include <QDateTime>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
#include <vector>

namespace {

// A text chunk holds 4096 UTF-16 units plus a terminator; a binary chunk holds four times that
// many bytes.
constexpr SQLLEN kChunkChars = 4096; // characters read at a time from a long text

// A value with a fixed-size C type, read with SQLGetData; nullopt for NULL.
template <typename T>
std::optional<T> ReadFixed(SQLHSTMT statement, int column, SQLSMALLINT cType, SQLRETURN* result) {
    T value{};
    // SQLGetData counts columns from 1, hence column + 1. The result goes back through result so
    // ReadValue checks it once after its switch, and a NULL leaves the value a null QVariant.
    SQLLEN indicator = 0;
    *result =
        SQLGetData(statement, SQLUSMALLINT(column + 1), cType, &value, sizeof value, &indicator);
    if (!SQL_SUCCEEDED(*result) || indicator == SQL_NULL_DATA)
        return std::nullopt;
    return value;
}

QDate DateOf(const SQL_DATE_STRUCT& date) {
    return QDate(date.year, date.month, date.day);
}

QDateTime DateTimeOf(const SQL_TIMESTAMP_STRUCT& stamp) {
    // The timestamp's fraction counts nanoseconds; dividing by 1,000,000 gives milliseconds, so
    // 123456789 becomes 123 ms.
    return QDateTime(QDate(stamp.year, stamp.month, stamp.day),
                     QTime(stamp.hour, stamp.minute, stamp.second, int(stamp.fraction / 1000000)));
}

} // namespace

TOdbcStatement::TOdbcStatement(void* connectionHandle, const QString& password)
    : FPassword(password) {
    // When the statement handle cannot be made, the records sit on the connection handle, so those
    // are read.
    const SQLRETURN result = SQLAllocHandle(SQL_HANDLE_STMT, connectionHandle, &FHandle);
    if (!SQL_SUCCEEDED(result))
        TOdbcDiagnostics::Raise(SQL_HANDLE_DBC, connectionHandle, QStringLiteral("SQLAllocHandle"),
                                result, FPassword);
}

TOdbcStatement::~TOdbcStatement() {
    SQLFreeHandle(SQL_HANDLE_STMT, FHandle);
}

void TOdbcStatement::Check(short result, const QString& call) {
    if (!SQL_SUCCEEDED(result))
        TOdbcDiagnostics::Raise(SQL_HANDLE_STMT, FHandle, call, result, FPassword);
}

TOdbcRows TOdbcStatement::Fetch(const QString& sql, int queryTimeout, const TProgress& progress) {
    Check(SQLSetStmtAttr(FHandle, SQL_ATTR_QUERY_TIMEOUT,
                         reinterpret_cast<SQLPOINTER>(SQLULEN(qMax(queryTimeout, 0))), 0),
          QStringLiteral("SQLSetStmtAttr"));
    std::u16string text = sql.toStdU16String();
    const SQLRETURN executed =
        SQLExecDirectW(FHandle, reinterpret_cast<SQLWCHAR*>(text.data()), SQLINTEGER(text.size()));
    // SQL_NO_DATA from the execution, as for a searched update or delete that touches no rows, is
    // taken as success rather than raised.
    if (executed != SQL_NO_DATA)
        Check(executed, QStringLiteral("SQLExecDirect"));
    QVector<short> types;
    TOdbcRows rows(DescribeColumns(&types));
    // No result columns means the statement gave no result set, so nothing is fetched and the rows
    // stay empty.
    if (types.isEmpty())
        return rows;
    for (;;) {
        const SQLRETURN fetched = SQLFetch(FHandle);
        if (fetched == SQL_NO_DATA)
            break;
        Check(fetched, QStringLiteral("SQLFetch"));
        QVector<QVariant> row(types.size());
        for (int column = 0; column < types.size(); ++column)
            row[column] = ReadValue(column, types.at(column));
        rows.Append(row);
        if (progress)
            progress(rows.Count());
    }
    return rows;
}

QStringList TOdbcStatement::DescribeColumns(QVector<short>* types) {
    SQLSMALLINT count = 0;
    Check(SQLNumResultCols(FHandle, &count), QStringLiteral("SQLNumResultCols"));
    QStringList names;
    for (SQLUSMALLINT column = 1; column <= count; ++column) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        Check(SQLDescribeColW(FHandle, column, name, SQLSMALLINT(std::size(name)), &nameLength,
                              &type, &size, &digits, &nullable),
              QStringLiteral("SQLDescribeCol"));
        // For a longer name the driver reports its full length but fills only 255 characters, so
        // the length is cut to what the buffer holds.
        nameLength = qMin<SQLSMALLINT>(nameLength, SQLSMALLINT(std::size(name) - 1));
        names << QString::fromUtf16(reinterpret_cast<const char16_t*>(name), nameLength);
        // types follows the column order of names, so ReadValue gets each column's SQL type by
        // position.
        types->append(type);
    }
    return names;
}

QVariant TOdbcStatement::ReadValue(int column, short type) {
    SQLRETURN result = SQL_SUCCESS;
    QVariant value;
    switch (type) {
    // Every integer type is read as a 64-bit integer, and DECIMAL and NUMERIC as double, so one C
    // type serves each group.
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
        if (const auto number = ReadFixed<SQLBIGINT>(FHandle, column, SQL_C_SBIGINT, &result))
            value = qint64(*number);
        break;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        if (const auto number = ReadFixed<SQLDOUBLE>(FHandle, column, SQL_C_DOUBLE, &result))
            value = double(*number);
        break;
    case SQL_BIT:
        if (const auto bit = ReadFixed<SQLCHAR>(FHandle, column, SQL_C_BIT, &result))
            value = *bit != 0;
        break;
    case SQL_TYPE_DATE:
        if (const auto date = ReadFixed<SQL_DATE_STRUCT>(FHandle, column, SQL_C_TYPE_DATE, &result))
            value = DateOf(*date);
        break;
    case SQL_TYPE_TIME:
        if (const auto time = ReadFixed<SQL_TIME_STRUCT>(FHandle, column, SQL_C_TYPE_TIME, &result))
            value = QTime(time->hour, time->minute, time->second);
        break;
    case SQL_TYPE_TIMESTAMP:
        if (const auto stamp =
                ReadFixed<SQL_TIMESTAMP_STRUCT>(FHandle, column, SQL_C_TYPE_TIMESTAMP, &result))
            value = DateTimeOf(*stamp);
        break;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return ReadBinary(column);
    // Any type not listed, such as a character column, is read as text; the binary and text
    // readers check their own results.
    default:
        return ReadText(column);
    }
    Check(result, QStringLiteral("SQLGetData"));
    return value;
}

QVariant TOdbcStatement::ReadText(int column) {
    // A non-null empty QString keeps an empty text distinct from NULL, which returns a null
    // QVariant.
    QString text = QStringLiteral(""); // an empty text is not NULL
    std::vector<SQLWCHAR> chunk(std::size_t(kChunkChars) + 1);
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN result =
            SQLGetData(FHandle, SQLUSMALLINT(column + 1), SQL_C_WCHAR, chunk.data(),
                       SQLLEN(chunk.size() * sizeof(SQLWCHAR)), &indicator);
        if (result == SQL_NO_DATA)
            break;
        Check(result, QStringLiteral("SQLGetData"));
        if (indicator == SQL_NULL_DATA)
            return QVariant();
        // A partly read value fills the buffer but for its terminating zero.
        const SQLLEN room = SQLLEN((chunk.size() - 1) * sizeof(SQLWCHAR));
        // For a 10000-character text, the first call reports 20000 bytes, more than the 8192 of
        // room, so 4096 characters are taken. The second reports 11808 and again gives 4096. The
        // third reports 3616 with full success, so 1808 characters are taken and the loop ends.
        const bool partial =
            result == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator > room);
        const qsizetype read =
            partial ? qsizetype(chunk.size()) - 1 : qsizetype(indicator / sizeof(SQLWCHAR));
        text += QString::fromUtf16(reinterpret_cast<const char16_t*>(chunk.data()), read);
        if (!partial)
            break;
    }
    return text;
}

QVariant TOdbcStatement::ReadBinary(int column) {
    QByteArray bytes;
    std::vector<char> chunk(std::size_t(kChunkChars) * 4);
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN result = SQLGetData(FHandle, SQLUSMALLINT(column + 1), SQL_C_BINARY,
                                            chunk.data(), SQLLEN(chunk.size()), &indicator);
        if (result == SQL_NO_DATA)
            break;
        Check(result, QStringLiteral("SQLGetData"));
        if (indicator == SQL_NULL_DATA)
            return QVariant();
        // Binary data has no terminator, so the whole buffer counts as room and a cut read fills
        // all of it.
        const bool partial = result == SQL_SUCCESS_WITH_INFO &&
                             (indicator == SQL_NO_TOTAL || indicator > SQLLEN(chunk.size()));
        bytes.append(chunk.data(), partial ? qsizetype(chunk.size()) : qsizetype(indicator));
        if (!partial)
            break;
    }
    return bytes;
}
