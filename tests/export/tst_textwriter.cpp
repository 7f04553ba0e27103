/*
 * Checks the text writer by writing into a memory buffer and splitting the UTF-8 result at line
 * feeds. The titles come first, then one tab-separated line per row, and tabs or line breaks
 * inside a cell are turned into blanks.
 */
#include "TExportTestKit.h"
#include "TTestRegistry.h"

#include <QBuffer>
#include <QTest>

using namespace TExportTestKit;

// The text writer, read back by splitting the UTF-8 text into lines and
// the lines at tabs.
class TTextWriterTest : public QObject {
    Q_OBJECT

    static QStringList Lines(const TExportTable& table) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        TTextWriter::Write(table, buffer);
        // Every line ends in a line feed, the last one included, so the split always leaves a
        // final empty string.
        return QString::fromUtf8(buffer.data()).split(QLatin1Char('\n'));
    }

  private slots:
    void writesTitlesThenOneLinePerRow() {
        const QStringList lines = Lines(Sample());
        QCOMPARE(lines,
                 QStringList({"Chart\tEdition\tПримечание\tDate",
                              "5011\t3\tLight Fl(2) 10s <b>&\"\t12.01.2026",
                              "5012\t\tBuoy moved see chart 'A'\t19.01.2026",
                              "2125\t12\tФинский залив: буй №5\t26.01.2026", "0001\t\t\t", ""}));
    }

    void keepsEveryRowOnOneLine_data() {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tab") << "a\tb"
                             << "a b";
        QTest::newRow("line feed") << "a\nb"
                                   << "a b";
        QTest::newRow("carriage return") << "a\rb"
                                         << "a b";
        QTest::newRow("both, one blank") << "a\r\nb"
                                         << "a b";
        // Each break turns into one blank, with \r\n counted as one break, so two line feeds leave
        // two blanks.
        QTest::newRow("two breaks, two blanks") << "a\n\nb"
                                                << "a  b";
        QTest::newRow("leading and trailing") << "\tБуй\n"
                                              << " Буй ";
    }
    void keepsEveryRowOnOneLine() {
        QFETCH(QString, cell);
        QFETCH(QString, expected);
        TExportTable table = Column({cell});
        // A second column gives each line a real tab to compare against, so a tab left inside the
        // cell would show.
        table.AddColumn(QStringLiteral("Next"), 50);
        table.Rows[0].Cells.append(QStringLiteral("x"));
        QCOMPARE(Lines(table), QStringList({"Text\tNext", expected + "\tx", ""}));
    }

    void writesOnlyTheTitlesOfAnEmptyTable() {
        TExportTable table = Sample();
        // With no rows, only the title line and its line feed are written.
        table.Rows.clear();
        QCOMPARE(Lines(table), QStringList({"Chart\tEdition\tПримечание\tDate", ""}));
    }
};

VENDRA_REGISTER_TEST(TTextWriterTest)
#include "tst_textwriter.moc"
