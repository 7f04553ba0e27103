#pragma once

#include <QByteArray>
#include <QString>

// Items of the engine's parameter blocks: the attach parameters of a
// database (DPB) and of a service (SPB) share the form code, one-byte
// length, bytes.
class TParameterBlock {
  public:
    // Appends text as UTF-8, cut to the 255 bytes a one-byte length holds.
    static void AppendShortText(QByteArray& block, char code, const QString& text);
};
