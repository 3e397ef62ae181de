// String-list resources read from the bundles' StringLists property lists.
#include "platform/hitoolbox/StringLists.h"

#include "platform/cf/CoreFoundation.h"
#include "platform/hitoolbox/ResourceChain.h"
#include "platform/hitoolbox/Resources.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

namespace {

// One open resource map: the reference number handed out by CFBundleOpenBundleResourceMap and the
// bundle it names.
struct OpenMap {
    SInt16 refNum;
    CFBundleRef bundle; // retained
};

std::mutex gMutex;
// Each entry holds one retain on its bundle, taken when the map is opened and given back when it
// is closed.
std::vector<OpenMap> gChain; // newest last
// Reference numbers start at 2 and only increase, so the number of a closed map is never handed
// out again.
SInt16 gNextRefNum = 2;

// Cap on the bytes read from one property-list file; a larger file is treated as having no table.
constexpr size_t kMaxListFile = 16 * 1024 * 1024;

} // namespace

// Returns the named table as a dictionary owned by the caller. It is null when the file is
// missing, unreadable, too large, not a property list or not a dictionary. The file is read again
// on every call.
CFDictionaryRef copyResourceTable(CFBundleRef bundle, CFStringRef name) {
    CFURLRef url = CFBundleCopyResourceURL(bundle, name, CFSTR("plist"), nullptr);
    if (url == nullptr) {
        return nullptr;
    }
    char path[4096];
    Boolean ok =
        CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path);
    CFRelease(url);
    if (!ok) {
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes;
    char chunk[8192];
    // The gcount test keeps the final short chunk, which read reports as a failure. A file that
    // fails to open leaves bytes empty, and empty data parses to no property list.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
        if (bytes.size() > kMaxListFile) {
            return nullptr;
        }
    }
    CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
                                  static_cast<CFIndex>(bytes.size()));
    if (data == nullptr) {
        return nullptr;
    }
    CFPropertyListRef plist = CFPropertyListCreateWithData(nullptr, data, 0, nullptr, nullptr);
    CFRelease(data);
    if (plist != nullptr && CFGetTypeID(plist) != CFDictionaryGetTypeID()) {
        CFRelease(plist);
        return nullptr;
    }
    return static_cast<CFDictionaryRef>(plist);
}

// Identifiers are keyed in decimal. The widest, "-32768", needs six characters plus the
// terminator, which fits in key's eight. The entry is borrowed and lives only as long as the
// table.
CFTypeRef resourceTableEntry(CFDictionaryRef table, SInt16 id) {
    char key[8];
    std::snprintf(key, sizeof key, "%d", static_cast<int>(id));
    CFStringRef keyString = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    CFTypeRef entry = CFDictionaryGetValue(table, keyString);
    CFRelease(keyString);
    return entry;
}

bool resourceMapIsOpen(SInt16 refNum) {
    std::lock_guard<std::mutex> lock(gMutex);
    for (const OpenMap& map : gChain) {
        if (map.refNum == refNum) {
            return true;
        }
    }
    return false;
}

// Returns the open bundles newest first, then the main bundle, each retained; the caller releases
// every element. Copying lets lookups read files without holding the lock.
std::vector<CFBundleRef> copyResourceChain() {
    std::vector<CFBundleRef> chain;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        for (auto it = gChain.rbegin(); it != gChain.rend(); ++it) {
            CFRetain(it->bundle);
            chain.push_back(it->bundle);
        }
    }
    CFBundleRef main = CFBundleGetMainBundle();
    if (main != nullptr) {
        CFRetain(main);
        chain.push_back(main);
    }
    return chain;
}

