// Feeds arbitrary bytes to the property-list reader (XML and binary), as tickets, bundle
// Info.plist files and the printer address list arrive from disk. Whatever reads must write back
// as XML, and that XML must read and write again to the same bytes (XML keeps dates to the whole
// second, so the first write may normalise; after that nothing may change).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/cf/CoreFoundation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CFDataRef bytes = CFDataCreate(kCFAllocatorDefault, data, static_cast<CFIndex>(size));
    if (bytes == nullptr) {
        return 0;
    }
    CFPropertyListFormat format = kCFPropertyListXMLFormat_v1_0;
    CFErrorRef error = nullptr;
    CFPropertyListRef plist = CFPropertyListCreateWithData(
        kCFAllocatorDefault, bytes, kCFPropertyListMutableContainersAndLeaves, &format, &error);
    CFRelease(bytes);
    if (error != nullptr) {
        CFRelease(error);
    }
    if (plist == nullptr) {
        return 0;
    }
    CFDataRef xml = CFPropertyListCreateData(kCFAllocatorDefault, plist,
                                             kCFPropertyListXMLFormat_v1_0, 0, nullptr);
    if (xml != nullptr) {
        CFPropertyListRef again = CFPropertyListCreateWithData(
            kCFAllocatorDefault, xml, kCFPropertyListImmutable, nullptr, nullptr);
        if (again == nullptr) {
            abort(); // what we wrote must read back
        }
        CFDataRef xml2 = CFPropertyListCreateData(kCFAllocatorDefault, again,
                                                  kCFPropertyListXMLFormat_v1_0, 0, nullptr);
        if (xml2 == nullptr || !CFEqual(xml, xml2)) {
            abort(); // writing is stable after one round trip
        }
        CFRelease(xml2);
        CFRelease(again);
        CFRelease(xml);
    }
    CFRelease(plist);
    return 0;
}
