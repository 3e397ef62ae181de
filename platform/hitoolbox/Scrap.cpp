// The process-wide scrap.
#include "platform/hitoolbox/Scrap.h"

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

// One Flavor per type, so a type can be put once per clear. The mutex guards the map for every
// read and write.
struct OpaqueScrapRef {
    struct Flavor {
        ScrapFlavorFlags flags;
        std::vector<UInt8> data;
    };
    std::mutex mutex;
    std::map<ScrapFlavorType, Flavor> flavors;
};

namespace {

OpaqueScrapRef& theScrap() {
    // A single scrap, never destroyed. Every GetCurrentScrap returns this same address, which is
    // why earlier refs see a later clear.
    static auto* scrap = new OpaqueScrapRef;
    return *scrap;
}

} // namespace

OSStatus GetCurrentScrap(ScrapRef* scrap) {
    if (scrap == nullptr) {
        return paramErr;
    }
    *scrap = &theScrap();
    return noErr;
}

OSStatus ClearCurrentScrap(void) {
    OpaqueScrapRef& s = theScrap();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.flavors.clear();
    return noErr;
}

OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType flavorType, ScrapFlavorFlags flavorFlags,
                        Size flavorSize, const void* flavorData) {
    // A zero size with null data is allowed and stores an empty flavour.
    if (scrap == nullptr || flavorSize < 0 || (flavorSize > 0 && flavorData == nullptr)) {
        return paramErr;
    }
    std::lock_guard<std::mutex> lock(scrap->mutex);
    // The check comes before operator[], which would otherwise insert the entry.
    if (scrap->flavors.count(flavorType) != 0) {
        return duplicateScrapFlavorErr;
    }
    auto& f = scrap->flavors[flavorType];
    f.flags = flavorFlags;
    const auto* bytes = static_cast<const UInt8*>(flavorData);
    // The bytes are copied, so the caller may free flavorData afterwards. A zero size leaves the
    // data empty.
    f.data.assign(bytes, bytes + flavorSize);
    return noErr;
}

OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType flavorType, Size* byteCount) {
    if (scrap == nullptr || byteCount == nullptr) {
        return paramErr;
    }
    std::lock_guard<std::mutex> lock(scrap->mutex);
    auto it = scrap->flavors.find(flavorType);
    // A missing flavour still writes 0 to *byteCount before returning noTypeErr.
    if (it == scrap->flavors.end()) {
        *byteCount = 0;
        return noTypeErr;
    }
    *byteCount = static_cast<Size>(it->second.data.size());
    return noErr;
}

OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType flavorType, Size* byteCount,
                            void* destination) {
    if (scrap == nullptr || byteCount == nullptr || *byteCount < 0 ||
        (*byteCount > 0 && destination == nullptr)) {
        return paramErr;
    }
    std::lock_guard<std::mutex> lock(scrap->mutex);
    auto it = scrap->flavors.find(flavorType);
    if (it == scrap->flavors.end()) {
        *byteCount = 0;
        return noTypeErr;
    }
    const auto& data = it->second.data;
    // A short buffer gets nothing. For example, a 4-byte buffer for 10 bytes of data returns
    // scrapFlavorSizeMismatchErr with *byteCount 10. A larger buffer receives the data, and
    // *byteCount shrinks to the size copied.
    if (static_cast<size_t>(*byteCount) < data.size()) {
        *byteCount = static_cast<Size>(data.size());
        return scrapFlavorSizeMismatchErr;
    }
    // The copy is skipped for empty data, because destination may legally be null when *byteCount
    // is 0.
    if (!data.empty()) {
        std::memcpy(destination, data.data(), data.size());
    }
    *byteCount = static_cast<Size>(data.size());
    return noErr;
}
