#include "platform/text/TXmlGuard.h"

namespace {

bool HasNonSpace(QStringView text) {
    for (const QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            return true;
    return false;
}

// Position just after the terminator found from 'from', or the end of the
// text when it is missing (the parser then reports the malformed text).
qsizetype After(QStringView text, qsizetype from, QStringView terminator) {
    const qsizetype at = text.indexOf(terminator, from);
    return at < 0 ? text.size() : at + terminator.size();
}

} // namespace

QString TXmlGuard::Check(QStringView text, const TLimits& limits) {
    const qsizetype n = text.size();
    qsizetype items = 0;
    int depth = 0;
    qsizetype i = 0;
    while (i < n) {
        if (text[i] != u'<') {
            qsizetype next = text.indexOf(u'<', i);
            if (next < 0)
                next = n;
            if (HasNonSpace(text.mid(i, next - i)))
                ++items;
            i = next;
        } else if (text.mid(i).startsWith(u"<!--")) {
            ++items;
            i = After(text, i + 4, u"-->");
        } else if (text.mid(i).startsWith(u"<![CDATA[")) {
            ++items;
            i = After(text, i + 9, u"]]>");
        } else if (text.mid(i).startsWith(u"<!")) {
            // A document type declaration (or markup only allowed inside
            // one): entity declarations are where unbounded expansion hides.
            return QStringLiteral("document type declarations are not accepted");
        } else if (text.mid(i).startsWith(u"<?")) {
            ++items;
            i = After(text, i + 2, u"?>");
        } else if (text.mid(i).startsWith(u"</")) {
            if (depth > 0)
                --depth;
            i = After(text, i + 2, u">");
        } else {
            // A start tag: attributes are counted by their '=' outside the
            // quoted values, which may hold '>' and '='.
            int attributes = 0;
            QChar quote;
            qsizetype j = i + 1;
            for (; j < n; ++j) {
                const QChar c = text[j];
                if (!quote.isNull()) {
                    if (c == quote)
                        quote = QChar();
                } else if (c == u'"' || c == u'\'') {
                    quote = c;
                } else if (c == u'=') {
                    if (++attributes > limits.MaxAttributes)
                        return QStringLiteral("more than %1 attributes on one element")
                            .arg(limits.MaxAttributes);
                } else if (c == u'>') {
                    break;
                }
            }
            items += 1 + attributes;
            if (j < n && text[j - 1] != u'/' && ++depth > limits.MaxDepth)
                return QStringLiteral("elements nested deeper than %1").arg(limits.MaxDepth);
            i = j + 1;
        }
        if (items > limits.MaxItems)
            return QStringLiteral("more than %1 nodes and attributes").arg(limits.MaxItems);
    }
    return QString();
}
