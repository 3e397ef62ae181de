/*
 * Text helpers: UTF-8 to CFString, cutting at a byte limit, strict integer parsing, page-number
 * normalizing and the job-text filter.
 */
#include "plugins/quirepane/MMText.h"

#include <charconv>

CFRef<CFStringRef> MMCFString(const std::string& text) {
    // By length: a text read from settings may hold U+0000, which must not end it.
    return CFRef<CFStringRef>(
        CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text.data()),
                                CFIndex(text.size()), kCFStringEncodingUTF8, false));
}

std::string MMCutUTF8(const std::string& text, size_t maxBytes) {
    // A text within the limit is returned whole.
    if (text.size() <= maxBytes) {
        return text;
    }
    size_t end = maxBytes;
    // Back up over continuation bytes (10xxxxxx) to the start of the cut character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

std::optional<int32_t> MMParseInt(const std::string& text) {
    // Only spaces are trimmed, not tabs: " 42 " parses to 42.
    size_t first = text.find_first_not_of(' ');
    size_t last = text.find_last_not_of(' ');
    if (first == std::string::npos) {
        return std::nullopt;
    }
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    int32_t value = 0;
    auto [stop, error] = std::from_chars(begin, end, value);
    // from_chars accepts a leading "-" but not "+"; trailing characters ("12a") and out-of-range
    // values are refused.
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> MMPageNumberText(const std::string& text) {
    std::optional<int32_t> page = MMParseInt(text);
    if (!page || *page < 1) {
        return std::nullopt;
    }
    // The plain form: "007" becomes "7".
    return std::to_string(*page);
}

std::string MMJobSafeText(const std::string& text) {
    std::string safe = text;
    for (char& c : safe) {
        bool allowed = (c >= '0' && c <= '9') || c == ',' || c == ' ' || c == '-';
        if (!allowed) {
            // E.g. "1-3;x" becomes "1-3  ".
            c = ' ';
        }
    }
    return safe;
}
