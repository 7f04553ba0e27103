#include "db/TDatabaseBackup.h"

#include "base/EError.h"
#include "base/TException.h"
#include "platform/os/TBusyIndicator.h"
#include "platform/os/TProgramFolder.h"
#include "platform/sql/TDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/file.h>

namespace {

constexpr qint64 kCopyChunk = 1 << 20;

// Opens a file and takes an exclusive lock on it, so that nobody else uses
// the file while it is copied.
void OpenExclusive(QFile& file, QIODevice::OpenMode mode, const QString& errorClass,
                   const QString& verb) {
    if (!file.open(mode))
        throw EError(QStringLiteral("Cannot %1 file \"%2\". %3")
                         .arg(verb, file.fileName(), file.errorString()),
                     errorClass);
    if (::flock(file.handle(), LOCK_EX | LOCK_NB) != 0)
        throw EError(
            QStringLiteral("Cannot %1 file \"%2\". The process cannot access the file because "
                           "it is being used by another process")
                .arg(verb, file.fileName()),
            errorClass);
}

} // namespace

TDatabaseBackup::TDatabaseBackup(TDatabase& database, const QString& programFolder,
                                 TBusyIndicator* busy)
    : FDatabase(database), FProgramFolder(programFolder), FBusy(busy) {}

void TDatabaseBackup::CopyDataBaseFile(const QString& source, const QString& target,
                                       const QString& caption) {
    QFile in(source);
    OpenExclusive(in, QIODevice::ReadOnly, QStringLiteral("EFOpenError"), QStringLiteral("open"));
    QFile out(target);
    OpenExclusive(out, QIODevice::WriteOnly | QIODevice::Truncate, QStringLiteral("EFCreateError"),
                  QStringLiteral("create"));
    TBusyScope busy(FBusy, caption);
    const qint64 total = in.size();
    qint64 done = 0;
    QByteArray chunk;
    while (!(chunk = in.read(kCopyChunk)).isEmpty()) {
        if (out.write(chunk) != chunk.size())
            throw EError(
                QStringLiteral("Write error on file \"%1\". %2").arg(target, out.errorString()),
                QStringLiteral("EWriteError"));
        done += chunk.size();
        busy.Progress(done, total);
    }
    if (in.error() != QFile::NoError)
        throw EError(QStringLiteral("Read error on file \"%1\". %2").arg(source, in.errorString()),
                     QStringLiteral("EReadError"));
    if (!out.flush())
        throw EError(
            QStringLiteral("Write error on file \"%1\". %2").arg(target, out.errorString()),
            QStringLiteral("EWriteError"));
}

bool TDatabaseBackup::IsBackupOfToday(const QString& fileName, const QDate& today) {
    const QFileInfo info(fileName);
    return info.exists() && info.lastModified().toLocalTime().date() == today;
}

void TDatabaseBackup::EnsureClosedAndPresent() {
    if (FDatabase.Connected())
        throw TException(QStringLiteral("Connection steal enabled! Backup can not be created!"));
    if (!QFileInfo::exists(FDatabase.DBName))
        throw TException(QStringLiteral("Database file not found!"));
}

void TDatabaseBackup::DailyBackup(const QDate& today) {
    if (!FDatabase.Connected())
        FDatabase.Open();
    FDatabase.Close();
    EnsureClosedAndPresent();
    if (!IsBackupOfToday(DailyBackupFile(), today))
        CopyDataBaseFile(FDatabase.DBName, DailyBackupFile(),
                         QStringLiteral("Daily autobackup database"));
}

void TDatabaseBackup::CopyClosedDatabase(const QString& fileName) {
    EnsureClosedAndPresent();
    CopyDataBaseFile(FDatabase.DBName, fileName, QStringLiteral("Backup database"));
}

// An older safety copy is kept under the first free name "database.tmp.N"
// rather than lost.
QString TDatabaseBackup::KeepPreviousSafetyCopy(const QString& safetyCopy) {
    if (!QFileInfo::exists(safetyCopy))
        return QString();
    QString kept;
    for (int n = 1; QFileInfo::exists(kept = safetyCopy + QLatin1Char('.') + QString::number(n));
         ++n) {
    }
    if (!QFile::rename(safetyCopy, kept))
        throw TException::CreateFmt(
            QStringLiteral("Previous safety copy %s can not be renamed to %s!"),
            {safetyCopy, kept});
    return kept;
}

QString TDatabaseBackup::Restore(const QString& chosenFile) {
    const QString dbFile = TProgramFolder::Complete(FDatabase.DBName, FProgramFolder);
    if (!QFileInfo::exists(dbFile))
        throw TException::CreateFmt(QStringLiteral("Database file %s not found!"), {dbFile});
    const QString safetyCopy = QFileInfo(dbFile).absolutePath() + QStringLiteral("/database.tmp");
    // Choosing the earlier safety copy itself means its content, which moves
    // to its kept name before the database file takes the name "database.tmp".
    const bool chosenIsSafetyCopy =
        QFileInfo::exists(safetyCopy) &&
        QFileInfo(chosenFile).canonicalFilePath() == QFileInfo(safetyCopy).canonicalFilePath();
    const QString kept = KeepPreviousSafetyCopy(safetyCopy);
    const QString source = chosenIsSafetyCopy ? kept : chosenFile;
    if (!QFile::rename(dbFile, safetyCopy))
        throw TException::CreateFmt(QStringLiteral("Database file %s can not be renamed to %s!"),
                                    {dbFile, safetyCopy});
    try {
        CopyDataBaseFile(source, dbFile, QStringLiteral("Restore database..."));
    } catch (...) {
        QFile::remove(dbFile);
        if (QFile::rename(safetyCopy, dbFile))
            throw TException::CreateFmt(
                QStringLiteral(
                    "Database restore failed! The previous database file %s is put back."),
                {dbFile});
        throw TException::CreateFmt(
            QStringLiteral("Database restore failed! The previous database file remains as %s."),
            {safetyCopy});
    }
    return dbFile;
}

QString TDatabaseBackup::DefaultBackupName(const QDate& today) {
    return QStringLiteral("backup %1%2")
        .arg(today.toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral(".fbk"));
}

QString TDatabaseBackup::WithBackupExtension(const QString& fileName) {
    if (QFileInfo(fileName).suffix().toLower() == QStringLiteral("fbk") &&
        fileName.toLower().endsWith(QStringLiteral(".fbk")))
        return fileName;
    return fileName + QStringLiteral(".fbk");
}
