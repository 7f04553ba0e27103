#include "platform/odbc/TOdbcConnectionString.h"

#include "platform/odbc/TOdbcException.h"

#include <QStringList>

namespace {

const QString kMask = QStringLiteral("***");

// The keys of the SQL Server provider's OLE DB form, with the synonyms it
// accepts, that the FreeTDS driver takes under other names.
const QStringList kServerKeys = {QStringLiteral("Data Source"), QStringLiteral("Server"),
                                 QStringLiteral("Address"), QStringLiteral("Addr"),
                                 QStringLiteral("Network Address")};
const QStringList kDatabaseKeys = {QStringLiteral("Initial Catalog"), QStringLiteral("Database")};
const QStringList kUserKeys = {QStringLiteral("User ID"), QStringLiteral("UID"),
                               QStringLiteral("User")};
const QStringList kPasswordKeys = {QStringLiteral("Password"), QStringLiteral("PWD")};
const QStringList kOdbcKeys = {QStringLiteral("Driver"), QStringLiteral("DSN"),
                               QStringLiteral("FileDSN")};

// The FreeTDS settings that every translated string carries: TDS 7.1 is
// spoken by every SQL Server from 2000 on, and texts come as UTF-8.
const QString kFreeTdsTail = QStringLiteral("TDS_Version=7.1;ClientCharset=UTF-8;");

int SkipBlanks(const QString& text, int at) {
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    return at;
}

// Reads a value quoted with quote (doubled inside) starting after the opening
// quote; returns the position after the closing one.
int ReadQuoted(const QString& text, int at, QChar quote, QString* value) {
    while (at < text.size()) {
        const QChar c = text.at(at++);
        if (c != quote) {
            value->append(c);
            continue;
        }
        if (at < text.size() && text.at(at) == quote) {
            value->append(quote);
            ++at;
            continue;
        }
        break;
    }
    return at;
}

// Reads a value in braces starting after "{": it ends at the first "}" that
// a semicolon or the end of the text follows, as the FreeTDS driver and the
// driver manager read it, so that a value may hold braces of its own.
int ReadBraced(const QString& text, int at, QString* value) {
    for (int close = text.indexOf(QLatin1Char('}'), at); close >= 0;
         close = text.indexOf(QLatin1Char('}'), close + 1)) {
        const int next = SkipBlanks(text, close + 1);
        if (next >= text.size() || text.at(next) == QLatin1Char(';')) {
            *value = text.mid(at, close - at);
            return close + 1;
        }
    }
    *value = text.mid(at);
    return text.size();
}

// Reads the value that starts at at (blanks before it skipped) and returns
// the position of the semicolon that ends its setting, or the text's end.
// valueStart and valueEnd receive the extent of the value as written.
int ReadValue(const QString& text, int at, QString* value, int* valueStart = nullptr,
              int* valueEnd = nullptr) {
    at = SkipBlanks(text, at);
    if (valueStart)
        *valueStart = at;
    int end = at;
    const QChar first = at < text.size() ? text.at(at) : QChar();
    if (first == QLatin1Char('"') || first == QLatin1Char('\''))
        end = ReadQuoted(text, at + 1, first, value);
    else if (first == QLatin1Char('{'))
        end = ReadBraced(text, at + 1, value);
    else {
        end = text.indexOf(QLatin1Char(';'), at);
        if (end < 0)
            end = text.size();
        *value = text.mid(at, end - at).trimmed();
    }
    if (valueEnd)
        *valueEnd = end;
    const int semicolon = text.indexOf(QLatin1Char(';'), end);
    return semicolon < 0 ? text.size() : semicolon;
}

bool IsKeyStart(const QString& text, int at) {
    return at == 0 || text.at(at - 1) == QLatin1Char(';') || text.at(at - 1).isSpace();
}

// Data Source of the OLE DB form as the FreeTDS server and port: "host",
// "host\instance", "host,port" (the port wins over an instance, as the SQL
// Server client has it), with a "tcp:" prefix dropped and "(local)" or "."
// meaning this machine.
QPair<QString, QString> ServerAndPort(QString source) {
    source = source.trimmed();
    if (source.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive))
        source = source.mid(4).trimmed();
    QString port;
    const int comma = source.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        port = source.mid(comma + 1).trimmed();
        source = source.left(comma).trimmed();
        const int backslash = source.indexOf(QLatin1Char('\\'));
        if (backslash >= 0)
            source = source.left(backslash);
    }
    const int backslash = source.indexOf(QLatin1Char('\\'));
    const QString host = backslash < 0 ? source : source.left(backslash);
    if (host == QLatin1String("(local)") || host == QLatin1String("."))
        source = QStringLiteral("localhost") + (backslash < 0 ? QString() : source.mid(backslash));
    return {source, port};
}

} // namespace

