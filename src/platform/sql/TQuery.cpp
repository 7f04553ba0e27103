/*
 * Runs one SQL statement through the engine's dynamic SQL calls. SetSQL turns :NAME parameters
 * into ? and records which name each ? stands for. Prepare allocates and prepares the statement
 * and describes its output and input columns into descriptor areas whose data points into buffers
 * the query owns. ExecQuery binds the values, executes, and for a select fetches the first row;
 * Next fetches more and copies each column into FRow as a QVariant, which Value reads. Close,
 * CursorClosedByEngine and Unprepare undo this.
 */
#include "platform/sql/TQuery.h"

#include "base/EError.h"
#include "platform/os/TCancellation.h"
#include "platform/sql/EValueTooLong.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TFbClient.h"
#include "platform/sql/TTransaction.h"

#include <cstring>

namespace {

const QString kDatabaseError = QStringLiteral("EDatabaseError");
// Character-set subtype of raw byte text: such columns come back as QByteArray, not decoded.
constexpr int kCharsetOctets = 1;
// 2000-01-01 is Julian day 2451545, so it is stored as 2451545 - 2400001 = 51544.
constexpr qint64 kJulianDayOfEngineEpoch = 2400001; // 17 November 1858
// Noon is 43,200,000 ms after midnight and goes to the engine as 432,000,000.
constexpr int kTimeUnitsPerMs = 10;                 // engine time is 1/10000 s

bool IsNameStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}
bool IsNamePart(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Turns a described byte length into characters. A UTF8 VARCHAR(10) is described with sqllen 40,
// and 40 / 4 = 10.
int BytesPerChar(int charset) {
    switch (charset) {
    case 3:
        return 3; // UNICODE_FSS
    case 4:
        return 4; // UTF8
    default:
        return 1;
    }
}

ISC_DATE EncodeDate(const QDate& date) {
    return ISC_DATE(date.toJulianDay() - kJulianDayOfEngineEpoch);
}
QDate DecodeDate(ISC_DATE date) {
    return QDate::fromJulianDay(qint64(date) + kJulianDayOfEngineEpoch);
}
ISC_TIME EncodeTime(const QTime& time) {
    return ISC_TIME(time.msecsSinceStartOfDay()) * kTimeUnitsPerMs;
}
QTime DecodeTime(ISC_TIME time) {
    return QTime::fromMSecsSinceStartOfDay(int(time / kTimeUnitsPerMs));
}

// Returns a zeroed area for count variables, at least one. The caller releases it with free. sqld
// stays 0 until the engine describes into the area.
XSQLDA* NewSqlda(int count) {
    const int n = count < 1 ? 1 : count;
    auto* sqlda = static_cast<XSQLDA*>(::calloc(1, XSQLDA_LENGTH(n)));
    sqlda->version = SQLDA_VERSION1;
    sqlda->sqln = short(n);
    return sqlda;
}

// Sums the counts of updated, deleted and inserted rows in an
// isc_info_sql_records answer; anything malformed counts as nothing.
qint64 CountRecords(const char* info, int size) {
    // The answer starts with the item code and a two-byte length, so its entries begin at offset
    // 3. Each entry is a code, a two-byte little-endian length and that many little-endian bytes.
    // An insert-count entry with length 4 and bytes 05 00 00 00 adds 5.
    if (size < 3 || info[0] != isc_info_sql_records)
        return 0;
    qint64 total = 0;
    for (int pos = 3; pos + 3 <= size && info[pos] != isc_info_end;) {
        const char code = info[pos];
        const int length = quint8(info[pos + 1]) | (quint8(info[pos + 2]) << 8);
        // An entry that runs past the buffer, or that is wider than a qint64, ends the walk with
        // what has been summed so far.
        if (pos + 3 + length > size || length > 8)
            break;
        qint64 count = 0;
        for (int k = 0; k < length; ++k)
            count |= qint64(quint8(info[pos + 3 + k])) << (8 * k);
        // Any other count in the answer is skipped.
        if (code == isc_info_req_update_count || code == isc_info_req_delete_count ||
            code == isc_info_req_insert_count)
            total += count;
        pos += 3 + length;
    }
    return total;
}

} // namespace

