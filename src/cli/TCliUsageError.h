#pragma once

#include <QString>
#include <stdexcept>

// Wrong usage of the command line: the program answers with its usage text
// and exit status 2.
class TCliUsageError : public std::runtime_error {
  public:
    explicit TCliUsageError(const QString& message) : std::runtime_error(message.toStdString()) {}
};
