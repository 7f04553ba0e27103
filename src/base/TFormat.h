#pragma once

#include <QString>
#include <QVariantList>

// Fills the program's message templates, which use %s, %d, %x and %% in the
// manner of the classic formatted-message functions: each directive takes the
// next argument in order.
class TFormat {
  public:
    static QString Format(const QString& format, const QVariantList& args);
};
