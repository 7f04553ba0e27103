/*
 * Stamps each exception with its creation time and any exception being handled, keeping a UTF-8
 * copy for what().
 */
#include "base/TException.h"

#include "base/TFormat.h"

TException::TException(const QString& message)
    : FMessage(message), FWhat(message.toUtf8()), FDateTime(QDateTime::currentDateTime()),
      FPrevious(std::current_exception()) {}

TException::~TException() = default;

TException TException::CreateFmt(const QString& format, const QVariantList& args) {
    return TException(TFormat::Format(format, args));
}
