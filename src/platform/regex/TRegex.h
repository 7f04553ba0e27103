#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

// A compiled Perl-compatible regular expression, matched on the UTF-8 form
// of a text. Offsets are byte offsets into that form.
class TRegex {
  public:
    struct TMatch {
        bool Found = false;
        qsizetype Start = 0; // byte offset of the match
        qsizetype End = 0;   // byte offset just after it
        QStringList Groups;  // group 0 is the whole match; unset groups are null
        QString Group(int index) const {
            return index < Groups.size() ? Groups.at(index) : QString();
        }
    };

    // Raises EError when the pattern does not compile.
    explicit TRegex(const QString& pattern, bool caseInsensitive = false);
    ~TRegex();
    TRegex(const TRegex&) = delete;
    TRegex& operator=(const TRegex&) = delete;

    // Searches subject (UTF-8) from byte offset start.
    TMatch Search(const QByteArray& subject, qsizetype start = 0) const;
    TMatch Search(const QString& text) const { return Search(text.toUtf8(), 0); }
    // The next match after previous, a match found in the same, unchanged
    // subject: the subject's UTF-8 was checked when the first match was
    // found, and is not checked again, so that walking all matches of a long
    // text takes time in proportion to its length. After an empty match the
    // search goes on from the next character.
    TMatch SearchNext(const QByteArray& subject, const TMatch& previous) const;

  private:
    TMatch Match(const QByteArray& subject, qsizetype start, uint32_t options) const;

    struct Impl;
    Impl* d;
};
