/*
 * Checks how the export writers report failure, both on a device handed to them and when writing a
 * named file. Device tests use a TFailingDevice that accepts a set number of bytes, or a buffer
 * that was never opened. File tests work in a fresh temporary folder: they seed the target, cap
 * the file size with TFileSizeLimit, or point at a folder that is missing or is itself the target.
 * Failure turns each raised exception into its message, and the tests then check that text and
 * that the folder holds only what it held before.
 */
#include "TExportTestKit.h"
#include "TFailingDevice.h"
#include "TFileSizeLimit.h"
#include "TTestRegistry.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>

using namespace TExportTestKit;

// How the writers fail: on the device they are handed and on files, where
// a failure leaves the target as it was.
class TExportFileTest : public QObject {
    Q_OBJECT

    static void AddFormats() {
        QTest::addColumn<QString>("format");
        // Each data row is named by its format, so a failing row shows which writer broke; these
        // five names are the ones Write and WriteFile accept.
        for (const char* format : {"xls", "xls-plain", "html", "rtf", "text"})
            QTest::newRow(format) << QString::fromLatin1(format);
    }

    // Rows enough to make every format larger than a few kilobytes.
    static TExportTable LargeSample() {
        // The four sample rows plus the 200 added here give 204 data rows under the titles.
        TExportTable table = Sample();
        for (int i = 0; i < 200; ++i)
            table.AddRow({QString::number(i), "1", "Буй перемещён", "01.02.2026"}, kPink);
        return table;
    }

    static QByteArray Written(const QString& format, const TExportTable& table) {
        // These are the bytes the format produces in memory, the reference that a file written by
        // WriteFile must equal.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        Write(format, table, buffer);
        return buffer.data();
    }

  private slots:
    void deviceFailureCarriesItsCause_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<qint64>("capacity");
        for (const char* format : {"xls", "xls-plain", "html", "rtf", "text"}) {
            // A capacity of 0 fails the very first write, while 1000 lets part of the output
            // through so the failure comes part way.
            QTest::addRow("%s, nothing fits", format) << QString::fromLatin1(format) << qint64(0);
            QTest::addRow("%s, after 1000 bytes", format)
                << QString::fromLatin1(format) << qint64(1000);
        }
    }
    void deviceFailureCarriesItsCause() {
        QFETCH(QString, format);
        QFETCH(qint64, capacity);
        TFailingDevice device(capacity);
        QCOMPARE(Failure([&] { Write(format, LargeSample(), device); }),
                 QStringLiteral("Write error. ") + TFailingDevice::Reason());
        QVERIFY(device.Written().size() <= capacity);
    }

    void closedDeviceIsRefused() {
        // The buffer is never opened, and the writer must report that as a write error with this
        // fixed reason.
        QBuffer buffer;
        QCOMPARE(Failure([&] { TTextWriter::Write(Sample(), buffer); }),
                 QStringLiteral("Write error. The output is not open for writing."));
    }

    void replacesAnExistingTarget_data() { AddFormats(); }
    void replacesAnExistingTarget() {
        QFETCH(QString, format);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("journal.out"));
        // The 100000 bytes of 'x' are more than any sample output, so a writer that only overwrote
        // in place would leave a tail and fail the comparison below.
        QVERIFY(WriteFile(target, QByteArray(100000, 'x')));
        WriteFile(format, Sample(), target);
        QCOMPARE(ReadAll(target), Written(format, Sample()));
        // Hidden entries are listed too, so any temporary or backup file left beside the target
        // would show up here.
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 QStringList({"journal.out"}));
    }

    // The file system refuses the bytes beyond 2 KB, as a full disk would
    // refuse the next ones.
    void failedWriteLeavesTheTargetAsItWas_data() { AddFormats(); }
    void failedWriteLeavesTheTargetAsItWas() {
        QFETCH(QString, format);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("journal.out"));
        QVERIFY(WriteFile(target, "the journal of last week"));
        const TExportTable table = LargeSample();
        QString message;
        {
            // The limit lives only in this block. Its destructor restores the former limit and
            // SIGXFSZ handling before the target is read back, even when QVERIFY returns early.
            TFileSizeLimit limit(2048);
            QVERIFY(limit.Active());
            message = Failure([&] { WriteFile(format, table, target); });
        }
        // Either message is accepted, because the refusal of bytes past 2048 may be reported by a
        // write or by the final save.
        QVERIFY2(message.startsWith(QStringLiteral("Write error on file \"%1\"").arg(target)) ||
                     message.startsWith(QStringLiteral("Cannot save file \"%1\"").arg(target)),
                 qPrintable(message));
        QVERIFY2(message.endsWith(qt_error_string(EFBIG)), qPrintable(message));
        // Both the old content and a folder holding only journal.out must survive, so the failed
        // write may not have touched the target itself.
        QCOMPARE(ReadAll(target), QByteArray("the journal of last week"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 QStringList({"journal.out"}));
    }

    void missingFolderIsNamedAsTheCause_data() { AddFormats(); }
    void missingFolderIsNamedAsTheCause() {
        QFETCH(QString, format);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("no such folder/journal.out"));
        QCOMPARE(
            Failure([&] { WriteFile(format, Sample(), target); }),
            QStringLiteral("Cannot create file \"%1\". %2").arg(target, qt_error_string(ENOENT)));
        // The writer must not create the missing folder, so the temporary folder stays empty.
        QVERIFY(QDir(dir.path()).isEmpty(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden));
    }

    void refusesATargetThatIsNotAFile_data() { AddFormats(); }
    void refusesATargetThatIsNotAFile() {
        QFETCH(QString, format);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("journal.out"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("journal.out")));
        QCOMPARE(Failure([&] { WriteFile(format, Sample(), target); }),
                 QStringLiteral("Cannot create file \"%1\". It exists and is not a regular file.")
                     .arg(target));
        QVERIFY(QFileInfo(target).isDir());
        QVERIFY(QDir(target).isEmpty(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden));
    }

    // A table the format cannot hold is told as it is, and no file appears.
    void tableTooLargeLeavesNoFile() {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("journal.xls"));
        TExportTable table = Column({});
        // Column gives one column, and resize adds 65536 empty rows, one more than an Excel 97
        // sheet holds below its titles.
        table.Rows.resize(65536);
        QVERIFY(Failure([&] {
                    TXlsWriter::WriteFile(table, target);
                }).startsWith(QStringLiteral("The table has 65536 rows")));
        // The size is refused before any file is made, so nothing appears in the folder.
        QVERIFY(QDir(dir.path()).isEmpty(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden));
    }
};

VENDRA_REGISTER_TEST(TExportFileTest)
#include "tst_exportfile.moc"
