#include "collection/TCollection.h"

#include "base/EError.h"
#include "collection/TCollectionException.h"
#include "platform/os/TAtomicFile.h"
#include "platform/os/TRegularFile.h"
#include "platform/text/TWin1251Codec.h"
#include "platform/text/TXmlGuard.h"

#include <QBuffer>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kDeclaration =
    QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\r\n");

// Appends text as XML character data or, with attribute set, as the inside
// of a double-quoted attribute value. Markup characters become entity
// references. A carriage return (and in attributes a tab or line feed) is
// written as a character reference, because a reader normalises the raw
// characters away. Control characters that XML does not allow at all are
// written as '?', like the characters the code page lacks, so that every
// written file reads back.
void AppendEscaped(QString& out, const QString& text, bool attribute) {
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'"':
            out += attribute ? QLatin1String("&quot;") : QLatin1String("\"");
            break;
        case u'\r':
            out += QLatin1String("&#13;");
            break;
        case u'\t':
            out += attribute ? QLatin1String("&#9;") : QLatin1String("\t");
            break;
        case u'\n':
            out += attribute ? QLatin1String("&#10;") : QLatin1String("\n");
            break;
        default:
            out += c.unicode() < 0x20 ? QChar(u'?') : c;
            break;
        }
    }
}

void AppendElement(QString& out, QLatin1String name, const QString& text) {
    out += QLatin1Char('<');
    out += name;
    if (text.isEmpty()) {
        out += QLatin1String("/>");
        return;
    }
    out += QLatin1Char('>');
    AppendEscaped(out, text, false);
    out += QLatin1String("</");
    out += name;
    out += QLatin1Char('>');
}

void AppendAttribute(QString& out, QLatin1String name, const QString& value) {
    out += QLatin1Char(' ');
    out += name;
    out += QLatin1String("=\"");
    AppendEscaped(out, value, true);
    out += QLatin1Char('"');
}

// The first element with the name in document order, or a null element.
QDomElement FirstElementNamed(const QDomDocument& document, const QString& name) {
    QDomNode node = document.firstChild();
    while (!node.isNull()) {
        if (node.isElement() && node.nodeName() == name)
            return node.toElement();
        if (!node.firstChild().isNull()) {
            node = node.firstChild();
            continue;
        }
        while (!node.isNull() && node.nextSibling().isNull())
            node = node.parentNode();
        if (!node.isNull())
            node = node.nextSibling();
    }
    return QDomElement();
}

// The text content of a node: the text of an element's descendants, the
// value of any other node.
QString TextOf(const QDomNode& node) {
    return node.isElement() ? node.toElement().text() : node.nodeValue();
}

[[noreturn]] void Structure(const QString& what) {
    throw TCollectionException(what);
}

} // namespace

TCollection::TCollection(TDatabase* database) : FDataBase(database) {
    Reset();
}

TCollection::~TCollection() = default;

void TCollection::DoChange() {
    if (OnChange)
        OnChange(this);
}

void TCollection::Reset() {
    FId.clear();
    FCaption.clear();
    FCharts.clear();
}

void TCollection::SetId(const QString& value) {
    const QString id = value.left(kIdLength);
    if (id == FId)
        return;
    FId = id;
    DoChange();
}

void TCollection::SetCaption(const QString& value) {
    const QString caption = value.left(kCaptionLength);
    if (caption == FCaption)
        return;
    FCaption = caption;
    DoChange();
}

void TCollection::SaveToStream(QIODevice* stream) const {
    QString xml = kDeclaration + QLatin1String("<collection>");
    AppendElement(xml, QLatin1String("identifier"), FId);
    AppendElement(xml, QLatin1String("caption"), FCaption);
    if (FCharts.empty()) {
        xml += QLatin1String("<charts/>");
    } else {
        xml += QLatin1String("<charts>");
        for (const auto& chart : FCharts) {
            xml += QLatin1String("<chart");
            AppendAttribute(xml, QLatin1String("id"), chart->Id);
            AppendAttribute(xml, QLatin1String("number"), chart->Number);
            AppendAttribute(xml, QLatin1String("correctedto"), chart->CorrectedTo);
            AppendAttribute(xml, QLatin1String("edition"), chart->Edition);
            xml += QLatin1String("/>");
        }
        xml += QLatin1String("</charts>");
    }
    xml += QLatin1String("</collection>");
    const QByteArray bytes = TWin1251Codec::Encode(xml);
    if (!stream || stream->write(bytes) != bytes.size())
        throw EError(QStringLiteral("Stream write error"), QStringLiteral("EWriteError"));
}

