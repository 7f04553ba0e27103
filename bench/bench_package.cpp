// bench_package: times reading and importing a large NtM package, each next
// to a reference measured in the same run.
//
//   bench_package [FILE] [--db EMPTY_DATABASE]
//
// Without FILE the ten-year package of the generator's defaults is written
// to a temporary folder first. The empty database is copied once for every
// import; without --db it is made from db/schema.sql with isql-fb.
//
// Figures:
//   - reading the file's raw bytes (reference) and TJEPackage::LoadFromFile;
//   - TJEPackage::ImportToDataBase into an empty database, against
//     (a) the same UPDATE OR INSERT statements, prepared once per table and
//         run row by row through the SQL layer in one transaction, and
//     (b) isql-fb running a script of the same statements with literal
//         values in one transaction.
#include "TPackageGenerator.h"

#include "diag/TExceptionInfo.h"
#include "exchange/TJEPackage.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"
#include "platform/sql/TTransaction.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>

namespace {

constexpr int kRepeats = 3; // the file readings are repeated; the best time counts

double Seconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

double Best(int repeats, const std::function<void()>& work) {
    double best = 1e300;
    for (int i = 0; i < repeats; ++i)
        best = std::min(best, Seconds(work));
    return best;
}

QString Thousands(qint64 value) {
    return QLocale(QLocale::English).toString(value);
}

void Fail(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

// Runs isql-fb on a script file; fails with its messages.
void RunIsql(const QString& scriptFile) {
    QProcess isql;
    isql.start(QStringLiteral(VENDRA_ISQL),
               {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-i"), scriptFile});
    if (!isql.waitForFinished(-1) || isql.exitStatus() != QProcess::NormalExit ||
        isql.exitCode() != 0)
        Fail(QStringLiteral("isql-fb failed: ") + QString::fromUtf8(isql.readAllStandardError()) +
             QString::fromUtf8(isql.readAllStandardOutput()));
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
    const QString file = dir.filePath(QStringLiteral("empty.fdb"));
    const QString script = dir.filePath(QStringLiteral("create.sql"));
    WriteText(
        script,
        QStringLiteral("CREATE DATABASE '%1' DEFAULT CHARACTER SET UTF8;\nINPUT '%2';\nCOMMIT;\n")
            .arg(file, QStringLiteral(VENDRA_SCHEMA_FILE)));
    RunIsql(script);
    return file;
}

QString CopyOf(const QString& source, const QTemporaryDir& dir, const QString& name) {
    const QString file = dir.filePath(name);
    QFile::remove(file);
    if (!QFile::copy(source, file))
        Fail(QStringLiteral("cannot copy %1 to %2").arg(source, file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    return file;
}

void Connect(TDatabase& db, const QString& file) {
    db.DBName = file;
    db.RoleName = QStringLiteral("SYSDBA");
    db.Password = QStringLiteral("quillfern");
    db.Open();
}

QString UpsertStatement(const TMemTable& table, const QString& tableName) {
    QStringList columns, params;
    for (int f = 0; f < table.FieldDefCount(); ++f) {
        columns << QLatin1Char('"') + table.FieldDef(f).Name + QLatin1Char('"');
        params << QLatin1Char(':') + table.FieldDef(f).Name;
    }
    return QStringLiteral("UPDATE OR INSERT INTO %1 (%2) VALUES (%3) MATCHING (ID)")
        .arg(tableName, columns.join(QLatin1Char(',')), params.join(QStringLiteral(", ")));
}

bool IsMemo(const TMemFieldDef& def) {
    return def.DataType == ftMemo || def.DataType == ftFmtMemo;
}

// Reference (a): the statements through the SQL layer, without the package.
void ImportThroughSqlLayer(TDatabase& db, TJEPackage& package) {
    TTransaction& transaction = db.WriteTransaction();
    transaction.StartTransaction();
    TQuery query(db, transaction);
    for (int kind : TJEPackage::TableOrder()) {
        TMemDataSet& table = package.Table(kind);
        query.SetSQL(UpsertStatement(table, TJEPackage::TableName(kind)));
        query.Prepare();
        for (table.First(); !table.Eof(); table.Next()) {
            for (int f = 0; f < table.FieldDefCount(); ++f) {
                const TMemFieldDef& def = table.FieldDef(f);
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
    const TMemFieldDef& def = table.FieldDef(field);
    const QVariant value = table.Value(field);
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    if (IsMemo(def) || value.typeId() == QMetaType::QString) {
        QString text = IsMemo(def) ? table.AsString(def.Name) : value.toString();
        return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) +
               QLatin1Char('\'');
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'e', 17);
    case QMetaType::QDate:
        return QStringLiteral("DATE '%1'").arg(value.toDate().toString(Qt::ISODate));
    default:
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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    QString packageFile, emptyDatabase;
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--db") && i + 1 < arguments.size())
            emptyDatabase = arguments.at(++i);
        else if (!arguments.at(i).startsWith(QLatin1String("--")) && packageFile.isEmpty())
            packageFile = arguments.at(i);
        else {
            std::fprintf(stderr, "Usage: bench_package [FILE] [--db EMPTY_DATABASE]\n");
            return 2;
        }
    }
    try {
        QTemporaryDir dir;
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

        // Loading: the bare read of the bytes, then the package reader.
        QByteArray bytes;
        const auto readRaw = [&] {
            QFile file(packageFile);
            if (!file.open(QIODevice::ReadOnly))
                Fail(QStringLiteral("cannot open ") + packageFile);
            bytes = file.readAll();
        };
        readRaw(); // the file in the page cache for both measurements
        const double rawRead = Best(kRepeats, readRaw);
        TJEPackage package;
        const double load = Best(kRepeats, [&] { package.LoadFromFile(packageFile); });
        const qint64 rows = package.TotalRecordCount();
        std::printf("package: %s bytes (%.1f MB), %s rows\n", qPrintable(Thousands(size)),
                    size / 1048576.0, qPrintable(Thousands(rows)));
        for (int kind : TJEPackage::TableOrder())
            std::printf("  %-11s %s\n", qPrintable(TJEPackage::TableName(kind)),
                        qPrintable(Thousands(package.Table(kind).RecordCount())));
        std::printf("load, best of %d:\n", kRepeats);
        std::printf("  read raw bytes (reference)   %8.3f s\n", rawRead);
        std::printf("  TJEPackage::LoadFromFile     %8.3f s   ratio %.1f   %s rows/s\n", load,
                    load / rawRead, qPrintable(Thousands(qint64(rows / load))));

        // Importing: every run on its own copy of the empty database.
        if (emptyDatabase.isEmpty())
            emptyDatabase = MakeEmptyDatabase(dir);
        const QString packageDb = CopyOf(emptyDatabase, dir, QStringLiteral("package.fdb"));
        const QString layerDb = CopyOf(emptyDatabase, dir, QStringLiteral("sql-layer.fdb"));
        const QString isqlDb = CopyOf(emptyDatabase, dir, QStringLiteral("isql.fdb"));
        const QString script = dir.filePath(QStringLiteral("upsert.sql"));
        WriteIsqlScript(script, isqlDb, package);

        double import = 0, layer = 0, isql = 0;
        {
            TDatabase db;
            Connect(db, packageDb);
            package.SetDataBase(&db);
            import = Seconds([&] { package.ImportToDataBase();
        });
        package.SetDataBase(nullptr);
        db.Close();
    }
    {
        TDatabase db;
        Connect(db, layerDb);
        layer = Seconds([&] { ImportThroughSqlLayer(db, package); });
        db.Close();
    }
    isql = Seconds([&] { RunIsql(script); });

    const QString counts = RowCounts(packageDb);
    if (RowCounts(layerDb) != counts || RowCounts(isqlDb) != counts)
        Fail(QStringLiteral("the imports differ: %1 / %2 / %3")
                 .arg(counts, RowCounts(layerDb), RowCounts(isqlDb)));
    std::printf("import into an empty database (rows per table: %s):\n", qPrintable(counts));
    std::printf("  TJEPackage::ImportToDataBase                %8.2f s   %s rows/s\n", import,
                qPrintable(Thousands(qint64(rows / import))));
    std::printf("  reference: prepared statements, SQL layer   %8.2f s   %s rows/s   ratio %.2f\n",
                layer, qPrintable(Thousands(qint64(rows / layer))), import / layer);
    std::printf("  reference: isql-fb script, literal values   %8.2f s   %s rows/s   ratio %.2f\n",
                isql, qPrintable(Thousands(qint64(rows / isql))), import / isql);
    return 0;
}
catch (...) {
    std::fprintf(stderr, "%s\n", qPrintable(TExceptionInfo(std::current_exception()).Message()));
    return 1;
}
}
