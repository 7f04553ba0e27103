#pragma once

#include <QString>
#include <stdexcept>

// A failure of the platform or of a library, outside the program's own
// TException chain: engine errors, file errors, and the plain "standard class"
// failures. It carries the class name under which the error log records it.
class EError : public std::runtime_error {
  public:
    explicit EError(const QString& message, const QString& className = QStringLiteral("Exception"));

    QString Message() const { return FMessage; }
    QString ClassName() const { return FClassName; }

  private:
    QString FMessage;
    QString FClassName;
};
