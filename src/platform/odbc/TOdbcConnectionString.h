#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The text of a connection string, read and written as key=value settings
// separated by semicolons. The catalogue server's string may be in the OLE DB
// form of the SQL Server provider ("Provider=...;Data Source=...;Initial
// Catalog=...;User ID=...;Password=...") or already in ODBC form (it names a
// "Driver" or a "DSN"); the OLE DB form is translated for the FreeTDS driver.
class TOdbcConnectionString {
  public:
    using TSetting = QPair<QString, QString>;

    // The settings of text in their order, keys and values with the blanks
    // around them removed. A value may be quoted with "..." or '...' (the
    // quote doubled inside) or {...} (a "}" doubled inside), which lets it hold
    // semicolons; a piece without "=" is skipped.
    static QList<TSetting> Parse(const QString& text);

    // The value of the first setting whose key is one of keys (compared
    // without regard to case); a null string when none is there.
    static QString Value(const QList<TSetting>& settings, const QStringList& keys);

    // True when the settings name an ODBC driver or data source.
    static bool IsOdbcForm(const QList<TSetting>& settings);

    // The ODBC connection string for text: a string in ODBC form unchanged;
    // an OLE DB form as the FreeTDS driver's settings (server, port, instance,
    // database, login and password, the TDS version and the client character
    // set), its other settings dropped.
    static QString ToOdbc(const QString& text);

    // "key=value;" with the value in braces when it would otherwise not read
    // back whole (a semicolon, a brace or quote at the start, blanks at
    // either end). Raises TOdbcException for a value holding "};", which ends
    // a braced value wherever it stands.
    static QString Setting(const QString& key, const QString& value);

    // text with the value of every password setting replaced by "***", and
    // every other occurrence of password (when not empty) too, so that the
    // text may be shown or logged.
    static QString MaskPassword(const QString& text, const QString& password = QString());

    // The password that the connection string text carries; empty when none.
    static QString Password(const QString& text);
};
