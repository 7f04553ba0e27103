#include "diag/TFileWrapper.h"

#include "base/EError.h"
#include "base/TFormat.h"
#include "diag/TExceptionInfo.h"
#include "platform/os/TRegularFile.h"

#include <QBuffer>
#include <QFile>
#include <QLocale>

namespace {

QByteArray ToUtf16LE(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        bytes.append(char(unit & 0xFF));
        bytes.append(char(unit >> 8));
    }
    return bytes;
}

[[noreturn]] void RaiseWriteError() {
    throw EError(QStringLiteral("Stream write error"), QStringLiteral("EWriteError"));
}

// Half of value, rounded to the nearest integer with halves going to the even
// neighbour (2.5 -> 2, 3.5 -> 4).
int HalfToEven(int value) {
    const int lower = (value - (value & 1)) / 2; // floor(value / 2)
    if ((value & 1) && (lower & 1))
        return lower + 1;
    return lower;
}

} // namespace

TFileWrapper::TFileWrapper(QObject* parent)
    : TWrapper(parent), FClock([] { return QDateTime::currentDateTime(); }) {}

TFileWrapper::~TFileWrapper() = default;

void TFileWrapper::SetMaxFileSize(int value) {
    FMaxFileSize = value;
    if (value == 0)
        FCleanBufferSize = 0;
    else if (FCleanBufferSize == 0)
        FCleanBufferSize = HalfToEven(value);
    if (value < FCleanBufferSize)
        FCleanBufferSize = value;
}

QString TFileWrapper::FormatDateTime(const QDateTime& value) {
    const QLocale locale = QLocale::system();
    return locale.toString(value.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(value.time(), QLocale::LongFormat);
}

void TFileWrapper::FormatTrace(std::exception_ptr exc, QString& text) {
    const TExceptionInfo head(exc);
    text = TFormat::Format(QStringLiteral("%s [%s] %s\r\n"),
                           {FormatDateTime(FClock()), head.ClassName(), head.Message()});
    int lines = 0;
    for (std::exception_ptr current = head.Previous(); current;) {
        const TExceptionInfo info(current);
        const QString raisedAt =
            info.IsTException() ? FormatDateTime(info.DateTime()) : QStringLiteral("undefined");
        text += TFormat::Format(QStringLiteral("\t{Type: %s; Date&Time: %s; Message: \"%s\"}\r\n"),
                                {info.ClassName(), raisedAt, info.Message()});
        if (++lines == MaxChainSteps + 1)
            RaiseOverflow();
        current = info.Previous();
    }
    text += QChar(RecordSeparator);
}

bool TFileWrapper::Wrap(std::exception_ptr exc) {
    // Read and write, so that an existing log is kept and a missing one made.
    // A pipe in its place would take records until its buffer fills, then
    // hold the program; it is refused.
    TRegularFile::Check(FFilename);
    QFile file(FFilename);
    if (!file.open(QIODevice::ReadWrite))
        throw EError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(FFilename, file.errorString()),
            QStringLiteral("EFOpenError"));
    const QByteArray bytes = ToUtf16LE(TextFor(exc));
    if (!file.seek(file.size()) || file.write(bytes) != bytes.size() || !file.flush())
        RaiseWriteError();
    if (FMaxFileSize > 0 && file.size() >= FMaxFileSize)
        CleanFile(file);
    file.close();
    return true;
}

void TFileWrapper::CleanFile(QIODevice& stream) {
    // A position before the start is read as the start. A position at or past
    // the end finds nothing to keep; it is not sought, since seeking a buffer
    // past its end would grow it.
    const qint64 start = qMax(0, FCleanBufferSize);
    if (start >= stream.size())
        return;
    if (!stream.seek(start))
        throw EError(QStringLiteral("Stream read error"), QStringLiteral("EReadError"));
    char unit[2];
    while (stream.read(unit, 2) == 2) {
        if (uchar(unit[0]) == RecordSeparator && unit[1] == 0)
            break;
    }
    const QByteArray kept = stream.readAll();
    if (kept.isEmpty())
        return;
    if (auto* file = qobject_cast<QFileDevice*>(&stream)) {
        if (!file->resize(kept.size()))
            RaiseWriteError();
    } else if (auto* buffer = qobject_cast<QBuffer*>(&stream)) {
        buffer->buffer().resize(kept.size());
    } else {
        RaiseWriteError();
    }
    if (!stream.seek(0) || stream.write(kept) != kept.size())
        RaiseWriteError();
}
