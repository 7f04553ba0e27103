#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

// The user without privileges that tests switch to (as root) with setpriv.
constexpr uid_t kNobody = 65534;

inline bool GiveToNobody(const QString& path) {
    return ::chown(QFile::encodeName(path).constData(), kNobody, kNobody) == 0;
}

inline bool SetMode(const QString& path, mode_t mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// The permission bits of path; 0 when it cannot be read.
inline mode_t Mode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A program built beside the test program, installed with the delivered
// database in a program folder that is either root's and read-only, as a
// package installs it, or the user's (nobody's) own; a home of the user's;
// a temporary folder shared by all users.
class TInstallation {
  public:
    TInstallation(const QString& programName, bool userOwnsProgram) : FProgramName(programName) {
        const QString built = QCoreApplication::applicationDirPath() + QLatin1Char('/');
        FReady = SetMode(FRoot.path(), 0755) &&
                 QDir(FRoot.path()).mkpath(QStringLiteral("program")) &&
                 QDir(FRoot.path()).mkpath(QStringLiteral("home")) &&
                 QDir(FRoot.path()).mkpath(QStringLiteral("tmp")) && SetMode(Temp(), 01777) &&
                 GiveToNobody(Home()) && QFile::copy(built + programName, Program()) &&
                 SetMode(Program(), 0755) &&
                 QFile::copy(built + QStringLiteral("database.fdb"), Delivered()) &&
                 SetMode(Delivered(), 0644) &&
                 (userOwnsProgram ? GiveToNobody(ProgramFolder()) && GiveToNobody(Delivered())
                                  : SetMode(ProgramFolder(), 0555));
    }
    ~TInstallation() { SetMode(ProgramFolder(), 0755); }

    bool Ready() const { return FReady; }
    QString ProgramFolder() const {
        return FRoot.filePath(QStringLiteral("program")) + QLatin1Char('/');
    }
    QString Program() const { return ProgramFolder() + FProgramName; }
    QString Delivered() const { return ProgramFolder() + QStringLiteral("database.fdb"); }
    QString Home() const { return FRoot.filePath(QStringLiteral("home")); }
    QString Temp() const { return FRoot.filePath(QStringLiteral("tmp")); }
    QStringList ProgramFolderEntries() const {
        return QDir(ProgramFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    // A session of the user, with XDG_DATA_HOME as given (empty: unset) and
    // no lock or runtime folder named.
    QProcessEnvironment Session(const QString& xdgDataHome) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("FIREBIRD_LOCK"));
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        environment.remove(QStringLiteral("XDG_DATA_HOME"));
        if (!xdgDataHome.isEmpty())
            environment.insert(QStringLiteral("XDG_DATA_HOME"), xdgDataHome);
        environment.insert(QStringLiteral("HOME"), Home());
        environment.insert(QStringLiteral("TMPDIR"), Temp());
        return environment;
    }

    // The arguments of setpriv that run the installed program as nobody.
    QStringList AsNobody(const QStringList& arguments) const {
        return QStringList{QStringLiteral("--reuid=%1").arg(kNobody),
                           QStringLiteral("--regid=%1").arg(kNobody),
                           QStringLiteral("--clear-groups"), Program()} +
               arguments;
    }

  private:
    QString FProgramName;
    QTemporaryDir FRoot;
    bool FReady = false;
};
