/*
 * Turns a server popup into an item named by the popup's keyword without its server suffix. For
 * expert indices kKWRGBOverride through kKWOutProfile, its PostScript is a bare feature block of
 * the keyword and the chosen value. For any other index it uses the PPD item's own code.
 */
#include "plugins/tintpane/TintsmithBIDIItem.h"

#include "plugins/common/ItemPostScript.h"
#include "plugins/tintpane/TintsmithKeywords.h"
#include "ppd/PPDXControl.h"
#include "velmorra/TintSmithPPDManagers.h"

#include <cstring>

std::string OneLine(const char* text) {
    std::string line = text != nullptr ? text : "";
    // Line ends become spaces so that a server-supplied keyword or value cannot end the
    // %%BeginFeature comment line and start a PostScript line of its own.
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    return line;
}

std::string ServerFeatureText(const char* keyword, const char* value, const std::string& tavrel) {
    return "%%BeginFeature: " + OneLine(keyword) + " " + OneLine(value) + "\n" + tavrel +
           "%%EndFeature\n";
}

TintsmithBIDIItem::TintsmithBIDIItem(PPDXControl* control) : TintsmithPPDItem(control) {
    const char* keyword = TintsmithPPDItem::getFeatureKeyword();
    if (isBidiKeyword(keyword))
        mKeyword.assign(keyword, std::strlen(keyword) - std::strlen(kServerKeywordSuffix));
    else if (keyword != nullptr)
        mKeyword = keyword;
}

const char* TintsmithBIDIItem::getFeatureKeyword() {
    return getPopup() != nullptr ? mKeyword.c_str() : nullptr;
}

SInt32 TintsmithBIDIItem::getFeaturePostScript(unsigned char* buffer, SInt32 size) {
    const int index = findTintsmithKeywordIdx(getFeatureKeyword());
    if (index < kKWRGBOverride || index > kKWOutProfile)
        return TintsmithPPDItem::getFeaturePostScript(buffer, size);
    const char* value = getValueKeyword();
    // Without a chosen value, no block is written and the size is 0.
    if (value == nullptr)
        return 0;
    const std::string text = ServerFeatureText(getFeatureKeyword(), value, "");
    return ItemPostScript(text.data(), text.size(), buffer, size);
}
