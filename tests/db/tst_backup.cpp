// Copies of the closed database file: the daily copy made once per calendar
// day, a backup on demand, and a restore that keeps the previous file as
// "database.tmp", keeps an earlier safety copy, and puts the previous file back
// when the copy fails.

#include "TTestDatabase.h"
#include "TTestFiles.h"
#include "TTestRegistry.h"

#include "base/EError.h"
#include "base/TException.h"
#include "db/TDatabaseBackup.h"
#include "diag/TExceptionInfo.h"
#include "platform/os/TBusyIndicator.h"
#include "platform/sql/TDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <utime.h>

namespace {

// Sets both access and modification time of the file to the given moment, in whole seconds. It
// goes through POSIX utime on the locally encoded file name and returns false when that call
// fails.
bool SetLastWrite(const QString& fileName, const QDateTime& when) {
    utimbuf times{};
    times.actime = time_t(when.toSecsSinceEpoch());
    times.modtime = time_t(when.toSecsSinceEpoch());
    return ::utime(QFile::encodeName(fileName).constData(), &times) == 0;
}

// An invalid QDateTime when the file does not exist.
QDateTime LastWrite(const QString& fileName) {
    return QFileInfo(fileName).lastModified();
}

// A closed connection to a file, with the program's login defaults.
std::unique_ptr<TDatabase> Connection(const QString& dbName) {
    // Only fills in the connection settings; the file is not opened here, so each test decides
    // whether the connection is open.
    auto db = std::make_unique<TDatabase>();
    db->DBName = dbName;
    db->RoleName = QStringLiteral("SYSDBA");
    db->Password = QStringLiteral("quillfern");
    return db;
}

// True when the file opens as a database.
bool OpensAsDatabase(const QString& fileName) {
    // Opens a separate connection, so the checked file is not opened through any connection that a
    // backup under test is using.
    auto db = Connection(fileName);
    try {
        db->Open();
    } catch (...) {
        // Any failure to open, whatever its type, counts as "not a database".
        return false;
    }
    const bool connected = db->Connected();
    // Closes again so the file is left without this connection for the checks that follow.
    db->Close();
    return connected;
}

// Runs the action and hands back whatever it threw, or a null exception_ptr. A test can then
// inspect the failure, or report it with QVERIFY2, instead of having it escape the test slot.
template <typename F> std::exception_ptr Raised(F&& action) {
    try {
        action();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// The chain of messages of a failure, for the report of an unexpected one.
QByteArray Chain(std::exception_ptr raised) {
    QStringList messages;
    // Follows the Previous link only for TException-based failures and stops at a null link. The
    // cap of 10 bounds the walk whatever the chain looks like.
    for (int i = 0; raised && i < 10; ++i) {
        const TExceptionInfo info(raised);
        messages << info.Message();
        raised = info.IsTException() ? info.Previous() : nullptr;
    }
    // Joined with " / " and encoded as UTF-8, because QVERIFY2 takes a const char* message.
    return messages.join(QStringLiteral(" / ")).toUtf8();
}

// Records what the busy notice was asked to do.
class TBusyRecorder : public TBusyIndicator {
  public:
    // Every Show and Hide call in order; Progress is not recorded.
    QStringList Events;
    void Show(const QString& caption) override { Events << QStringLiteral("show ") + caption; }
    void Progress(qint64, qint64) override {}
    void Hide() override { Events << QStringLiteral("hide"); }
    // True when hides equal all other events, i.e. every show has a hide. {"show X", "hide"} gives
    // 1 == 2 - 1, and an empty list gives 0 == 0.
    bool Balanced() const {
        return Events.count(QStringLiteral("hide")) ==
               Events.size() - Events.count(QStringLiteral("hide"));
    }
};

// A program folder with a trailing "/".
class TProgramDir {
  public:
    // The trailing "/" lets File join a bare name by plain concatenation, and it is the form
    // passed to TDatabaseBackup as the program folder.
    QString Folder() const { return FDir.path() + QLatin1Char('/'); }
    QString File(const QString& name) const { return Folder() + name; }

  private:
    // QTemporaryDir removes the folder and its contents when the object is destroyed, by default,
    // so each test starts from an empty folder.
    QTemporaryDir FDir;
};

// A fixed today for the calls that take a date, so these rows do not depend on the clock; the
// default backup name for it is "backup 2016-09-27.fbk".
const QDate kToday(2016, 9, 27);

} // namespace

class TDatabaseBackupTest : public QObject {
    Q_OBJECT

  private slots:
    void isBackupOfToday_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QDateTime>("lastWrite");
        QTest::addColumn<bool>("expected");

        // With no file, the null lastWrite column is never used.
        QTest::newRow("no file") << false << QDateTime() << false;
        // The first and last second of kToday both count as today; a second earlier or a day later
        // does not.
        QTest::newRow("today, a second after midnight")
            << true << QDateTime(kToday, QTime(0, 0, 1)) << true;
        QTest::newRow("today, noon") << true << QDateTime(kToday, QTime(12, 0)) << true;
        QTest::newRow("today, a second before midnight")
            << true << QDateTime(kToday, QTime(23, 59, 59)) << true;
        QTest::newRow("yesterday, a second before midnight")
            << true << QDateTime(kToday.addDays(-1), QTime(23, 59, 59)) << false;
        // Same month and day a year earlier is not today, so the year is compared too.
        QTest::newRow("same day a year ago")
            << true << QDateTime(kToday.addYears(-1), QTime(12, 0)) << false;
        QTest::newRow("tomorrow") << true << QDateTime(kToday.addDays(1), QTime(0, 0, 1)) << false;
    }
    void isBackupOfToday() {
        QFETCH(bool, exists);
        QFETCH(QDateTime, lastWrite);
        QFETCH(bool, expected);
        TProgramDir dir;
        const QString file = dir.File(QStringLiteral("default.backup.fdb"));
        // The time is set after writing, because writing the file would stamp it with the current
        // time.
        if (exists) {
            QVERIFY(WriteFile(file, "copy"));
            QVERIFY(SetLastWrite(file, lastWrite));
        }
        QCOMPARE(TDatabaseBackup::IsBackupOfToday(file, kToday), expected);
    }

    // The daily copy: made when missing or not written today, left alone when
    // written today.
    void dailyCopy_data() {
        QTest::addColumn<bool>("hasCopy");
        QTest::addColumn<QDateTime>("copyWritten");
        QTest::addColumn<bool>("replaced");

        // Yesterday's copy, even a minute before midnight, counts as stale and is replaced.
        QTest::newRow("no daily copy yet") << false << QDateTime() << true;
        QTest::newRow("copy from yesterday, a minute before midnight")
            << true << QDateTime(kToday.addDays(-1), QTime(23, 59)) << true;
        QTest::newRow("copy from a year ago")
            << true << QDateTime(kToday.addYears(-1), QTime(9, 0)) << true;
        // Any copy dated kToday, however early, is kept.
        QTest::newRow("copy from today, a minute after midnight")
            << true << QDateTime(kToday, QTime(0, 1)) << false;
        QTest::newRow("copy from today, evening")
            << true << QDateTime(kToday, QTime(21, 30)) << false;
    }
    void dailyCopy() {
        QFETCH(bool, hasCopy);
        QFETCH(QDateTime, copyWritten);
        QFETCH(bool, replaced);
        TTestDatabase testDb;
        TProgramDir program;
        const QString daily = program.File(QStringLiteral("default.backup.fdb"));
        const QByteArray oldCopy("an older daily copy");
        if (hasCopy) {
            QVERIFY(WriteFile(daily, oldCopy));
            QVERIFY(SetLastWrite(daily, copyWritten));
        }
        // Only compared in the branch where the copy exists and is kept, so the invalid value for
        // a missing file is never used.
        const QDateTime writtenBefore = LastWrite(daily);

        auto db = Connection(testDb.FileName());
        TBusyRecorder busy;
        TDatabaseBackup backup(*db, program.Folder(), &busy);
        // The daily copy lives in the program folder under the fixed name "default.backup.fdb".
        QCOMPARE(backup.DailyBackupFile(), daily);
        const std::exception_ptr raised = Raised([&] { backup.DailyBackup(kToday); });
        // An unexpected failure is reported with its whole chain of messages.
        QVERIFY2(!raised, Chain(raised).constData());

        // The daily copy leaves the connection closed.
        QVERIFY(!db->Connected());
        if (replaced) {
            QCOMPARE(ReadAll(daily), ReadAll(testDb.FileName()));
            // A copy that is made shows the busy notice with its caption and hides it once.
            QCOMPARE(busy.Events, QStringList({QStringLiteral("show Daily autobackup database"),
                                               QStringLiteral("hide")}));
        } else {
            QCOMPARE(ReadAll(daily), oldCopy);
            // A copy that is kept is not rewritten at all: its time stays as set and no busy
            // notice appears.
            QCOMPARE(LastWrite(daily), writtenBefore);
            QVERIFY(busy.Events.isEmpty());
        }
    }

    // With the real date: the first run of the day makes the copy, a second
    // run on the same day leaves it untouched.
    void dailyCopyMadeOncePerDay() {
        TTestDatabase testDb;
        TProgramDir program;
        const QString daily = program.File(QStringLiteral("default.backup.fdb"));
        auto db = Connection(testDb.FileName());
        // A null busy indicator is accepted.
        TDatabaseBackup backup(*db, program.Folder(), nullptr);

        // The overload without a date uses the real current date.
        std::exception_ptr raised = Raised([&] { backup.DailyBackup(); });
        QVERIFY2(!raised, Chain(raised).constData());
        QVERIFY(QFile::exists(daily));
        QCOMPARE(ReadAll(daily), ReadAll(testDb.FileName()));

        // Mark the copy without changing its date, so that a second copy would show.
        const QDateTime written =
            QDateTime::fromSecsSinceEpoch(LastWrite(daily).toSecsSinceEpoch());
        const QByteArray marker("marked after the first daily copy");
        QVERIFY(WriteFile(daily, marker));
        // Writing the marker stamped a new time, so the first copy's time is put back; a second
        // copy would then show as replaced contents.
        QVERIFY(SetLastWrite(daily, written));

        raised = Raised([&] { backup.DailyBackup(); });
        QVERIFY2(!raised, Chain(raised).constData());
        QVERIFY(!db->Connected());
        QCOMPARE(ReadAll(daily), marker);
        QCOMPARE(LastWrite(daily), written);
    }

    // The daily copy first opens the connection; when that fails the engine's
    // error ends it and no copy is made.
    void dailyCopyStopsWhenTheDatabaseDoesNotOpen_data() {
        QTest::addColumn<bool>("dbExists");
        QTest::addColumn<QByteArray>("dbBytes");

        QTest::newRow("database file missing") << false << QByteArray();
        QTest::newRow("empty file") << true << QByteArray();
        QTest::newRow("not a database") << true << QByteArray(64 * 1024, 'x');
    }
    void dailyCopyStopsWhenTheDatabaseDoesNotOpen() {
        QFETCH(bool, dbExists);
        QFETCH(QByteArray, dbBytes);
        TProgramDir program;
        const QString dbFile = program.File(QStringLiteral("database.fdb"));
        if (dbExists)
            QVERIFY(WriteFile(dbFile, dbBytes));
        const QString daily = program.File(QStringLiteral("default.backup.fdb"));
        const QByteArray oldCopy("an older daily copy");
        QVERIFY(WriteFile(daily, oldCopy));
        // Dated yesterday, so a copy is due and the failure can only come from opening the
        // database.
        QVERIFY(SetLastWrite(daily, QDateTime(kToday.addDays(-1), QTime(12, 0))));

        auto db = Connection(dbFile);
        TBusyRecorder busy;
        TDatabaseBackup backup(*db, program.Folder(), &busy);
        const std::exception_ptr raised = Raised([&] { backup.DailyBackup(kToday); });

        // The failure passes through as the database error, not wrapped in a TException, and names
        // the database file.
        QVERIFY2(raised, "the daily copy must fail");
        const TExceptionInfo info(raised);
        QVERIFY2(!info.IsTException(), qPrintable(info.Message()));
        QCOMPARE(info.ClassName(), QStringLiteral("EDatabaseError"));
        QVERIFY2(info.Message().contains(dbFile), qPrintable(info.Message()));
        QVERIFY(!db->Connected());
        QCOMPARE(ReadAll(daily), oldCopy);
        // A missing database file is not created by the attempt.
        QCOMPARE(QFile::exists(dbFile), dbExists);
        // The connection fails before the busy notice is shown, so no event is recorded.
        QVERIFY(busy.Events.isEmpty());
    }

    // A backup is refused, and nothing written, while the connection is open or
    // when the database file is missing.
    void backupRefused_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<QString>("message");

        const QString notFound = QStringLiteral("Database file not found!");
        // Refusals are TExceptions with these exact messages.
        const QString open = QStringLiteral("Connection steal enabled! Backup can not be created!");
        QTest::newRow("database file missing") << QStringLiteral("missing") << false << notFound;
        QTest::newRow("database file missing, target exists")
            << QStringLiteral("missing") << true << notFound;
        QTest::newRow("connection open") << QStringLiteral("open") << false << open;
        QTest::newRow("connection open, target exists") << QStringLiteral("open") << true << open;
    }
    void backupRefused() {
        QFETCH(QString, situation);
        QFETCH(bool, targetExists);
        QFETCH(QString, message);
        TTestDatabase testDb;
        TProgramDir program;
        const QString target = program.File(QStringLiteral("backup 2016-09-27.fbk"));
        const QByteArray oldTarget("an older backup");
        if (targetExists)
            QVERIFY(WriteFile(target, oldTarget));
        auto db = Connection(testDb.FileName());
        // "missing" points the connection at a file that does not exist; "open" keeps a real file
        // but holds the connection open during the call.
        if (situation == QStringLiteral("missing"))
            db->DBName = program.File(QStringLiteral("missing.fdb"));
        else
            db->Open();

        TBusyRecorder busy;
        TDatabaseBackup backup(*db, program.Folder(), &busy);
        const std::exception_ptr raised = Raised([&] { backup.CopyClosedDatabase(target); });
        // Closed after the call so that the open case leaves no connection behind; the checks
        // below do not depend on it.
        db->Close();

        QVERIFY2(raised, "the backup must be refused");
        const TExceptionInfo info(raised);
        QVERIFY(info.IsTException());
        QCOMPARE(info.Message(), message);
        // An existing target keeps its old contents, and a missing one is not created.
        QCOMPARE(QFile::exists(target), targetExists);
        if (targetExists)
            QCOMPARE(ReadAll(target), oldTarget);
        QVERIFY(busy.Events.isEmpty());
    }