// Descriptor areas and the memory their variables point into.
struct TQuery::Buffers {
    // The variables' sqldata and sqlind point into OutData and OutNull, so those vectors are
    // resized only before the pointers are set.
    XSQLDA* Out = nullptr;
    XSQLDA* In = nullptr;
    QVector<QByteArray> OutData;
    QVector<short> OutNull;
    // Per-parameter bytes and null indicators, reused by every BindParams.
    QVector<QByteArray> InData;
    QVector<short> InNull;
    QVector<short> InDescribedType; // type the engine described, before coercion
    QVector<int> InDescribedChars;  // characters a text parameter takes; 0 for others
    // The areas come from calloc in NewSqlda, hence free; the vectors release themselves.
    ~Buffers() {
        ::free(Out);
        ::free(In);
    }
};

// The query registers before any handle exists and stays registered until destruction. An empty
// text leaves it without a statement until SetSQL is called.
TQuery::TQuery(TDatabase& database, TTransaction& transaction, const QString& sql)
    : FDatabase(database), FTransaction(transaction) {
    FDatabase.RegisterQuery(this);
    if (!sql.isEmpty())
        SetSQL(sql);
}

TQuery::~TQuery() {
    // The engine statement is dropped while the database still has the query registered.
    Unprepare();
    FDatabase.UnregisterQuery(this);
}

// Replaces each :NAME outside literals, quoted names and comments by ? and
// remembers which name each ? stands for.
void TQuery::SetSQL(const QString& sql) {
    // A prepared statement belongs to the old text, so it is dropped first.
    Unprepare();
    FSQL = sql;
    FParamNames.clear();
    FParamSlots.clear();
    QString engine;
    engine.reserve(sql.size());
    const qsizetype n = sql.size();
    // "select * from T where A = :a and C = :A and B = ':x'" becomes "select * from T where A = ?
    // and C = ? and B = ':x'", with FParamNames ["A"] and FParamSlots [0, 0].
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        // A doubled quote splits into two adjacent literals that are copied unchanged: in 'it''s'
        // the first search stops after "it", and the next quote opens "'s'". A literal with no
        // closing quote runs to the end of the text.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = sql.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n - 1 : end;
            engine.append(sql.mid(i, stop - i + 1));
            i = stop;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            const qsizetype stop = end < 0 ? n - 1 : end;
            engine.append(sql.mid(i, stop - i + 1));
            i = stop;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? n - 1 : end + 1;
            engine.append(sql.mid(i, stop - i + 1));
            i = stop;
        } else if (c == QLatin1Char(':') && i + 1 < n && IsNameStart(sql.at(i + 1))) {
            qsizetype j = i + 1;
            while (j < n && IsNamePart(sql.at(j)))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1).toUpper();
            // Names are compared in upper case, and a repeated name shares its slot, so one
            // SetParam fills every occurrence.
            int slot = FParamNames.indexOf(name);
            if (slot < 0) {
                FParamNames << name;
                slot = FParamNames.size() - 1;
            }
            FParamSlots << slot;
            engine.append(QLatin1Char('?'));
            // The loop's ++i then lands on the first character after the name.
            i = j - 1;
        } else {
            engine.append(c);
        }
    }
    // Statements are written with the script terminator; the engine takes
    // one statement without it.
    while (!engine.isEmpty() && (engine.back().isSpace() || engine.back() == QLatin1Char(';')))
        engine.chop(1);
    // The text goes to the engine as UTF-8 bytes.
    FEngineSQL = engine.toUtf8();
    // Gives one null value per distinct name; values set before the text changed are lost.
    FParamValues = QVector<QVariant>(FParamNames.size());
}

bool TQuery::HasParam(const QString& name) const {
    return FParamNames.contains(name.toUpper());
}

int TQuery::ParamIndex(const QString& name) const {
    // Names are matched case-insensitively, as SetSQL stored them in upper case.
    const int index = FParamNames.indexOf(name.toUpper());
    if (index < 0)
        throw EError(QStringLiteral("Parameter %1 not found in the statement").arg(name),
                     kDatabaseError);
    return index;
}

void TQuery::SetParam(const QString& name, const QVariant& value) {
    // An unknown name throws before anything is stored.
    FParamValues[ParamIndex(name)] = value;
}

void TQuery::ClearParams() {
    // Keeps the names and nulls every value, so the next execution sends NULL wherever no value is
    // set again.
    FParamValues.fill(QVariant());
}

// A text longer than the engine takes fails as EValueTooLong; a statement the
// engine stopped because the program is being interrupted fails as the
// interruption, with the engine's message as its cause.
void TQuery::Fail(const ISC_STATUS* status) const {
    TFbClient& client = FDatabase.Client();
    // This is checked before Check, so a truncation becomes EValueTooLong rather than a plain
    // EError.
    if (TFbClient::Reports(status, isc_string_truncation))
        throw TooLong(client.ErrorText(status));
    try {
        client.Check(status);
    } catch (...) {
        // Only a cancelled statement consults TCancellation. When that call returns, the engine's
        // own error is rethrown.
        if (TFbClient::Reports(status, isc_cancelled))
            TCancellation::ThrowIfRequested();
        throw;
    }
    // Reached only when the vector holds no error, because Check throws otherwise.
    throw EError(QStringLiteral("Unknown database error"), kDatabaseError);
}

