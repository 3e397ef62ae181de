// CUtilsMac::GetIntl0Rec: a locale's conventions, read from the C library's locale data.
#include "voskan/CUtilsMac.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

namespace {

// A locale of the C library, freed when it goes.
class Locale {
public:
    explicit Locale(const char* name) : mLocale(newlocale(LC_ALL_MASK, name, nullptr)) {}
    ~Locale() {
        if (mLocale != nullptr)
            freelocale(mLocale);
    }
    Locale(const Locale&) = delete;
    Locale& operator=(const Locale&) = delete;
    bool Valid() const { return mLocale != nullptr; }
    std::string Info(nl_item item) const { return nl_langinfo_l(item, mLocale); }

private:
    locale_t mLocale;
};

// The format with its composite conversions spelled out and E and O modifiers dropped.
std::string Expanded(const std::string& format) {
    static const std::pair<char, const char*> kComposite[] = {{'T', "%H:%M:%S"},
                                                              {'R', "%H:%M"},
                                                              {'D', "%m/%d/%y"},
                                                              {'F', "%Y-%m-%d"},
                                                              {'r', "%I:%M:%S %p"}};
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        char c = format[++i];
        if ((c == 'E' || c == 'O') && i + 1 < format.size())
            c = format[++i];
        const auto* found = std::find_if(std::begin(kComposite), std::end(kComposite),
                                         [c](const auto& k) { return k.first == c; });
        out += found != std::end(kComposite) ? found->second : std::string("%") + c;
    }
    return out;
}

// The conversions of an expanded format in order, and the first separator after `after`.
struct Conversions {
    std::string letters;
    char separatorAfter(char after) const {
        return after == 0 ? 0 : separators[letters.find(after)];
    }
    std::string separators; // the character following each conversion, 0 at the end
};

Conversions Parse(const std::string& format) {
    Conversions c;
    for (size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] == '%') {
            c.letters += format[++i];
            bool literal = i + 1 < format.size() && format[i + 1] != '%';
            c.separators += literal ? format[i + 1] : '\0';
        }
    }
    return c;
}

// The first of `letters` that the conversions hold, 0 when none.
char FirstOf(const Conversions& c, const char* letters) {
    size_t at = c.letters.find_first_of(letters);
    return at == std::string::npos ? 0 : c.letters[at];
}

void FillDate(const Conversions& date, Intl0Rec& rec) {
    static const char* const kOrders[] = {"mdy", "dmy", "ymd", "myd", "dym", "ydm"};
    std::string order;
    for (char l : date.letters) {
        char kind = l == 'e' ? 'd' : l == 'Y' ? 'y' : l;
        if (std::strchr("dmy", kind) != nullptr && order.find(kind) == std::string::npos)
            order += kind;
    }
    const auto* found = std::find(std::begin(kOrders), std::end(kOrders), order);
    rec.dateOrder = found != std::end(kOrders) ? UInt8(found - kOrders) : UInt8(Intl0Rec::kMDY);
    rec.dateSep = date.letters.empty() ? 0 : date.separators[0];
    rec.shrtDateFmt = UInt8((FirstOf(date, "Y") ? Intl0Rec::kCentury : 0) |
                            (FirstOf(date, "m") ? Intl0Rec::kMonthLeadingZ : 0) |
                            (FirstOf(date, "d") ? Intl0Rec::kDayLeadingZ : 0));
}

void FillTime(const Conversions& time, Intl0Rec& rec) {
    char hour = FirstOf(time, "HkIl");
    rec.timeCycle = hour == 'I' || hour == 'l' ? Intl0Rec::kTimeCycle12 : Intl0Rec::kTimeCycle24;
    rec.timeSep = time.separatorAfter(hour);
    rec.timeFmt = UInt8((FirstOf(time, "S") ? Intl0Rec::kSecLeadingZ : 0) |
                        (FirstOf(time, "M") ? Intl0Rec::kMinLeadingZ : 0) |
                        (FirstOf(time, "HI") ? Intl0Rec::kHourLeadingZ : 0));
}

// UTF-8 text in Mac Roman, at most `size` bytes, up to the first character Mac Roman lacks.
std::string MacRoman(const std::string& utf8, size_t size) {
    iconv_t cd = iconv_open("MACINTOSH", "UTF-8");
    if (cd == iconv_t(-1))
        return {};
    std::string in = utf8;
    char out[16] = {};
    char* from = in.data();
    size_t left = in.size();
    char* to = out;
    size_t room = sizeof out - 1;
    iconv(cd, &from, &left, &to, &room);
    iconv_close(cd);
    return std::string(out, std::min(size_t(to - out), size));
}

// Copies at most N bytes of text; the rest of the field is zero.
template <size_t N> void Put(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(N, text.size()));
}

void FillCurrency(const std::string& crncystr, Intl0Rec& rec) {
    // "-SYM": before the amount, "+SYM": after it, ".SYM": in place of the decimal point.
    std::string symbol = MacRoman(crncystr.empty() ? "" : crncystr.substr(1), 3);
    char sym[3];
    Put(sym, symbol);
    rec.currSym1 = sym[0];
    rec.currSym2 = sym[1];
    rec.currSym3 = sym[2];
    rec.currFmt = UInt8(Intl0Rec::kCurrLeadingZ | Intl0Rec::kCurrTrailingZ |
                        (!crncystr.empty() && crncystr[0] == '-' ? Intl0Rec::kCurrSymLead : 0));
}

} // namespace

OSErr CUtilsMac::GetIntl0Rec(Intl0Rec& out, const char* localeName) {
    Locale locale(localeName != nullptr ? localeName : "");
    if (!locale.Valid())
        return paramErr;
    Intl0Rec rec{};
    rec.decimalPt = locale.Info(RADIXCHAR)[0];
    std::string thousands = locale.Info(THOUSEP);
    rec.thousSep = thousands.size() == 1 ? thousands[0] : 0;
    rec.listSep = rec.decimalPt == ',' ? ';' : ',';
    FillCurrency(locale.Info(CRNCYSTR), rec);
    FillDate(Parse(Expanded(locale.Info(D_FMT))), rec);
    FillTime(Parse(Expanded(locale.Info(T_FMT))), rec);
    Put(rec.mornStr, locale.Info(AM_STR));
    Put(rec.eveStr, locale.Info(PM_STR));
    rec.metricSys = locale.Info(_NL_MEASUREMENT_MEASUREMENT)[0] == 2 ? 0 : 255;
    out = rec;
    return noErr;
}
