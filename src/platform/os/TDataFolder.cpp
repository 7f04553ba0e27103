/*
 * Picks the folder for the user's files and readies it on first start. Path chooses the program
 * folder when the kernel lets the user write there, else the user's data folder. Prepare creates
 * that data folder and seeds it with the delivered empty database, copied through TAtomicFile in 1
 * MiB pieces, so a failed copy leaves no partial database.fdb.
 */
#include "platform/os/TDataFolder.h"

#include "base/EError.h"
#include "platform/os/TAtomicFile.h"
#include "platform/os/TRegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace {

const QString kDatabase = QStringLiteral("database.fdb");
const QString kSettings = QStringLiteral("database.ini");

QString WithSlash(QString folder) {
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// Copies source into the device in pieces, so that a large database never
// sits in memory whole.
void CopyInto(const QString& source, QIODevice& target) {
    TRegularFile::Check(source);
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        throw EError(QStringLiteral("Cannot open file \"%1\". %2").arg(source, file.errorString()),
                     QStringLiteral("EFOpenError"));
    // 1 << 20 = 1,048,576 bytes per read.
    constexpr qint64 kPiece = 1 << 20;
    while (!file.atEnd()) {
        const QByteArray piece = file.read(kPiece);
        if (piece.isEmpty() && file.error() != QFileDevice::NoError)
            throw EError(
                QStringLiteral("Read error on file \"%1\". %2").arg(source, file.errorString()),
                QStringLiteral("EReadError"));
        TAtomicFile::WriteAll(target, piece);
    }
}

} // namespace

QString TDataFolder::Path(const QString& programFolder) {
    return UserMayWrite(programFolder) ? programFolder : UserFolder();
}

QString TDataFolder::Prepare(const QString& programFolder) {
    const QString folder = Path(programFolder);
    // A writable program folder is used as it is: nothing is created or copied.
    if (folder == programFolder)
        return folder;
    CreateUserFolder(folder);
    // Copies only when the user folder holds neither file, so existing settings or a database are
    // never overwritten; with no delivered database there is nothing to copy.
    if (!QFileInfo::exists(folder + kSettings) && !QFileInfo::exists(folder + kDatabase) &&
        QFileInfo::exists(programFolder + kDatabase))
        CopyEmptyDatabase(programFolder, folder);
    return folder;
}

QString TDataFolder::UserFolder() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (!QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return WithSlash(base) + QStringLiteral("vendra/");
}

bool TDataFolder::UserMayWrite(const QString& folder) {
    // Creating files in a folder needs both write and search permission.
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

void TDataFolder::CreateUserFolder(const QString& folder) {
    if (QFileInfo(folder).isDir())
        return;
    // mkpath also makes missing parents; only the last folder is limited to its owner.
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw EError(QStringLiteral("Cannot create folder \"%1\".").arg(folder),
                     QStringLiteral("EInOutError"));
}

void TDataFolder::CopyEmptyDatabase(const QString& programFolder, const QString& folder) {
    TAtomicFile::TOptions options;
    options.ReplaceDatabaseFile = true;
    TAtomicFile::Save(
        folder + kDatabase, [&](QIODevice& target) { CopyInto(programFolder + kDatabase, target); },
        options);
}
