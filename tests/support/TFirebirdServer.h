#pragma once

#include "TTestDatabase.h"

#include "platform/sql/TDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// A Firebird 3 server of the test program's own (Debian's firebird3.0-server,
// the Super server binary), started on first use on a free loopback port with
// its own configuration, security database and lock folder under a temporary
// root, and stopped by its process id when the program ends. Databases of the
// tests lie in its data folder and are reached only through the server.
class TFirebirdServer {
  public:
    static inline const QString kServerBinary = QStringLiteral("/usr/sbin/firebird");
    static inline const QString kEngineRoot =
        QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");
    static inline const QString kUser = QStringLiteral("SYSDBA");
    static inline const QString kPassword = QStringLiteral("loopback7");

    // The program's one server, started on the first call.
    static TFirebirdServer& Instance() {
        static TFirebirdServer server;
        return server;
    }

    // Empty when the server runs; otherwise why it does not.
    QString Unavailable() const { return FUnavailable; }
    int Port() const { return FPort; }
    QString DataFolder() const { return FRoot.filePath(QStringLiteral("data")); }
    // "127.0.0.1/port:path" of a file in the data folder.
    QString DBName(const QString& serverPath) const {
        return QStringLiteral("127.0.0.1/%1:%2").arg(FPort).arg(serverPath);
    }

    // A fresh copy of the schema's template database in the data folder;
    // returns its path on the server.
    QString NewDatabaseFile() {
        const QString file =
            DataFolder() + QStringLiteral("/db%1.fdb").arg(++FDatabaseCount, 3, 10, QChar('0'));
        QFile::remove(file);
        if (!QFile::copy(TTestDatabase::TemplateFile(), file))
            return QString();
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        return file;
    }

    // A connection's settings for a database of the server (not opened).
    void Configure(TDatabase& database, const QString& serverPath) const {
        database.DBName = DBName(serverPath);
        database.UserName = kUser;
        database.Password = kPassword;
    }

    ~TFirebirdServer() { Stop(); }

  private:
    TFirebirdServer() { FUnavailable = Start(); }

    QString Start() {
        if (!QFileInfo(kServerBinary).isExecutable())
            return QStringLiteral("%1 is missing: install firebird3.0-server").arg(kServerBinary);
        if (!FRoot.isValid())
            return QStringLiteral("no temporary folder for the server");
        QDir root(FRoot.path());
        for (const char* folder : {"data", "lock", "tmp"})
            root.mkdir(QString::fromLatin1(folder));
        // The server finds its plugins, messages and character sets under
        // its root folder.
        for (const char* item : {"plugins", "intl", "UDF", "lib", "firebird.msg", "plugins.conf"})
            QFile::link(kEngineRoot + QLatin1Char('/') + QString::fromLatin1(item),
                        root.filePath(QString::fromLatin1(item)));
        const QString security = root.filePath(QStringLiteral("security3.fdb"));
        FPort = FreeLoopbackPort();
        if (FPort == 0)
            return QStringLiteral("no free loopback port");
        if (!WriteConfiguration(security))
            return QStringLiteral("cannot write the server's firebird.conf");
        const QString sysdba = CreateSecurityDatabase(security);
        if (!sysdba.isEmpty())
            return sysdba;
        return Launch();
    }

    bool WriteConfiguration(const QString& security) const {
        QFile conf(FRoot.filePath(QStringLiteral("firebird.conf")));
        if (!conf.open(QIODevice::WriteOnly))
            return false;
        conf.write(QStringLiteral("RemoteServicePort = %1\n"
                                  "RemoteBindAddress = 127.0.0.1\n"
                                  "SecurityDatabase = %2\n"
                                  "AuthServer = Srp\n"
                                  "UserManager = Srp\n"
                                  "WireCrypt = Enabled\n"
                                  "ServerMode = Super\n"
                                  "DatabaseAccess = Restrict %3\n")
                       .arg(FPort)
                       .arg(security, DataFolder())
                       .toUtf8());
        return true;
    }

