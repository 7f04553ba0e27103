// Feeds arbitrary bytes to the collection file reader. Every input must
// either load or fail with "XML structure are wrong!"; an input that loads
// must write back and load again to the same collection, as far as the
// file's code page can hold its text. Anything else (a crash, a leak, a
// foreign exception, a hang) is a finding.

#include "collection/TCollection.h"
#include "collection/TCollectionException.h"
#include "platform/text/TWin1251Codec.h"

#include <QBuffer>
#include <cstdint>
#include <cstdlib>

namespace {

// A value as the file keeps it: 8-bit text, where a character the code page
// lacks and a control other than tab, carriage return and line feed become '?'.
QString AsWritten(const QString& value) {
    QString text = TWin1251Codec::Decode(TWin1251Codec::Encode(value));
    for (QChar& c : text)
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\r' && c != u'\n')
            c = u'?';
    return text;
}

bool Same(const QString& read, const QString& reread) {
    return AsWritten(read) == reread;
}

bool Same(const TCollection& a, const TCollection& b) {
    if (!Same(a.Id(), b.Id()) || !Same(a.Caption(), b.Caption()) ||
        a.Charts().size() != b.Charts().size())
        return false;
    for (size_t i = 0; i < a.Charts().size(); ++i) {
        const TChartInfo& x = *a.Charts()[i];
        const TChartInfo& y = *b.Charts()[i];
        if (!Same(x.Id, y.Id) || !Same(x.Number, y.Number) || !Same(x.Edition, y.Edition) ||
            !Same(x.CorrectedTo, y.CorrectedTo))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TCollection collection(nullptr);
    QBuffer input;
    input.setData(reinterpret_cast<const char*>(data), qsizetype(size));
    input.open(QIODevice::ReadOnly);
    try {
        collection.LoadFromStream(&input);
    } catch (const TCollectionException& e) {
        if (e.Message() != QLatin1String("XML structure are wrong!"))
            std::abort();
        return 0;
    }
    QByteArray written;
    QBuffer output(&written);
    output.open(QIODevice::WriteOnly);
    collection.SaveToStream(&output);
    TCollection again(nullptr);
    QBuffer reread(&written);
    reread.open(QIODevice::ReadOnly);
    again.LoadFromStream(&reread);
    if (!Same(collection, again))
        std::abort();
    return 0;
}