    // A backup is the database file byte for byte, whatever was there before,
    // and opens as a database.
    void backupCopiesByteForByte_data() {
        QTest::addColumn<QString>("targetName");
        // A null QByteArray means no target file before; QByteArray("short") is not null even when
        // used for content.
        QTest::addColumn<QByteArray>("oldTarget"); // null: no file there before

        QTest::newRow("new file") << QStringLiteral("backup 2016-09-27.fbk") << QByteArray();
        QTest::newRow("replaces a shorter file")
            << QStringLiteral("backup.fbk") << QByteArray("short");
        QTest::newRow("replaces a longer file")
            << QStringLiteral("backup.fbk") << QByteArray(8 * 1024 * 1024 + 17, 'z');
        // A name without extension is used as given; this copy call does not append ".fbk".
        QTest::newRow("name without extension") << QStringLiteral("copy") << QByteArray();
    }
    void backupCopiesByteForByte() {
        QFETCH(QString, targetName);
        QFETCH(QByteArray, oldTarget);
        TTestDatabase testDb;
        TProgramDir program;
        const QString target = program.File(targetName);
        if (!oldTarget.isNull())
            QVERIFY(WriteFile(target, oldTarget));
        const QByteArray source = ReadAll(testDb.FileName());
        QVERIFY(source.size() > 0);

        auto db = Connection(testDb.FileName());
        TBusyRecorder busy;
        TDatabaseBackup backup(*db, program.Folder(), &busy);
        const std::exception_ptr raised = Raised([&] { backup.CopyClosedDatabase(target); });
        QVERIFY2(!raised, Chain(raised).constData());

        QVERIFY(!db->Connected());
        // Size is checked first so a length mismatch is reported plainly before the byte
        // comparison.
        QCOMPARE(QFileInfo(target).size(), qint64(source.size()));
        QVERIFY(ReadAll(target) == source);
        QVERIFY(ReadAll(testDb.FileName()) == source);
        QCOMPARE(busy.Events,
                 QStringList({QStringLiteral("show Backup database"), QStringLiteral("hide")}));
        // The copy is not just equal bytes but opens as a database in its own right.
        QVERIFY(OpensAsDatabase(target));
    }