    QProcessEnvironment ServerEnvironment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBIRD"), FRoot.path());
        env.insert(QStringLiteral("FIREBIRD_LOCK"), FRoot.filePath(QStringLiteral("lock")));
        env.insert(QStringLiteral("FIREBIRD_TMP"), FRoot.filePath(QStringLiteral("tmp")));
        return env;
    }

    // A security database of the server's own, made by isql-fb through its
    // embedded engine with the server's configuration before the server
    // runs: an empty database, in which the Srp user manager makes its table
    // and SYSDBA with the first user. The system's copy is not used, which
    // only the firebird user may read.
    QString CreateSecurityDatabase(const QString& security) const {
        QProcess isql;
        isql.setProcessEnvironment(ServerEnvironment());
        isql.start(QStringLiteral(VENDRA_ISQL),
                   {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-user"), kUser});
        isql.write(QStringLiteral("CREATE DATABASE '%1';\n"
                                  "CREATE OR ALTER USER %2 PASSWORD '%3' USING PLUGIN Srp;\n"
                                  "COMMIT;\n")
                       .arg(security, kUser, kPassword)
                       .toUtf8());
        isql.closeWriteChannel();
        isql.waitForFinished(60000);
        if (isql.exitCode() != 0 || !QFile::exists(security))
            return QStringLiteral("the server's security database not made: ") +
                   QString::fromLocal8Bit(isql.readAllStandardError());
        return QString();
    }

    QString Launch() {
        QList<QByteArray> env;
        for (const QString& entry : ServerEnvironment().toStringList())
            env << entry.toLocal8Bit();
        std::vector<char*> envp;
        for (QByteArray& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        QByteArray binary = kServerBinary.toLocal8Bit();
        char* argv[] = {binary.data(), nullptr};
        const pid_t parent = ::getpid();
        FPid = ::fork();
        if (FPid == 0)
            ExecServer(parent, binary.constData(), argv, envp.data());
        if (FPid < 0) {
            FPid = 0;
            return QStringLiteral("%1 could not be started").arg(kServerBinary);
        }
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (Accepts())
                return QString();
            int status = 0;
            if (::waitpid(FPid, &status, WNOHANG) == FPid) {
                FPid = 0;
                return QStringLiteral("%1 ended at start").arg(kServerBinary);
            }
            QThread::msleep(50);
        }
        Stop();
        return QStringLiteral("%1 did not accept connections on port %2")
            .arg(kServerBinary)
            .arg(FPort);
    }

    // In the child: the server ends with the test program, also when that
    // is killed or aborts, and writes nowhere the test's output goes, which
    // a server left behind would otherwise hold open. Only calls that are
    // safe between fork and exec.
    [[noreturn]] static void ExecServer(pid_t parent, const char* binary, char** argv,
                                        char** envp) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        ::execve(binary, argv, envp);
        ::_exit(127);
    }

    // Only the process this class started is stopped.
    void Stop() {
        if (FPid <= 0)
            return;
        ::kill(FPid, SIGTERM);
        int status = 0;
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (::waitpid(FPid, &status, WNOHANG) == FPid) {
                FPid = 0;
                return;
            }
            QThread::msleep(50);
        }
        ::kill(FPid, SIGKILL);
        ::waitpid(FPid, &status, 0);
        FPid = 0;
    }

    static sockaddr_in Loopback(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(quint16(port));
        return address;
    }

    static int FreeLoopbackPort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = Loopback(0);
        socklen_t length = sizeof address;
        int port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        ::close(fd);
        return port;
    }

    bool Accepts() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = Loopback(FPort);
        const bool open = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return open;
    }

    QTemporaryDir FRoot;
    int FPort = 0;
    pid_t FPid = 0;
    int FDatabaseCount = 0;
    QString FUnavailable;
};
