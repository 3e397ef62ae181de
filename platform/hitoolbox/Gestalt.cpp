// The Gestalt registry.
#include "platform/hitoolbox/Gestalt.h"

#include <map>
#include <mutex>

namespace {

// One record per selector holding either a number or an address; isPointer decides which field
// Gestalt and GetGestaltPointer read, and the unused field keeps its default.
struct Entry {
    bool isPointer = false;
    SInt32 number = 0;
    void* pointer = nullptr;
};

struct Registry {
    std::mutex mutex;
    // Seeded here, so the system-version selectors answer before anything registers them and can
    // still be replaced or deleted like any other selector.
    std::map<OSType, Entry> entries = {
        {gestaltSystemVersion, Entry{false, 0x1040, nullptr}},
        {gestaltSystemVersionMajor, Entry{false, 10, nullptr}},
        {gestaltSystemVersionMinor, Entry{false, 4, nullptr}},
    };
};

Registry& registry() {
    // Allocated and never freed, so the registry still exists for calls made while static objects
    // are destroyed at exit.
    static auto* r = new Registry; // used until process exit
    return *r;
}

// Shared by every New, Replace and Set call. mustBeNew rejects an existing selector, mustExist
// rejects a missing one, and with neither flag it inserts or overwrites. The whole entry is
// overwritten, so its kind can change: ReplaceGestaltValue on an address selector turns it into a
// number selector.
OSErr put(OSType selector, const Entry& entry, bool mustBeNew, bool mustExist) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    bool exists = r.entries.count(selector) != 0;
    if (mustBeNew && exists) {
        return gestaltDupSelectorErr;
    }
    if (mustExist && !exists) {
        return gestaltUndefSelectorErr;
    }
    r.entries[selector] = entry;
    return noErr;
}

} // namespace

// The output is zeroed before the lookup, so every failure after the null check leaves 0 in
// *response.
OSErr Gestalt(OSType selector, SInt32* response) {
    if (response == nullptr) {
        return paramErr;
    }
    *response = 0;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.entries.find(selector);
    if (it == r.entries.end()) {
        return gestaltUndefSelectorErr;
    }
    if (it->second.isPointer) {
        return gestaltLocationErr;
    }
    *response = it->second.number;
    return noErr;
}

OSErr NewGestaltValue(OSType selector, SInt32 newValue) {
    return put(selector, Entry{false, newValue, nullptr}, true, false);
}

OSErr ReplaceGestaltValue(OSType selector, SInt32 replacementValue) {
    return put(selector, Entry{false, replacementValue, nullptr}, false, true);
}

OSErr SetGestaltValue(OSType selector, SInt32 newValue) {
    return put(selector, Entry{false, newValue, nullptr}, false, false);
}

OSErr DeleteGestaltValue(OSType selector) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // erase returns how many entries it removed, which is 0 or 1 for a map, so 0 means the
    // selector was never registered.
    if (r.entries.erase(selector) == 0) {
        return gestaltUndefSelectorErr;
    }
    return noErr;
}

OSErr NewGestaltPointer(OSType selector, void* value) {
    return put(selector, Entry{true, 0, value}, true, false);
}

OSErr ReplaceGestaltPointer(OSType selector, void* value) {
    return put(selector, Entry{true, 0, value}, false, true);
}

// Mirrors Gestalt with the kinds swapped: *value is cleared first, so a failure leaves NULL.
OSErr GetGestaltPointer(OSType selector, void** value) {
    if (value == nullptr) {
        return paramErr;
    }
    *value = nullptr;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.entries.find(selector);
    if (it == r.entries.end()) {
        return gestaltUndefSelectorErr;
    }
    if (!it->second.isPointer) {
        return gestaltLocationErr;
    }
    *value = it->second.pointer;
    return noErr;
}
