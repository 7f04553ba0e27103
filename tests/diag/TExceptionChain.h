#pragma once

#include "base/EError.h"
#include "base/TException.h"
#include "collection/TCollectionException.h"
#include "exchange/TJEPException.h"
#include "exchange/TMemDataSetException.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <exception>
#include <stdexcept>

// Builds real exception chains for the tests: each exception is raised inside
// the handler of the one below it, exactly as the program's code does.
//
// A chain is written outermost first, links separated by '|', each link
// "Kind:message". Kinds: TException, TCollectionException,
// TMemDataSetException, TJEPException, std (std::runtime_error), EError
// (class "EInOutError"), Exception (EError of the standard class), int (a
// thrown int).
namespace TExceptionChain {

[[noreturn]] inline void RaiseOne(const QString& link) {
    const QString kind = link.section(QLatin1Char(':'), 0, 0);
    const QString message = link.section(QLatin1Char(':'), 1);
    if (kind == QLatin1String("TException"))
        throw TException(message);
    if (kind == QLatin1String("TCollectionException"))
        throw TCollectionException(message);
    if (kind == QLatin1String("TMemDataSetException"))
        throw TMemDataSetException(message);
    if (kind == QLatin1String("TJEPException"))
        throw TJEPException(message);
    if (kind == QLatin1String("std"))
        throw std::runtime_error(message.toStdString());
    if (kind == QLatin1String("EError"))
        throw EError(message, QStringLiteral("EInOutError"));
    if (kind == QLatin1String("Exception"))
        throw EError(message);
    if (kind == QLatin1String("int"))
        throw 42;
    throw std::logic_error("unknown kind in test chain: " + kind.toStdString());
}

[[noreturn]] inline void RaiseFrom(const QStringList& links, qsizetype index) {
    if (index + 1 < links.size()) {
        try {
            RaiseFrom(links, index + 1);
        } catch (...) {
            RaiseOne(links.at(index));
        }
    }
    RaiseOne(links.at(index));
}

inline std::exception_ptr Make(const QString& chain) {
    try {
        RaiseFrom(chain.split(QLatin1Char('|')), 0);
    } catch (...) {
        return std::current_exception();
    }
}

// A chain of count TExceptions, "level 1" outermost to "level <count>".
inline std::exception_ptr Levels(int count) {
    QStringList links;
    for (int i = 1; i <= count; ++i)
        links << QStringLiteral("TException:level %1").arg(i);
    return Make(links.join(QLatin1Char('|')));
}

// The DateTime of each exception of the chain, outermost first, read from the
// objects themselves; an invalid QDateTime where the link is no TException.
inline QList<QDateTime> RaisedAt(std::exception_ptr exc) {
    QList<QDateTime> result;
    while (exc) {
        try {
            std::rethrow_exception(exc);
        } catch (const TException& e) {
            result << e.DateTime();
            exc = e.Previous();
            continue;
        } catch (...) {
            result << QDateTime();
        }
        break;
    }
    return result;
}

// The bytes of text in UTF-16, low byte first.
inline QByteArray Utf16LE(const QString& text) {
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// Date and time as the system's short date and long time formats show them.
inline QString Stamp(const QDateTime& value) {
    const QLocale locale = QLocale::system();
    return locale.toString(value.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(value.time(), QLocale::LongFormat);
}

// Fills "{now}" with the stamp of now and "{tN}" with the stamp of the N-th
// exception of the chain (1 = outermost).
inline QString Expand(QString text, const QDateTime& now, std::exception_ptr exc) {
    text.replace(QLatin1String("{now}"), Stamp(now));
    const QList<QDateTime> raised = RaisedAt(exc);
    for (qsizetype i = 0; i < raised.size(); ++i)
        if (raised.at(i).isValid())
            text.replace(QStringLiteral("{t%1}").arg(i + 1), Stamp(raised.at(i)));
    return text;
}

} // namespace TExceptionChain
