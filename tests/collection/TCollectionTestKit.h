#pragma once

#include "collection/TCollection.h"
#include "diag/TExceptionInfo.h"

#include <QBuffer>
#include <QFile>
#include <QStringList>
#include <functional>

// Helpers shared by the collection tests.
namespace TCollectionTestKit {

// "Id|Caption" followed by one "id/number/edition/correctedto" per chart.
inline QStringList Describe(const TCollection& collection) {
    QStringList lines{collection.Id() + QLatin1Char('|') + collection.Caption()};
    for (const auto& chart : collection.Charts())
        lines << QStringList{chart->Id, chart->Number, chart->Edition, chart->CorrectedTo}.join(
            QLatin1Char('/'));
    return lines;
}

// Adds charts written "id/number/edition/correctedto".
inline void AddCharts(TCollection& collection, const QStringList& charts) {
    for (const QString& chart : charts) {
        const QStringList parts = chart.split(QLatin1Char('/'));
        collection.Charts().push_back(std::make_unique<TChartInfo>(parts.value(0), parts.value(1),
                                                                   parts.value(2), parts.value(3)));
    }
}

// The messages of an exception chain, outermost first; "Class: message"
// when withClass is set.
inline QStringList Chain(std::exception_ptr exc, bool withClass = false) {
    QStringList messages;
    while (exc) {
        const TExceptionInfo info(exc);
        messages << (withClass ? info.ClassName() + QStringLiteral(": ") + info.Message()
                               : info.Message());
        exc = info.IsTException() ? info.Previous() : nullptr;
    }
    return messages;
}

// Runs the action and returns the chain of what it raised (empty when it
// raised nothing).
inline QStringList Failure(const std::function<void()>& action, bool withClass = false) {
    try {
        action();
    } catch (...) {
        return Chain(std::current_exception(), withClass);
    }
    return {};
}

inline QByteArray ReadBytes(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

inline bool WriteBytes(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// The collection file of the fixture data folder.
inline QString DataFile(const QString& name) {
    return QStringLiteral(VENDRA_TEST_DATA "/collection/") + name;
}

} // namespace TCollectionTestKit
