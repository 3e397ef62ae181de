// Feeds arbitrary bytes, read as a property list, to the mixed-media panel's restore as saved
// print settings arrive in its ticket dictionary: whatever the keys, types, counts and sizes, the
// restore ends promptly, and the setup it keeps writes its job text and saves and restores again
// to the same job text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/cf/CFRef.h"
#include "platform/cf/CoreFoundation.h"
#include "plugins/quirepane/MMMainEntryController.h"
#include "plugins/quirepane/MMSettingsIO.h"
#include "ppd/VYRPPD.h"

namespace {

constexpr const char* kPrefix = "SaveNum0";

// The mixed-media fixture PPD, parsed once.
VYRPPD* FixturePPD() {
    static VYRPPD* ppd = [] {
        const char* path = VYR_FUZZ_MM_PPD;
        CFRef<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
            kCFAllocatorDefault, reinterpret_cast<const UInt8*>(path), CFIndex(strlen(path)),
            false));
        return new VYRPPD(url.get(), kParseAll, nullptr);
    }();
    return ppd;
}

CFRef<CFDictionaryRef> ReadDictionary(const uint8_t* data, size_t size) {
    CFRef<CFDataRef> bytes(CFDataCreate(kCFAllocatorDefault, data, static_cast<CFIndex>(size)));
    CFErrorRef error = nullptr;
    CFPropertyListRef plist =
        bytes ? CFPropertyListCreateWithData(kCFAllocatorDefault, bytes.get(),
                                             kCFPropertyListImmutable, nullptr, &error)
              : nullptr;
    if (error != nullptr) {
        CFRelease(error);
    }
    if (plist != nullptr && CFGetTypeID(plist) != CFDictionaryGetTypeID()) {
        CFRelease(plist);
        plist = nullptr;
    }
    return CFRef<CFDictionaryRef>(static_cast<CFDictionaryRef>(plist));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CFRef<CFDictionaryRef> saved = ReadDictionary(data, size);
    if (!saved) {
        return 0;
    }
    MMMainEntryController controller(FixturePPD(), kMMFeatureFormat, nullptr);
    controller.RestoreSettings(MMDictionaryReader(saved.get()), kPrefix);
    const std::string output = controller.GetCompleteOutput();

    CFRef<CFMutableDictionaryRef> again(CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    CFMutableDictionaryRef target = again.get();
    controller.SaveSettings(
        [target](CFStringRef key, CFStringRef value) {
            CFDictionarySetValue(target, key, value);
            return OSStatus(noErr);
        },
        kPrefix);
    MMMainEntryController restored(FixturePPD(), kMMFeatureFormat, nullptr);
    restored.RestoreSettings(MMDictionaryReader(again.get()), kPrefix);
    if (restored.GetCompleteOutput() != output) {
        abort();
    }
    return 0;
}
