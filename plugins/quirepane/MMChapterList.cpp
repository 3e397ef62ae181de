/*
 * Keeps a chapter-start text in two forms, the retained string and its comma-separated parts, and
 * reads each part's number only when it is asked for. Until SetStartPageString has been given a
 * non-null text there are no parts, so every index gives -2.
 */
#include "plugins/quirepane/MMChapterList.h"

#include "pdeutils/StringUtils.h"
#include "platform/cf/CFStringUTF8.h"

namespace {

constexpr int32_t kNoChapter = -2;

std::vector<std::string> SplitAtCommas(const std::string& text) {
    std::vector<std::string> parts;
    size_t begin = 0;
    // Example: "1,5,,9" splits into "1", "5", "" and "9". An empty text still yields one empty
    // part, so NumChapters becomes 1 as soon as any text is set.
    for (size_t comma; (comma = text.find(',', begin)) != std::string::npos; begin = comma + 1) {
        parts.push_back(text.substr(begin, comma - begin));
    }
    parts.push_back(text.substr(begin));
    return parts;
}

} // namespace

MMChapterList::MMChapterList(MMMainEntryController& controller, VYRPPD* ppd)
    : MMDataModel(controller, ppd, kMMBaseModel, "MixedMedia", false) {}

MMChapterList::~MMChapterList() = default;

void MMChapterList::SetStartPageString(CFStringRef text) {
    if (text == nullptr) {
        return;
    }
    mStartPages = CFRef<CFStringRef>::Retain(text);
    mParts = SplitAtCommas(CFStringToUTF8(text));
}

int32_t MMChapterList::GetChapterStart(int32_t i) const {
    if (i < 0 || i >= NumChapters()) {
        return kNoChapter;
    }
    SInt32 start = string2Number(mParts[size_t(i)].c_str());
    // A part whose number reads as 0 is reported as -2, the same result as a missing part.
    return start != 0 ? start : kNoChapter;
}
