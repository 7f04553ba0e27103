#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <exception>

// What the diagnostics need to know of any captured exception, whatever its
// type: the class name and message under which it is logged and, for the
// program's own TException, when it was raised and its Previous.
//
// TException    -> its ClassName() and Message()
// EError        -> its ClassName() and Message()
// std::exception -> the demangled name of its dynamic type and what()
// anything else -> "unknown" for both
class TExceptionInfo {
  public:
    explicit TExceptionInfo(const std::exception_ptr& exc);

    // The messages of exc and its causes, outermost first, at most 20.
    static QStringList Messages(std::exception_ptr exc);

    QString ClassName() const { return FClassName; }
    QString Message() const { return FMessage; }
    // True for TException and its subclasses: only these carry a DateTime
    // and a Previous, and the chain of an exception is followed through them.
    bool IsTException() const { return FIsTException; }
    QDateTime DateTime() const { return FDateTime; }
    // The exception that was being handled when this one was raised; none for
    // an exception that is not a TException.
    std::exception_ptr Previous() const { return FPrevious; }

  private:
    QString FClassName;
    QString FMessage;
    bool FIsTException = false;
    QDateTime FDateTime;
    std::exception_ptr FPrevious;
};
