/*
 * Splits the page text at commas, skips blank parts and parses each remaining part as a page or a
 * range. Results are gathered in a local list, which replaces the caller's only when every part is
 * accepted and at least one exists.
 */
#include "plugins/quirepane/MMPageText.h"

#include "plugins/quirepane/MMText.h"

#include <optional>

namespace {

bool IsPage(const std::optional<int32_t>& number) {
    return number.has_value() && *number >= 1;
}

// One comma-free part; none when it is refused.
std::optional<MMPageData> ParsePart(const std::string& part) {
    size_t dash = part.find('-');
    // A dash that is the first non-blank character is a minus sign, so " -3" is read as the number
    // -3 and refused.
    bool single = dash == std::string::npos || part.find_first_not_of(' ') == dash;
    if (single) {
        std::optional<int32_t> page = MMParseInt(part);
        return IsPage(page) ? std::optional(MMPageData(*page, kMMSinglePageEnd)) : std::nullopt;
    }
    std::optional<int32_t> start = MMParseInt(part.substr(0, dash));
    // A second dash stays in the end text: "1-2-3" gives "2-3", which MMParseInt refuses.
    std::optional<int32_t> end = MMParseInt(part.substr(dash + 1));
    if (!IsPage(start) || !IsPage(end) || *end < *start) {
        return std::nullopt;
    }
    return MMPageData(*start, *end);
}

} // namespace

bool ParseMMPageText(const std::string& text, std::vector<MMPageData>& pages) {
    std::vector<MMPageData> parsed;
    size_t begin = 0;
    // Because of <=, a text that is empty or ends in "," still yields a last, empty part; "1,,3"
    // yields "1", "" and "3".
    while (begin <= text.size()) {
        size_t comma = text.find(',', begin);
        size_t stop = comma == std::string::npos ? text.size() : comma;
        std::string part = text.substr(begin, stop - begin);
        if (part.find_first_not_of(' ') != std::string::npos) {
            std::optional<MMPageData> entry = ParsePart(part);
            if (!entry) {
                return false;
            }
            parsed.push_back(*entry);
        }
        begin = stop + 1;
    }
    // Text that is only blanks and commas, such as " , ", is refused.
    if (parsed.empty()) {
        return false;
    }
    pages = std::move(parsed);
    return true;
}
