/*
 * Builds a template database once per test program by feeding a script to isql-fb, then gives each
 * TTestDatabase its own copy of that file in a private temporary folder. A connection to the copy
 * is opened only on the first call to Database() and closed when the object is destroyed.
 */
#include "TTestDatabase.h"

#include "platform/sql/TDatabase.h"
#include "platform/sql/TEngineLockFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <stdexcept>

namespace {

QString BuildTemplate() {
    // Static, so the template file lives until the program exits and is removed with its folder
    // then.
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("template.fdb"));
    const QString script = QStringLiteral("CREATE DATABASE '%1' DEFAULT CHARACTER SET UTF8;\n"
                                          "INPUT '%2';\nCOMMIT;\n")
                               .arg(file, QStringLiteral(VENDRA_SCHEMA_FILE));
    // isql-fb runs the engine in its own process, with the lock folder the
    // program would use.
    TEngineLockFolder::UseUserFolder();
    QProcess isql;
    isql.start(QStringLiteral(VENDRA_ISQL), {QStringLiteral("-q"), QStringLiteral("-b")});
    isql.write(script.toUtf8());
    isql.closeWriteChannel();
    isql.waitForFinished(120000);
    const QByteArray errors = isql.readAllStandardError();
    // A run counts as failed on a nonzero exit code, any text on standard error, or a missing
    // file.
    if (isql.exitCode() != 0 || !errors.isEmpty() || !QFile::exists(file))
        throw std::runtime_error("template database not built: " + errors.toStdString() +
                                 isql.readAllStandardOutput().toStdString());
    return file;
}

} // namespace

QString TTestDatabase::TemplateFile() {
    // Built on first use; if BuildTemplate throws, the next call tries again.
    static const QString file = BuildTemplate();
    return file;
}

TTestDatabase::TTestDatabase() {
    FFileName = FDir.filePath(QStringLiteral("database.fdb"));
    if (!QFile::copy(TemplateFile(), FFileName))
        throw std::runtime_error("cannot copy the template database");
    // Makes the copy readable and writable by its owner.
    QFile::setPermissions(FFileName, QFile::ReadOwner | QFile::WriteOwner);
}

TTestDatabase::~TTestDatabase() {
    if (FDatabase)
        FDatabase->Close();
}

TDatabase& TTestDatabase::Database() {
    // Only the first call opens a connection; later calls return the same one.
    if (!FDatabase) {
        FDatabase = std::make_unique<TDatabase>();
        FDatabase->DBName = FFileName;
        FDatabase->RoleName = QStringLiteral("SYSDBA");
        FDatabase->Password = QStringLiteral("quillfern");
        FDatabase->Open();
    }
    return *FDatabase;
}
