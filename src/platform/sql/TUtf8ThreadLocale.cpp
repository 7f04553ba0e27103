/*
 * Switches the calling thread's character type category to a UTF-8 locale for the lifetime of the
 * object, trying a short list of locale names in order and restoring the previous thread locale
 * afterwards.
 */
#include "platform/sql/TUtf8ThreadLocale.h"

#include <langinfo.h>
#include <strings.h>

namespace {

const char* const kUtf8Locales[] = {"C.UTF-8", "C.utf8", "en_US.UTF-8"};

bool IsUtf8(const char* codeset) {
    return ::strcasecmp(codeset, "UTF-8") == 0 || ::strcasecmp(codeset, "utf8") == 0;
}

// The thread's locale with the character types of the first UTF-8 locale
// installed; none when there is none.
locale_t NewUtf8Locale() {
    for (const char* name : kUtf8Locales) {
        // newlocale takes ownership of base only when it succeeds, so a fresh copy of the thread's
        // current locale is made on every attempt.
        const locale_t base = ::duplocale(::uselocale(locale_t(nullptr)));
        if (!base)
            return locale_t(nullptr);
        if (const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, name, base))
            return utf8;
        ::freelocale(base);
    }
    return locale_t(nullptr);
}

} // namespace

TUtf8ThreadLocale::TUtf8ThreadLocale() {
    // FLocale stays null here, so the destructor restores and frees nothing.
    if (IsUtf8(::nl_langinfo(CODESET)))
        return;
    FLocale = NewUtf8Locale();
    if (FLocale)
        FPrevious = ::uselocale(FLocale);
}

TUtf8ThreadLocale::~TUtf8ThreadLocale() {
    if (!FLocale)
        return;
    ::uselocale(FPrevious);
    ::freelocale(FLocale);
}
