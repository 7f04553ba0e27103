/*
 * Keeps the message both as what() text and as a QString.
 */
#include "base/EError.h"

EError::EError(const QString& message, const QString& className)
    : std::runtime_error(message.toStdString()), FMessage(message), FClassName(className) {}