// Names the first text parameter whose value has more characters than the
// engine described for it.
EValueTooLong TQuery::TooLong(const QString& engineText) const {
    // Before DescribeInput has run there are no limits, so nothing is named and the limit is 0.
    const int count = FBuffers && FBuffers->In ? FBuffers->In->sqld : 0;
    for (int i = 0; i < count; ++i) {
        const int limit = FBuffers->InDescribedChars.at(i);
        const QVariant& value = FParamValues.at(FParamSlots.at(i));
        // A limit of 0 marks a parameter that is not text. Only QString values are measured.
        if (limit <= 0 || value.typeId() != QMetaType::QString)
            continue;
        const QString text = value.toString();
        // Characters are counted as code points, as the engine counts them. A 12-character text
        // against a limit of 10 is named even if its UTF-8 bytes would fit.
        if (text.toUcs4().size() > limit)
            return EValueTooLong(engineText, FParamNames.at(FParamSlots.at(i)), text, limit);
    }
    return EValueTooLong(engineText, QString(), QString(), 0);
}

void TQuery::EnsureTransaction() {
    // A transaction that is not active is started only when AutoStart allows it; otherwise the
    // query fails.
    if (!FTransaction.InTransaction() && FTransaction.AutoStart())
        FTransaction.StartTransaction();
    if (!FTransaction.InTransaction())
        throw EError(QStringLiteral("Transaction not active"), kDatabaseError);
}

void TQuery::Prepare() {
    // Preparing twice does nothing. SetSQL unprepares, so a new text is prepared again.
    if (Prepared())
        return;
    if (!FDatabase.Connected())
        throw EError(QStringLiteral("Database not connected"), kDatabaseError);
    // A statement is prepared in any active transaction and may then run in
    // another; a write transaction not yet started borrows the read one.
    TTransaction& preparer =
        FTransaction.InTransaction() ? FTransaction : FDatabase.ReadTransaction();
    if (!preparer.InTransaction())
        preparer.StartTransaction();

    TFbClient& client = FDatabase.Client();
    ISC_STATUS_ARRAY status;
    // On failure the handle is reset to 0, so Unprepare does not try to drop it.
    client.isc_dsql_allocate_statement(status, FDatabase.Handle(), &FStatement);
    if (status[0] == 1 && status[1]) {
        FStatement = 0;
        Fail(status);
    }
    // Any earlier buffers are released here.
    FBuffers = std::make_unique<Buffers>();
    // Room for 16 output columns. isc_dsql_prepare describes into it, and DescribeOutput describes
    // again when there are more.
    FBuffers->Out = NewSqlda(16);
    // A length of 0 tells the engine that the text ends at its terminating zero byte, which
    // QByteArray provides.
    client.isc_dsql_prepare(status, preparer.Handle(), &FStatement, 0, FEngineSQL.constData(),
                            ushort(FDatabase.SQLDialect), FBuffers->Out);
    if (status[0] == 1 && status[1]) {
        // The message is taken before Unprepare and raised as a plain EError, without Fail's
        // handling of truncation and cancellation.
        const QString text = client.ErrorText(status);
        Unprepare();
        throw EError(text, kDatabaseError);
    }
    try {
        char item = isc_info_sql_stmt_type;
        char info[16] = {};
        client.isc_dsql_sql_info(status, &FStatement, 1, &item, sizeof info, info);
        client.Check(status);
        // The answer holds the item byte, a two-byte length and the value from offset 3. Only its
        // two low bytes are read.
        FStatementType = int(info[3]) | (int(info[4]) << 8);
        DescribeOutput();
        DescribeInput();
    } catch (...) {
        // Any failure while describing leaves the query unprepared, so the next Prepare starts
        // over.
        Unprepare();
        throw;
    }
}

