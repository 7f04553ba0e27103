/*
 * Appends one parameter-block item: the code byte, a one-byte length, then the UTF-8 bytes.
 */
#include "platform/sql/TParameterBlock.h"

void TParameterBlock::AppendShortText(QByteArray& block, char code, const QString& text) {
    const QByteArray bytes = text.toUtf8().left(255);
    block.append(code);
    block.append(char(bytes.size()));
    block.append(bytes);
}
