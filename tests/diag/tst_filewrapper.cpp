/*
 * Checks that TFileWrapper writes exception chains to a log file in UTF-16 with the low byte
 * first, and that it shortens the log when it reaches MaxFileSize. In full trace, a record is the
 * outer exception's stamp, class and message, then one tab-indented line per cause, then a
 * separator unit. When shortening, the tests expect everything up to and including the first
 * separator at or after the byte offset CleanBufferSize to be cut away. The setter tests pin down
 * how SetMaxFileSize derives CleanBufferSize. A failure to open the log is expected to surface as
 * an EError of class "EFOpenError".
 */
#include "TExceptionChain.h"
#include "TTestFiles.h"
#include "TTestRegistry.h"

#include "diag/TFileWrapper.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The record separator, which takes two bytes in the file: 0x1E, then 0x00.
const QChar Sep(0x1E);

// An old log of exactly size bytes: 'a' units, a separator at byte
// separatorAt, then 'b' units, and a lone 'c' byte if size is odd.
QByteArray OldLog(int separatorAt, int size) {
    // Each 'a' takes two bytes, so the separator begins at byte separatorAt when that value is
    // even. For separatorAt 60000 and size 99991, this gives 60002 bytes, a rest of 39989, then
    // 19994 'b' units (39988 bytes) and one 'c'.
    QByteArray bytes = TExceptionChain::Utf16LE(QString(separatorAt / 2, QLatin1Char('a')) + Sep);
    const int rest = size - int(bytes.size());
    bytes += TExceptionChain::Utf16LE(QString(rest / 2, QLatin1Char('b')));
    if (rest % 2)
        bytes += 'c';
    return bytes;
}

} // namespace

class TFileWrapperTest : public QObject {
    Q_OBJECT
  private slots:
    void record_data() {
        QTest::addColumn<QString>("chain");
        QTest::addColumn<QString>("record");

        // {now} and {tN} are filled in by TExceptionChain::Expand before the comparison, and the
        // whole text is then written as UTF-16 with the low byte first.
        QTest::newRow("lone exception") << "TException:Cannot open the collection"
                                        << "{now} [TException] Cannot open the collection\r\n\x1E";
        QTest::newRow("raised while a std exception was handled")
            << "TException:Import failed|std:bad allocation"
            << "{now} [TException] Import failed\r\n"
               "\t{Type: std::runtime_error; Date&Time: undefined; Message: \"bad allocation\"}"
               "\r\n\x1E";
        QTest::newRow("raised while a library error was handled")
            << "TJEPException:Package is damaged|EError:I/O error 23"
            << "{now} [TJEPException] Package is damaged\r\n"
               "\t{Type: EInOutError; Date&Time: undefined; Message: \"I/O error 23\"}\r\n\x1E";
        // Only the TCollectionException cause carries a time stamp, which is the second
        // exception's own DateTime; the EError at the bottom has none, so it reads "undefined".
        QTest::newRow("three levels")
            << "TException:outer|TCollectionException:middle|Exception:first"
            << "{now} [TException] outer\r\n"
               "\t{Type: TCollectionException; Date&Time: {t2}; Message: \"middle\"}\r\n"
               "\t{Type: Exception; Date&Time: undefined; Message: \"first\"}\r\n\x1E";
        QTest::newRow("chain ends at an own exception without cause")
            << "TMemDataSetException:outer|TException:inner"
            << "{now} [TMemDataSetException] outer\r\n"
               "\t{Type: TException; Date&Time: {t2}; Message: \"inner\"}\r\n\x1E";
        QTest::newRow("library error alone") << "EError:Disk not ready"
                                             << "{now} [EInOutError] Disk not ready\r\n\x1E";
        // The runtime_error records no Previous, so the TException beneath it never reaches the
        // log.
        QTest::newRow("std exception hides its cause")
            << "std:outer|TException:hidden"
            << "{now} [std::runtime_error] outer\r\n\x1E";
        // Each Cyrillic letter becomes a single two-byte unit in the file.
        QTest::newRow("non-ASCII message")
            << QStringLiteral("TException:Ошибка чтения")
            << QStringLiteral("{now} [TException] Ошибка чтения\r\n\x1E");
    }
    // The first exception creates the log, which then holds exactly its
    // record; a second one is appended after it.
    void record() {
        QFETCH(QString, chain);
        QFETCH(QString, record);

        QTemporaryDir dir;
        const QString fileName = dir.filePath(QStringLiteral("error.log"));
        // A fixed clock makes the {now} stamp in the expected text match the one the wrapper
        // writes.
        const QDateTime now(QDate(2024, 2, 29), QTime(13, 7, 9));
        TFileWrapper wrapper;
        wrapper.SetMode(wmFullTrace);
        wrapper.SetFilename(fileName);
        wrapper.SetMaxFileSize(100000);
        wrapper.SetClock([now] { return now; });

        const std::exception_ptr exc = TExceptionChain::Make(chain);
        const QByteArray expected =
            TExceptionChain::Utf16LE(TExceptionChain::Expand(record, now, exc));
        QVERIFY(!QFile::exists(fileName));
        // The first Wrap must create the file and return true, leaving exactly one record in it.
        QVERIFY(wrapper.Wrap(exc));
        QCOMPARE(ReadAll(fileName), expected);

        QVERIFY(wrapper.Wrap(exc));
        // A second Wrap of the same chain appends, never overwrites.
        QCOMPARE(ReadAll(fileName), expected + expected);
    }

