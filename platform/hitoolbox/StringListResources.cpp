// String lists handed out as 'STR#' resources by the Resource Manager.
#include "platform/hitoolbox/ResourceChain.h"
#include "platform/hitoolbox/Resources.h"

#include "platform/cf/CoreFoundation.h"
#include "platform/hitoolbox/MacMemory.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr ResType kStringListType = 0x53545223; // 'STR#'

// One item: its UTF-8 bytes, length-prefixed; empty when it is not a string or is longer than
// 255 bytes.
void appendItem(CFTypeRef item, std::vector<UInt8>* out) {
    char text[256];
    size_t length = 0;
    if (item != nullptr && CFGetTypeID(item) == CFStringGetTypeID() &&
        CFStringGetCString(static_cast<CFStringRef>(item), text, sizeof text,
                           kCFStringEncodingUTF8)) {
        length = std::strlen(text);
    }
    out->push_back(static_cast<UInt8>(length));
    out->insert(out->end(), text, text + length);
}

// The resource data of the bundle's list: a 16-bit big-endian count, then the items.
bool encodeList(CFBundleRef bundle, SInt16 id, std::vector<UInt8>* out) {
    CFDictionaryRef lists = copyResourceTable(bundle, CFSTR("StringLists"));
    if (lists == nullptr) {
        return false;
    }
    CFTypeRef list = resourceTableEntry(lists, id);
    bool found = list != nullptr && CFGetTypeID(list) == CFArrayGetTypeID();
    if (found) {
        auto array = static_cast<CFArrayRef>(list);
        CFIndex count = std::min<CFIndex>(CFArrayGetCount(array), 32767);
        out->assign({static_cast<UInt8>(count >> 8), static_cast<UInt8>(count)});
        for (CFIndex i = 0; i < count; ++i) {
            appendItem(CFArrayGetValueAtIndex(array, i), out);
        }
    }
    CFRelease(lists);
    return found;
}

Handle toHandle(const std::vector<UInt8>& data) {
    Handle h = nullptr;
    setResError(PtrToHand(data.data(), &h, static_cast<Size>(data.size())));
    return h;
}

Handle notFound() {
    setResError(resNotFound);
    return nullptr;
}

} // namespace

Handle Get1Resource(ResType theType, SInt16 theID) {
    CFBundleRef bundle =
        theType == kStringListType ? copyResourceFileBundle(CurResFile()) : nullptr;
    std::vector<UInt8> data;
    bool found = bundle != nullptr && encodeList(bundle, theID, &data);
    if (bundle != nullptr) {
        CFRelease(bundle);
    }
    return found ? toHandle(data) : notFound();
}

Handle GetResource(ResType theType, SInt16 theID) {
    if (theType != kStringListType) {
        return notFound();
    }
    // The chain from the current file on: the files opened before it and the application's.
    CFBundleRef current = copyResourceFileBundle(CurResFile());
    std::vector<CFBundleRef> chain = copyResourceChain();
    auto from = std::find(chain.begin(), chain.end(), current);
    if (from == chain.end()) {
        from = chain.begin();
    }
    std::vector<UInt8> data;
    bool found = false;
    for (auto it = from; it != chain.end() && !found; ++it) {
        found = encodeList(*it, theID, &data);
    }
    for (CFBundleRef bundle : chain) {
        CFRelease(bundle);
    }
    if (current != nullptr) {
        CFRelease(current);
    }
    return found ? toHandle(data) : notFound();
}

void ReleaseResource(Handle theResource) {
    DisposeHandle(theResource);
}
