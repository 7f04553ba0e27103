// The catalogue server's connection string: the SQL Server provider's OLE DB
// form becomes the FreeTDS driver's ODBC string, an ODBC string passes as it
// is, quoted values read and write back whole, and the password never shows.

#include "TTestRegistry.h"

#include "platform/odbc/TOdbcConnectionString.h"
#include "platform/odbc/TOdbcException.h"

#include <QTest>

namespace {

// Every string translated from the OLE DB form ends with these two settings, after the login. A
// string already in the ODBC form never gets them appended (see the "ODBC form" rows).
const QString kTail = QStringLiteral("TDS_Version=7.1;ClientCharset=UTF-8;");

// The default string of the catalogue tool, on a host of the test's choice.
QString DefaultForm(const QString& dataSource) {
    // Only the data source varies between rows. The other settings include several with no ODBC
    // counterpart, such as Provider, Persist Security Info, Packet Size and Workstation ID. The
    // expected strings show them dropped, keeping only the catalogue, the user and the password.
    return QStringLiteral("Provider=SQLOLEDB.1;Password=wxkpt937;Persist Security Info=True;"
                          "User ID=udbreader;Initial Catalog=udb;Data Source=%1;"
                          "Use Procedure for Prepare=1;Auto Translate=True;Packet Size=4096;"
                          "Workstation ID=SOFTWARE;Use Encryption for Data=False;"
                          "Tag with column collation when possible=False")
        .arg(dataSource);
}

// Each setting is a key and value pair. Both are put in brackets so that trimmed blanks, empty
// values and the boundaries between settings show in a failed comparison. For example, A=1 and
// B=two words render as "[A]=[1] [B]=[two words]".
QString Rendered(const QList<TOdbcConnectionString::TSetting>& settings) {
    QStringList pieces;
    for (const auto& [key, value] : settings)
        pieces << QLatin1Char('[') + key + QStringLiteral("]=[") + value + QLatin1Char(']');
    return pieces.join(QLatin1Char(' '));
}

} // namespace

class TOdbcConnectionStringTest : public QObject {
    Q_OBJECT

