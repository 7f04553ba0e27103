/*
 * Checks how TDatabaseName splits a connection string into remote flag, host, optional port and
 * path, and which strings stay plain local files. Each data row drives one comparison of all five
 * parts. The other slots check the folder taken from the path and the rebuilding of a name for
 * another file on the same server.
 */
#include "TTestRegistry.h"

#include "platform/sql/TDatabaseName.h"

#include <QTest>

// Which DBName is a database on a server, and how it is taken apart.
class TDatabaseNameTest : public QObject {
    Q_OBJECT

  private slots:
    // Each row gives the name, whether it is read as remote, its host, its port (0 when none is
    // given), the path on the server, and the service-manager name built from host and port. Local
    // rows expect empty strings, port 0 and the whole input as the path.
    void parts_data() {
        QTest::addColumn<QString>("dbName");
        QTest::addColumn<bool>("remote");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("serviceManager");

        QTest::newRow("absolute file")
            << "/var/lib/vendra/database.fdb" << false << "" << 0 << "/var/lib/vendra/database.fdb"
            << "";
        QTest::newRow("bare file") << "database.fdb" << false << "" << 0 << "database.fdb"
                                   << "";
        QTest::newRow("relative file")
            << "data/database.fdb" << false << "" << 0 << "data/database.fdb"
            << "";
        // A slash before the colon makes the colon part of a folder or file name, so these names
        // stay local and keep the whole string as the path.
        QTest::newRow("colon inside a folder name")
            << "/srv/a:b/database.fdb" << false << "" << 0 << "/srv/a:b/database.fdb"
            << "";
        QTest::newRow("relative folder with a colon")
            << "./a:b.fdb" << false << "" << 0 << "./a:b.fdb"
            << "";
        // The remote form is host[/port]:path. The service-manager name keeps host and port and
        // replaces the path with service_mgr, so "office/3051:/srv/db.fdb" gives
        // "office/3051:service_mgr".
        QTest::newRow("host name") << "office:/srv/vendra/database.fdb" << true << "office" << 0
                                   << "/srv/vendra/database.fdb"
                                   << "office:service_mgr";
        QTest::newRow("IP address")
            << "192.168.1.20:/srv/db.fdb" << true << "192.168.1.20" << 0 << "/srv/db.fdb"
            << "192.168.1.20:service_mgr";
        QTest::newRow("host and port")
            << "office/3051:/srv/db.fdb" << true << "office" << 3051 << "/srv/db.fdb"
            << "office/3051:service_mgr";
        QTest::newRow("loopback and port") << "127.0.0.1/30517:/tmp/x y/db.fdb" << true
                                           << "127.0.0.1" << 30517 << "/tmp/x y/db.fdb"
                                           << "127.0.0.1/30517:service_mgr";
        // The part after the colon need not be an absolute path: an alias without any slash still
        // makes the name remote.
        QTest::newRow("server alias") << "office:vendra" << true << "office" << 0 << "vendra"
                                      << "office:service_mgr";
        // A port above 65535 does not raise an error: the whole string falls back to a local path,
        // with port 0 and no host.
        QTest::newRow("port out of range")
            << "office/70000:/srv/db.fdb" << false << "" << 0 << "office/70000:/srv/db.fdb"
            << "";
        QTest::newRow("folder before the colon")
            << "srv/db:x.fdb" << false << "" << 0 << "srv/db:x.fdb"
            << "";
        // A colon with nothing after it leaves no path on a server, so the name is read as a local
        // file.
        QTest::newRow("nothing after the colon") << "office:" << false << "" << 0 << "office:"
                                                 << "";
    }
    // All five parts are compared on one parsed name, so a change in any one rule shows up in the
    // part it moves.
    void parts() {
        QFETCH(QString, dbName);
        QFETCH(bool, remote);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, path);
        QFETCH(QString, serviceManager);
        const TDatabaseName name(dbName);
        QCOMPARE(name.IsRemote(), remote);
        QCOMPARE(name.Host(), host);
        QCOMPARE(name.Port(), port);
        QCOMPARE(name.Path(), path);
        QCOMPARE(name.ServiceManager(), serviceManager);
    }

    // The folder keeps its trailing slash. A path without any slash, such as a server alias, gives
    // a null QString.
    void folderOfThePath() {
        QCOMPARE(TDatabaseName("office/3051:/srv/db.fdb").Folder(), QStringLiteral("/srv/"));
        QCOMPARE(TDatabaseName("/var/lib/vendra/db.fdb").Folder(),
                 QStringLiteral("/var/lib/vendra/"));
        QCOMPARE(TDatabaseName("office:vendra").Folder(), QString());
    }

    // OnSameServer puts the original host and optional port before the new path. A local name
    // gives the new path back unchanged.
    void sameServerKeepsHostAndPort() {
        QCOMPARE(TDatabaseName("office/3051:/srv/db.fdb").OnSameServer("/srv/b.fbk"),
                 QStringLiteral("office/3051:/srv/b.fbk"));
        QCOMPARE(TDatabaseName("office:/srv/db.fdb").OnSameServer("/srv/b.fbk"),
                 QStringLiteral("office:/srv/b.fbk"));
        QCOMPARE(TDatabaseName("/srv/db.fdb").OnSameServer("/srv/b.fbk"),
                 QStringLiteral("/srv/b.fbk"));
    }
};
VENDRA_REGISTER_TEST(TDatabaseNameTest)
#include "tst_databasename.moc"