void TQuery::DescribeOutput() {
    TFbClient& client = FDatabase.Client();
    ISC_STATUS_ARRAY status;
    // A statement with 20 columns reports sqld 20 against sqln 16, so a larger area is allocated
    // and the columns are described again.
    if (FBuffers->Out->sqld > FBuffers->Out->sqln) {
        const int count = FBuffers->Out->sqld;
        ::free(FBuffers->Out);
        FBuffers->Out = NewSqlda(count);
        client.isc_dsql_describe(status, &FStatement, 1, FBuffers->Out);
        client.Check(status);
    }
    XSQLDA* out = FBuffers->Out;
    FFields.clear();
    FFieldIndex.clear();
    FBuffers->OutData.resize(out->sqld);
    FBuffers->OutNull.resize(out->sqld);
    for (int i = 0; i < out->sqld; ++i) {
        XSQLVAR& var = out->sqlvar[i];
        TFieldDef def;
        def.Name = QString::fromUtf8(var.aliasname, var.aliasname_length);
        def.Relation = QString::fromUtf8(var.relname, var.relname_length);
        def.Origin = QString::fromUtf8(var.sqlname, var.sqlname_length);
        // The low bit of sqltype marks a nullable column.
        def.Nullable = (var.sqltype & 1) != 0;
        def.Scale = var.sqlscale;
        def.Size = var.sqllen;
        const int type = var.sqltype & ~1;
        switch (type) {
        case SQL_TEXT:
        case SQL_VARYING:
            // Text in the octets character set counts as Blob; its Size is in bytes, since
            // BytesPerChar gives 1 for it.
            def.Type = var.sqlsubtype == kCharsetOctets ? TFieldType::Blob : TFieldType::String;
            def.Size = var.sqllen / BytesPerChar(var.sqlsubtype);
            break;
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            // A scale makes the column Double. An unscaled column becomes Boolean when the
            // database lists its table and column as a flag column.
            if (var.sqlscale != 0)
                def.Type = TFieldType::Double;
            else if (FDatabase.IsFlagColumn(def.Relation, def.Origin))
                def.Type = TFieldType::Boolean;
            else
                def.Type = type == SQL_SHORT  ? TFieldType::Int16
                           : type == SQL_LONG ? TFieldType::Int32
                                              : TFieldType::Int64;
            break;
        case SQL_FLOAT:
        case SQL_DOUBLE:
            def.Type = TFieldType::Double;
            break;
        case SQL_TYPE_DATE:
            def.Type = TFieldType::Date;
            break;
        case SQL_TYPE_TIME:
            def.Type = TFieldType::Time;
            break;
        case SQL_TIMESTAMP:
            def.Type = TFieldType::DateTime;
            break;
        case SQL_BLOB:
            def.Type = var.sqlsubtype == 1 ? TFieldType::Memo : TFieldType::Blob;
            break;
        case SQL_BOOLEAN:
            def.Type = TFieldType::Boolean;
            break;
        default:
            def.Type = TFieldType::Unknown;
            break;
        }
        // VARYING data needs two more bytes for its length prefix, so a VARCHAR with sqllen 40
        // gets 42. Every other buffer gets at least 8 bytes, so a 4-byte DATE gets 8.
        const int bytes = type == SQL_VARYING ? var.sqllen + 2 : qMax<int>(var.sqllen, 8);
        FBuffers->OutData[i] = QByteArray(bytes, '\0');
        var.sqldata = FBuffers->OutData[i].data();
        var.sqlind = &FBuffers->OutNull[i];
        // Marking every column nullable makes the engine always write the indicator in OutNull,
        // even for NOT NULL columns.
        var.sqltype = short(type | 1);
        const QString key = def.Name.toUpper();
        // When two columns share an alias, the first keeps the name, and FieldIndex finds only
        // that one.
        if (!FFieldIndex.contains(key))
            FFieldIndex.insert(key, i);
        FFields << def;
    }
}

void TQuery::DescribeInput() {
    TFbClient& client = FDatabase.Client();
    ISC_STATUS_ARRAY status;
    // Sized from the number of ? placeholders; a larger count reported by the engine is handled
    // below.
    FBuffers->In = NewSqlda(qMax<int>(1, int(FParamSlots.size())));
    client.isc_dsql_describe_bind(status, &FStatement, 1, FBuffers->In);
    client.Check(status);
    if (FBuffers->In->sqld > FBuffers->In->sqln) {
        const int count = FBuffers->In->sqld;
        ::free(FBuffers->In);
        FBuffers->In = NewSqlda(count);
        client.isc_dsql_describe_bind(status, &FStatement, 1, FBuffers->In);
        client.Check(status);
    }
    // A ? written directly in the text has no name, so the counts differ and preparation fails.
    if (FBuffers->In->sqld != FParamSlots.size())
        throw EError(QStringLiteral("The statement has %1 parameters where %2 were named")
                         .arg(FBuffers->In->sqld)
                         .arg(FParamSlots.size()),
                     kDatabaseError);
    const int count = FBuffers->In->sqld;
    FBuffers->InData.resize(count);
    FBuffers->InNull.resize(count);
    FBuffers->InDescribedType.resize(count);
    FBuffers->InDescribedChars.resize(count);
    for (int i = 0; i < count; ++i) {
        const XSQLVAR& var = FBuffers->In->sqlvar[i];
        // The nullable bit is dropped, so the stored type can be compared with the SQL_ constants.
        const short type = short(var.sqltype & ~1);
        FBuffers->InDescribedType[i] = type;
        // The low byte of a text's subtype is its character set.
        const bool isText = type == SQL_TEXT || type == SQL_VARYING;
        FBuffers->InDescribedChars[i] =
            isText ? var.sqllen / BytesPerChar(var.sqlsubtype & 0xFF) : 0;
    }
}

