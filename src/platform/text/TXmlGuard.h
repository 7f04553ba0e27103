#pragma once

#include <QString>
#include <QStringView>

// A lexical pass over untrusted XML text, linear in its length, that refuses
// what would make Qt's XML parsers hang or hold memory beyond bounds before
// either of them sees the text: QXmlStreamReader and QDomDocument take time
// that grows with the square of the nesting depth and of the number of
// attributes of one element, a document type may declare entities that
// expand without bound, and QDomDocument keeps several hundred bytes for
// every node and attribute. Text that passes may still be malformed; the
// parser reports that.
class TXmlGuard {
  public:
    struct TLimits {
        int MaxDepth = 256;          // open elements at once
        int MaxAttributes = 64;      // attributes of one element
        qsizetype MaxItems = 150000; // elements, attributes, texts, comments, instructions
    };

    // Empty when the text is within the limits; otherwise the reason.
    static QString Check(QStringView text, const TLimits& limits);
    static QString Check(QStringView text) { return Check(text, TLimits()); }
};
