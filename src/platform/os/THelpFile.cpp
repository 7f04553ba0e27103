/*
 * Builds the help file's path and hands it to the opener, turning a missing file or a failed open
 * into one formatted error.
 */
#include "platform/os/THelpFile.h"

#include "base/TException.h"

#include <QFileInfo>

namespace {
constexpr int kFileNotFound = 2;
constexpr int kNoAssociation = 31;
} // namespace

QString THelpFile::FileName(const QString& programFolder) {
    return programFolder + QStringLiteral("palvor.chm");
}

void THelpFile::Open(const QString& programFolder, const Opener& opener) {
    const QString file = FileName(programFolder);
    int code = 0;
    // Existence is checked first, so the opener is never called for a missing file; code stays 0
    // on success.
    if (!QFileInfo::exists(file))
        code = kFileNotFound;
    else if (!opener(file))
        code = kNoAssociation;
    if (code != 0)
        throw TException::CreateFmt(
            QStringLiteral(
                "Error code: %d. There was error opening the help file, one of the possible "
                "reasons for this using antivirus software on your computer. You need open "
                "file manully in the directory %s"),
            {code, file});
}