    // A copy that cannot open its source or create its target fails with a
    // message naming the file, and leaves no busy notice behind.
    void copyFailureNamesTheFile_data() {
        QTest::addColumn<QString>("sourceKind"); // "file", "missing" or "folder"
        QTest::addColumn<QString>("targetKind"); // "file", "folder" or "no folder"
        QTest::addColumn<QString>("named");      // "source" or "target"

        QTest::newRow("source missing")
            << QStringLiteral("missing") << QStringLiteral("file") << QStringLiteral("source");
        QTest::newRow("source is a folder")
            << QStringLiteral("folder") << QStringLiteral("file") << QStringLiteral("source");
        QTest::newRow("target is a folder")
            << QStringLiteral("file") << QStringLiteral("folder") << QStringLiteral("target");
        QTest::newRow("target in a missing folder")
            << QStringLiteral("file") << QStringLiteral("no folder") << QStringLiteral("target");
    }
    void copyFailureNamesTheFile() {
        QFETCH(QString, sourceKind);
        QFETCH(QString, targetKind);
        QFETCH(QString, named);
        TProgramDir program;
        const QString source = program.File(QStringLiteral("source.fdb"));
        // For "missing" nothing is created at the source path.
        if (sourceKind == QStringLiteral("file"))
            QVERIFY(WriteFile(source, "source bytes"));
        else if (sourceKind == QStringLiteral("folder"))
            QVERIFY(QDir().mkpath(source));
        QString target = program.File(QStringLiteral("target.fbk"));
        if (targetKind == QStringLiteral("folder"))
            QVERIFY(QDir().mkpath(target));
        else if (targetKind == QStringLiteral("no folder"))
            target = program.File(QStringLiteral("absent/target.fbk"));

        auto db = Connection(source);
        TBusyRecorder busy;
        TDatabaseBackup backup(*db, program.Folder(), &busy);
        // CopyDataBaseFile is given source, target and caption directly, so the connection's file
        // name is not what the copy reads.
        const std::exception_ptr raised = Raised(
            [&] { backup.CopyDataBaseFile(source, target, QStringLiteral("Backup database")); });

        QVERIFY2(raised, "the copy must fail");
        const TExceptionInfo info(raised);
        const QString file = named == QStringLiteral("source") ? source : target;
        QVERIFY2(info.Message().contains(file), qPrintable(info.Message()));
        // Whatever point the failure reached, every busy notice shown was hidden again.
        QVERIFY2(busy.Balanced(), qPrintable(busy.Events.join(QLatin1Char(','))));
        // When the source could not be read, the target is not left behind as an empty or partial
        // file.
        if (targetKind == QStringLiteral("file") && sourceKind != QStringLiteral("file"))
            QVERIFY(!QFile::exists(target));
    }

