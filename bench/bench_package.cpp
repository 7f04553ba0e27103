// bench_package: times reading and importing a large NtM package, each next
// to a reference doing the same work by the shortest route, in the same run.
//
//   bench_package [FILE] [--db EMPTY_DATABASE] [--repeats N] [--more]
//
// Without FILE the ten-year package of the generator's defaults is written
// to a temporary folder first. The empty database is copied for every
// import; without --db it is made from db/schema.sql with isql-fb.
//
// Every measurement runs in a child process of this program (so that its
// peak memory, VmHWM, is its own), subjects and references alternating,
// N times each (3 by default); medians are reported:
//   - loading: TJEPackage::LoadFromFile against a bare read of the file;
//   - importing into an empty database, reading the file included:
//     TJEPackage::LoadFromFile and ImportToDataBase, against a minimal
//     client that walks the file's bytes and sends the same rows as
//     prepared UPDATE OR INSERT statements straight through the Firebird
//     client library (isc_dsql_prepare / isc_dsql_execute2), one
//     transaction; in time and in peak memory.
// --more adds, in this process, the same statements through the SQL layer
// and an isql-fb script of them with literal values.
// Besides the text, one line per figure:
//   FIGURE<TAB>name<TAB>subject<TAB>reference name<TAB>reference<TAB>ratio<TAB>target
#include "TBenchFigures.h"
#include "TPackageGenerator.h"

#include "diag/TExceptionInfo.h"
#include "exchange/TJEPackage.h"
#include "platform/memtable/TExtended.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TFbClient.h"
#include "platform/sql/TQuery.h"
#include "platform/sql/TTransaction.h"
#include "platform/text/TWin1251Codec.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace {

constexpr int kRepeats = 3; // the runs of each measurement; the median counts

// Runs work once and returns its wall-clock duration in seconds, read from the timer's nanosecond
// count.
double Seconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

// Groups digits with commas, so 1234567 becomes "1,234,567".
QString Thousands(qint64 value) {
    return QLocale(QLocale::English).toString(value);
}

