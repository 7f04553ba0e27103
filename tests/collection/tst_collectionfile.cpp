// The collection file: the exact bytes written, what reading takes from a
// file and by which rules, every way a file is refused and what the
// collection holds afterwards, bounds against hostile input, and the change
// notifications of the model.

#include "TCollectionTestKit.h"
#include "TTestFiles.h"
#include "TTestRegistry.h"

#include "collection/TCollection.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace TCollectionTestKit;

namespace {

const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\r\n";

// The collection every failing load starts from.
const QStringList kHeld = {QStringLiteral("OLD|Old collection"), QStringLiteral("C0/0/E0/N0")};

void Hold(TCollection& collection) {
    collection.SetId(QStringLiteral("OLD"));
    collection.SetCaption(QStringLiteral("Old collection"));
    AddCharts(collection, {QStringLiteral("C0/0/E0/N0")});
}

// A file with the collection element wrapped in depth other elements.
QByteArray Wrapped(int depth) {
    return QByteArray("<w>").repeated(depth) +
           "<collection><identifier>DEEP</identifier><caption>D</caption><charts>"
           "<chart id=\"C1\" number=\"1\" correctedto=\"\" edition=\"\"/></charts></collection>" +
           QByteArray("</w>").repeated(depth);
}

const QByteArray kSmall =
    "<collection><identifier>S</identifier><caption>Small</caption><charts/></collection>";

} // namespace

class TCollectionFileTest : public QObject {
    Q_OBJECT