    // The chosen copy takes the database file's place; the previous file stays
    // beside it as "database.tmp". A bare database name is taken in the
    // program folder.
    void restorePutsTheChosenCopyInPlace_data() {
        // %P and %D are replaced by the two temporary folders, each with its trailing "/".
        QTest::addColumn<QString>("dbName"); // "%P" program folder, "%D" another folder
        QTest::addColumn<QString>("dbFile"); // the file that is replaced

        QTest::newRow("full name")
            << QStringLiteral("%Ddatabase.fdb") << QStringLiteral("%Ddatabase.fdb");
        // A bare database name is resolved against the program folder, and Restore returns the
        // resolved full path.
        QTest::newRow("bare name")
            << QStringLiteral("database.fdb") << QStringLiteral("%Pdatabase.fdb");
        QTest::newRow("other file name")
            << QStringLiteral("%Dfleet.fdb") << QStringLiteral("%Dfleet.fdb");
        QTest::newRow("bare other file name")
            << QStringLiteral("fleet.fdb") << QStringLiteral("%Pfleet.fdb");
    }
    void restorePutsTheChosenCopyInPlace() {
        QFETCH(QString, dbName);
        QFETCH(QString, dbFile);
        TTestDatabase chosenDb;
        TProgramDir program;
        TProgramDir other;
        // name is taken by value, so the chained replace calls change only the copy that is
        // returned.
        const auto expand = [&](QString name) {
            return name.replace(QStringLiteral("%P"), program.Folder())
                .replace(QStringLiteral("%D"), other.Folder());
        };
        dbFile = expand(dbFile);
        const QByteArray previous("the previous database file");
        QVERIFY(WriteFile(dbFile, previous));
        const QString chosen = program.File(QStringLiteral("chosen.fbk"));
        // The chosen file is a copy of a real test database, since only a database can be
        // restored.
        QVERIFY(QFile::copy(chosenDb.FileName(), chosen));
        const QByteArray chosenBytes = ReadAll(chosen);

        auto db = Connection(expand(dbName));
        TBusyRecorder busy;
        TDatabaseBackup backup(*db, program.Folder(), &busy);
        QString restored;
        const std::exception_ptr raised = Raised([&] { restored = backup.Restore(chosen); });
        QVERIFY2(!raised, Chain(raised).constData());
        QCOMPARE(restored, dbFile);

        // The safety copy is always called "database.tmp", beside the database file, even when the
        // database is named "fleet.fdb".
        const QString safetyCopy =
            QFileInfo(dbFile).absolutePath() + QStringLiteral("/database.tmp");
        QVERIFY(ReadAll(dbFile) == chosenBytes);
        QCOMPARE(ReadAll(safetyCopy), previous);
        // The chosen file is copied into place, not moved: it is still there and unchanged.
        QVERIFY(ReadAll(chosen) == chosenBytes);
        // With no earlier "database.tmp", no numbered copy is made.
        QVERIFY(!QFile::exists(safetyCopy + QStringLiteral(".1")));
        QCOMPARE(busy.Events,
                 QStringList({QStringLiteral("show Restore database..."), QStringLiteral("hide")}));
        QVERIFY(!db->Connected());
        QVERIFY(OpensAsDatabase(dbFile));
    }