    // Outside the full trace the bare message goes to the file, without line
    // end or separator, two bytes per unit, low byte first.
    void bareMessage_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("bytes");
        // Upper mode is expected to write only the two units of the outer message; lower mode
        // writes only the innermost message, "ab".
        QTest::newRow("upper") << int(wmUpperMessage) << QByteArray("\x1E\x04\x39\x04", 4);
        QTest::newRow("lower") << int(wmLowerMessage) << QByteArray("a\0b\0", 4);
    }
    void bareMessage() {
        QFETCH(int, mode);
        QFETCH(QByteArray, bytes);

        QTemporaryDir dir;
        TFileWrapper wrapper;
        wrapper.SetMode(TWrapMode(mode));
        wrapper.SetFilename(dir.filePath(QStringLiteral("error.log")));
        QVERIFY(wrapper.Wrap(TExceptionChain::Make(QStringLiteral("TException:Ой|std:ab"))));
        QCOMPARE(ReadAll(wrapper.Filename()), bytes);
    }

    // An old log of oldSize bytes receives the 8 bytes of "boom"; the file is
    // shortened to what follows its first separator at or after
    // CleanBufferSize when it has reached MaxFileSize.
    void shortening_data() {
        QTest::addColumn<int>("maxFileSize");
        QTest::addColumn<int>("separatorAt");
        QTest::addColumn<int>("oldSize");
        QTest::addColumn<bool>("shortened");

        // With a CleanBufferSize of 50000, 99992 old bytes plus the 8 bytes of "boom" reach
        // exactly 100000, so the file is cut. At 99991 old bytes the total is 99999 and nothing
        // happens.
        QTest::newRow("reaches exactly 100000") << 100000 << 60000 << 99992 << true;
        QTest::newRow("stops at 99999") << 100000 << 60000 << 99991 << false;
        QTest::newRow("goes beyond 100000") << 100000 << 60000 << 120000 << true;
        // A separator that starts exactly at byte 50000 still counts as at or after
        // CleanBufferSize.
        QTest::newRow("separator at CleanBufferSize") << 100000 << 50000 << 99992 << true;
        // The only separator lies before byte 50000, so no cut point is found and the file stays
        // whole even though it reached the limit.
        QTest::newRow("separator just before CleanBufferSize") << 100000 << 49998 << 99992 << false;
        QTest::newRow("MaxFileSize 0 never shortens") << 0 << 60000 << 199992 << false;
        // MaxFileSize 12 gives a CleanBufferSize of 6. The old log is "aaa", then the separator (8
        // bytes); adding "boom" brings it to 16, at or above 12, so only "boom" is left after the
        // cut.
        QTest::newRow("small limit") << 12 << 6 << 8 << true;
    }
    void shortening() {
        QFETCH(int, maxFileSize);
        QFETCH(int, separatorAt);
        QFETCH(int, oldSize);
        QFETCH(bool, shortened);

        QTemporaryDir dir;
        const QString fileName = dir.filePath(QStringLiteral("error.log"));
        const QByteArray old = OldLog(separatorAt, oldSize);
        QCOMPARE(old.size(), oldSize);
        QVERIFY(WriteFile(fileName, old));

        TFileWrapper wrapper;
        // Upper mode appends just the 8 bytes of "boom", which keeps the size arithmetic in the
        // rows exact.
        wrapper.SetMode(wmUpperMessage);
        wrapper.SetFilename(fileName);
        wrapper.SetMaxFileSize(maxFileSize);
        QVERIFY(wrapper.Wrap(TExceptionChain::Make(QStringLiteral("TException:boom"))));

        const QByteArray written = old + TExceptionChain::Utf16LE(QStringLiteral("boom"));
        // A cut drops everything up to and including the two separator bytes.
        QCOMPARE(ReadAll(fileName), shortened ? written.mid(separatorAt + 2) : written);
    }

    // Full records written again and again under a small limit: the log
    // always starts at a record boundary and stays near its limit.
    void shorteningKeepsWholeRecords() {
        QTemporaryDir dir;
        const QDateTime now(QDate(2023, 11, 5), QTime(8, 0, 1));
        TFileWrapper wrapper;
        wrapper.SetFilename(dir.filePath(QStringLiteral("error.log")));
        // No mode is set here, yet the records checked below are in the full-trace form. A limit
        // of 3000 gives a CleanBufferSize of 1500, and 60 records of this length outgrow it
        // several times.
        wrapper.SetMaxFileSize(3000);
        wrapper.SetClock([now] { return now; });
        const QString head = TExceptionChain::Stamp(now) + QStringLiteral(" [TException] ");

        bool shortenedOnce = false;
        qint64 previousSize = 0;
        for (int i = 0; i < 60; ++i) {
            QVERIFY(wrapper.Wrap(
                TExceptionChain::Make(QStringLiteral("TException:record %1|std:cause %1").arg(i))));
            const QByteArray bytes = ReadAll(wrapper.Filename());
            // A file that shrinks since the previous Wrap shows that a shortening took place.
            shortenedOnce = shortenedOnce || bytes.size() < previousSize;
            previousSize = bytes.size();
            // After each Wrap the file must stay below the limit, because a file that reached 3000
            // bytes would have been cut.
            QVERIFY2(bytes.size() < 3000, QByteArray::number(bytes.size()));
            const QString text = QString::fromUtf16(
                reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
            QVERIFY(text.endsWith(Sep));
            // Dropping the final separator and splitting on the rest leaves one entry per record.
            // The last entry must be the one just written, and every entry must start with a full
            // header, which shows each cut fell on a record boundary.
            const QStringList records = text.chopped(1).split(Sep);
            QCOMPARE(records.last(), head + QStringLiteral("record %1\r\n\t{Type: "
                                                           "std::runtime_error; Date&Time: "
                                                           "undefined; Message: \"cause %1\"}\r\n")
                                                .arg(i));
            for (const QString& record : records)
                QVERIFY2(record.startsWith(head), qPrintable(record));
        }
        QVERIFY(shortenedOnce);
    }

    void cleanFile_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("cleanBufferSize");
        QTest::addColumn<QString>("expected");

        // '|' stands for the separator.
        const auto log = [](const char* text) { return QString::fromUtf8(text).replace('|', Sep); };
        const QString three = log("aaa|bbb|ccc");
        // In bytes, "aaa" fills 0 to 5, the separators sit at 6 and 14, and "ccc" starts at 16.
        // Positions 0, 2 and 6 all find the separator at 6, while position 8 finds the one at 14.
        QTest::newRow("from the start") << three << 0 << log("bbb|ccc");
        QTest::newRow("inside the first record") << three << 2 << log("bbb|ccc");
        QTest::newRow("on a separator") << three << 6 << log("bbb|ccc");
        QTest::newRow("after the first separator") << three << 8 << log("ccc");
        QTest::newRow("no separator after the position") << three << 16 << three;
        QTest::newRow("position past the end") << three << 100 << three;
        // When the separator is the last unit, nothing follows it, and the content is left as it
        // was rather than emptied.
        QTest::newRow("nothing after the separator") << log("aaa|") << 0 << log("aaa|");
        // The first letter's low byte matches the separator's low byte, but the scan compares
        // whole units, so only the real separator is cut at.
        QTest::newRow("separator byte inside a letter is no separator")
            << log("Оa|b") << 0 << log("b");
        // From byte 1 the scan reads the pairs 1–2, 3–4 and so on, each straddling two units, so
        // the separator at bytes 2–3 is never seen.
        QTest::newRow("odd position reads across units") << log("a|b") << 1 << log("a|b");
    }
    void cleanFile() {
        QFETCH(QString, content);
        QFETCH(int, cleanBufferSize);
        QFETCH(QString, expected);

        QBuffer buffer;
        buffer.setData(TExceptionChain::Utf16LE(content));
        QVERIFY(buffer.open(QIODevice::ReadWrite));
        TFileWrapper wrapper;
        wrapper.SetCleanBufferSize(cleanBufferSize);
        wrapper.CleanFile(buffer);
        QCOMPARE(buffer.data(), TExceptionChain::Utf16LE(expected));
    }

    void maxFileSizeSetter_data() {
        QTest::addColumn<int>("cleanBefore");
        QTest::addColumn<int>("maxFileSize");
        QTest::addColumn<int>("cleanAfter");

        QTest::newRow("main window") << 0 << 100000 << 50000;
        // An unset CleanBufferSize becomes half the limit, rounded to an even number: 5/2 = 2.5
        // gives 2, 7/2 = 3.5 gives 4, 3/2 = 1.5 gives 2, and 1/2 = 0.5 gives 0.
        QTest::newRow("half of 5 rounds down to even") << 0 << 5 << 2;
        QTest::newRow("half of 7 rounds up to even") << 0 << 7 << 4;
        QTest::newRow("half of 3 rounds up to even") << 0 << 3 << 2;
        QTest::newRow("half of 1 rounds down to even") << 0 << 1 << 0;
        QTest::newRow("0 clears the buffer size") << 50000 << 0 << 0;
        // A size that was already set stays when it does not exceed the new limit, and is lowered
        // to the limit when it does.
        QTest::newRow("a set buffer size is kept") << 50000 << 200000 << 50000;
        QTest::newRow("kept when equal") << 30000 << 30000 << 30000;
        QTest::newRow("never above the limit") << 50000 << 30000 << 30000;
    }
    void maxFileSizeSetter() {
        QFETCH(int, cleanBefore);
        QFETCH(int, maxFileSize);
        QFETCH(int, cleanAfter);

        TFileWrapper wrapper;
        wrapper.SetCleanBufferSize(cleanBefore);
        QCOMPARE(wrapper.CleanBufferSize(), cleanBefore);
        wrapper.SetMaxFileSize(maxFileSize);
        QCOMPARE(wrapper.MaxFileSize(), maxFileSize);
        QCOMPARE(wrapper.CleanBufferSize(), cleanAfter);
    }

    // A log that cannot be opened is an error of the file output; nothing is
    // created.
    void unwritableLog_data() {
        QTest::addColumn<QString>("relativeName");
        QTest::newRow("missing folder") << "no such folder/error.log";
        QTest::newRow("a folder") << ".";
    }
    void unwritableLog() {
        QFETCH(QString, relativeName);

        QTemporaryDir dir;
        TFileWrapper wrapper;
        wrapper.SetFilename(dir.filePath(relativeName));
        QString className;
        try {
            // Wrap is expected to throw rather than return false; if nothing is thrown, className
            // stays empty and the comparison fails.
            wrapper.Wrap(TExceptionChain::Make(QStringLiteral("TException:boom")));
        } catch (const EError& e) {
            className = e.ClassName();
        }
        QCOMPARE(className, QStringLiteral("EFOpenError"));
        // The missing folder must not be created as a side effect of opening the log.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("no such folder"))));
    }
};

VENDRA_REGISTER_TEST(TFileWrapperTest)
#include "tst_filewrapper.moc"