// Puts each parameter value into the form of the type the engine described,
// letting the engine convert text where the types differ.
void TQuery::BindParams() {
    XSQLDA* in = FBuffers->In;
    for (int i = 0; i < in->sqld; ++i) {
        XSQLVAR& var = in->sqlvar[i];
        const QVariant& value = FParamValues.at(FParamSlots.at(i));
        QByteArray& data = FBuffers->InData[i];
        short& isNull = FBuffers->InNull[i];
        var.sqlind = &isNull;
        // An indicator of -1 sends NULL; 0 sends the data.
        isNull = value.isNull() ? -1 : 0;
        const int described = FBuffers->InDescribedType.at(i);
        int type = described;
        if (value.isNull()) {
            // A null keeps the described type over 8 zero bytes. A parameter the engine left
            // untyped (SQL_NULL) is sent as a zero-length VARYING.
            data.fill('\0', 8);
            var.sqltype = short((type == SQL_NULL ? SQL_VARYING : type) | 1);
            if (type == SQL_NULL)
                var.sqllen = 0;
            var.sqldata = data.data();
            continue;
        }
        // The buffers are the query's own and keep their room from row to
        // row, so binding a row allocates nothing but converted texts.
        auto setNumber = [&](auto number, int sqlType) {
            // sqllen becomes the size of the value: 8 for a qint64, a double or a timestamp, and 1
            // for a boolean.
            data.resize(sizeof number);
            std::memcpy(data.data(), &number, sizeof number);
            var.sqltype = short(sqlType | 1);
            var.sqllen = short(sizeof number);
            var.sqlscale = 0;
        };
        switch (described) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            // A scaled column, or any double value, is sent as DOUBLE with scale 0 and converted
            // by the engine, so 12.5 bound to a NUMERIC(9,2) arrives as 12.50.
            if (var.sqlscale != 0 || value.typeId() == QMetaType::Double)
                setNumber(value.toDouble(), SQL_DOUBLE);
            else if (value.typeId() == QMetaType::Bool)
                setNumber(qint64(value.toBool() ? 1 : 0), SQL_INT64);
            else if (value.typeId() == QMetaType::QString)
                goto asText;
            else
                setNumber(qint64(value.toLongLong()), SQL_INT64);
            break;
        case SQL_FLOAT:
        case SQL_DOUBLE:
            if (value.typeId() == QMetaType::QString)
                goto asText;
            setNumber(value.toDouble(), SQL_DOUBLE);
            break;
        case SQL_TYPE_DATE:
            if (value.typeId() == QMetaType::QString)
                goto asText;
            setNumber(EncodeDate(value.toDate()), SQL_TYPE_DATE);
            break;
        case SQL_TYPE_TIME:
            if (value.typeId() == QMetaType::QString)
                goto asText;
            setNumber(EncodeTime(value.toTime()), SQL_TYPE_TIME);
            break;
        case SQL_TIMESTAMP: {
            if (value.typeId() == QMetaType::QString)
                goto asText;
            // A QDate bound to a timestamp becomes midnight of that day.
            const QDateTime stamp = value.typeId() == QMetaType::QDate ? value.toDate().startOfDay()
                                                                       : value.toDateTime();
            ISC_TIMESTAMP ts{EncodeDate(stamp.date()), EncodeTime(stamp.time())};
            setNumber(ts, SQL_TIMESTAMP);
            break;
        }
        case SQL_BOOLEAN: {
            // Any value is reduced to one byte through toBool.
            const char flag = value.toBool() ? 1 : 0;
            setNumber(flag, SQL_BOOLEAN);
            break;
        }
        case SQL_BLOB: {
            // QByteArray values are stored as they are; anything else is stored as its UTF-8 text.
            // The blob is written first, and the parameter carries only its identifier.
            const QByteArray bytes = value.typeId() == QMetaType::QByteArray
                                         ? value.toByteArray()
                                         : value.toString().toUtf8();
            setNumber(WriteBlobText(bytes), SQL_BLOB);
            break;
        }
        default:
        // Dates are sent in ISO form, datetimes with milliseconds, bools as "1" or "0", and
        // anything else through toString.
        asText : {
            QByteArray text =
                value.typeId() == QMetaType::QDate ? value.toDate().toString(Qt::ISODate).toUtf8()
                : value.typeId() == QMetaType::QDateTime
                    ? value.toDateTime()
                          .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))
                          .toUtf8()
                : value.typeId() == QMetaType::Bool ? QByteArray(value.toBool() ? "1" : "0")
                                                    : value.toString().toUtf8();
            // Text longer than 32765 bytes fails before the engine is called.
            if (text.size() > 32765)
                throw EError(QStringLiteral("Parameter value too long"), kDatabaseError);
            const quint16 length = quint16(text.size());
            data.resize(2 + text.size());
            // A two-byte length in native order, then the bytes: "abc" becomes length 3 followed
            // by abc, with sqllen 3.
            std::memcpy(data.data(), &length, 2);
            std::memcpy(data.data() + 2, text.constData(), size_t(text.size()));
            var.sqltype = short(SQL_VARYING | 1);
            var.sqllen = short(text.size());
            var.sqlscale = 0;
            // The subtype is cleared for parameters described as other than text; text parameters
            // keep the character set the engine described.
            if (described != SQL_TEXT && described != SQL_VARYING)
                var.sqlsubtype = 0;
            break;
        }
        }
        // The pointer is set after any resize, because resizing may move the data.
        var.sqldata = data.data();
    }
}