    // An earlier "database.tmp" is kept under the first free name
    // "database.tmp.N" instead of being lost, also when it is the chosen copy.
    void restoreKeepsAnEarlierSafetyCopy_data() {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("chosen"); // in the database folder
        QTest::addColumn<QString>("keptAs");

        const QString tmp = QStringLiteral("database.tmp");
        const QString tmp1 = QStringLiteral("database.tmp.1");
        const QString tmp2 = QStringLiteral("database.tmp.2");
        const QString chosen = QStringLiteral("chosen.fbk");
        QTest::newRow("database.tmp") << QStringList{tmp} << chosen << tmp1;
        QTest::newRow("database.tmp and .1") << QStringList{tmp, tmp1} << chosen << tmp2;
        QTest::newRow("database.tmp, .1 and .2")
            << QStringList{tmp, tmp1, tmp2} << chosen << QStringLiteral("database.tmp.3");
        // Numbers are tried from 1 upward and the first free one is used, even when a higher
        // number exists.
        QTest::newRow("database.tmp and .2: the gap is used")
            << QStringList{tmp, tmp2} << chosen << tmp1;
        QTest::newRow("restore from database.tmp itself") << QStringList{tmp} << tmp << tmp1;
        // "./database.tmp" names the same file as "database.tmp"; it must be recognised as the
        // earlier safety copy and kept.
        QTest::newRow("restore from database.tmp, another spelling")
            << QStringList{tmp} << QStringLiteral("./database.tmp") << tmp1;
        QTest::newRow("restore from database.tmp.1") << QStringList{tmp, tmp1} << tmp1 << tmp2;
    }
    void restoreKeepsAnEarlierSafetyCopy() {
        QFETCH(QStringList, existing);
        QFETCH(QString, chosen);
        QFETCH(QString, keptAs);
        TProgramDir program;
        TTestDatabase source;
        // Closed so that its database file can be read and copied as the chosen file.
        source.Database().Close();
        const QString dbFile = program.File(QStringLiteral("database.fdb"));
        const QByteArray previous("the previous database file");
        QVERIFY(WriteFile(dbFile, previous));
        // Only a database can be restored: the chosen file holds one.
        const QString chosenName = QFileInfo(program.File(chosen)).fileName();
        for (const QString& name : existing)
            QVERIFY(WriteFile(program.File(name), name == chosenName
                                                      ? ReadAll(source.FileName())
                                                      : "content of " + name.toUtf8()));
        // When the chosen name is not among the existing files, it is made here as a copy of the
        // source database.
        if (!QFile::exists(program.File(chosen)))
            QVERIFY(QFile::copy(source.FileName(), program.File(chosen)));
        const QByteArray chosenBytes = ReadAll(program.File(chosen));
        // What "database.tmp" held before the restore; it must end up under the keptAs name.
        const QByteArray earlierSafetyCopy = ReadAll(program.File(QStringLiteral("database.tmp")));

        auto db = Connection(dbFile);
        TDatabaseBackup backup(*db, program.Folder(), nullptr);
        QString restored;
        const std::exception_ptr raised =
            Raised([&] { restored = backup.Restore(program.File(chosen)); });
        QVERIFY2(!raised, Chain(raised).constData());
        QCOMPARE(restored, dbFile);

        QCOMPARE(ReadAll(dbFile), chosenBytes);
        QCOMPARE(ReadAll(program.File(QStringLiteral("database.tmp"))), previous);
        // The earlier safety copy moved to the first free number; the new "database.tmp" holds the
        // replaced database.
        QCOMPARE(ReadAll(program.File(keptAs)), earlierSafetyCopy);
        // Numbered copies other than the chosen file keep their contents.
        for (const QString& name : existing)
            if (name != QStringLiteral("database.tmp") && name != chosenName)
                QCOMPARE(ReadAll(program.File(name)), "content of " + name.toUtf8());
        // Exactly one "database.tmp*" file is added. With only "database.tmp" before there are two
        // after: the new one and "database.tmp.1".
        QCOMPARE(
            QDir(program.Folder()).entryList({QStringLiteral("database.tmp*")}, QDir::Files).size(),
            existing.size() + 1);
    }

