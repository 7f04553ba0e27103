// Export of a stored collection to its file and import of a file into the
// database, as the Collection menu and vendra-cli run them: the file name
// rule, a round trip between two databases, and the failures of each side
// with what they leave behind.

#include "TCollectionDbFixture.h"
#include "TCollectionTestKit.h"
#include "TTestRegistry.h"

#include "collection/TCollection.h"
#include "collection/TCollectionTransfer.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace TCollectionTestKit;

namespace {

const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\r\n";

// Collection "A" ("Collection A") with C1 (edition, corrected to N1), C2
// (nothing) and C3 (edition); "EMPTY" ("Nothing") without charts.
void SeedCollections(TCollectionDbFixture& fixture) {
    fixture.Journal.OnBoard("A", "C1", "E1-20150601", "N1");
    fixture.Journal.OnBoard("A", "C2", "");
    fixture.Journal.OnBoard("A", "C3", "E3-20150603");
    fixture.Execute(
        {QStringLiteral("INSERT INTO COLLECTIONS (ID, CAPTION) VALUES ('EMPTY', 'Nothing')")});
}

const QStringList kRefsOfA = {"C1/E1-20150601/N1", "C2/<null>/<null>", "C3/E3-20150603/<null>"};

} // namespace

class TCollectionTransferTest : public QObject {
    Q_OBJECT

  private slots:
    // ".xml" is appended unless the extension, in lower case, is ".xml".
    void xmlFileName_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("written");