  private slots:
    // The output keeps a fixed order whatever the input order: Driver, Server, Port, Database,
    // UID, PWD, then kTail. The default form gives Password before User ID, yet UID comes out
    // first. Values that need quoting come out in braces.
    void translatesForFreeTds_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("odbc");
        const QString login = QStringLiteral("Database=udb;UID=udbreader;PWD=wxkpt937;");
        QTest::newRow("default form") << DefaultForm(QStringLiteral("udb.fleet.local"))
                                      << "Driver=FreeTDS;Server=udb.fleet.local;" + login + kTail;
        // A data source of "host,port" is split into Server and Port. The next row shows blanks
        // around either part trimmed away.
        QTest::newRow("host,port") << DefaultForm(QStringLiteral("10.0.0.7,14330"))
                                   << "Driver=FreeTDS;Server=10.0.0.7;Port=14330;" + login + kTail;
        QTest::newRow("host, port with blanks")
            << DefaultForm(QStringLiteral(" 10.0.0.7 , 14330 "))
            << "Driver=FreeTDS;Server=10.0.0.7;Port=14330;" + login + kTail;
        // Without a port, a named instance stays in Server with its backslash.
        QTest::newRow("instance name")
            << DefaultForm(QStringLiteral("udbhost\\SQLEXPRESS"))
            << "Driver=FreeTDS;Server=udbhost\\SQLEXPRESS;" + login + kTail;
        // With both an instance and a port, the instance is dropped and only the host and the port
        // remain.
        QTest::newRow("instance and port: the port wins")
            << DefaultForm(QStringLiteral("udbhost\\SQLEXPRESS,1500"))
            << "Driver=FreeTDS;Server=udbhost;Port=1500;" + login + kTail;
        // The "tcp:" prefix is removed before the host and the port are split.
        QTest::newRow("tcp prefix") << DefaultForm(QStringLiteral("tcp:udbhost,1433"))
                                    << "Driver=FreeTDS;Server=udbhost;Port=1433;" + login + kTail;
        // "(local)" and "." both become localhost, and an instance after the backslash is kept.
        QTest::newRow("(local) instance")
            << DefaultForm(QStringLiteral("(local)\\UDB"))
            << "Driver=FreeTDS;Server=localhost\\UDB;" + login + kTail;
        QTest::newRow("dot") << DefaultForm(QStringLiteral("."))
                             << "Driver=FreeTDS;Server=localhost;" + login + kTail;
        // Keys are matched in any case, and SERVER, database, uid and pwd are taken like Data
        // Source, Initial Catalog, User ID and Password. The output always uses the canonical
        // spelling.
        QTest::newRow("keys in any case and synonyms")
            << QStringLiteral("provider=SQLOLEDB;SERVER=h;database=d;uid=u;pwd=p")
            << "Driver=FreeTDS;Server=h;Database=d;UID=u;PWD=p;" + kTail;
        // In OLE DB double quotes a doubled quote stands for one quote. The decoded value a;b{c}"d
        // is written back in braces. The braces inside it can stay because only "};" would end a
        // braced value.
        QTest::newRow("password with semicolon and braces, quoted")
            << QStringLiteral("Provider=SQLOLEDB.1;Data Source=h;User ID=u;"
                              "Password=\"a;b{c}\"\"d\"")
            << "Driver=FreeTDS;Server=h;UID=u;PWD={a;b{c}\"d};" + kTail;
        // Single quotes work the same way, with a doubled apostrophe as the escape.
        QTest::newRow("single-quoted value") << QStringLiteral("Data Source=h;Password='it''s;x'")
                                             << "Driver=FreeTDS;Server=h;PWD={it's;x};" + kTail;
        // Blanks inside quotes survive, while unquoted values are trimmed (see the first parse
        // row).
        QTest::newRow("value with blanks kept inside quotes")
            << QStringLiteral("Data Source=h;Password=\" pad \"")
            << "Driver=FreeTDS;Server=h;PWD={ pad };" + kTail;
        QTest::newRow("Cyrillic catalogue") << QStringLiteral("Data Source=h;Initial Catalog=Карты")
                                            << "Driver=FreeTDS;Server=h;Database=Карты;" + kTail;
        // Settings absent from the input are left out rather than written with empty values.
        QTest::newRow("missing login and catalogue")
            << QStringLiteral("Provider=SQLOLEDB.1;Data Source=h")
            << "Driver=FreeTDS;Server=h;" + kTail;
        // An empty password that is present is still written, as "PWD=;", unlike an absent one.
        QTest::newRow("empty password kept") << QStringLiteral("Data Source=h;User ID=sa;Password=")
                                             << "Driver=FreeTDS;Server=h;UID=sa;PWD=;" + kTail;
        QTest::newRow("nothing but the provider")
            << QStringLiteral("Provider=SQLOLEDB.1") << "Driver=FreeTDS;" + kTail;
        // A null string gives the same minimal result as a string holding nothing but the
        // provider.
        QTest::newRow("empty string") << QString() << "Driver=FreeTDS;" + kTail;
        // A string that already names a Driver is returned exactly as given: its braces, its own
        // TDS_Version, and no kTail added.
        QTest::newRow("ODBC form with driver unchanged")
            << QStringLiteral("Driver={FreeTDS};Server=h;Port=1433;UID=u;PWD={x;y};TDS_Version=7.4")
            << QStringLiteral(
                   "Driver={FreeTDS};Server=h;Port=1433;UID=u;PWD={x;y};TDS_Version=7.4");
        // A DSN key in any case and with blanks around it also marks the ODBC form, and the blanks
        // are kept in the returned string.
        QTest::newRow("ODBC form with DSN unchanged") << QStringLiteral(" dsn = UDB ;Uid=u;Pwd=p")
                                                      << QStringLiteral(" dsn = UDB ;Uid=u;Pwd=p");
        // The choice of form depends on the parsed keys, not the raw text, so "Driver" inside a
        // quoted password does not count.
        QTest::newRow("a quoted password naming a driver is no ODBC form")
            << QStringLiteral("Data Source=h;Password=\";Driver=x\"")
            << "Driver=FreeTDS;Server=h;PWD={;Driver=x};" + kTail;
    }
    void translatesForFreeTds() {
        QFETCH(QString, given);
        QFETCH(QString, odbc);
        QCOMPARE(TOdbcConnectionString::ToOdbc(given), odbc);
    }

    // Parse results are compared through Rendered, so every key and value boundary is visible in
    // the expected text.
    void parsesQuotedValues_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("settings");
        // Keys and values are trimmed, inner blanks stay, and a trailing semicolon adds no
        // setting.
        QTest::newRow("plain, blanks trimmed") << QStringLiteral(" A = 1 ; B=two words ;")
                                               << QStringLiteral("[A]=[1] [B]=[two words]");
        QTest::newRow("double quotes") << QStringLiteral("P=\"x;\"\"y\"\";z\";Q=1")
                                       << QStringLiteral("[P]=[x;\"y\";z] [Q]=[1]");
        QTest::newRow("single quotes")
            << QStringLiteral("P='x;''y'") << QStringLiteral("[P]=[x;'y]");
        // Doubled braces are not an escape here. A braced value ends at the first "}" followed by
        // ";" or by the end of the text. In "{a}b;c}};", the brace after "a" is followed by "b"
        // and the first brace of "}}" by another brace, so the value is "a}b;c}".
        QTest::newRow("braces end at a brace before a semicolon")
            << QStringLiteral("PWD={a}b;c}};UID=u") << QStringLiteral("[PWD]=[a}b;c}] [UID]=[u]");
        QTest::newRow("braces at the end")
            << QStringLiteral("PWD={a;b}") << QStringLiteral("[PWD]=[a;b]");
        // An unclosed quote runs to the end of the text, semicolons included.
        QTest::newRow("unclosed quote takes the rest")
            << QStringLiteral("P=\"a;b") << QStringLiteral("[P]=[a;b]");
        // Empty pieces and pieces without "=" are dropped, not reported.
        QTest::newRow("pieces without = skipped")
            << QStringLiteral(";;junk;A=1;;") << QStringLiteral("[A]=[1]");
        // Only the first "=" separates the key from the value.
        QTest::newRow("equals inside a value")
            << QStringLiteral("A=x=y") << QStringLiteral("[A]=[x=y]");
    }
    void parsesQuotedValues() {
        QFETCH(QString, text);
        QFETCH(QString, settings);
        QCOMPARE(Rendered(TOdbcConnectionString::Parse(text)), settings);
    }

    // Every value that can be written reads back whole.
    void writtenValuesReadBack_data() {
        QTest::addColumn<QString>("value");
        // The values cover each character a writer must quote around: a semicolon, a leading or
        // trailing brace, both kinds of quote, edge blanks, the empty value, "=" and non-Latin
        // letters.
        for (const char* value : {"plain", "a;b", "{lead", "}lead", "tail}", "a}b{c", "\"quoted\"",
                                  "'single'", " blank ", "", "=;=", "пароль;№"})
            QTest::newRow(value) << QString::fromUtf8(value);
    }
    void writtenValuesReadBack() {
        QFETCH(QString, value);
        // Two settings are written back to back. If a value leaked past its own end, the parse
        // would yield a third setting or merge the two, so both the count and each value are
        // checked.
        const QString text = TOdbcConnectionString::Setting(QStringLiteral("PWD"), value) +
                             TOdbcConnectionString::Setting(QStringLiteral("UID"), value);
        const auto settings = TOdbcConnectionString::Parse(text);
        QCOMPARE(settings.size(), 2);
        QCOMPARE(settings.at(0).second, value);
        QCOMPARE(settings.at(1).second, value);
    }

    // A braced value ends at the first "};", so a value containing "};" cannot be carried in
    // braces. Setting throws TOdbcException with a message naming the key instead of writing a
    // string that would parse differently.
    void refusesValueThatNoStringCarries() {
        try {
            TOdbcConnectionString::Setting(QStringLiteral("PWD"), QStringLiteral("a};b"));
            QFAIL("no exception");
        } catch (const TOdbcException& e) {
            QCOMPARE(e.Message(),
                     QStringLiteral("The value of PWD holds \"};\", which no connection string "
                                    "can carry"));
        }
    }

    // The whole value after a password key is replaced by "***", including its quotes or braces.
    // Everything else is left as it was, including blanks around "=". The second column is an
    // extra password to mask anywhere in the text.
    void masksPassword_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("masked");
        QTest::newRow("OLE DB form")
            << DefaultForm(QStringLiteral("h")) << QString()
            << DefaultForm(QStringLiteral("h"))
                   .replace(QLatin1String("wxkpt937"), QLatin1String("***"));
        QTest::newRow("ODBC braces") << QStringLiteral("UID=u;PWD={a;b};Server=h") << QString()
                                     << QStringLiteral("UID=u;PWD=***;Server=h");
        // The key matches in lower case, and the quoted value with its semicolon is masked as a
        // unit.
        QTest::newRow("quoted, key in lower case")
            << QStringLiteral("password = \"x;y\" ; uid=u") << QString()
            << QStringLiteral("password = *** ; uid=u");
        // Every password setting is masked, under either key.
        QTest::newRow("two passwords") << QStringLiteral("Pwd=1;Password=2") << QString()
                                       << QStringLiteral("Pwd=***;Password=***");
        // A key is matched only as a whole, so keys that merely end in "PWD" or "Password" are
        // kept.
        QTest::newRow("words that only end in a key stay")
            << QStringLiteral("OLDPWD=keep;NoPassword=keep") << QString()
            << QStringLiteral("OLDPWD=keep;NoPassword=keep");
        // A known password is masked wherever it appears, even in free text with no key before it.
        QTest::newRow("the password anywhere in a message")
            << QStringLiteral("Login failed: s3cr;et rejected") << QStringLiteral("s3cr;et")
            << QStringLiteral("Login failed: *** rejected");
        QTest::newRow("no password")
            << QStringLiteral("Server=h") << QString() << QStringLiteral("Server=h");
    }
    void masksPassword() {
        QFETCH(QString, text);
        QFETCH(QString, password);
        QFETCH(QString, masked);
        QCOMPARE(TOdbcConnectionString::MaskPassword(text, password), masked);
    }

    // Password returns the decoded value from either form (the braces are removed) and an empty
    // string when no password key is present.
    void findsPassword() {
        QCOMPARE(TOdbcConnectionString::Password(DefaultForm(QStringLiteral("h"))),
                 QStringLiteral("wxkpt937"));
        QCOMPARE(TOdbcConnectionString::Password(QStringLiteral("Driver=x;PWD={a;b}")),
                 QStringLiteral("a;b"));
        QVERIFY(TOdbcConnectionString::Password(QStringLiteral("Driver=x")).isEmpty());
    }
};

VENDRA_REGISTER_TEST(TOdbcConnectionStringTest)

#include "tst_odbcconnectionstring.moc"