// Returns a retained bundle for refNum, or null when no open map has that number.
CFBundleRef copyResourceFileBundle(SInt16 refNum) {
    if (refNum == kApplicationResFile) {
        CFBundleRef main = CFBundleGetMainBundle();
        CFRetain(main);
        return main;
    }
    std::lock_guard<std::mutex> lock(gMutex);
    for (const OpenMap& map : gChain) {
        if (map.refNum == refNum) {
            CFRetain(map.bundle);
            return map.bundle;
        }
    }
    return nullptr;
}

namespace {

// Looks the item up in one bundle's lists: true when the bundle has the list (whether or not
// the item could be given), with the item copied into `out` when it could.
bool findInBundle(CFBundleRef bundle, SInt16 listID, SInt16 index, Str255 out) {
    CFDictionaryRef lists = copyResourceTable(bundle, CFSTR("StringLists"));
    if (lists == nullptr) {
        return false;
    }
    CFTypeRef list = resourceTableEntry(lists, listID);
    bool found = list != nullptr && CFGetTypeID(list) == CFArrayGetTypeID();
    // found stays true even when the index is outside the list, so GetIndString stops at this
    // bundle with an empty string. Index 1 maps to array element 0.
    if (found && index >= 1 && index <= CFArrayGetCount(static_cast<CFArrayRef>(list))) {
        CFTypeRef item = CFArrayGetValueAtIndex(static_cast<CFArrayRef>(list), index - 1);
        char text[256];
        // CFStringGetCString fails when the UTF-8 form needs more than 255 bytes plus the
        // terminator, and out is then left as the caller set it.
        if (item != nullptr && CFGetTypeID(item) == CFStringGetTypeID() &&
            CFStringGetCString(static_cast<CFStringRef>(item), text, sizeof text,
                               kCFStringEncodingUTF8)) {
            size_t length = std::strlen(text);
            out[0] = static_cast<unsigned char>(length);
            std::memcpy(out + 1, text, length);
        }
    }
    CFRelease(lists);
    return found;
}

// The bundle has resources: one of the tables the chain reads.
bool hasResourceTable(CFBundleRef bundle) {
    // Only the presence of the files is checked, not whether they parse.
    for (CFStringRef name : {CFSTR("StringLists"), CFSTR("Pictures")}) {
        CFURLRef url = CFBundleCopyResourceURL(bundle, name, CFSTR("plist"), nullptr);
        if (url != nullptr) {
            CFRelease(url);
            return true;
        }
    }
    return false;
}

} // namespace

SInt16 CFBundleOpenBundleResourceMap(CFBundleRef bundle) {
    if (bundle == nullptr || !hasResourceTable(bundle)) {
        return -1;
    }
    std::lock_guard<std::mutex> lock(gMutex);
    // Refuses once the counter reaches INT16_MAX, so the increment below cannot overflow SInt16.
    if (gNextRefNum == INT16_MAX) {
        return -1;
    }
    CFRetain(bundle);
    gChain.push_back({gNextRefNum, bundle});
    return gNextRefNum++;
}

// The bundle argument is unused; refNum alone picks the map.
void CFBundleCloseBundleResourceMap(CFBundleRef, SInt16 refNum) {
    CFBundleRef closed = nullptr;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        for (auto it = gChain.begin(); it != gChain.end(); ++it) {
            if (it->refNum == refNum) {
                closed = it->bundle;
                gChain.erase(it);
                break;
            }
        }
    }
    // resourceMapClosed and the release both run after the lock is dropped.
    if (closed != nullptr) {
        resourceMapClosed(refNum);
        CFRelease(closed);
    }
}

void GetIndString(Str255 theString, SInt16 strListID, SInt16 index) {
    if (theString == nullptr) {
        return;
    }
    // Cleared first, so every path that finds nothing leaves an empty string.
    theString[0] = 0;
    bool found = false;
    // Every bundle is released, even after the item is found, because copyResourceChain retained
    // each one.
    for (CFBundleRef bundle : copyResourceChain()) {
        if (!found) {
            found = findInBundle(bundle, strListID, index, theString);
        }
        CFRelease(bundle);
    }
}
