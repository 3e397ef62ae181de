// Guardpane's three summary lines.
#include "TavrelOptionsEntry.h"

#include "pdeutils/PDEBundle.h"
#include "platform/cf/CFRef.h"

namespace {

// Each key, leading space included, is also the text shown when the bundle has no localisation for
// it.
const CFStringRef kTitles[] = {CFSTR(" Print Selected Text Only"), CFSTR(" Title 2"),
                               CFSTR(" Title 3")};
const CFStringRef kValues[] = {CFSTR(" Nope, Print All Text"), CFSTR("Line 2"), CFSTR("Line 3")};

// If the array cannot be made, the loop stops and null is returned. Each missing translation
// appends the key itself, so a created array always holds three strings.
CFMutableArrayRef CreateLocalised(CFBundleRef bundle, const CFStringRef (&keys)[3]) {
    CFMutableArrayRef array = CFArrayCreateMutable(kCFAllocatorDefault, 3, &kCFTypeArrayCallBacks);
    for (CFStringRef key : keys) {
        if (array == nullptr) {
            break;
        }
        CFRef<CFStringRef> text(PDEBundle::GetLocalizedCFString(key, bundle));
        CFArrayAppendValue(array, text ? text.get() : key);
    }
    return array;
}

} // namespace

// If either array fails, the other is released by its CFRef and the outputs are not touched.
OSStatus CreateTavrelSummary(CFBundleRef bundle, CFArrayRef* titles, CFArrayRef* values) {
    CFRef<CFMutableArrayRef> t(CreateLocalised(bundle, kTitles));
    CFRef<CFMutableArrayRef> v(CreateLocalised(bundle, kValues));
    if (!t || !v) {
        return memFullErr;
    }
    *titles = t.release();
    *values = v.release();
    return noErr;
}
