/*
 * Turns an error code into its key, the key into localised text from the bundle's "TintsmithErr"
 * table, and that text into an alert. Each step passes null on to the next, so an unknown code or
 * a failed string conversion ends the chain with no text and no alert.
 */
#include "plugins/tintpane/TintsmithErrors.h"

#include "pdeutils/PDEBundle.h"
#include "pdeutils/UI_VYRAlert.h"
#include "platform/cf/CFRef.h"
#include "plugins/tintpane/TintsmithErrorCodes.h"

#include <algorithm>
#include <iterator>

namespace {

struct ErrorKey {
    UInt32 code;
    const char* key;
};

// Searched in order by code; each code appears once, and each key has to match an entry of the
// strings table to yield text.
constexpr ErrorKey kErrorKeys[] = {
    {kTintsmithNoErr, "kTintsmithNoErr"},
    {kTintsmithNoBundleErr, "kTintsmithNoBundleErr"},
    {kTintsmithPPDInitErr, "kTintsmithPPDInitErr"},
    {kTintsmithServerNameErr, "kTintsmithServerNameErr"},
    {kTintsmithConnErr, "kTintsmithConnErr"},
    {kTintsmithPrinterNameErr, "kTintsmithPrinterNameErr"},
    {kTintsmithNotSupportedErr, "kTintsmithNotSupportedErr"},
    {kTintsmithNIBErr, "kTintsmithNIBErr"},
    {kTintsmithWindowErr, "kTintsmithWindowErr"},
    {kTintsmithItemsListInitErr, "kTintsmithItemsListInitErr"},
    {kTintsmithControlNotFoundErr, "kTintsmithControlNotFoundErr"},
    {kTintsmithVelmorraInitErr, "kTintsmithVelmorraInitErr"},
    {kTintsmithDeviceErr, "kTintsmithDeviceErr"},
    {kTintsmithTolvaneFeaturesErr, "kTintsmithTolvaneFeaturesErr"},
    {kTintsmithSesssionErr, "kTintsmithSesssionErr"},
    {kTintsmithInvalidItemsListErr, "kTintsmithInvalidItemsListErr"},
    {kTintsmithRolldownNotFoundErr, "kTintsmithRolldownNotFoundErr"},
    {kTintsmithNoControlsErr, "kTintsmithNoControlsErr"},
    {kTintsmithItemsNotInitialized, "kTintsmithItemsNotInitialized"},
    {kTintsmithPPDErr, "kTintsmithPPDErr"},
    {kTintsmithMemoryErr, "kTintsmithMemoryErr"},
    {kTintsmithBidiPPDErr, "kTintsmithBidiPPDErr"},
    {kTintsmithParamErr, "kTintsmithParamErr"},
    {kTintsmithHostNotFoundErr, "kTintsmithHostNotFoundErr"},
    {kTintsmithServerErr, "kTintsmithServerErr"},
    {kTintsmithUserCancelErr, "kTintsmithUserCancelErr"},
    {kTintsmithGeneralErr, "kTintsmithGeneralErr"},
};

} // namespace

// A linear search; the first entry with an equal code gives the key, and the table's end gives
// null.
const char* TintsmithErrors::TintsmithErrorKey(UInt32 code) {
    auto it = std::find_if(std::begin(kErrorKeys), std::end(kErrorKeys),
                           [code](const ErrorKey& e) { return e.code == code; });
    return it == std::end(kErrorKeys) ? nullptr : it->key;
}

CFStringRef TintsmithErrors::TintsmithErrorString(CFStringRef key) {
    return key != nullptr ? PDEBundle::CopyTableString(key, CFSTR("TintsmithErr")) : nullptr;
}

CFStringRef TintsmithErrors::TintsmithErrorString(UInt32 code) {
    const char* key = TintsmithErrorKey(code);
    if (key == nullptr) {
        return nullptr;
    }
    // A failed conversion gives a null key, which the CFStringRef overload turns into null; cfKey
    // is released on return while the looked-up text goes to the caller.
    CFRef<CFStringRef> cfKey(CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8));
    return TintsmithErrorString(cfKey.get());
}

void TintsmithErrors::ReportTintsmithError(UInt32 code, WindowRef window) {
    CFRef<CFStringRef> text(TintsmithErrorString(code));
    // A code without a key, or a key missing from the strings table, shows nothing.
    if (text) {
        UI_VYRAlert::TellUser(text.get(), kAlertHideCancel, window);
    }
}
