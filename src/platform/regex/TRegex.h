#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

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

  private:
    struct Impl;
    Impl* d;
};