ISC_QUAD TQuery::WriteBlobText(const QByteArray& bytes) {
    TFbClient& client = FDatabase.Client();
    ISC_STATUS_ARRAY status;
    isc_blob_handle blob = 0;
    ISC_QUAD id{};
    // The blob is made in the query's own transaction.
    client.isc_create_blob2(status, FDatabase.Handle(), FTransaction.Handle(), &blob, &id, 0,
                            nullptr);
    client.Check(status);
    constexpr int kSegment = 32768;
    // 70,000 bytes go out as segments of 32,768, 32,768 and 4,464.
    for (qsizetype offset = 0; offset < bytes.size(); offset += kSegment) {
        const int length = int(qMin<qsizetype>(kSegment, bytes.size() - offset));
        client.isc_put_segment(status, &blob, ushort(length), bytes.constData() + offset);
        if (status[0] == 1 && status[1]) {
            // The blob is closed with a separate status so that Fail still reports the put error.
            ISC_STATUS_ARRAY ignored;
            client.isc_close_blob(ignored, &blob);
            Fail(status);
        }
    }
    client.isc_close_blob(status, &blob);
    client.Check(status);
    return id;
}

QString TQuery::ReadBlobText(ISC_QUAD id) const {
    TFbClient& client = FDatabase.Client();
    ISC_STATUS_ARRAY status;
    isc_blob_handle blob = 0;
    // The blob is read through the query's transaction, the one its identifier was fetched in.
    client.isc_open_blob2(status, FDatabase.Handle(),
                          const_cast<TTransaction&>(FTransaction).Handle(), &blob, &id, 0, nullptr);
    client.Check(status);
    QByteArray bytes;
    char segment[32768];
    for (;;) {
        ushort length = 0;
        const ISC_STATUS result =
            client.isc_get_segment(status, &blob, &length, sizeof segment, segment);
        // isc_segment means the segment was larger than the buffer. The rest arrives on the next
        // call and is appended.
        if (result == 0 || result == isc_segment) {
            bytes.append(segment, length);
            continue;
        }
        if (result == isc_segstr_eof)
            break;
        ISC_STATUS_ARRAY ignored;
        client.isc_close_blob(ignored, &blob);
        Fail(status);
    }
    client.isc_close_blob(status, &blob);
    // The bytes are decoded as UTF-8; ReadColumn turns a non-text blob back into bytes.
    return QString::fromUtf8(bytes);
}

