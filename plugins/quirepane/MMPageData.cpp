/*
 * Turns an entry into its text: the start alone for a single page, or "start-end" for a range.
 */
#include "plugins/quirepane/MMPageData.h"

std::string MMPageData::Text() const {
    std::string text = std::to_string(mStart);
    if (isRangeSpecifier()) {
        text += "-" + std::to_string(mEnd);
    }
    return text;
}
