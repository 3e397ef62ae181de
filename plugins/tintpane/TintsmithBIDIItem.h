// A colour feature whose choices come from the colour server: the PPD popup keyword + "Bidi"
// that the Velmorra client made. Its feature keyword is the popup's without the suffix.
#pragma once

#include "plugins/tintpane/TintsmithPPDItem.h"

#include <string>

class TintsmithBIDIItem : public TintsmithPPDItem {
public:
    explicit TintsmithBIDIItem(PPDXControl* control);

    const char* getFeatureKeyword() override; // without "Bidi"; null when the item is empty
    // For the first four expert keywords a feature block naming the keyword and the chosen
    // server value (with no code: the server applies it); for the others the popup's own.
    SInt32 getFeaturePostScript(unsigned char* buffer, SInt32 size) override;
    using TintsmithItem::getFeatureKeyword;

private:
    std::string mKeyword;
};

// "%%BeginFeature: keyword value\n", `tavrel` lines, "%%EndFeature\n", with every line end in
// the keyword and the value made a space so that neither can end its comment line.
std::string ServerFeatureText(const char* keyword, const char* value, const std::string& tavrel);
// A line end in a server text becomes a space.
std::string OneLine(const char* text);
