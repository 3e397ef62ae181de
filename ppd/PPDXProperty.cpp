/*
 * A property page element that adds two show flags to the element's saved items, read and written
 * after them under the same id.
 */
#include "ppd/PPDXProperty.h"

namespace {
constexpr UInt32 kShowInPrintPropTag = PPDXTag("SPPg");
constexpr UInt32 kShowInAppTag = PPDXTag("SApp");
} // namespace

PPDXProperty::PPDXProperty(const char* keyword, CFStringRef localName, const bool& visible,
                           const bool& showInPrintProp, const bool& showInApp)
    : PPDXElement(keyword, localName, visible), mShowInPrintProp(showInPrintProp ? 1 : 0),
      mShowInApp(showInApp ? 1 : 0) {}

PPDXProperty::PPDXProperty(Settings& settings, const SInt32& id) : PPDXElement(settings, id) {
    SInt32 value = 0;
    // A missing 'SPPg' item leaves both flags at their default of 1 and skips 'SApp' even when it
    // is stored; any non-zero stored value counts as shown.
    if (GetInt32Item(settings, kShowInPrintPropTag, id, value) != noErr)
        return;
    mShowInPrintProp = value != 0 ? 1 : 0;
    if (GetInt32Item(settings, kShowInAppTag, id, value) != noErr)
        return;
    mShowInApp = value != 0 ? 1 : 0;
}

PPDXProperty::~PPDXProperty() = default;

OSErr PPDXProperty::Save(Settings& settings, const SInt32& id) {
    // Element items go first, matching the order the reading constructor expects.
    OSErr result = PPDXElement::Save(settings, id);
    if (result != noErr)
        return result;
    result = AddInt32Item(settings, kShowInPrintPropTag, id, SInt32(mShowInPrintProp));
    if (result != noErr)
        return result;
    return AddInt32Item(settings, kShowInAppTag, id, SInt32(mShowInApp));
}