    // A chosen file that is not a whole database of the program is refused
    // before anything is renamed: the database file, an earlier safety copy
    // and the folder stay exactly as they were.
    void restoreRefusesWhatIsNotADatabase_data() {
        QTest::addColumn<QString>("chosenKind");
        QTest::addColumn<QString>("message"); // %1 the chosen file

        const QString notACopy = QStringLiteral("File %1 is not a database copy!");
        QTest::newRow("missing") << "missing" << notACopy;
        QTest::newRow("a folder") << "folder" << notACopy;
        QTest::newRow("a text file") << "text" << notACopy;
        QTest::newRow("a database cut after its first page") << "first page" << notACopy;
        QTest::newRow("a database cut in half") << "half" << notACopy;
        QTest::newRow("the database itself")
            << "itself"
            << QStringLiteral("File %1 is the database itself; there is nothing to restore!");
    }
    void restoreRefusesWhatIsNotADatabase() {
        QFETCH(QString, chosenKind);
        QFETCH(QString, message);
        TTestDatabase testDb;
        TTestDatabase other;
        // Closed so that its whole file can be read as material for the truncated copies.
        other.Database().Close();
        TProgramDir program;
        const QString dbFile = testDb.FileName();
        // Closed so the restore is not refused because the database is in use, and reaches its
        // check of the chosen file.
        testDb.Database().Close();
        const QByteArray previous = ReadAll(dbFile);
        const QString safetyCopy = testDb.Folder() + QStringLiteral("/database.tmp");
        // An earlier safety copy, present so that a rename of it would be detected.
        QVERIFY(WriteFile(safetyCopy, "an earlier safety copy"));
        QString chosen = program.File(QStringLiteral("chosen.fbk"));
        const QByteArray whole = ReadAll(other.FileName());
        if (chosenKind == "folder")
            QVERIFY(QDir().mkpath(chosen));
        else if (chosenKind == "text")
            QVERIFY(WriteFile(chosen, "not a database at all"));
        else if (chosenKind == "first page")
            QVERIFY(WriteFile(chosen, whole.left(8192)));
        else if (chosenKind == "half")
            QVERIFY(WriteFile(chosen, whole.left(whole.size() / 2)));
        else if (chosenKind == "itself")
            chosen = dbFile;
        // Snapshot of every file in the database folder, hidden ones included, to show afterwards
        // that nothing was added, renamed or removed.
        const QStringList before = QDir(testDb.Folder()).entryList(QDir::Files | QDir::Hidden);

        auto db = Connection(dbFile);
        TBusyRecorder busy;
        TDatabaseBackup backup(*db, program.Folder(), &busy);
        const std::exception_ptr raised = Raised([&] { backup.Restore(chosen); });

        QVERIFY2(raised, "the restore must be refused");
        const TExceptionInfo info(raised);
        // %1 is filled with the chosen file's name exactly as it was passed.
        QCOMPARE(info.Message(), message.arg(chosen));
        QVERIFY(ReadAll(dbFile) == previous);
        QVERIFY(OpensAsDatabase(dbFile));
        QCOMPARE(ReadAll(safetyCopy), QByteArray("an earlier safety copy"));
        QCOMPARE(QDir(testDb.Folder()).entryList(QDir::Files | QDir::Hidden), before);
        // Even a refusal after the busy notice was shown must hide it again.
        QVERIFY2(busy.Balanced(), qPrintable(busy.Events.join(QLatin1Char(','))));
    }

