/*
 * Parses an INI file once, in the constructor, into one hash whose keys join the lowercased
 * section and key with a newline, so the read methods only look that hash up. ReadBool goes
 * through ReadInteger, which goes through ReadString, so all three share the same lookup and the
 * same defaulting on a missing key.
 */
#include "platform/os/TIniFile.h"

#include "platform/os/TRegularFile.h"

#include <QFileInfo>

TIniFile::TIniFile(const QString& fileName) : FFileName(fileName) {
    if (!QFileInfo::exists(fileName))
        return;
    QString section;
    // Read as text: carriage returns are dropped, so "\r\n" ends a line too.
    QByteArray bytes = TRegularFile::ReadAll(fileName, kMaxFileSize);
    bytes.replace("\r", "");
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // A line such as "[ Main ]" names the section "Main"; keys that come before any
            // section header fall into the empty section.
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A line without "=", or one that starts with it and so has no key, is skipped.
        if (equals <= 0)
            continue;
        const QString key = KeyOf(section, line.left(equals).trimmed());
        // When a key repeats within a section, the first value wins and later lines are ignored.
        if (!FValues.contains(key))
            FValues.insert(key, line.mid(equals + 1).trimmed());
    }
}

QString TIniFile::KeyOf(const QString& section, const QString& key) {
    // Lowercasing both parts makes lookups ignore case, so [Main] Size and main/SIZE give the same
    // key; the newline cannot occur inside a name parsed from a line.
    return section.toLower() + QLatin1Char('\n') + key.toLower();
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const {
    return FValues.contains(KeyOf(section, key));
}

QString TIniFile::ReadString(const QString& section, const QString& key,
                             const QString& defaultValue) const {
    return FValues.value(KeyOf(section, key), defaultValue);
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const {
    QString text = ReadString(section, key, QString()).trimmed();
    int base = 10;
    if (text.startsWith(QLatin1Char('$'))) {
        text.remove(0, 1);
        base = 16;
    } else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        text.remove(0, 2);
        base = 16;
    }
    bool ok = false;
    const int value = text.toInt(&ok, base);
    // For "$1F" the prefix is removed and 31 is returned; "12abc", an empty value or a missing key
    // fails toInt and gives defaultValue.
    return ok ? value : defaultValue;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
    // The default goes in as 1 or 0, so a missing or unparsable value comes back as defaultValue;
    // "$0" and "0x0" read as false.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}