// A stored blob's identifier names one text that never changes: writing the
// field stores a new blob under a new identifier. Rows of one result that
// share a record's blob (a chart's text on the rows of each of its notices)
// therefore read it once; on a server every read costs three round trips.
// Blobs the statement itself makes (relation 0) are temporary and always
// read.
QString TQuery::BlobText(ISC_QUAD id) const {
    if (id.gds_quad_high == 0)
        return ReadBlobText(id);
    // High and low words form one 64-bit key, so high 7 and low 5 give (7 << 32) | 5.
    const quint64 key = (quint64(quint32(id.gds_quad_high)) << 32) | id.gds_quad_low;
    const auto known = FBlobTexts.constFind(key);
    if (known != FBlobTexts.constEnd())
        return *known;
    const QString text = ReadBlobText(id);
    // The cache lasts until Close, that is, for one result.
    FBlobTexts.insert(key, text);
    return text;
}

void TQuery::ExecQuery() {
    // Closing first ends any cursor left open by the previous execution.
    Close();
    Prepare();
    // The transaction is ensured after Prepare, which may have run in the read transaction.
    EnsureTransaction();
    BindParams();
    TFbClient& client = FDatabase.Client();
    ISC_STATUS_ARRAY status;
    const bool isSelect = FStatementType == isc_info_sql_stmt_select ||
                          FStatementType == isc_info_sql_stmt_select_for_upd;
    // A statement that is not a select but has output columns returns one row, which
    // isc_dsql_execute2 writes straight into the output area.
    const bool returnsOneRow = !isSelect && FBuffers->Out->sqld > 0;
    client.isc_dsql_execute2(status, FTransaction.Handle(), &FStatement, 1, FBuffers->In,
                             returnsOneRow ? FBuffers->Out : nullptr);
    if (status[0] == 1 && status[1])
        Fail(status);
    // The count of the previous execution is discarded.
    FRowsAffected = 0;
    FRowsAffectedPending = false;
    if (isSelect) {
        FOpen = true;
        FEof = false;
        // Next fetches the first row, so FEof already tells whether the select returned anything.
        Next();
        return;
    }
    if (returnsOneRow) {
        FRow.resize(FFields.size());
        for (int i = 0; i < FFields.size(); ++i)
            FRow[i] = ReadColumn(i);
        // FOpen stays false, so Next does nothing and this single row stays current.
        FEof = false;
    } else {
        FEof = true;
    }
    // The count is asked of the engine only when a caller wants it: one more
    // call per row would cost an import of many rows several per cent.
    FRowsAffectedPending = true;
}

qint64 TQuery::RowsAffected() const {
    // The engine is asked at most once per execution. A failing call leaves the count at 0.
    if (FRowsAffectedPending && FStatement && FDatabase.Connected()) {
        FRowsAffectedPending = false;
        ISC_STATUS_ARRAY status;
        char item = isc_info_sql_records;
        char info[64] = {};
        TEngineHandle statement = FStatement; // the call takes the handle by address
        FDatabase.Client().isc_dsql_sql_info(status, &statement, 1, &item, sizeof info, info);
        if (!(status[0] == 1 && status[1]))
            FRowsAffected = CountRecords(info, sizeof info);
    }
    return FRowsAffected;
}

QVariant TQuery::ExecScalar() {
    ExecQuery();
    // The first column of the first row, or null when there is no row or no column.
    const QVariant value = (!FEof && FieldCount() > 0) ? FRow.value(0) : QVariant();
    Close();
    return value;
}

void TQuery::Next() {
    if (!FOpen || FEof)
        return;
    TFbClient& client = FDatabase.Client();
    ISC_STATUS_ARRAY status;
    const ISC_STATUS result = client.isc_dsql_fetch(status, &FStatement, 1, FBuffers->Out);
    // isc_dsql_fetch returns 100 when no rows are left.
    if (result == 100) {
        FEof = true;
        FRow.clear();
        return;
    }
    // Any other nonzero result is an error.
    if (result != 0)
        Fail(status);
    // Values are copied out of the buffers, so they stay valid when the next fetch overwrites
    // OutData.
    FRow.resize(FFields.size());
    for (int i = 0; i < FFields.size(); ++i)
        FRow[i] = ReadColumn(i);
}