    // While any connection holds the database, neither restore nor backup
    // touches it.
    void refusedWhileTheDatabaseIsInUse() {
        TTestDatabase testDb;
        TTestDatabase chosenDb;
        chosenDb.Database().Close();
        TProgramDir program;
        const QString dbFile = testDb.FileName();
        // The test database keeps its own connection open, so the database file is in use while
        // the second connection below stays closed.
        QVERIFY(testDb.Database().Connected());
        const QByteArray previous = ReadAll(dbFile);
        const QString chosen = program.File(QStringLiteral("chosen.fbk"));
        QVERIFY(QFile::copy(chosenDb.FileName(), chosen));

        auto db = Connection(dbFile);
        TDatabaseBackup backup(*db, program.Folder(), nullptr);
        // Both actions are expected to fail with this same message naming the database file.
        const QString inUse = QStringLiteral("Cannot open file \"%1\". The process cannot access "
                                             "the file because it is being used by another process")
                                  .arg(dbFile);
        // Both actions go through the same checks, each with its own Raised call, so the first
        // failure does not skip the second.
        for (const std::function<void()>& action : QList<std::function<void()>>{
                 [&] { backup.Restore(chosen); },
                 [&] { backup.CopyClosedDatabase(program.File("b.fbk")); }}) {
            const std::exception_ptr raised = Raised(action);
            QVERIFY2(raised, "the database is in use");
            QCOMPARE(TExceptionInfo(raised).Message(), inUse);
        }
        // Neither the database file, a backup target nor a safety copy is touched.
        QVERIFY(ReadAll(dbFile) == previous);
        QVERIFY(!QFile::exists(program.File("b.fbk")));
        QVERIFY(!QFile::exists(testDb.Folder() + QStringLiteral("/database.tmp")));
    }

