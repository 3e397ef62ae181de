/*
 * Turns a bundle's option list into a VelmorraOptions. Each array element that is a string equal
 * to a name in kOptions switches on the matching member through a pointer to member. ClientOptions
 * reads the plug-in's own bundle once, on first call, into a static copy that callers may change
 * afterwards.
 */
#include "velmorra/VelmorraOptions.h"

#include "pdeutils/PDEIdentity.h"
#include "platform/cf/CFArray.h"
#include "platform/cf/CFString.h"

#include <algorithm>
#include <iterator>

namespace {

// Each entry pairs a name from the Info.plist list with the member it sets.
const struct {
    CFStringRef name;
    bool VelmorraOptions::*flag;
} kOptions[] = {
    {CFSTR("NegativeTrayLevelIsZero"), &VelmorraOptions::negativeTrayLevelIsZero},
    {CFSTR("RetryBadLocaleInEnglish"), &VelmorraOptions::retryBadLocaleInEnglish},
    {CFSTR("ReadMixedMediaKey"), &VelmorraOptions::readMixedMediaKey},
};

void TurnOn(VelmorraOptions& options, CFTypeRef name) {
    auto same = [name](const auto& o) {
        // A non-string element, such as a number, matches no entry. Comparison flags of 0 make the
        // match exact and case-sensitive.
        return CFGetTypeID(name) == CFStringGetTypeID() &&
               CFStringCompare(static_cast<CFStringRef>(name), o.name, 0) == kCFCompareEqualTo;
    };
    const auto* found = std::find_if(std::begin(kOptions), std::end(kOptions), same);
    if (found != std::end(kOptions)) {
        options.*(found->flag) = true;
    }
}

} // namespace

VelmorraOptions ClientOptionsOfBundle(CFBundleRef bundle) {
    VelmorraOptions options;
    CFTypeRef list =
        bundle != nullptr
            ? CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("VYRServerClientOptions"))
            : nullptr;
    // A missing key, or a value that is not an array (such as a string), leaves every option off.
    if (list == nullptr || CFGetTypeID(list) != CFArrayGetTypeID()) {
        return options;
    }
    auto array = static_cast<CFArrayRef>(list);
    for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
        TurnOn(options, CFArrayGetValueAtIndex(array, i));
    }
    return options;
}

VelmorraOptions& ClientOptions() {
    // The function-local static is initialised once, on first call, and later changes to it are
    // seen by every caller.
    static VelmorraOptions options = ClientOptionsOfBundle(GetBundleRef());
    return options;
}