// Every failure in the parent and in the children goes through this exception, which the catch
// blocks in main print and turn into exit code 1.
void Fail(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

// Runs isql-fb on a script file; fails with its messages.
void RunIsql(const QString& scriptFile) {
    // Runs with -q, -b and -i so the script is read from the file and isql stops at the first
    // error.
    QProcess isql;
    isql.start(QStringLiteral(VENDRA_ISQL),
               {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-i"), scriptFile});
    if (!isql.waitForFinished(-1) || isql.exitStatus() != QProcess::NormalExit ||
        isql.exitCode() != 0)
        Fail(QStringLiteral("isql-fb failed: ") + QString::fromUtf8(isql.readAllStandardError()) +
             QString::fromUtf8(isql.readAllStandardOutput()));
    // A zero exit code is not trusted alone: any non-blank text on stderr still counts as a
    // failure.
    const QByteArray errors = isql.readAllStandardError();
    if (!errors.trimmed().isEmpty())
        Fail(QStringLiteral("isql-fb reported: ") + QString::fromUtf8(errors));
}

void WriteText(const QString& fileName, const QString& text) {
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
        Fail(QStringLiteral("cannot write ") + fileName);
}

// An empty database made as the tests make theirs.
QString MakeEmptyDatabase(const QTemporaryDir& dir) {
    // Both files live in the temporary folder, so they vanish with it when main returns.
    const QString file = dir.filePath(QStringLiteral("empty.fdb"));
    const QString script = dir.filePath(QStringLiteral("create.sql"));
    // The script creates the database in UTF8 and pulls in the schema file with INPUT, in the same
    // isql session, before one COMMIT.
    WriteText(
        script,
        QStringLiteral("CREATE DATABASE '%1' DEFAULT CHARACTER SET UTF8;\nINPUT '%2';\nCOMMIT;\n")
            .arg(file, QStringLiteral(VENDRA_SCHEMA_FILE)));
    RunIsql(script);
    return file;
}

QString CopyOf(const QString& source, const QTemporaryDir& dir, const QString& name) {
    const QString file = dir.filePath(name);
    // QFile::copy does not overwrite, so an earlier copy of the same name is removed first; each
    // round then starts from the empty database again.
    QFile::remove(file);
    if (!QFile::copy(source, file))
        Fail(QStringLiteral("cannot copy %1 to %2").arg(source, file));
    // The copy keeps the source's permissions, which may be read-only; owner read and write lets
    // the server open it for the import.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    return file;
}

// Shared by the children, RowCounts and the SQL-layer run, so every connection uses the same
// credentials.
void Connect(TDatabase& db, const QString& file) {
    db.DBName = file;
    db.RoleName = QStringLiteral("SYSDBA");
    db.Password = QStringLiteral("quillfern");
    db.Open();
}

// Builds one upsert from the table's field definitions; for fields ID and NAME on T it gives
// UPDATE OR INSERT INTO T ("ID","NAME") VALUES (:ID, :NAME) MATCHING (ID). Every table is assumed
// to have an ID column.
QString UpsertStatement(const TMemTable& table, const QString& tableName) {
    QStringList columns, params;
    for (int f = 0; f < table.FieldDefCount(); ++f) {
        columns << QLatin1Char('"') + table.FieldDef(f).Name + QLatin1Char('"');
        params << QLatin1Char(':') + table.FieldDef(f).Name;
    }
    return QStringLiteral("UPDATE OR INSERT INTO %1 (%2) VALUES (%3) MATCHING (ID)")
        .arg(tableName, columns.join(QLatin1Char(',')), params.join(QStringLiteral(", ")));
}

// Memo fields are read through AsString rather than Value, both here and in Literal.
bool IsMemo(const TMemFieldDef& def) {
    return def.DataType == ftMemo || def.DataType == ftFmtMemo;
}

// Reference (a): the statements through the SQL layer, without the package.
void ImportThroughSqlLayer(TDatabase& db, TJEPackage& package) {
    // All tables go into one write transaction, committed once at the end, as the minimal client
    // does.
    TTransaction& transaction = db.WriteTransaction();
    transaction.StartTransaction();
    TQuery query(db, transaction);
    // Tables are sent in TableOrder, the same order RowCounts and the script use; each table gets
    // its statement prepared once and executed per record.
    for (int kind : TJEPackage::TableOrder()) {
        TMemDataSet& table = package.Table(kind);
        query.SetSQL(UpsertStatement(table, TJEPackage::TableName(kind)));
        query.Prepare();
        for (table.First(); !table.Eof(); table.Next()) {
            for (int f = 0; f < table.FieldDefCount(); ++f) {
                const TMemFieldDef& def = table.FieldDef(f);
                // Parameters are bound by field name, so the order of the field definitions only
                // decides the column order in the statement.
                query.SetParam(def.Name,
                               IsMemo(def) ? QVariant(table.AsString(def.Name)) : table.Value(f));
            }
            query.ExecQuery();
        }
    }
    transaction.Commit();
}

// A value as an SQL literal.
QString Literal(const TMemTable& table, int field) {
    // Reads the current record of table, so the caller must have positioned it.
    const TMemFieldDef& def = table.FieldDef(field);
    const QVariant value = table.Value(field);
    // An invalid or null QVariant becomes the SQL keyword NULL, whatever the field type.
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    // Quotes are doubled inside the literal, so it's becomes 'it''s'.
    if (IsMemo(def) || value.typeId() == QMetaType::QString) {
        QString text = IsMemo(def) ? table.AsString(def.Name) : value.toString();
        return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) +
               QLatin1Char('\'');
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
        // Scientific notation with 17 digits after the point keeps the double's full precision
        // through the text round trip.
        return QString::number(value.toDouble(), 'e', 17);
    case QMetaType::QDate:
        // ISO format gives a literal such as DATE '2024-03-01'.
        return QStringLiteral("DATE '%1'").arg(value.toDate().toString(Qt::ISODate));
    default:
        // Any other type, integers included, is written as a 64-bit integer.
        return QString::number(value.toLongLong());
    }
}

// Reference (b): a script of the same statements with literal values.
void WriteIsqlScript(const QString& scriptFile, const QString& dbFile, TJEPackage& package) {
    QFile file(scriptFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        Fail(QStringLiteral("cannot write ") + scriptFile);
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    out << "SET NAMES UTF8;\nCONNECT '" << dbFile << "';\n";
    for (int kind : TJEPackage::TableOrder()) {
        TMemDataSet& table = package.Table(kind);
        QString head = UpsertStatement(table, TJEPackage::TableName(kind));
        // Keeps only the INSERT part with its column list; the literal values and MATCHING clause
        // are appended per record below.
        head.truncate(head.indexOf(QStringLiteral(" VALUES ")));
        for (table.First(); !table.Eof(); table.Next()) {
            QStringList values;
            for (int f = 0; f < table.FieldDefCount(); ++f)
                values << Literal(table, f);
            out << head << " VALUES (" << values.join(QStringLiteral(", ")) << ") MATCHING (ID);\n";
        }
    }
    out << "COMMIT;\n";
}

// One COUNT(*) per table in TableOrder, joined by spaces, such as "12 340 5"; comparing these
// strings checks that two imports wrote the same number of rows into every table.
QString RowCounts(const QString& dbFile) {
    TDatabase db;
    Connect(db, dbFile);
    QStringList counts;
    for (int kind : TJEPackage::TableOrder()) {
        TQuery query(db, db.ReadTransaction(),
                     QStringLiteral("SELECT COUNT(*) FROM %1").arg(TJEPackage::TableName(kind)));
        counts << QString::number(query.ExecScalar().toLongLong());
        query.Close();
    }
    db.Close();
    return counts.join(QLatin1Char(' '));
}

// The peak resident memory of this process so far, in MiB.
double PeakMiB() {
    // VmHWM is Linux's peak resident set size of the process; where the file or the line is
    // missing the result is 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The value is in kB, so "VmHWM:   204800 kB" yields 204800 / 1024 = 200.0 MiB.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Reads the whole file into memory at once; this is the bare-read reference and the minimal
// client's input.
QByteArray ReadBytes(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot open ") + fileName);
    return file.readAll();
}

// The minimal client: walks the package's bytes (no checks beyond the
// bounds, no tables in memory) and sends every record of every table as a
// prepared UPDATE OR INSERT through the client library, in one transaction.
class TMinimalClient {
  public:
    // Attaches at construction, so Run only needs the transaction; bytes must outlive the client,
    // because FBytes keeps a reference to them.
    TMinimalClient(const QString& dbFile, const QByteArray& bytes) : FBytes(bytes) {
        FClient = TFbClient::Load(QStringLiteral("libfbclient.so.2"));
        // The parameter block is a version byte followed by tag, length and value entries.
        QByteArray dpb(1, char(isc_dpb_version1));
        const QByteArray role = "SYSDBA", password = "quillfern";
        dpb.append(char(isc_dpb_utf8_filename)).append(char(0));
        dpb.append(char(isc_dpb_password)).append(char(password.size())).append(password);
        dpb.append(char(isc_dpb_sql_role_name)).append(char(role.size())).append(role);
        // Dialect 3, a one-byte value, matching the dialect passed to isc_dsql_prepare.
        dpb.append(char(isc_dpb_sql_dialect)).append(char(1)).append(char(3));
        const QByteArray name = dbFile.toUtf8();
        FClient->isc_attach_database(FStatus, short(name.size()), name.constData(), &FDb,
                                     short(dpb.size()), dpb.constData());
        Check();
    }
    // Detaches only when the attach succeeded; the transaction is committed or left open by Run.
    ~TMinimalClient() {
        if (FDb)
            FClient->isc_detach_database(FStatus, &FDb);
    }

    void Run() {
        // A concurrency, read-write transaction that waits on lock conflicts.
        static const char tpb[] = {isc_tpb_version3, isc_tpb_concurrency, isc_tpb_write,
                                   isc_tpb_wait};
        // The layout isc_start_multiple expects for each database: its handle, the parameter block
        // length and the block.
        struct {
            isc_db_handle* Database;
            int TpbLength;
            const char* Tpb;
        } block{&FDb, int(sizeof tpb), tpb};
        FClient->isc_start_multiple(FStatus, &FTransaction, 1, &block);
        Check();
        // The package starts with a count of parts; each part is a 32-bit size, a 32-bit word
        // whose low byte is the table kind, and the body.
        const qint32 parts = I32();
        for (qint32 p = 0; p < parts; ++p) {
            const qint32 size = I32();
            const int kind = int(quint32(I32()) & 0xFF);
            // size counts from just after the size word, and the kind word is already read. A size
            // at offset 4 leaves FAt at 8, then 12 after the kind, so end = 12 + size − 4 = 8 +
            // size.
            const qint64 end = FAt + size - 4;
            // Only kinds in this range are table parts; any other part is skipped unread.
            if (kind >= TJEPackage::pkAdmiralties && kind <= TJEPackage::pkNoteRefs)
                SendTable(TJEPackage::TableName(kind).toLatin1());
            // Jumping to end skips unknown parts and realigns after a table, whatever SendTable
            // consumed.
            FAt = end;
        }
        FClient->isc_commit_transaction(FStatus, &FTransaction);
        Check();
    }

  private:
    // An error status vector starts with 1 followed by a non-zero error code; anything else is
    // success.
    void Check() {
        if (FStatus[0] == 1 && FStatus[1])
            Fail(FClient->ErrorText(FStatus));
    }
    // Every read of the package goes through here. It returns a pointer into FBytes and advances
    // FAt, and fails rather than reading past the end or on a negative count.
    const char* Take(qint64 count) {
        if (count < 0 || FAt + count > FBytes.size())
            Fail(QStringLiteral("the package ends early"));
        const char* at = FBytes.constData() + FAt;
        FAt += count;
        return at;
    }
    // All multi-byte numbers in the package are little-endian.
    qint32 I32() { return qFromLittleEndian<qint32>(Take(4)); }

    // A table body is a header of field definitions (number, type, name length, name), a record
    // count, and records of (field number, value) pairs, sent one execute per record.
    void SendTable(const QByteArray& table) {
        Take(4); // body size
        const int fields = quint8(*Take(1));
        QVector<int> types(fields);
        QByteArray columns, marks;
        for (int f = 0; f < fields; ++f) {
            Take(1); // field number
            types[f] = quint8(*Take(1));
            const int length = quint8(*Take(1));
            // Names are quoted as in UpsertStatement; the parameters are positional question marks
            // in field definition order.
            columns += (f ? ",\"" : "\"") + QByteArray(Take(length), length) + '"';
            marks += f ? ",?" : "?";
        }
        const QByteArray sql = "UPDATE OR INSERT INTO " + table + " (" + columns + ") VALUES (" +
                               marks + ") MATCHING (ID)";
        isc_stmt_handle statement = 0;
        FClient->isc_dsql_allocate_statement(FStatus, &FDb, &statement);
        Check();
        // Dialect 3; the prepare runs inside the open transaction.
        FClient->isc_dsql_prepare(FStatus, &FTransaction, &statement, 0, sql.constData(), 3,
                                  nullptr);
        Check();
        // Sized for fields parameters, so sqlvar[f] matches the f-th question mark.
        XSQLDA* in = static_cast<XSQLDA*>(::calloc(1, XSQLDA_LENGTH(fields)));
        in->version = SQLDA_VERSION1;
        in->sqln = short(fields);
        // The server fills in each parameter's type; only its type without the null bit is kept,
        // to choose how booleans are sent.
        FClient->isc_dsql_describe_bind(FStatus, &statement, 1, in);
        Check();
        // One buffer per parameter, large enough for its widest value.
        QVector<QByteArray> data(fields);
        QVector<short> nulls(fields, 0);
        QVector<short> described(fields);
        for (int f = 0; f < fields; ++f) {
            described[f] = short(in->sqlvar[f].sqltype & ~1);
            // The buffer's first two bytes take the length prefix Bind writes for strings.
            data[f] = QByteArray(2 + 4 * 4096 + 16, '\0');
            // Each parameter's data and null indicator point into these vectors, which must not be
            // resized while the statement is used. The indicators stay 0, so no value is sent as
            // NULL.
            in->sqlvar[f].sqldata = data[f].data();
            in->sqlvar[f].sqlind = &nulls[f];
        }
        const qint32 count = I32();
        for (qint32 r = 0; r < count; ++r) {
            for (int f = 0; f < fields; ++f) {
                // Field numbers in records are 1-based and may come in any order; each names the
                // parameter its value binds to.
                const int field = quint8(*Take(1)) - 1;
                if (field < 0 || field >= fields)
                    Fail(QStringLiteral("bad field number"));
                // The type from the file, not the described one, decides how many bytes are read,
                // so the walk stays aligned with the package.
                Bind(in->sqlvar[field], types[field], described[field]);
            }
            // Executes once per record with no output; each record's values overwrite the previous
            // ones in the same buffers.
            FClient->isc_dsql_execute2(FStatus, &FTransaction, &statement, 1, in, nullptr);
            Check();
        }
        FClient->isc_dsql_free_statement(FStatus, &statement, DSQL_drop);
        ::free(in);
    }

    // Copies value into the parameter's buffer and sets the type with the null bit. The indicator
    // stays 0, so the value is sent as not null; the client library converts it to the described
    // type.
    template <typename T> void Put(XSQLVAR& var, short type, T value) {
        std::memcpy(var.sqldata, &value, sizeof value);
        var.sqltype = short(type | 1);
        var.sqllen = short(sizeof value);
        var.sqlscale = 0;
    }

    void Bind(XSQLVAR& var, int type, short described) {
        switch (type) {
        case ftString: {
            // Strings are a 32-bit byte count followed by that many bytes of UTF-16LE units.
            const qint32 size = I32();
            const char* units = Take(size);
            // UTF-16 to UTF-8, plain ASCII copied byte by byte.
            char* out = var.sqldata + 2;
            int length = 0;
            bool ascii = true;
            // A string is treated as ASCII only if every unit has a zero high byte and a low byte
            // below 0x80. Then it is copied one byte per unit: "AB" as 41 00 42 00 becomes 2
            // bytes.
            for (qint32 i = 0; i < size / 2 && ascii; ++i)
                ascii = units[2 * i + 1] == 0 && quint8(units[2 * i]) < 0x80;
            if (ascii) {
                for (qint32 i = 0; i < size / 2; ++i)
                    out[length++] = units[2 * i];
            } else {
                // Any other text goes through Qt's UTF-16 to UTF-8 conversion, which may be longer
                // than the unit count.
                const QByteArray utf8 =
                    QStringView(reinterpret_cast<const char16_t*>(units), size / 2).toUtf8();
                std::memcpy(out, utf8.constData(), size_t(utf8.size()));
                length = int(utf8.size());
            }
            // The result is sent as VARCHAR, with its byte length both in the 2-byte prefix and in
            // sqllen.
            const quint16 prefix = quint16(length);
            std::memcpy(var.sqldata, &prefix, 2);
            var.sqltype = SQL_VARYING | 1;
            var.sqllen = short(length);
            return;
        }
        case ftSmallint:
            // A 16-bit value widened to a 32-bit integer parameter.
            Put(var, SQL_LONG, qint32(qFromLittleEndian<qint16>(Take(2))));
            return;
        case ftInteger:
            Put(var, SQL_LONG, I32());
            return;
        case ftLargeint:
            Put(var, SQL_INT64, qFromLittleEndian<qint64>(Take(8)));
            return;
        case ftBoolean: {
            const bool flag = *Take(1) != 0;
            // A server that describes a BOOLEAN parameter gets a one-byte flag; otherwise the flag
            // is sent as a 64-bit 0 or 1.
            if (described == SQL_BOOLEAN)
                Put(var, SQL_BOOLEAN, char(flag));
            else
                Put(var, SQL_INT64, qint64(flag));
            return;
        }
        case ftFloat:
            // The 10-byte extended value is converted to double, the precision the parameter
            // carries.
            Put(var, SQL_DOUBLE, TExtended::FromBytes(Take(10)).ToDouble());
            return;
        case ftDate: {
            // Days since 30 December 1899 to days since 17 November 1858.
            const double days = std::bit_cast<double>(qFromLittleEndian<quint64>(Take(8)));
            // The fraction, the time of day, is dropped. A stored 45000.5 becomes 45000 + 15018 =
            // 60018 in the server's day count.
            Put(var, SQL_TYPE_DATE, ISC_DATE(std::trunc(days)) + 15018);
            return;
        }
        case ftMemo: {
            const qint32 size = I32();
            // Memo bytes are Windows-1251 and are re-encoded to UTF-8 before storage.
            const QByteArray text =
                TWin1251Codec::Decode(QByteArrayView(Take(size), size)).toUtf8();
            isc_blob_handle blob = 0;
            ISC_QUAD id{};
            FClient->isc_create_blob2(FStatus, &FDb, &FTransaction, &blob, &id, 0, nullptr);
            Check();
            // Empty text still creates and closes an empty blob, so the column gets a blob id
            // rather than NULL.
            if (!text.isEmpty())
                FClient->isc_put_segment(FStatus, &blob, ushort(text.size()), text.constData());
            Check();
            FClient->isc_close_blob(FStatus, &blob);
            Check();
            // The parameter carries only the blob's id; the blob itself was already written in
            // this transaction.
            Put(var, SQL_BLOB, id);
            return;
        }
        // Only the types handled above occur in package tables; any other type ends the run.
        default:
            Fail(QStringLiteral("field type %1 is not in the package tables").arg(type));
        }
    }

    // Loaded in the constructor from the client library file name; all calls go through it.
    std::shared_ptr<TFbClient> FClient;
    // Shared by every call; Check reads the last call's result from it.
    ISC_STATUS_ARRAY FStatus{};
    isc_db_handle FDb = 0;
    isc_tr_handle FTransaction = 0;
    // Refers to the caller's array, with no copy.
    const QByteArray& FBytes;
    // Read position in FBytes, advanced by Take and set by Run when it skips to a part's end.
    qint64 FAt = 0;
};

// The work of one child process; prints "RESULT seconds peak-MiB".
int RunChild(const QString& what, const QString& packageFile, const QString& dbFile) {
    // Each child runs exactly one measurement: read, load, import or client.
    double seconds = 0;
    if (what == QLatin1String("read")) {
        seconds = Seconds([&] { ReadBytes(packageFile); });
    } else if (what == QLatin1String("load")) {
        TJEPackage package;
        seconds = Seconds([&] { package.LoadFromFile(packageFile); });
    } else if (what == QLatin1String("import")) {
        TDatabase db;
        Connect(db, dbFile);
        // The package is given the connection so ImportToDataBase writes into dbFile.
        TJEPackage package(&db);
        seconds = Seconds([&] {
            package.LoadFromFile(packageFile);
            package.ImportToDataBase();
        });
        package.SetDataBase(nullptr);
        // The package is detached from db first, so closing db leaves it with no connection.
        db.Close();
    } else if (what == QLatin1String("client")) {
        QByteArray bytes;
        TMinimalClient* client = nullptr;
        // Timing includes reading the file, attaching and the whole run, like the import's
        // LoadFromFile. Deleting, and so detaching, comes after the timer.
        seconds = Seconds([&] {
            bytes = ReadBytes(packageFile);
            client = new TMinimalClient(dbFile, bytes);
            client->Run();
        });
        delete client;
    } else {
        Fail(QStringLiteral("unknown child ") + what);
    }
    // The parent reads this line from stdout; the peak is taken after the work, so it covers all
    // of it.
    std::printf("RESULT %.6f %.3f\n", seconds, PeakMiB());
    return 0;
}

// One child's figures, in the order printed on its RESULT line.
struct TChildResult {
    double Seconds = 0;
    double PeakMiB = 0;
};

// Starts this same program with --child so the measurement has its own process and memory peak;
// blocks until it exits.
TChildResult Child(const QString& what, const QString& packageFile, const QString& dbFile) {
    QProcess child;
    // The child's stderr passes straight through, so its error message shows up here; stdout is
    // captured for the RESULT line.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), what, packageFile, dbFile});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0)
        Fail(QStringLiteral("the child \"%1\" failed").arg(what));
    // The first RESULT line counts; missing fields parse as 0.
    for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
        if (line.startsWith("RESULT ")) {
            const QList<QByteArray> parts = line.split(' ');
            return {parts.value(1).toDouble(), parts.value(2).toDouble()};
        }
    Fail(QStringLiteral("the child \"%1\" gave no result").arg(what));
    return {};
}

// Formats each value with the printf format and joins them with spaces, to show every run next to
// the median.
QString List(const QVector<double>& values, const char* format) {
    QStringList items;
    for (double v : values)
        items << QString::asprintf(format, v);
    return items.join(QStringLiteral(" "));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    try {
        // The child mode is checked before any option parsing; a child reports its failure on
        // stderr and exits with 1, which Child turns into a failure.
        if (arguments.value(0) == QLatin1String("--child"))
            return RunChild(arguments.value(1), arguments.value(2), arguments.value(3));
    } catch (...) {
        std::fprintf(stderr, "%s\n",
                     qPrintable(TExceptionInfo(std::current_exception()).Message()));
        return 1;
    }
    QString packageFile, emptyDatabase;
    // Unknown options, a second file name or --db/--repeats without a value print the usage and
    // exit with 2. A --repeats value that isn't a positive number gives 1.
    int repeats = kRepeats;
    bool more = false;
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--db") && i + 1 < arguments.size())
            emptyDatabase = arguments.at(++i);
        else if (arguments.at(i) == QLatin1String("--repeats") && i + 1 < arguments.size())
            repeats = qMax(1, arguments.at(++i).toInt());
        else if (arguments.at(i) == QLatin1String("--more"))
            more = true;
        else if (!arguments.at(i).startsWith(QLatin1String("--")) && packageFile.isEmpty())
            packageFile = arguments.at(i);
        else {
            std::fprintf(stderr, "Usage: bench_package [FILE] [--db EMPTY_DATABASE] "
                                 "[--repeats N] [--more]\n");
            return 2;
        }
    }
    try {
        QTemporaryDir dir;
        // Without FILE the package is generated into the temporary folder, so it is deleted at
        // exit; the time to make it is printed and not part of any figure.
        if (packageFile.isEmpty()) {
            packageFile = dir.filePath(QStringLiteral("ten-years.jep"));
            const double made = Seconds([&] {
                TJEPackage package;
                TPackageGenerator(TPackageGenerator::TOptions()).Fill(package);
                package.SaveToFile(packageFile);
            });
            std::printf("generated %s in %.1f s (generator defaults)\n", qPrintable(packageFile),
                        made);
        }
        const qint64 size = QFileInfo(packageFile).size();
        // This in-process copy is used for the table counts and, with --more, for the SQL-layer
        // and script runs.
        TJEPackage package;
        package.LoadFromFile(packageFile);
        const qint64 rows = package.TotalRecordCount();
        std::printf("package: %s bytes (%.1f MB), %s rows\n", qPrintable(Thousands(size)),
                    size / 1048576.0, qPrintable(Thousands(rows)));
        for (int kind : TJEPackage::TableOrder())
            std::printf("  %-11s %s\n", qPrintable(TJEPackage::TableName(kind)),
                        qPrintable(Thousands(package.Table(kind).RecordCount())));
        // A supplied empty database is only copied, never written to.
        if (emptyDatabase.isEmpty())
            emptyDatabase = MakeEmptyDatabase(dir);

        // Alternating child processes: reference, subject, reference, ...
        QVector<double> read, load, readPeak, loadPeak, client, import, clientPeak, importPeak;
        QString clientDb, importDb;
        // Each round runs read, load, client, import, so both pairs share the same conditions.
        // Fresh copies of the empty database make every import start empty.
        for (int r = 0; r < repeats; ++r) {
            const TChildResult bare = Child(QStringLiteral("read"), packageFile, QString());
            const TChildResult loaded = Child(QStringLiteral("load"), packageFile, QString());
            read << bare.Seconds;
            readPeak << bare.PeakMiB;
            load << loaded.Seconds;
            loadPeak << loaded.PeakMiB;
            clientDb = CopyOf(emptyDatabase, dir, QStringLiteral("client.fdb"));
            importDb = CopyOf(emptyDatabase, dir, QStringLiteral("package.fdb"));
            const TChildResult sent = Child(QStringLiteral("client"), packageFile, clientDb);
            const TChildResult imported = Child(QStringLiteral("import"), packageFile, importDb);
            client << sent.Seconds;
            clientPeak << sent.PeakMiB;
            import << imported.Seconds;
            importPeak << imported.PeakMiB;
        }
        // Only the last round's databases are compared; the import's counts are printed, and the
        // client must match them.
        const QString counts = RowCounts(importDb);
        if (RowCounts(clientDb) != counts)
            Fail(QStringLiteral("the imports differ: %1 / %2").arg(counts, RowCounts(clientDb)));

        std::printf("load, %d alternating runs each, median (runs):\n", repeats);
        std::printf("  read raw bytes (reference)   %8.3f s  (%s)  peak %.1f MiB\n",
                    TBenchFigures::Median(read), qPrintable(List(read, "%.3f")),
                    TBenchFigures::Median(readPeak));
        // The ratio is load median over read median, so 4.00 means loading takes four times a bare
        // read.
        std::printf("  TJEPackage::LoadFromFile     %8.3f s  (%s)  peak %.1f MiB   ratio %.2f\n",
                    TBenchFigures::Median(load), qPrintable(List(load, "%.3f")),
                    TBenchFigures::Median(loadPeak),
                    TBenchFigures::Median(load) / TBenchFigures::Median(read));
        std::printf("import into an empty database, reading the file included "
                    "(rows per table: %s):\n",
                    qPrintable(counts));
        std::printf("  minimal client (reference)   %8.2f s  (%s)  peak %.1f MiB (%s)\n",
                    TBenchFigures::Median(client), qPrintable(List(client, "%.2f")),
                    TBenchFigures::Median(clientPeak), qPrintable(List(clientPeak, "%.1f")));
        std::printf("  TJEPackage import            %8.2f s  (%s)  peak %.1f MiB (%s)\n",
                    TBenchFigures::Median(import), qPrintable(List(import, "%.2f")),
                    TBenchFigures::Median(importPeak), qPrintable(List(importPeak, "%.1f")));
        // One FIGURE line per comparison: the subject's median, the reference's median and the
        // last argument as the target column.
        TBenchFigures::Print("package load into memory", TBenchFigures::Median(load),
                             "bare read of the bytes", TBenchFigures::Median(read), "3");
        TBenchFigures::Print("package load, peak memory MiB", TBenchFigures::Median(loadPeak),
                             "bare read of the bytes", TBenchFigures::Median(readPeak), "-");
        TBenchFigures::Print("package import, time", TBenchFigures::Median(import),
                             "minimal prepared-upsert client", TBenchFigures::Median(client),
                             "1.1");
        TBenchFigures::Print("package import, peak memory MiB", TBenchFigures::Median(importPeak),
                             "minimal prepared-upsert client", TBenchFigures::Median(clientPeak),
                             "2");

        // These runs happen in this process, once each, without repeats, and no peak memory is
        // reported for them.
        if (more) {
            const QString layerDb = CopyOf(emptyDatabase, dir, QStringLiteral("sql-layer.fdb"));
            const QString isqlDb = CopyOf(emptyDatabase, dir, QStringLiteral("isql.fdb"));
            const QString script = dir.filePath(QStringLiteral("upsert.sql"));
            // The script is written before any timing, so the isql figure covers only running it.
            WriteIsqlScript(script, isqlDb, package);
            double layer = 0;
            {
                TDatabase db;
                Connect(db, layerDb);
                // Only the import is timed, not the connection.
                layer = Seconds([&] { ImportThroughSqlLayer(db, package); });
                db.Close();
            }
            const double isql = Seconds([&] { RunIsql(script); });
            // Both extra imports must give the same row counts as the package import.
            if (RowCounts(layerDb) != counts || RowCounts(isqlDb) != counts)
                Fail(QStringLiteral("the imports differ: %1 / %2 / %3")
                         .arg(counts, RowCounts(layerDb), RowCounts(isqlDb)));
            std::printf("  same statements, SQL layer, package in memory  %8.2f s\n", layer);
            std::printf("  isql-fb script, literal values                 %8.2f s\n", isql);
        }
        return 0;
    } catch (...) {
        std::fprintf(stderr, "%s\n",
                     qPrintable(TExceptionInfo(std::current_exception()).Message()));
        return 1;
    }
}