        QTest::newRow("no extension") << "/tmp/fleet"
                                      << "/tmp/fleet.xml";
        QTest::newRow("other extension kept") << "/tmp/fleet.txt"
                                              << "/tmp/fleet.txt.xml";
        QTest::newRow(".xml") << "/tmp/fleet.xml"
                              << "/tmp/fleet.xml";
        QTest::newRow(".XML") << "/tmp/fleet.XML"
                              << "/tmp/fleet.XML";
        QTest::newRow(".Xml") << "fleet.Xml"
                              << "fleet.Xml";
        QTest::newRow("dot in a folder name only") << "/tmp/v1.xml/fleet"
                                                   << "/tmp/v1.xml/fleet.xml";
        QTest::newRow("caption with blanks and a dot") << "Vessel No. 5"
                                                       << "Vessel No. 5.xml";
    }
    void xmlFileName() {
        QFETCH(QString, given);
        QFETCH(QString, written);
        QCOMPARE(TCollectionTransfer::XmlFileName(given), written);
    }

    // A collection exported from one database and imported into another
    // arrives with every chart, edition and correction; a collection
    // without charts travels as an empty charts element and stores nothing.
    void roundTrip_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QStringList>("refs");

        QTest::newRow("collection with charts") << "A"
                                                << "fleet"
                                                << "fleet.xml"
                                                << "Collection A|<null>" << kRefsOfA;
        QTest::newRow("collection without charts") << "EMPTY"
                                                   << "empty.XML"
                                                   << "empty.XML"
                                                   << "<none>" << QStringList();
    }
    void roundTrip() {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, file);
        QFETCH(QString, row);
        QFETCH(QStringList, refs);
        TCollectionDbFixture source;
        SeedCollections(source);
        TCollectionDbFixture target;
        QTemporaryDir dir;

        const TCollectionTransfer::TExported exported =
            TCollectionTransfer::Export(source.Db(), id, dir.filePath(name));
        TCollectionTransfer::Import(target.Db(), exported.FileName);

        QCOMPARE(exported.FileName, dir.filePath(file));
        QCOMPARE(exported.Caption, source.Row(id).section(QLatin1Char('|'), 0, 0));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{file});
        if (refs.isEmpty())
            QCOMPARE(
                ReadBytes(exported.FileName),
                kDeclaration +
                    "<collection><identifier>EMPTY</identifier><caption>Nothing</caption><charts/>"
                    "</collection>");
        QCOMPARE(target.Row(id), row);
        QCOMPARE(target.Refs(id), refs);
        QVERIFY(!target.Db().WriteTransaction().InTransaction());
    }

    // Export replaces an existing file without asking; an identifier that no
    // collection has writes nothing.
    void exportFailure_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("chain");
        QTest::addColumn<QByteArray>("fileAfter");

        QTest::newRow("existing file replaced")
            << "EMPTY" << QStringList()
            << kDeclaration + "<collection><identifier>EMPTY</identifier>"
                              "<caption>Nothing</caption><charts/></collection>";
        QTest::newRow("unknown identifier")
            << "NOPE"
            << QStringList{"Loading collection from db failed!",
                           "There is no collection with the identifier \"NOPE\"."}
            << QByteArray("old content");
    }
    void exportFailure() {
        QFETCH(QString, id);
        QFETCH(QStringList, chain);
        QFETCH(QByteArray, fileAfter);
        TCollectionDbFixture fixture;
        SeedCollections(fixture);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("out.xml"));
        QVERIFY(WriteBytes(file, "old content"));

        QCOMPARE(Failure([&] { TCollectionTransfer::Export(fixture.Db(), id, file); }), chain);
        QCOMPARE(ReadBytes(file), fileAfter);
    }

    // Import merges: the stored charts of the file's collection stay, every
    // chart of the file is called again on a second import. A file that
    // cannot be read or has the wrong structure fails before any database
    // work; a database failure is wrapped once more.
    void import_data() {
        QTest::addColumn<QByteArray>("bytes"); // empty: no file
        QTest::addColumn<int>("times");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QStringList>("chain"); // "Class: message"; "*" matches any message
        QTest::addColumn<QStringList>("refs");  // of "A" afterwards
        QTest::addColumn<int>("calls");

        const QByteArray file =
            kDeclaration +
            "<collection><identifier>A</identifier><caption>Collection A</caption><charts>"
            "<chart id=\"C1\" number=\"1\" correctedto=\"N7\" edition=\"E1-20150601\"/>"
            "<chart id=\"C9\" number=\"9\" correctedto=\"\" edition=\"E9\"/></charts></collection>";
        const QStringList merged = {"C1/E1-20150601/N7", "C2/<null>/<null>",
                                    "C3/E3-20150603/<null>", "C9/E9/<null>"};
        QTest::newRow("merged into the stored collection")
            << file << 1 << false << QStringList() << merged << 2;
        QTest::newRow("imported twice: the same calls twice")
            << file << 2 << false << QStringList() << merged << 4;
        QTest::newRow("missing file")
            << QByteArray() << 1 << false << QStringList{"EFOpenError: *"} << kRefsOfA << 0;
        QTest::newRow("chart without an attribute")
            << QByteArray("<collection><identifier>A</identifier><caption/><charts><chart "
                          "id=\"C9\" number=\"9\" "
                          "edition=\"\"/></charts></collection>")
            << 1 << false
            << QStringList{"TCollectionException: XML structure are wrong!",
                           "TCollectionException: Chart node 1 has no \"correctedto\" attribute."}
            << kRefsOfA << 0;
        QTest::newRow("not well-formed")
            << QByteArray("<collection>") << 1 << false
            << QStringList{"TCollectionException: XML structure are wrong!",
                           "TCollectionException: XML data wrong!", "*"}
            << kRefsOfA << 0;
        QTest::newRow("write transaction busy")
            << file << 1 << true
            << QStringList{"TException: Chart collection import failed!",
                           "TCollectionException: Chart collection import failed!",
                           "TCollectionException: Updating data transaction already in used! Pls, "
                           "try later!"}
            << kRefsOfA << 0;
    }
    void import() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, times);
        QFETCH(bool, busy);
        QFETCH(QStringList, chain);
        QFETCH(QStringList, refs);
        QFETCH(int, calls);
        TCollectionDbFixture fixture;
        SeedCollections(fixture);
        fixture.CountCalls();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("in.xml"));
        if (!bytes.isEmpty())
            QVERIFY(WriteBytes(file, bytes));
        if (busy)
            fixture.Db().WriteTransaction().StartTransaction();

        QStringList failure;
        for (int i = 0; i < times && failure.isEmpty(); ++i)
            failure = Failure([&] { TCollectionTransfer::Import(fixture.Db(), file); }, true);

        if (busy)
            fixture.Db().WriteTransaction().Rollback();
        QCOMPARE(failure.size(), chain.size());
        for (int i = 0; i < chain.size(); ++i)
            if (chain.at(i).endsWith(QLatin1Char('*')) &&
                failure.at(i).startsWith(chain.at(i).chopped(1)))
                failure[i] = chain.at(i);
        QCOMPARE(failure, chain);
        QCOMPARE(fixture.Refs(QStringLiteral("A")), refs);
        QCOMPARE(fixture.Calls(), qint64(calls));
    }
};

VENDRA_REGISTER_TEST(TCollectionTransferTest)
#include "tst_collectiontransfer.moc"