    // A backup never goes onto the database file or its daily copy, by any
    // name: the file stays whole.
    void backupOntoTheDatabaseIsRefused_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("the database file") << "database";
        QTest::newRow("a symbolic link to it") << "link";
        QTest::newRow("the daily copy") << "daily";
    }
    void backupOntoTheDatabaseIsRefused() {
        QFETCH(QString, target);
        TTestDatabase testDb;
        TProgramDir program;
        const QString dbFile = testDb.FileName();
        testDb.Database().Close();
        const QByteArray previous = ReadAll(dbFile);
        const QString daily = program.File(QStringLiteral("default.backup.fdb"));
        QVERIFY(QFile::copy(dbFile, daily));
        // Dated now so that it counts as today's daily copy.
        QVERIFY(SetLastWrite(daily, QDateTime::currentDateTime()));
        const QByteArray dailyBytes = ReadAll(daily);
        QString name = target == "daily" ? daily : dbFile;
        if (target == "link") {
            name = program.File(QStringLiteral("link.fbk"));
            // On a platform with symbolic links this is another name for the same database file.
            QVERIFY(QFile::link(dbFile, name));
        }

        auto db = Connection(dbFile);
        TDatabaseBackup backup(*db, program.Folder(), nullptr);
        const std::exception_ptr raised = Raised([&] { backup.CopyClosedDatabase(name); });
        QVERIFY2(raised, "the backup must be refused");
        // Only the start of the message is fixed, since the rest may name the file differently for
        // each of the three targets.
        QVERIFY2(TExceptionInfo(raised).Message().startsWith("The copy can not be written over"),
                 qPrintable(TExceptionInfo(raised).Message()));
        QVERIFY(ReadAll(dbFile) == previous);
        QVERIFY(ReadAll(daily) == dailyBytes);
        QVERIFY(OpensAsDatabase(dbFile));
    }

    // Without a database file nothing is moved or copied.
    void restoreWithoutDatabaseFile_data() {
        QTest::addColumn<QString>("dbName"); // "%P" program folder
        QTest::addColumn<QString>("named");

        QTest::newRow("full name")
            << QStringLiteral("%Pdatabase.fdb") << QStringLiteral("%Pdatabase.fdb");
        QTest::newRow("bare name")
            << QStringLiteral("database.fdb") << QStringLiteral("%Pdatabase.fdb");
        // The database folder itself is missing; it is not created by the attempt.
        QTest::newRow("missing folder")
            << QStringLiteral("%Pgone/database.fdb") << QStringLiteral("%Pgone/database.fdb");
    }
    void restoreWithoutDatabaseFile() {
        QFETCH(QString, dbName);
        QFETCH(QString, named);
        TProgramDir program;
        dbName.replace(QStringLiteral("%P"), program.Folder());
        named.replace(QStringLiteral("%P"), program.Folder());
        const QString chosen = program.File(QStringLiteral("chosen.fbk"));
        QVERIFY(WriteFile(chosen, "the chosen copy"));
        const QString safetyCopy = program.File(QStringLiteral("database.tmp"));
        QVERIFY(WriteFile(safetyCopy, "an earlier safety copy"));

        auto db = Connection(dbName);
        TBusyRecorder busy;
        TDatabaseBackup backup(*db, program.Folder(), &busy);
        const std::exception_ptr raised = Raised([&] { backup.Restore(chosen); });

        QVERIFY2(raised, "the restore must fail");
        const TExceptionInfo info(raised);
        QVERIFY(info.IsTException());
        // The message names the resolved path, so a bare name appears with the program folder in
        // front.
        QCOMPARE(info.Message(), QStringLiteral("Database file %1 not found!").arg(named));
        // A restore with no database file does not create one from the chosen copy.
        QVERIFY(!QFile::exists(named));
        QCOMPARE(ReadAll(chosen), QByteArray("the chosen copy"));
        QCOMPARE(ReadAll(safetyCopy), QByteArray("an earlier safety copy"));
        // The earlier safety copy is not renamed either.
        QVERIFY(!QFile::exists(safetyCopy + QStringLiteral(".1")));
        // The failure comes before any busy notice is shown.
        QVERIFY(busy.Events.isEmpty());
    }

    void defaultBackupName_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("expected");

        QTest::newRow("27 September 2016")
            << QDate(2016, 9, 27) << QStringLiteral("backup 2016-09-27.fbk");
        // Month and day are padded to two digits.
        QTest::newRow("single-digit month and day")
            << QDate(2021, 3, 5) << QStringLiteral("backup 2021-03-05.fbk");
        QTest::newRow("last day of a year")
            << QDate(1999, 12, 31) << QStringLiteral("backup 1999-12-31.fbk");
        QTest::newRow("leap day") << QDate(2024, 2, 29) << QStringLiteral("backup 2024-02-29.fbk");
    }
    void defaultBackupName() {
        QFETCH(QDate, date);
        QFETCH(QString, expected);
        QCOMPARE(TDatabaseBackup::DefaultBackupName(date), expected);
    }

    // ".fbk" is appended unless the extension already is ".fbk" in any case.
    void withBackupExtension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");

        QTest::newRow("no extension")
            << QStringLiteral("/srv/backups/monday") << QStringLiteral("/srv/backups/monday.fbk");
        QTest::newRow(".fbk") << QStringLiteral("/srv/backups/monday.fbk")
                              << QStringLiteral("/srv/backups/monday.fbk");
        QTest::newRow(".FBK kept") << QStringLiteral("/srv/backups/MONDAY.FBK")
                                   << QStringLiteral("/srv/backups/MONDAY.FBK");
        QTest::newRow(".Fbk kept") << QStringLiteral("monday.Fbk") << QStringLiteral("monday.Fbk");
        QTest::newRow("other extension")
            << QStringLiteral("monday.fdb") << QStringLiteral("monday.fdb.fbk");
        // Only the last extension counts: ".fbk" followed by another extension still gets ".fbk"
        // appended.
        QTest::newRow(".fbk before another extension")
            << QStringLiteral("monday.fbk.old") << QStringLiteral("monday.fbk.old.fbk");
        // The extension must be exactly "fbk", so ".fbkx" is not taken as one.
        QTest::newRow("longer extension")
            << QStringLiteral("monday.fbkx") << QStringLiteral("monday.fbkx.fbk");
        // A ".fbk" in a folder name does not count; only the file's own extension is looked at.
        QTest::newRow("folder named .fbk")
            << QStringLiteral("/srv/set.fbk/monday") << QStringLiteral("/srv/set.fbk/monday.fbk");
        QTest::newRow("date with blanks")
            << QStringLiteral("backup 2016-09-27") << QStringLiteral("backup 2016-09-27.fbk");
    }
    void withBackupExtension() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(TDatabaseBackup::WithBackupExtension(name), expected);
    }
};

VENDRA_REGISTER_TEST(TDatabaseBackupTest)

#include "tst_backup.moc"
