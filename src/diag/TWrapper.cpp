/*
 * Shared behaviour of exception outputs: walks a chain through TExceptionInfo's Previous links,
 * caps every walk at MaxChainSteps by raising the overflow error, and picks the text for each
 * mode.
 */
#include "diag/TWrapper.h"

#include "base/EError.h"
#include "diag/TExceptionInfo.h"

TWrapper::TWrapper(QObject* parent) : QObject(parent) {}

TWrapper::~TWrapper() = default;

void TWrapper::RaiseOverflow() {
    throw EError(QStringLiteral("Exceptions stack are overflowed!"));
}

void TWrapper::FormatTrace(std::exception_ptr exc, QString& text) {
    int lines = 0;
    std::exception_ptr current = exc;
    while (current && lines < MaxChainSteps) {
        const TExceptionInfo info(current);
        ++lines;
        text +=
            QString::number(lines) + QStringLiteral(": ") + info.Message() + QStringLiteral("\r\n");
        current = info.Previous();
    }
    // Reaching the cap raises even when the chain ended exactly there: a chain of 20 exceptions
    // writes 20 lines, then raises.
    if (lines == MaxChainSteps)
        RaiseOverflow();
}

std::exception_ptr TWrapper::GetLowerException(std::exception_ptr exc) const {
    std::exception_ptr current = exc;
    // steps counts links already followed: a chain of 21 exceptions takes 20 links and returns its
    // last one, while a chain of 22 raises instead of taking a 21st.
    for (int steps = 0;; ++steps) {
        const TExceptionInfo info(current);
        if (!info.Previous())
            return current;
        // The step about to be taken would be number steps + 1.
        if (steps == MaxChainSteps)
            RaiseOverflow();
        current = info.Previous();
    }
}

QString TWrapper::TextFor(std::exception_ptr exc) {
    switch (FMode) {
    case wmFullTrace: {
        QString text;
        FormatTrace(exc, text);
        return text;
    }
    case wmLowerMessage:
        return TExceptionInfo(GetLowerException(exc)).Message();
    case wmUpperMessage:
        break;
    }
    return TExceptionInfo(exc).Message();
}
