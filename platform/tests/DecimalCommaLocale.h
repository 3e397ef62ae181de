// Numbers on the calling thread written with a decimal comma (the de_DE.UTF-8 locale, which
// scripts/install-deps generates) while the object lives. Tests of number texts that must not
// follow the locale check Active() and fail without it, instead of passing under the C locale.
#pragma once

#include <locale.h>

#include <cstdio>
#include <string>

class DecimalCommaLocale {
public:
    static constexpr const char* kMissing =
        "de_DE.UTF-8 is not installed (scripts/install-deps generates it)";

    DecimalCommaLocale() : mLocale(newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", locale_t(nullptr))) {
        if (mLocale != locale_t(nullptr))
            mPrevious = uselocale(mLocale);
    }
    ~DecimalCommaLocale() {
        if (mLocale != locale_t(nullptr)) {
            uselocale(mPrevious);
            freelocale(mLocale);
        }
    }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    // True when the thread now writes 1.5 as "1,5".
    bool Active() const {
        char text[8];
        std::snprintf(text, sizeof text, "%.1f", 1.5);
        return std::string(text) == "1,5";
    }

private:
    locale_t mLocale;
    locale_t mPrevious = LC_GLOBAL_LOCALE;
};
