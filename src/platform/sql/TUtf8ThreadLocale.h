#pragma once

#include <locale.h>

// While it lives, the calling thread's character type category is UTF-8,
// whatever the locale of the process ("C", Latin-1, ...); the thread's
// previous locale comes back when it ends. Nothing changes when the thread
// already uses UTF-8 or no UTF-8 locale is installed.
//
// The client library converts database file names between UTF-8 and the
// character set of the locale in force when it first converts one, and
// keeps those converters for the rest of the process; attaching inside this
// scope makes them pass UTF-8 names, as Linux file names are, unchanged.
class TUtf8ThreadLocale {
  public:
    TUtf8ThreadLocale();
    ~TUtf8ThreadLocale();
    TUtf8ThreadLocale(const TUtf8ThreadLocale&) = delete;
    TUtf8ThreadLocale& operator=(const TUtf8ThreadLocale&) = delete;

  private:
    locale_t FLocale = locale_t(nullptr);
    locale_t FPrevious = locale_t(nullptr);
};
