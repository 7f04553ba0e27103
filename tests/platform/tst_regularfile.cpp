// The check every reader makes before it opens a file: only a regular file
// within the reader's limit is read; pipes, devices and folders are refused
// without being opened, and so is a file beyond the limit, whose bytes are
// never read.

#include "TTestRegistry.h"

#include "base/EError.h"
#include "platform/os/TRegularFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

constexpr qint64 kMiB = qint64(1) << 20;
constexpr qint64 kGiB = qint64(1) << 30;

// Makes the file of a kind at path: "bytes" (filled with size bytes),
// "sparse" (size bytes of which none is written), "folder", "pipe", "link
// to pipe"; "device", "process status" (files of the system) and "missing"
// make nothing. Gives the name to read.
QString Make(const QString& kind, const QString& path, qint64 size) {
    if (kind == QLatin1String("bytes") || kind == QLatin1String("sparse")) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        if (kind == QLatin1String("bytes"))
            file.write(QByteArray(size, 'v'));
        else
            file.resize(size);
        return path;
    }
    if (kind == QLatin1String("folder"))
        return QDir().mkdir(path) ? path : QString();
    if (kind == QLatin1String("pipe"))
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
    if (kind == QLatin1String("link to pipe")) {
        const QString pipe = path + QStringLiteral(".fifo");
        return ::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0 && QFile::link(pipe, path)
                   ? path
                   : QString();
    }
    if (kind == QLatin1String("device"))
        return QStringLiteral("/dev/zero");
    if (kind == QLatin1String("process status"))
        return QStringLiteral("/proc/self/status");
    return path;
}

// "EFOpenError: <message>" of a failure, or "read <n> bytes".
template <typename Action> QString Outcome(Action action) {
    try {
        return action();
    } catch (const EError& e) {
        return e.ClassName() + QStringLiteral(": ") + e.Message();
    }
}

} // namespace

class TRegularFileTest : public QObject {
    Q_OBJECT

  private slots:
    // What the check says, and what reading the whole file gives: the bytes
    // of a regular file within the limit, else the refusal with the file's
    // name ("%F") and the reason. A missing file passes the check; opening
    // it tells why it cannot be read.
    void refusesAllButRegularFilesWithinTheLimit_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("checked");
        QTest::addColumn<QString>("read");

        const QString fine = QStringLiteral("passed");
        const QString notRegular =
            QStringLiteral("EFOpenError: Cannot open file \"%F\". Not a regular file");
        QTest::newRow("a small file")
            << "bytes" << qint64(3) << qint64(10) << fine << "read 3 bytes";
        QTest::newRow("an empty file, no byte allowed")
            << "bytes" << qint64(0) << qint64(0) << fine << "read 0 bytes";
        QTest::newRow("a file at the limit")
            << "bytes" << qint64(10) << qint64(10) << fine << "read 10 bytes";
        const QString overTen = QStringLiteral(
            "EFOpenError: Cannot open file \"%F\". The file is larger than the limit of 10 bytes.");
        QTest::newRow("a file one byte beyond the limit")
            << "bytes" << qint64(11) << qint64(10) << overTen << overTen;
        const QString overMiB =
            QStringLiteral("EFOpenError: Cannot open file \"%F\". The file is larger than the "
                           "limit of 1048576 bytes (1 MiB).");
        QTest::newRow("a mebibyte and a byte against a mebibyte")
            << "bytes" << kMiB + 1 << kMiB << overMiB << overMiB;
        const QString overGiB =
            QStringLiteral("EFOpenError: Cannot open file \"%F\". The file is larger than the "
                           "limit of 1073741824 bytes (1 GiB).");
        QTest::newRow("a sparse file of four gibibytes against one")
            << "sparse" << 4 * kGiB << kGiB << overGiB << overGiB;
        // The kernel's files tell a size of 0 and hold more: the read stops
        // one byte beyond the limit however the file grows.
        QTest::newRow("a file larger than its size tells")
            << "process status" << qint64(0) << qint64(10) << fine << overTen;
        QTest::newRow("a folder") << "folder" << qint64(0) << qint64(10) << notRegular
                                  << notRegular;
        QTest::newRow("a named pipe with no writer")
            << "pipe" << qint64(0) << qint64(10) << notRegular << notRegular;
        QTest::newRow("a link to a named pipe")
            << "link to pipe" << qint64(0) << qint64(10) << notRegular << notRegular;
        QTest::newRow("a device giving bytes without end")
            << "device" << qint64(0) << qint64(10) << notRegular << notRegular;
        QTest::newRow("a missing file")
            << "missing" << qint64(0) << qint64(10) << fine
            << "EFOpenError: Cannot open file \"%F\". No such file or directory";
    }
    void refusesAllButRegularFilesWithinTheLimit() {
        QFETCH(QString, kind);
        QFETCH(qint64, size);
        QFETCH(qint64, limit);
        QFETCH(QString, checked);
        QFETCH(QString, read);
        QTemporaryDir dir;
        const QString path = Make(kind, dir.filePath(QStringLiteral("settings.ini")), size);
        QVERIFY(!path.isEmpty());
        checked.replace(QStringLiteral("%F"), path);
        read.replace(QStringLiteral("%F"), path);
        QElapsedTimer timer;
        timer.start();

        const QString checkOutcome = Outcome([&] {
            TRegularFile::Check(path, limit);
            return QStringLiteral("passed");
        });
        const QString readOutcome = Outcome([&] {
            const QByteArray bytes = TRegularFile::ReadAll(path, limit);
            if (bytes != QByteArray(bytes.size(), 'v'))
                return QStringLiteral("read other bytes than written");
            return QStringLiteral("read %1 bytes").arg(bytes.size());
        });

        QCOMPARE(checkOutcome, checked);
        QCOMPARE(readOutcome, read);
        QCOMPARE(TRegularFile::Refusal(path, limit).isEmpty(), checked == QLatin1String("passed"));
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    }

    // Without a limit only the kind of file counts.
    void withoutLimitOnlyTheKindCounts() {
        QTemporaryDir dir;
        const QString sparse = Make("sparse", dir.filePath(QStringLiteral("big.fdb")), 4 * kGiB);
        const QString pipe = Make("pipe", dir.filePath(QStringLiteral("pipe.fdb")), 0);

        QCOMPARE(TRegularFile::Refusal(sparse), QString());
        QCOMPARE(TRegularFile::Refusal(pipe), QStringLiteral("Not a regular file"));
        QCOMPARE(TRegularFile::Refusal(QStringLiteral("/dev/null")),
                 QStringLiteral("Not a regular file"));
    }
};

VENDRA_REGISTER_TEST(TRegularFileTest)

#include "tst_regularfile.moc"
