#include "journal/TNotesList.h"

#include "platform/regex/TRegex.h"

#include <algorithm>
#include <limits>

namespace {

// The expressions are compiled once for the process. The run of non-digits
// before an entry's number is matched possessively: written as a repeated
// group of runs ("([^\d]+)*") it matches the same texts, but a long run that
// is not followed by "digits/" makes the engine try every way of splitting
// it, exceed its match limit and lose the entries of the whole list.
const TRegex& EntryExpression() {
    static const TRegex expression(QStringLiteral("((([^\\d]*+)(\\d+))\\/(\\d+));*\\s*"), true);
    return expression;
}

const TRegex& LastEntryExpression() {
    static const TRegex expression(QStringLiteral("(\\(\\w+\\))*(\\d+)\\/(\\d+);*\\s*$"), false);
    return expression;
}

// Digits beyond the range of a 64-bit number count as its largest value.
qint64 NumberOf(const QString& digits) {
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? value : std::numeric_limits<qint64>::max();
}

} // namespace

QString TNotesList::SortNotesList(const QString& text) {
    struct Entry {
        qint64 Number;
        QString Caption;
    };
    QVector<Entry> entries;
    const QByteArray subject = text.toUtf8();
    qsizetype start = 0;
    while (start <= subject.size()) {
        const TRegex::TMatch match = EntryExpression().Search(subject, start);
        if (!match.Found || match.End <= start)
            break;
        entries.append({NumberOf(match.Group(4)), match.Group(1).left(255)});
        start = match.End;
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.Number < b.Number; });
    QString result;
    for (const Entry& entry : std::as_const(entries))
        result += entry.Caption + QStringLiteral("; ");
    return result;
}

bool TNotesList::DeriveCorrectedTo(const QString& sortedList, int year, QString& result) {
    const QString list = sortedList.trimmed();
    qsizetype slash = -1;
    qsizetype begin = 0;
    int separators = 0;
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        const QChar c = list.at(i);
        if (c == QLatin1Char(';') && ++separators == 2) {
            begin = i + 1;
            break;
        }
        if (c == QLatin1Char('/'))
            slash = i;
    }
    if (slash < begin)
        return false;
    result = list.mid(begin, slash - begin) + QLatin1Char('/') + QString::number(year);
    return true;
}

bool TNotesList::ParseNoteRef(const QString& text, QString& prefix, qint64& number,
                              qint64& second) {
    const TRegex::TMatch match = LastEntryExpression().Search(text);
    if (!match.Found)
        return false;
    prefix = match.Group(1);
    number = NumberOf(match.Group(2));
    second = NumberOf(match.Group(3));
    return true;
}
