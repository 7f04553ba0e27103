#include "db/TDatabaseBackup.h"

#include "base/EError.h"
#include "base/TException.h"
#include "platform/os/TAtomicFile.h"
#include "platform/os/TBusyIndicator.h"
#include "platform/os/TDatabaseFile.h"
#include "platform/os/TProgramFolder.h"
#include "platform/os/TRegularFile.h"
#include "platform/sql/TBackupService.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TDatabaseName.h"
#include "platform/sql/TQuery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kCopyChunk = 1 << 20;

// The tables of the program's database; a copy is taken for one when each
// of them reads whole.
const QStringList kTables = {"ADMIRALTIES", "FOLIOS",    "CHARTS",      "EDITIONS",       "ISSUES",
                             "NOTES",       "NOTE_REFS", "COLLECTIONS", "COLLECTION_REFS"};

// Opens a file and takes an exclusive lock on it. The engine holds the same
// lock on a database file while any program is connected to it, so the lock
// proves that nobody uses the file, and keeps anybody from opening it while
// it is copied or replaced.
void OpenExclusive(QFile& file, const QString& errorClass, const QString& verb) {
    if (!file.open(QIODevice::ReadOnly))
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

// Two names of one file (the same name, a link, a symbolic link).
bool SameFile(const QString& a, const QString& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

void Copy(QFile& in, QIODevice& out, TBusyScope& busy) {
    const qint64 total = in.size();
    qint64 done = 0;
    in.seek(0);
    QByteArray chunk;
    while (!(chunk = in.read(kCopyChunk)).isEmpty()) {
        TAtomicFile::WriteAll(out, chunk);
        done += chunk.size();
        busy.Progress(done, total);
    }
    if (in.error() != QFile::NoError)
        throw EError(
            QStringLiteral("Read error on file \"%1\". %2").arg(in.fileName(), in.errorString()),
            QStringLiteral("EReadError"));
}

} // namespace

TDatabaseBackup::TDatabaseBackup(TDatabase& database, const QString& programFolder,
                                 TBusyIndicator* busy)
    : FDatabase(database), FProgramFolder(programFolder), FBusy(busy) {}

// The copy is written whole beside the target and renamed over it, so a
// failure or a killed process leaves the previous target as it was.
void TDatabaseBackup::CopyDataBaseFile(const QString& source, const QString& target,
                                       const QString& caption) {
    // A pipe would hold the copy at its opening and a device never end it.
    TRegularFile::Check(source);
    QFile in(source);
    OpenExclusive(in, QStringLiteral("EFOpenError"), QStringLiteral("open"));
    TBusyScope busy(FBusy, caption);
    TAtomicFile::TOptions options;
    options.ReplaceDatabaseFile = true;
    TAtomicFile::Save(
        target, [&](QIODevice& out) { Copy(in, out, busy); }, options);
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

// A copy never goes onto the database file itself, nor a backup onto the
// daily copy: either would destroy the one good copy while making another.
void TDatabaseBackup::RefuseLiveTarget(const QString& target, bool dailyCopy) const {
    if (SameFile(target, FDatabase.DBName))
        throw TException::CreateFmt(
            QStringLiteral("The copy can not be written over the database file %s itself!"),
            {FDatabase.DBName});
    if (!dailyCopy && SameFile(target, DailyBackupFile()))
        throw TException::CreateFmt(
            QStringLiteral("The copy can not be written over the daily copy %s!"),
            {DailyBackupFile()});
}

// As with a file: the service would write the backup over the database or
// the daily copy. Names on the server are compared as written.
void TDatabaseBackup::RefuseLiveServerTarget(const QString& target) const {
    const QString database = TDatabaseName(FDatabase.DBName).Path();
    if (QDir::cleanPath(target) == QDir::cleanPath(database))
        throw TException::CreateFmt(
            QStringLiteral("The copy can not be written over the database file %s itself!"),
            {database});
    if (QDir::cleanPath(target) == QDir::cleanPath(DailyServerBackupFile()))
        throw TException::CreateFmt(
            QStringLiteral("The copy can not be written over the daily copy %s!"),
            {DailyServerBackupFile()});
}

bool TDatabaseBackup::IsOnServer() const {
    return TDatabaseName(FDatabase.DBName).IsRemote();
}

QString TDatabaseBackup::DailyServerBackupFile() const {
    return TDatabaseName(FDatabase.DBName).Folder() + QStringLiteral("default.backup.fbk");
}

// The service's lines are shown under the caption as they arrive and kept.
void TDatabaseBackup::ServerBackup(const QString& serverFile, const QString& caption) {
    TBusyScope busy(FBusy, caption);
    FServiceLines = TBackupService(FDatabase).Backup(serverFile, [&](const QString& line) {
        if (FBusy)
            FBusy->Show(caption + QStringLiteral(": ") + line);
    });
}

// The server's file can not be dated from here; a stamp in the program
// folder keeps this workstation to one daily copy a day.
void TDatabaseBackup::DailyServerBackup(const QDate& today) {
    if (IsBackupOfToday(DailyServerBackupStamp(), today))
        return;
    ServerBackup(DailyServerBackupFile(),
                 QStringLiteral("Daily autobackup database through the server's backup service"));
    TAtomicFile::Save(DailyServerBackupStamp(), [&](QIODevice& out) {
        TAtomicFile::WriteAll(out, (FDatabase.DBName + QLatin1Char('\n')).toUtf8());
    });
}

void TDatabaseBackup::DailyBackup(const QDate& today) {
    if (!FDatabase.Connected())
        FDatabase.Open();
    FDatabase.Close();
    if (IsOnServer()) {
        DailyServerBackup(today);
        return;
    }
    EnsureClosedAndPresent();
    RefuseLiveTarget(DailyBackupFile(), true);
    if (!IsBackupOfToday(DailyBackupFile(), today))
        CopyDataBaseFile(FDatabase.DBName, DailyBackupFile(),
                         QStringLiteral("Daily autobackup database"));
}

void TDatabaseBackup::CopyClosedDatabase(const QString& fileName) {
    if (IsOnServer()) {
        if (FDatabase.Connected())
            throw TException(
                QStringLiteral("Connection steal enabled! Backup can not be created!"));
        RefuseLiveServerTarget(fileName);
        ServerBackup(fileName,
                     QStringLiteral("Backup database through the server's backup service"));
        return;
    }
    EnsureClosedAndPresent();
    RefuseLiveTarget(fileName, false);
    CopyDataBaseFile(FDatabase.DBName, fileName, QStringLiteral("Backup database"));
}

QString TDatabaseBackup::ServerSafetyBackupFile() const {
    return TDatabaseName(FDatabase.DBName).Folder() + QStringLiteral("database.tmp.fbk");
}

// The engine's restore replaces the database in place, and a restore that
// fails half-way leaves no usable database: a file that is not a backup
// drops the database before the engine finds out, and a cut-off backup ends
// without an error, the database left shut down. The database is therefore
// first kept as "database.tmp.fbk" beside it on the server (unless that is
// the very backup being restored), a failure of that backup refuses the
// restore, and a restore that leaves the database missing or shut down puts
// it back from there.
QString TDatabaseBackup::RestoreOnServer(const QString& chosenFile) {
    if (FDatabase.Connected())
        throw TException(QStringLiteral("Connection steal enabled! Backup can not be created!"));
    const bool kept = chosenFile != ServerSafetyBackupFile();
    if (kept)
        ServerBackup(ServerSafetyBackupFile(),
                     QStringLiteral("Keep the database through the server's backup service"));
    try {
        ServerRestore(chosenFile,
                      QStringLiteral("Restore database through the server's restore service"));
    } catch (...) {
        if (ServerDatabaseOnline())
            throw; // refused before anything was replaced
        PutBackAfterFailedRestore(chosenFile, kept);
    }
    if (!ServerDatabaseOnline())
        PutBackAfterFailedRestore(chosenFile, kept);
    return FDatabase.DBName;
}

void TDatabaseBackup::ServerRestore(const QString& serverFile, const QString& caption) {
    TBusyScope busy(FBusy, caption);
    FServiceLines = TBackupService(FDatabase).Restore(serverFile, [&](const QString& line) {
        if (FBusy)
            FBusy->Show(caption + QStringLiteral(": ") + line);
    });
}

// Whether the database on the server opens and is online. Any failure to
// open or read it counts as not: that is what the question is about.
bool TDatabaseBackup::ServerDatabaseOnline() {
    try {
        FDatabase.Open();
        bool online = false;
        {
            TQuery mode(FDatabase, FDatabase.ReadTransaction(),
                        QStringLiteral("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE"));
            mode.ExecQuery();
            online = !mode.Eof() && mode.Value(0).toInt() == 0;
        }
        FDatabase.Close();
        return online;
    } catch (...) {
        if (FDatabase.Connected())
            FDatabase.Close();
        return false;
    }
}

// Raised in the handler of the failed restore, the message carries the
// engine's error as its cause.
void TDatabaseBackup::PutBackAfterFailedRestore(const QString& chosenFile, bool kept) {
    const QString safetyCopy = ServerSafetyBackupFile();
    if (!kept)
        throw TException::CreateFmt(
            QStringLiteral("The restore from %s did not complete; the database is not usable. "
                           "Restore it from another backup!"),
            {chosenFile});
    try {
        ServerRestore(safetyCopy, QStringLiteral("Put the database back through the server's "
                                                 "restore service"));
    } catch (...) {
        throw TException::CreateFmt(
            QStringLiteral("The restore from %s did not complete, and the database could not be "
                           "put back from %s!"),
            {chosenFile, safetyCopy});
    }
    throw TException::CreateFmt(
        QStringLiteral("The restore from %s did not complete; the database was put back from %s."),
        {chosenFile, safetyCopy});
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

// The chosen copy is checked to be a database, copied beside the database
// file and checked again as copied; only then the database file is kept as
// "database.tmp" (a second name of the same file) and the checked copy takes
// its name in one rename. At every moment the database file is the previous
// one or the restored one, whole.
QString TDatabaseBackup::Restore(const QString& chosenFile) {
    if (IsOnServer())
        return RestoreOnServer(chosenFile);
    const QString dbFile = TProgramFolder::Complete(FDatabase.DBName, FProgramFolder);
    if (!QFileInfo::exists(dbFile))
        throw TException::CreateFmt(QStringLiteral("Database file %s not found!"), {dbFile});
    QFile held(dbFile);
    OpenExclusive(held, QStringLiteral("EFOpenError"), QStringLiteral("open"));
    CheckChosenCopy(chosenFile, dbFile);
    const QString safetyCopy = QFileInfo(dbFile).absolutePath() + QStringLiteral("/database.tmp");
    QFile in(chosenFile);
    if (!in.open(QIODevice::ReadOnly))
        throw EError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(chosenFile, in.errorString()),
            QStringLiteral("EFOpenError"));
    TBusyScope busy(FBusy, QStringLiteral("Restore database..."));
    TAtomicFile::TOptions options;
    options.ReplaceDatabaseFile = true;
    options.BeforeReplace = [&](const QString& copied) {
        VerifyDatabase(copied, chosenFile);
        KeepPreviousSafetyCopy(safetyCopy);
        // A second name of the same file, not a symbolic link: the previous
        // database stays whole under it when its own name passes on.
        if (::link(QFile::encodeName(dbFile).constData(),
                   QFile::encodeName(safetyCopy).constData()) != 0 &&
            !QFile::copy(dbFile, safetyCopy))
            throw TException::CreateFmt(QStringLiteral("Database file %s can not be kept as %s!"),
                                        {dbFile, safetyCopy});
    };
    TAtomicFile::Save(
        dbFile, [&](QIODevice& out) { Copy(in, out, busy); }, options);
    return dbFile;
}

void TDatabaseBackup::CheckChosenCopy(const QString& chosenFile, const QString& dbFile) const {
    const QFileInfo chosen(chosenFile);
    if (!chosen.isFile())
        throw TException::CreateFmt(QStringLiteral("File %s is not a database copy!"),
                                    {chosenFile});
    if (SameFile(chosenFile, dbFile))
        throw TException::CreateFmt(
            QStringLiteral("File %s is the database itself; there is nothing to restore!"),
            {chosenFile});
    if (!TDatabaseFile::HasHeader(chosenFile))
        throw TException::CreateFmt(QStringLiteral("File %s is not a database copy!"),
                                    {chosenFile});
}

// The engine opens a second copy (opening a database writes to it, and the
// restored file stays the byte-for-byte copy of the chosen one) and every
// table of the program reads whole; a truncated or foreign file fails here
// with the engine's reason inside.
void TDatabaseBackup::VerifyDatabase(const QString& copied, const QString& chosenFile) const {
    // Named after the copy, so that a check copy a killed restore left behind
    // goes with the copy's leftovers.
    QTemporaryFile check(copied + QStringLiteral("-check-XXXXXX"));
    QFile source(copied);
    if (!check.open() || !source.open(QIODevice::ReadOnly))
        throw TException::CreateFmt(QStringLiteral("File %s can not be checked!"), {chosenFile});
    TBusyScope none(nullptr, QString());
    Copy(source, check, none);
    check.close();
    TDatabase probe;
    probe.DBName = check.fileName();
    probe.LibraryName = FDatabase.LibraryName;
    probe.UserName = FDatabase.UserName;
    probe.Password = FDatabase.Password;
    probe.RoleName = FDatabase.RoleName;
    probe.CharSet = FDatabase.CharSet;
    probe.SQLDialect = FDatabase.SQLDialect;
    try {
        probe.Open();
        for (const QString& table : kTables)
            TQuery(probe, probe.ReadTransaction(),
                   QStringLiteral("SELECT COUNT(*) FROM %1").arg(table))
                .ExecScalar();
        probe.Close();
    } catch (...) {
        try {
            probe.Close();
        } catch (...) {
        }
        throw TException::CreateFmt(QStringLiteral("File %s is not a database copy!"),
                                    {chosenFile});
    }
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
