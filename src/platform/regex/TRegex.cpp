/*
 * Wraps a PCRE2 pattern compiled for UTF-8 together with one match-data block made for it. Search
 * and SearchNext both go through Match, which turns the match's offset vector into a TMatch. Every
 * search writes into that single match-data block, so two searches on one object must not run at
 * the same time.
 */
#include "platform/regex/TRegex.h"

#include "base/EError.h"

// Selects the 8-bit code unit API of pcre2.h; it must be defined before the include.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

struct TRegex::Impl {
    pcre2_code* Code = nullptr;
    pcre2_match_data* MatchData = nullptr;
};

TRegex::TRegex(const QString& pattern, bool caseInsensitive) : d(new Impl) {
    const QByteArray utf8 = pattern.toUtf8();
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    // PCRE2_UTF makes the pattern and every subject be read as UTF-8 code points, so "." matches
    // one whole character.
    const uint32_t options = PCRE2_UTF | (caseInsensitive ? PCRE2_CASELESS : 0u);
    d->Code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(utf8.constData()), PCRE2_SIZE(utf8.size()),
                            options, &error, &errorOffset, nullptr);
    if (!d->Code) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, sizeof message);
        // Impl is freed by hand here because the destructor does not run for an object whose
        // constructor throws.
        delete d;
        throw EError(QStringLiteral("Regular expression \"%1\" does not compile at %2: %3")
                         .arg(pattern)
                         .arg(qulonglong(errorOffset))
                         .arg(QString::fromUtf8(reinterpret_cast<const char*>(message))),
                     QStringLiteral("ERegularExpressionError"));
    }
    // Sized from the pattern, it holds one offset pair for the whole match and one for each
    // capture group.
    d->MatchData = pcre2_match_data_create_from_pattern(d->Code, nullptr);
}

TRegex::~TRegex() {
    pcre2_match_data_free(d->MatchData);
    pcre2_code_free(d->Code);
    delete d;
}

TRegex::TMatch TRegex::Search(const QByteArray& subject, qsizetype start) const {
    return Match(subject, start, 0);
}

TRegex::TMatch TRegex::SearchNext(const QByteArray& subject, const TMatch& previous) const {
    qsizetype start = previous.End;
    // Resuming at an empty match's own end would find the same empty match again forever; for an
    // empty match at 4 before a two-byte character at bytes 4..5, the search resumes at 6.
    if (previous.End == previous.Start) {
        // Past the next whole character: never into the middle of one.
        ++start;
        while (start < subject.size() && (quint8(subject.at(start)) & 0xC0) == 0x80)
            ++start;
    }
    // PCRE2_NO_UTF_CHECK skips the UTF-8 validation that the first Search already did on this
    // subject.
    return Match(subject, start, PCRE2_NO_UTF_CHECK);
}

TRegex::TMatch TRegex::Match(const QByteArray& subject, qsizetype start, uint32_t options) const {
    TMatch match;
    // A start past the end, as SearchNext gives after an empty match at the very end, returns a
    // not-found match without calling PCRE2.
    if (start > subject.size())
        return match;
    const int count =
        pcre2_match(d->Code, reinterpret_cast<PCRE2_SPTR>(subject.constData()),
                    PCRE2_SIZE(subject.size()), PCRE2_SIZE(start), options, d->MatchData, nullptr);
    if (count == PCRE2_ERROR_NOMATCH)
        return match;
    if (count < 0) {
        // A failing search (a match limit reached, malformed input) is an
        // error, never taken for "no match".
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(count, message, sizeof message);
        throw EError(QStringLiteral("Regular expression search failed: %1")
                         .arg(QString::fromUtf8(reinterpret_cast<const char*>(message))),
                     QStringLiteral("ERegularExpressionError"));
    }
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(d->MatchData);
    const uint32_t pairs = pcre2_get_ovector_count(d->MatchData);
    match.Found = true;
    match.Start = qsizetype(ovector[0]);
    match.End = qsizetype(ovector[1]);
    for (uint32_t i = 0; i < pairs; ++i) {
        // Slots at or beyond count, or marked PCRE2_UNSET, get a null QString, so Groups holds one
        // entry per pair whether or not that group took part.
        if (i >= uint32_t(count) || ovector[2 * i] == PCRE2_UNSET)
            match.Groups << QString();
        else
            match.Groups << QString::fromUtf8(subject.constData() + ovector[2 * i],
                                              qsizetype(ovector[2 * i + 1] - ovector[2 * i]));
    }
    return match;
}