QList<TOdbcConnectionString::TSetting> TOdbcConnectionString::Parse(const QString& text) {
    QList<TSetting> settings;
    int at = 0;
    while (at < text.size()) {
        at = SkipBlanks(text, at);
        const int equals = text.indexOf(QLatin1Char('='), at);
        const int semicolon = text.indexOf(QLatin1Char(';'), at);
        if (equals < 0 || (semicolon >= 0 && semicolon < equals)) {
            if (semicolon < 0)
                break;
            at = semicolon + 1;
            continue;
        }
        const QString key = text.mid(at, equals - at).trimmed();
        QString value;
        at = ReadValue(text, equals + 1, &value) + 1;
        if (!key.isEmpty())
            settings.append({key, value});
    }
    return settings;
}

QString TOdbcConnectionString::Value(const QList<TSetting>& settings, const QStringList& keys) {
    for (const TSetting& setting : settings)
        if (keys.contains(setting.first, Qt::CaseInsensitive))
            return setting.second;
    return QString();
}

bool TOdbcConnectionString::IsOdbcForm(const QList<TSetting>& settings) {
    return !Value(settings, kOdbcKeys).isNull();
}

QString TOdbcConnectionString::ToOdbc(const QString& text) {
    const QList<TSetting> settings = Parse(text);
    if (IsOdbcForm(settings))
        return text;
    QString odbc = Setting(QStringLiteral("Driver"), QStringLiteral("FreeTDS"));
    const QString source = Value(settings, kServerKeys);
    if (!source.isNull()) {
        const auto [server, port] = ServerAndPort(source);
        odbc += Setting(QStringLiteral("Server"), server);
        if (!port.isEmpty())
            odbc += Setting(QStringLiteral("Port"), port);
    }
    const QString database = Value(settings, kDatabaseKeys);
    if (!database.isNull())
        odbc += Setting(QStringLiteral("Database"), database);
    const QString user = Value(settings, kUserKeys);
    if (!user.isNull())
        odbc += Setting(QStringLiteral("UID"), user);
    const QString password = Value(settings, kPasswordKeys);
    if (!password.isNull())
        odbc += Setting(QStringLiteral("PWD"), password);
    return odbc + kFreeTdsTail;
}

QString TOdbcConnectionString::Setting(const QString& key, const QString& value) {
    if (value.contains(QLatin1String("};")))
        throw TOdbcException(
            QStringLiteral("The value of %1 holds \"};\", which no connection string can carry")
                .arg(key));
    static const QString kQuoteLike = QStringLiteral("{\"'");
    const bool braced = value.contains(QLatin1Char(';')) ||
                        (!value.isEmpty() && kQuoteLike.contains(value.at(0))) ||
                        value != value.trimmed();
    return key + QLatin1Char('=') + (braced ? QLatin1Char('{') + value + QLatin1Char('}') : value) +
           QLatin1Char(';');
}

QString TOdbcConnectionString::MaskPassword(const QString& text, const QString& password) {
    QString masked = text;
    for (const QString& key : kPasswordKeys) {
        int at = 0;
        while ((at = masked.indexOf(key, at, Qt::CaseInsensitive)) >= 0) {
            const int equals = SkipBlanks(masked, at + key.size());
            if (!IsKeyStart(masked, at) || equals >= masked.size() ||
                masked.at(equals) != QLatin1Char('=')) {
                at += key.size();
                continue;
            }
            QString value;
            int valueStart = 0;
            int valueEnd = 0;
            ReadValue(masked, equals + 1, &value, &valueStart, &valueEnd);
            masked.replace(valueStart, valueEnd - valueStart, kMask);
            at = valueStart + kMask.size();
        }
    }
    if (!password.isEmpty())
        masked.replace(password, kMask);
    return masked;
}

QString TOdbcConnectionString::Password(const QString& text) {
    return Value(Parse(text), kPasswordKeys);
}