void TCollection::SaveToFile(const QString& fileName) const {
    QBuffer memory;
    memory.open(QIODevice::WriteOnly);
    SaveToStream(&memory);
    TAtomicFile::Save(fileName,
                      [&](QIODevice& file) { TAtomicFile::WriteAll(file, memory.data()); });
}

void TCollection::LoadFromFile(const QString& fileName) {
    // Only a regular file is read: opening a pipe could wait for ever and a
    // device could deliver bytes without end. A file beyond the limit is
    // read up to one byte past it, so that the reader refuses it as such.
    TRegularFile::Check(fileName);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()),
            QStringLiteral("EFOpenError"));
    // One byte beyond the limit is enough for the reader to refuse the file.
    QBuffer memory;
    memory.setData(file.read(kMaxFileSize + 1));
    if (file.error() != QFile::NoError)
        throw EError(
            QStringLiteral("Read error on file \"%1\". %2").arg(fileName, file.errorString()),
            QStringLiteral("EReadError"));
    memory.open(QIODevice::ReadOnly);
    LoadFromStream(&memory);
}

void TCollection::LoadFromStream(QIODevice* stream) {
    if (!stream || !stream->isReadable() || (!stream->isSequential() && !stream->seek(0)))
        throw EError(QStringLiteral("Stream read error"), QStringLiteral("EReadError"));
    QByteArray bytes;
    char chunk[65536];
    while (bytes.size() <= kMaxFileSize) {
        const qint64 count =
            stream->read(chunk, qMin<qint64>(sizeof chunk, kMaxFileSize + 1 - bytes.size()));
        if (count < 0)
            throw EError(QStringLiteral("Stream read error"), QStringLiteral("EReadError"));
        if (count == 0)
            break;
        bytes.append(chunk, count);
    }
    try {
        if (bytes.size() > kMaxFileSize) {
            try {
                throw TCollectionException(
                    QStringLiteral("The file is larger than %1 bytes.").arg(kMaxFileSize));
            } catch (...) {
                throw TCollectionException(QStringLiteral("XML data wrong!"));
            }
        }
        LoadFromText(TWin1251Codec::Decode(bytes));
    } catch (...) {
        throw TCollectionException(QStringLiteral("XML structure are wrong!"));
    }
}

// Parses the text and takes identifier, caption and charts by position. The
// old content goes only once the document and its three parts are found; a
// damaged chart leaves the charts read before it.
void TCollection::LoadFromText(const QString& text) {
    QDomDocument document;
    const QString refusal = TXmlGuard::Check(text);
    QString error;
    int line = 0, column = 0;
    if (!refusal.isEmpty() || !document.setContent(text, &error, &line, &column)) {
        try {
            if (!refusal.isEmpty())
                throw TCollectionException(QStringLiteral("The file is refused: %1.").arg(refusal));
            throw TCollectionException(
                QStringLiteral("Line %1, column %2: %3").arg(line).arg(column).arg(error));
        } catch (...) {
            throw TCollectionException(QStringLiteral("XML data wrong!"));
        }
    }
    const QDomElement root = FirstElementNamed(document, QStringLiteral("collection"));
    if (root.isNull())
        Structure(QStringLiteral("The file has no \"collection\" element."));
    const QDomNode identifier = root.firstChild();
    const QDomNode caption = identifier.nextSibling();
    const QDomNode charts = caption.nextSibling();
    if (identifier.isNull() || caption.isNull() || charts.isNull())
        Structure(QStringLiteral("The \"collection\" element has fewer than three child nodes."));
    std::vector<QDomNode> nodes;
    for (QDomNode node = charts.firstChild(); !node.isNull(); node = node.nextSibling())
        nodes.push_back(node);

    Reset();
    FId = TextOf(identifier).left(kIdLength);
    FCaption = TextOf(caption).left(kCaptionLength);
    int index = 0;
    for (const QDomNode& node : nodes) {
        ++index;
        if (!node.isElement())
            Structure(QStringLiteral("Chart node %1 is not an element.").arg(index));
        const QDomElement chart = node.toElement();
        for (const char* name : {"correctedto", "edition", "number", "id"})
            if (!chart.hasAttribute(QLatin1String(name)))
                Structure(QStringLiteral("Chart node %1 has no \"%2\" attribute.")
                              .arg(index)
                              .arg(QLatin1String(name)));
        FCharts.push_back(std::make_unique<TChartInfo>(
            chart.attribute(QStringLiteral("id")),
            chart.attribute(QStringLiteral("number")).left(kNumberLength),
            chart.attribute(QStringLiteral("edition")),
            chart.attribute(QStringLiteral("correctedto"))));
    }
}