  private slots:
    // Writing gives the golden file byte for byte, at the stream's position
    // and through SaveToFile alike.
    void write_data() {
        QTest::addColumn<QString>("golden");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("charts");

        QTest::newRow("fresh collection: empty elements") << "empty.xml"
                                                          << ""
                                                          << "" << QStringList();
        QTest::newRow("charts in order, every attribute written even when empty")
            << "charts.xml"
            << "VESSEL-1"
            << "North Sea survey"
            << QStringList{"C1234-UK/1234/E2-C1234-UK/UK2026N01234", "C99A-UK/99//",
                           "C5-UK/5/E1-C5-UK/"};
        QTest::newRow("markup, Cyrillic, characters outside the code page, controls, line ends")
            << "escapes.xml" << QString::fromUtf8("Судно-1")
            << QString::fromUtf8("A&B <C> \"D\" 'E' Ж✓\x01\tF\r\nG")
            << QStringList{QString::fromUtf8("C1<2>/1\t2\n3\"&/E'1/Н1")};
    }
    void write() {
        QFETCH(QString, golden);
        QFETCH(QString, id);
        QFETCH(QString, caption);
        QFETCH(QStringList, charts);
        TCollection collection(nullptr);
        collection.SetId(id);
        collection.SetCaption(caption);
        AddCharts(collection, charts);
        const QByteArray expected = ReadBytes(DataFile(golden));

        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        buffer.write("before");
        collection.SaveToStream(&buffer);
        QCOMPARE(buffer.data(), QByteArray("before") + expected);

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("out.xml"));
        QVERIFY(WriteBytes(file, QByteArray(10000, 'x'))); // replaced whole, nothing of it stays
        collection.SaveToFile(file);
        QCOMPARE(ReadBytes(file), expected);
    }

    // Reading: the golden files and hand-written files give these
    // collections; nothing is notified and the old content is gone.
    void read_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("golden: empty") << ReadBytes(DataFile("empty.xml")) << QStringList{"|"};
        QTest::newRow("golden: charts")
            << ReadBytes(DataFile("charts.xml"))
            << QStringList{"VESSEL-1|North Sea survey", "C1234-UK/1234/E2-C1234-UK/UK2026N01234",
                           "C99A-UK/99//", "C5-UK/5/E1-C5-UK/"};
        QTest::newRow("golden: escapes")
            << ReadBytes(DataFile("escapes.xml"))
            << QStringList{QString::fromUtf8("Судно-1|A&B <C> \"D\" 'E' Ж??\tF\r\nG"),
                           QString::fromUtf8("C1<2>/1\t2\n3\"&/E'1/Н1")};
        QTest::newRow("indented: whitespace between elements dropped")
            << QByteArray("<collection>\r\n  <identifier>X</identifier>\r\n  "
                          "<caption>Y</caption>\r\n  <charts>\r\n"
                          "    <chart id=\"C1\" number=\"1\" correctedto=\"\" edition=\"\"/>\r\n  "
                          "</charts>\r\n"
                          "</collection>\r\n")
            << QStringList{"X|Y", "C1/1//"};
        QTest::newRow("root wrapped in another element")
            << QByteArray("<export><meta>m</meta><data><collection><identifier>W</"
                          "identifier><caption>C</caption>"
                          "<charts/></collection></data></export>")
            << QStringList{"W|C"};
        QTest::newRow("first collection element in document order")
            << QByteArray(
                   "<r><a><collection><identifier>FIRST</identifier><c/><d/></collection></a>"
                   "<collection><identifier>SECOND</identifier><c/><d/></collection></r>")
            << QStringList{"FIRST|"};
        QTest::newRow("children taken by position, names ignored")
            << QByteArray("<collection><name>N</name><title>T</title><list>"
                          "<entry edition=\"E\" correctedto=\"K\" number=\"7\" id=\"C7\" "
                          "colour=\"red\"/></list>"
                          "<identifier>ignored</identifier></collection>")
            << QStringList{"N|T", "C7/7/E/K"};
        QTest::newRow("text content of nested elements and of a comment")
            << QByteArray("<collection><!--COMMENTED--><caption>A<b>B</b>C</caption><charts/></"
                          "collection>")
            << QStringList{"COMMENTED|ABC"};
        QTest::newRow("chart container that is text: no charts")
            << QByteArray("<collection><i>X</i><c>Y</c>plain text</collection>")
            << QStringList{"X|Y"};
        QTest::newRow("long values cut: identifiers to 20, caption and number to 255")
            << (QByteArray("<collection><identifier>") + QByteArray(25, 'I') +
                "</identifier><caption>" + QByteArray(300, 'c') + "</caption><charts><chart id=\"" +
                QByteArray(25, 'A') + "\" number=\"" + QByteArray(300, '9') + "\" correctedto=\"" +
                QByteArray(21, 'K') + "\" edition=\"" + QByteArray(22, 'E') +
                "\"/></charts></collection>")
            << QStringList{QString(20, 'I') + "|" + QString(255, 'c'),
                           QStringList{QString(20, 'A'), QString(255, '9'), QString(20, 'E'),
                                       QString(20, 'K')}
                               .join('/')};
        QTest::newRow("duplicate charts kept as they come")
            << QByteArray("<collection><identifier>D</identifier><caption/><charts>"
                          "<chart id=\"C1\" number=\"1\" correctedto=\"\" edition=\"\"/>"
                          "<chart id=\"C1\" number=\"1\" correctedto=\"\" "
                          "edition=\"\"/></charts></collection>")
            << QStringList{"D|", "C1/1//", "C1/1//"};
        QTest::newRow("declared encoding not consulted")
            << QByteArray("<?xml version=\"1.0\" "
                          "encoding=\"UTF-8\"?><collection><identifier>\xC6</identifier>"
                          "<caption>\xE6</caption><charts/></collection>")
            << QStringList{QString::fromUtf8("Ж|ж")};
        QTest::newRow("nested as deep as allowed")
            << Wrapped(254) << QStringList{"DEEP|D", "C1/1//"};
        QTest::newRow("exactly the largest size")
            << (kSmall + QByteArray(TCollection::kMaxFileSize - kSmall.size(), ' '))
            << QStringList{"S|Small"};
    }
    void read() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);
        TCollection collection(nullptr);
        Hold(collection);
        int changes = 0;
        collection.OnChange = [&](TCollection*) { ++changes; };
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        buffer.seek(bytes.size() / 2); // reading starts at the beginning whatever the position

        collection.LoadFromStream(&buffer);

        QCOMPARE(Describe(collection), expected);
        QCOMPARE(changes, 0);
    }

    // Refused files: the chain of messages, outermost first, and what the
    // collection holds afterwards (kHeld: unchanged). Hostile files are
    // refused quickly, before a parser could hang or take unbounded memory.
    void readFailure_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("chain"); // a "*" link matches any message
        QTest::addColumn<QStringList>("after");

        const QStringList dataWrong = {"XML structure are wrong!", "XML data wrong!", "*"};
        QTest::newRow("not well-formed")
            << QByteArray("<collection><identifier>X</caption></collection>") << dataWrong << kHeld;
        QTest::newRow("empty") << QByteArray() << dataWrong << kHeld;
        QTest::newRow("declaration only") << kDeclaration << dataWrong << kHeld;
        QTest::newRow("binary") << QByteArray("\x00\x01\xff\xfe", 4) << dataWrong << kHeld;
        QTest::newRow("UTF-8 byte order mark read as Windows-1251 text before the root")
            << QByteArray("\xEF\xBB\xBF") + kSmall << dataWrong << kHeld;
        QTest::newRow("undeclared entity")
            << QByteArray(
                   "<collection><identifier>&nbsp;</identifier><caption/><charts/></collection>")
            << dataWrong << kHeld;
        QTest::newRow("no collection element")
            << QByteArray(
                   "<collections><identifier>X</identifier><caption/><charts/></collections>")
            << QStringList{"XML structure are wrong!", "The file has no \"collection\" element."}
            << kHeld;
        QTest::newRow("collection with two children")
            << QByteArray("<collection><identifier>X</identifier><caption>Y</caption></collection>")
            << QStringList{"XML structure are wrong!",
                           "The \"collection\" element has fewer than three child nodes."}
            << kHeld;
        QTest::newRow("comment among the charts: cleared, charts before it kept")
            << QByteArray("<collection><identifier>NEW</identifier><caption>New</caption><charts>"
                          "<chart id=\"C1\" number=\"1\" correctedto=\"\" edition=\"\"/><!-- C2 -->"
                          "<chart id=\"C3\" number=\"3\" correctedto=\"\" "
                          "edition=\"\"/></charts></collection>")
            << QStringList{"XML structure are wrong!", "Chart node 2 is not an element."}
            << QStringList{"NEW|New", "C1/1//"};
        QTest::newRow("text among the charts")
            << QByteArray("<collection><identifier>NEW</identifier><caption/><charts>C1</charts></"
                          "collection>")
            << QStringList{"XML structure are wrong!", "Chart node 1 is not an element."}
            << QStringList{"NEW|"};
        QTest::newRow("chart without edition")
            << QByteArray("<collection><identifier>NEW</identifier><caption/><charts>"
                          "<chart id=\"C1\" number=\"1\" correctedto=\"\"/></charts></collection>")
            << QStringList{"XML structure are wrong!", "Chart node 1 has no \"edition\" attribute."}
            << QStringList{"NEW|"};
        QTest::newRow("chart without number and id: number is read first")
            << QByteArray("<collection><identifier>NEW</identifier><caption/><charts>"
                          "<chart correctedto=\"\" edition=\"\"/></charts></collection>")
            << QStringList{"XML structure are wrong!", "Chart node 1 has no \"number\" attribute."}
            << QStringList{"NEW|"};

        const QString refused = QStringLiteral("The file is refused: %1.");
        QByteArray laughs = "<!DOCTYPE collection [<!ENTITY a \"aaaaaaaaaa\">";
        for (int i = 1; i <= 9; ++i)
            laughs += "<!ENTITY a" + QByteArray::number(i) + " \"" +
                      QByteArray("&a" + (i == 1 ? QByteArray() : QByteArray::number(i - 1)) + ";")
                          .repeated(10) +
                      "\">";
        laughs += "]><collection><identifier>&a9;</identifier><caption/><charts/></collection>";
        QTest::newRow("document type declaring entities")
            << laughs
            << QStringList{"XML structure are wrong!", "XML data wrong!",
                           refused.arg("document type declarations are not accepted")}
            << kHeld;
        QTest::newRow("nested one level too deep")
            << Wrapped(255)
            << QStringList{"XML structure are wrong!", "XML data wrong!",
                           refused.arg("elements nested deeper than 256")}
            << kHeld;
        QTest::newRow("nested 1,000,000 deep")
            << QByteArray("<a>").repeated(1000000)
            << QStringList{"XML structure are wrong!", "XML data wrong!",
                           refused.arg("elements nested deeper than 256")}
            << kHeld;
        QByteArray attributes = "<collection";
        for (int i = 0; i < 200000; ++i)
            attributes += " a" + QByteArray::number(i) + "=''";
        attributes += "/>";
        QTest::newRow("200,000 attributes on one element")
            << attributes
            << QStringList{"XML structure are wrong!", "XML data wrong!",
                           refused.arg("more than 64 attributes on one element")}
            << kHeld;
        QTest::newRow("1,000,000 empty elements")
            << QByteArray("<collection><i/><c/><charts>") + QByteArray("<x/>").repeated(1000000) +
                   "</charts></collection>"
            << QStringList{"XML structure are wrong!", "XML data wrong!",
                           refused.arg("more than 150000 nodes and attributes")}
            << kHeld;
        QTest::newRow("one byte beyond the largest size")
            << (kSmall + QByteArray(TCollection::kMaxFileSize + 1 - kSmall.size(), ' '))
            << QStringList{"XML structure are wrong!", "XML data wrong!",
                           "The file is larger than 8388608 bytes."}
            << kHeld;
    }
    void readFailure() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, chain);
        QFETCH(QStringList, after);
        TCollection collection(nullptr);
        Hold(collection);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QElapsedTimer timer;
        timer.start();

        QStringList failure = Failure([&] { collection.LoadFromStream(&buffer); });

        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(failure.size(), chain.size());
        for (int i = 0; i < chain.size(); ++i)
            if (chain.at(i) == QLatin1String("*"))
                failure[i] = QStringLiteral("*");
        QCOMPARE(failure, chain);
        QCOMPARE(Describe(collection), after);
    }

    // Files that cannot be read fail with the file system's error before
    // anything is parsed; pipes and devices are not read at all.
    void loadFromFileFailure_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");

        QTest::newRow("missing") << "missing"
                                 << "No such file or directory";
        QTest::newRow("a folder") << "folder"
                                  << "Not a regular file";
        QTest::newRow("a device giving bytes without end") << "device"
                                                           << "Not a regular file";
        QTest::newRow("a named pipe with no writer") << "pipe"
                                                     << "Not a regular file";
    }
    void loadFromFileFailure() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("collection.xml"));
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        else if (kind == QLatin1String("device"))
            path = QStringLiteral("/dev/zero");
        else if (kind == QLatin1String("pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        TCollection collection(nullptr);
        Hold(collection);

        const QStringList failure = Failure([&] { collection.LoadFromFile(path); }, true);

        QCOMPARE(failure,
                 QStringList{
                     QStringLiteral("EFOpenError: Cannot open file \"%1\". %2").arg(path, reason)});
        QCOMPARE(Describe(collection), kHeld);
    }

    // LoadFromFile reads the same as the stream; the golden file round trip
    // through SaveToFile and LoadFromFile gives every value back.
    void fileRoundTrip() {
        TCollection written(nullptr);
        written.SetId(QString::fromUtf8("Судно-1"));
        written.SetCaption(QString::fromUtf8("Tabs\tlines\r\nand \"quotes\" & <marks>"));
        AddCharts(written, {QString::fromUtf8("C1<2>/1\t2\n3\"&/E'1/Н1"), "C2/2//", "C3/3/E3/"});
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("round.xml"));
        written.SaveToFile(file);

        TCollection read(nullptr);
        Hold(read);
        read.LoadFromFile(file);

        QCOMPARE(Describe(read), Describe(written));
    }

    // Writing fails only on the stream or the file; a failed file write
    // leaves no file behind and an existing file as it was.
    void writeFailure_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("chain"); // "Class: message", %1 the target path

        QTest::newRow("device refusing the bytes") << "device"
                                                   << "EWriteError: Stream write error";
        QTest::newRow("no device") << "none"
                                   << "EWriteError: Stream write error";
        QTest::newRow("missing folder") << "missing/out.xml"
                                        << "EFCreateError: Cannot create file \"%1\".";
        QTest::newRow("name of a folder") << "folder"
                                          << "EFCreateError: Cannot create file \"%1\".";
    }
    void writeFailure() {
        QFETCH(QString, target);
        QFETCH(QString, chain);
        TCollection collection(nullptr);
        Hold(collection);
        QTemporaryDir dir;
        QStringList failure;
        QString path;
        if (target == QLatin1String("device")) {
            TFailingBuffer device(100);
            device.open(QIODevice::WriteOnly);
            failure = Failure([&] { collection.SaveToStream(&device); }, true);
            QCOMPARE(device.data(), QByteArray());
        } else if (target == QLatin1String("none")) {
            failure = Failure([&] { collection.SaveToStream(nullptr); }, true);
        } else {
            path = dir.filePath(target);
            if (target == QLatin1String("folder"))
                QVERIFY(QDir().mkdir(path));
            failure = Failure([&] { collection.SaveToFile(path); }, true);
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
        }
        QCOMPARE(failure.size(), 1);
        const QString expected = path.isEmpty() ? chain : chain.arg(path);
        QVERIFY2(failure.first().startsWith(expected), qPrintable(failure.first()));
    }

    // The demonstration collection shipped with the program reads whole and
    // is in the written form: writing it again gives the same bytes.
    void shippedDemonstrationCollection() {
        const QString file = QStringLiteral(VENDRA_TEST_DATA "/../../data/demo-collection.xml");
        TCollection collection(nullptr);
        collection.LoadFromFile(file);
        QCOMPARE(collection.Id(), QStringLiteral("DEMO-VESSEL"));
        QCOMPARE(collection.Caption(), QStringLiteral("Demonstration vessel"));
        QCOMPARE(int(collection.Charts().size()), 300);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        collection.SaveToStream(&buffer);
        QCOMPARE(buffer.data(), ReadBytes(file));
    }

    // Identifier and caption notify only on a real change (after cutting);
    // Reset and loading notify nothing.
    void notifications_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("changes");
        QTest::addColumn<QStringList>("after");

        const QString id20 = QStringLiteral("ABCDEFGHIJKLMNOPQRST");
        QTest::newRow("same identifier")
            << "id" << id20 << 0 << QStringList{id20 + "|Cap", "C0/0/E0/N0"};
        QTest::newRow("identifier equal once cut to 20")
            << "id" << id20 + "UVW" << 0 << QStringList{id20 + "|Cap", "C0/0/E0/N0"};
        QTest::newRow("identifier differing in case")
            << "id" << id20.toLower() << 1 << QStringList{id20.toLower() + "|Cap", "C0/0/E0/N0"};
        QTest::newRow("same caption") << "caption"
                                      << "Cap" << 0 << QStringList{id20 + "|Cap", "C0/0/E0/N0"};
        QTest::newRow("new caption") << "caption"
                                     << "Other" << 1 << QStringList{id20 + "|Other", "C0/0/E0/N0"};
        QTest::newRow("reset") << "reset"
                               << "" << 0 << QStringList{"|"};
        QTest::newRow("load") << "load"
                              << "" << 0 << QStringList{"S|Small"};
    }
    void notifications() {
        QFETCH(QString, operation);
        QFETCH(QString, value);
        QFETCH(int, changes);
        QFETCH(QStringList, after);
        TCollection collection(nullptr);
        QVERIFY(collection.isEmpty());
        QCOMPARE(Describe(collection), QStringList{"|"});
        QVERIFY(!collection.ClearBeforeImport);
        collection.SetId(QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
        collection.SetCaption(QStringLiteral("Cap"));
        AddCharts(collection, {QStringLiteral("C0/0/E0/N0")});
        QList<TCollection*> senders;
        collection.OnChange = [&](TCollection* sender) { senders << sender; };

        if (operation == QLatin1String("id")) {
            collection.SetId(value);
        } else if (operation == QLatin1String("caption")) {
            collection.SetCaption(value);
        } else if (operation == QLatin1String("reset")) {
            collection.Reset();
        } else {
            QByteArray bytes = kSmall;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            collection.LoadFromStream(&buffer);
        }

        QCOMPARE(senders, QList<TCollection*>(changes, &collection));
        QCOMPARE(Describe(collection), after);
        QCOMPARE(collection.isEmpty(), after.first().startsWith(QLatin1Char('|')));
    }
};

VENDRA_REGISTER_TEST(TCollectionFileTest)
#include "tst_collectionfile.moc"