QVariant TQuery::ReadColumn(int index) const {
    const XSQLVAR& var = FBuffers->Out->sqlvar[index];
    // A negative indicator, which DescribeOutput made the engine always write, means NULL.
    if (FBuffers->OutNull.at(index) < 0)
        return QVariant();
    const char* data = var.sqldata;
    const TFieldDef& def = FFields.at(index);
    // memcpy reads the value even when sqldata is not aligned for its type.
    auto read = [data](auto sample) {
        decltype(sample) value;
        std::memcpy(&value, data, sizeof value);
        return value;
    };
    // A raw value of 12345 with scale -2 gives 123.45.
    auto scaled = [&](qint64 raw) {
        double value = double(raw);
        for (int s = var.sqlscale; s < 0; ++s)
            value /= 10.0;
        return value;
    };
    switch (var.sqltype & ~1) {
    case SQL_TEXT: {
        QByteArray bytes(data, var.sqllen);
        // Octets text is returned with its padding intact.
        if (var.sqlsubtype == kCharsetOctets)
            return bytes;
        // Fixed-width text comes padded with blanks to its declared size.
        while (!bytes.isEmpty() && bytes.endsWith(' '))
            bytes.chop(1);
        return QString::fromUtf8(bytes);
    }
    case SQL_VARYING: {
        const quint16 length = read(quint16());
        const QByteArray bytes(data + 2, length);
        return var.sqlsubtype == kCharsetOctets ? QVariant(bytes)
                                                : QVariant(QString::fromUtf8(bytes));
    }
    case SQL_SHORT: {
        const qint16 value = read(qint16());
        // On a flag column any positive value is true; 0 and negative values are false.
        if (def.Type == TFieldType::Boolean)
            return value > 0;
        return def.Type == TFieldType::Double ? QVariant(scaled(value))
                                              : QVariant::fromValue(value);
    }
    case SQL_LONG: {
        const qint32 value = read(qint32());
        if (def.Type == TFieldType::Boolean)
            return value > 0;
        return def.Type == TFieldType::Double ? QVariant(scaled(value)) : QVariant(value);
    }
    case SQL_INT64: {
        const qint64 value = read(qint64());
        if (def.Type == TFieldType::Boolean)
            return value > 0;
        return def.Type == TFieldType::Double ? QVariant(scaled(value)) : QVariant(value);
    }
    case SQL_FLOAT:
        return double(read(float()));
    case SQL_DOUBLE:
        return read(double());
    case SQL_TYPE_DATE:
        return DecodeDate(read(ISC_DATE()));
    case SQL_TYPE_TIME:
        return DecodeTime(read(ISC_TIME()));
    case SQL_TIMESTAMP: {
        const ISC_TIMESTAMP ts = read(ISC_TIMESTAMP());
        return QDateTime(DecodeDate(ts.timestamp_date), DecodeTime(ts.timestamp_time));
    }
    case SQL_BOOLEAN:
        return *data != 0;
    case SQL_BLOB: {
        const QString text = BlobText(read(ISC_QUAD()));
        // Subtype 1 is text and comes back as a QString; every other subtype comes back as bytes.
        return var.sqlsubtype == 1 ? QVariant(text) : QVariant(text.toUtf8());
    }
    default:
        return QVariant();
    }
}

int TQuery::FieldIndex(const QString& name) const {
    // Case-insensitive; -1 when there is no such column.
    return FFieldIndex.value(name.toUpper(), -1);
}

QVariant TQuery::Value(int index) const {
    // FRow is empty when there is no current row, so every index throws then.
    if (index < 0 || index >= FRow.size())
        throw EError(QStringLiteral("No current row or field index %1 out of range").arg(index),
                     kDatabaseError);
    return FRow.at(index);
}

QVariant TQuery::Value(const QString& name) const {
    const int index = FieldIndex(name);
    if (index < 0)
        throw EError(QStringLiteral("Field %1 not found").arg(name), kDatabaseError);
    return Value(index);
}

void TQuery::Close() {
    // DSQL_close ends the cursor and keeps the statement prepared. It is skipped when the cursor
    // is not open or the connection is gone.
    if (FOpen && FStatement && FDatabase.Connected()) {
        ISC_STATUS_ARRAY status;
        FDatabase.Client().isc_dsql_free_statement(status, &FStatement, DSQL_close);
    }
    FOpen = false;
    FEof = true;
    FRow.clear();
    // The blob cache lives only as long as one result.
    FBlobTexts.clear();
}

// The engine has already closed the cursor, so no call is made. FRow and the blob cache keep their
// contents.
void TQuery::CursorClosedByEngine() {
    FOpen = false;
    FEof = true;
}

void TQuery::Unprepare() {
    RowsAffected(); // while the engine still knows the statement
    Close();
    if (FStatement && FDatabase.Connected()) {
        ISC_STATUS_ARRAY status;
        // DSQL_drop releases the handle itself, after which the buffers it pointed into can be
        // freed.
        FDatabase.Client().isc_dsql_free_statement(status, &FStatement, DSQL_drop);
    }
    FStatement = 0;
    FBuffers.reset();
    FFields.clear();
    FFieldIndex.clear();
}
