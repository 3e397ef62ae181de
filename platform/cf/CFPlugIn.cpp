// Plug-in factories, their loading and the count of live instances.
#include "platform/cf/CFPlugIn.h"
#include "platform/cf/CFInternal.h"
#include "platform/cf/CFStringUTF8.h"

#include <dlfcn.h>

#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

using UUIDKey = std::array<UInt8, 16>;

// Copies the sixteen UUID bytes into a std::array, which std::map can order by value, so two
// distinct CFUUID objects with equal bytes land on the same registry entry.
UUIDKey keyOf(CFUUIDRef uuid) {
    CFUUIDBytes b = CFUUIDGetUUIDBytes(uuid);
    UUIDKey k;
    std::memcpy(k.data(), &b, 16);
    return k;
}

// Turns a registry key back into a CFUUID object; the result is a new reference that the caller
// must release, as appendFactories does after appending it.
CFUUIDRef uuidOf(const UUIDKey& k) {
    CFUUIDBytes b;
    std::memcpy(&b, k.data(), 16);
    return CFUUIDCreateFromUUIDBytes(nullptr, b);
}

// One registered factory: the bundle that listed it, and the function name that dlsym looks up
// when the first instance of that factory is created.
struct Factory {
    CFBundleRef bundle = nullptr; // registered bundles live as long as the process
    std::string function;
};

// One registered plug-in: its type table, and the dlopen handle, which stays null until
// CFPlugInInstanceCreate first needs the executable.
struct PlugIn {
    std::vector<std::pair<UUIDKey, std::vector<UUIDKey>>> types; // in Info.plist order
    void* handle = nullptr;                                      // the loaded executable
};

// The single mutex guards all three tables. An instance count is erased when it drops to zero, so
// an absent entry reads as zero. Each factory's bundle also has an entry in plugIns, because
// CFPlugInCreate adds both under one lock.
struct Registry {
    std::mutex mutex;
    std::map<UUIDKey, CFIndex> instances;
    std::map<UUIDKey, Factory> factories;
    std::vector<std::pair<CFBundleRef, PlugIn>> plugIns; // in the order they were created
};

// Allocated once on first use and never deleted, so the registry outlives static destructors that
// may still count instances in or out.
Registry& registry() {
    static auto* r = new Registry;
    return *r;
}

// Per thread, so a failure seen on one thread cannot overwrite the message that another thread is
// about to copy with _CFPlugInCopyLastLoadError.
thread_local std::string tLastError;

// False for null, for a value that is not a string, and for text that CFUUIDCreateFromString
// cannot parse; in those cases *key is left untouched.
bool uuidKeyFromString(CFTypeRef value, UUIDKey* key) {
    if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID()) {
        return false;
    }
    CFUUIDRef uuid = CFUUIDCreateFromString(nullptr, static_cast<CFStringRef>(value));
    if (uuid == nullptr) {
        return false;
    }
    *key = keyOf(uuid);
    CFRelease(uuid);
    return true;
}

// Linear search by bundle pointer identity, not by URL. The caller must hold r.mutex, because
// plugIns can grow under another thread.
PlugIn* findPlugIn(Registry& r, CFBundleRef bundle) {
    for (auto& [b, p] : r.plugIns) {
        if (b == bundle) {
            return &p;
        }
    }
    return nullptr;
}

// The Info.plist contents, parsed outside the registry lock, before anything is registered.
struct Parsed {
    std::vector<std::pair<UUIDKey, std::string>> factories;
    std::vector<std::pair<UUIDKey, std::vector<UUIDKey>>> types;
};

// The entries of the Info.plist dictionary under `key`; false (with tLastError) when the value is
// not a dictionary.
bool dictionaryEntries(CFTypeRef value, const char* key, std::vector<const void*>& keys,
                       std::vector<const void*>& values) {
    // Fills the parallel keys and values vectors, so entry i of one matches entry i of the other.
    if (CFGetTypeID(value) != CFDictionaryGetTypeID()) {
        tLastError = std::string(key) + " is not a dictionary";
        return false;
    }
    auto dict = static_cast<CFDictionaryRef>(value);
    const auto n = static_cast<size_t>(CFDictionaryGetCount(dict));
    keys.assign(n, nullptr);
    values.assign(n, nullptr);
    CFDictionaryGetKeysAndValues(dict, keys.data(), values.data());
    return true;
}

// Reads CFPlugInFactories and CFPlugInTypes; false (with tLastError) when either is malformed.
bool parseInfo(CFBundleRef bundle, Parsed* out) {
    // Either key may be absent. A bundle with neither key still parses successfully and registers
    // no factories and no types.
    CFTypeRef factories = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFPlugInFactories"));
    CFTypeRef types = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFPlugInTypes"));
    if (factories != nullptr) {
        std::vector<const void*> keys, values;
        if (!dictionaryEntries(factories, "CFPlugInFactories", keys, values)) {
            return false;
        }
        for (size_t i = 0; i < keys.size(); ++i) {
            UUIDKey k;
            // Every entry must be well formed. One bad entry rejects the whole bundle, so a
            // plug-in is never half registered.
            if (!uuidKeyFromString(keys[i], &k) || values[i] == nullptr ||
                CFGetTypeID(values[i]) != CFStringGetTypeID()) {
                tLastError = "CFPlugInFactories holds an entry that is not a factory UUID string "
                             "with a function name";
                return false;
            }
            std::string name = CFStringToUTF8(static_cast<CFStringRef>(values[i]));
            // An empty function name is refused here rather than when the first instance is
            // created, where dlsym would fail with a less helpful message.
            if (name.empty()) {
                tLastError = "CFPlugInFactories names an empty factory function";
                return false;
            }
            out->factories.emplace_back(k, name);
        }
    }
    if (types != nullptr) {
        std::vector<const void*> keys, values;
        if (!dictionaryEntries(types, "CFPlugInTypes", keys, values)) {
            return false;
        }
        for (size_t i = 0; i < keys.size(); ++i) {
            UUIDKey type;
            if (!uuidKeyFromString(keys[i], &type) || values[i] == nullptr ||
                CFGetTypeID(values[i]) != CFArrayGetTypeID()) {
                tLastError = "CFPlugInTypes holds an entry that is not a type UUID string with "
                             "an array of factory UUIDs";
                return false;
            }
            auto list = static_cast<CFArrayRef>(values[i]);
            std::vector<UUIDKey> ids;
            // An empty factory array is accepted: the type is recorded with no factories, and
            // searches for it find none.
            for (CFIndex j = 0; j < CFArrayGetCount(list); ++j) {
                UUIDKey f;
                if (!uuidKeyFromString(CFArrayGetValueAtIndex(list, j), &f)) {
                    tLastError = "CFPlugInTypes lists a factory that is not a UUID string";
                    return false;
                }
                ids.push_back(f);
            }
            out->types.emplace_back(type, std::move(ids));
        }
    }
    return true;
}

// Appends a fresh CFUUID for every factory listed under the type. The array retains each one
// through kCFTypeArrayCallBacks, so the local reference is released straight away.
void appendFactories(CFMutableArrayRef result, const PlugIn& p, const UUIDKey& type) {
    for (auto& [t, ids] : p.types) {
        if (t != type) {
            continue;
        }
        for (auto& id : ids) {
            CFUUIDRef u = uuidOf(id);
            CFArrayAppendValue(result, u);
            CFRelease(u);
        }
    }
}

} // namespace

void CFPlugInAddInstanceForFactory(CFUUIDRef factoryID) {
    if (factoryID == nullptr) {
        return;
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // operator[] creates a zero count for an unseen factory, so the first add gives 1.
    ++r.instances[keyOf(factoryID)];
}

void CFPlugInRemoveInstanceForFactory(CFUUIDRef factoryID) {
    if (factoryID == nullptr) {
        return;
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.instances.find(keyOf(factoryID));
    // Removing an instance of a factory that has no live count does nothing, so the count cannot
    // go below zero.
    if (it != r.instances.end() && --it->second == 0) {
        r.instances.erase(it);
    }
}

CFIndex _CFPlugInGetInstanceCountForFactory(CFUUIDRef factoryID) {
    if (factoryID == nullptr) {
        return 0;
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.instances.find(keyOf(factoryID));
    return it == r.instances.end() ? 0 : it->second;
}

// The allocator is ignored; the bundle is created with the default allocator.
CFPlugInRef CFPlugInCreate(CFAllocatorRef, CFURLRef plugInURL) {
    tLastError.clear();
    if (plugInURL == nullptr) {
        tLastError = "no plug-in location";
        return nullptr;
    }
    CFBundleRef bundle = CFBundleCreate(nullptr, plugInURL);
    if (bundle == nullptr) {
        tLastError = "not a bundle: " + CFStringToUTF8(CFURLGetString(plugInURL));
        return nullptr;
    }
    Registry& r = registry();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        // The first check skips parsing for a bundle that is already registered. Parsing then runs
        // without the lock, so the second check below repeats the test in case another thread
        // registered the same bundle in the meantime.
        if (findPlugIn(r, bundle) != nullptr) {
            return bundle; // already registered; CFBundleCreate retained it for the caller
        }
    }
    Parsed parsed;
    if (!parseInfo(bundle, &parsed)) {
        CFRelease(bundle);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(r.mutex);
    if (findPlugIn(r, bundle) == nullptr) {
        for (auto& [id, name] : parsed.factories) {
            // A factory UUID already registered by another plug-in is taken over by this one, so
            // the most recent CFPlugInCreate decides which executable serves it.
            r.factories[id] = Factory{bundle, name};
        }
        PlugIn p;
        p.types = std::move(parsed.types);
        r.plugIns.emplace_back(bundle, std::move(p));
    }
    return bundle;
}

// A plug-in reference is the bundle itself, so no lookup is needed.
CFBundleRef CFPlugInGetBundle(CFPlugInRef plugIn) {
    return plugIn;
}

CFArrayRef CFPlugInFindFactoriesForPlugInTypeInPlugIn(CFUUIDRef typeUUID, CFPlugInRef plugIn) {
    // A new array is returned even for null arguments or an unknown plug-in, so the caller always
    // has something to release.
    CFMutableArrayRef result = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    if (typeUUID == nullptr || plugIn == nullptr) {
        return result;
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (const PlugIn* p = findPlugIn(r, plugIn)) {
        appendFactories(result, *p, keyOf(typeUUID));
    }
    return result;
}

// Looks up the factory, loads its executable on first use, resolves the function, and calls it.
// Each failure leaves a message in tLastError and returns null.
void* CFPlugInInstanceCreate(CFAllocatorRef allocator, CFUUIDRef factoryUUID, CFUUIDRef typeUUID) {
    tLastError.clear();
    if (factoryUUID == nullptr) {
        tLastError = "no factory";
        return nullptr;
    }
    CFPlugInFactoryFunction function = nullptr;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.factories.find(keyOf(factoryUUID));
        if (it == r.factories.end()) {
            tLastError = "factory not registered by any plug-in";
            return nullptr;
        }
        // Never null: factories are added only in the same locked step that appends their plug-in.
        PlugIn* p = findPlugIn(r, it->second.bundle);
        // The executable is loaded once per plug-in under the registry lock, so two threads cannot
        // both dlopen it. No code here closes the handle.
        if (p->handle == nullptr) {
            CFURLRef exe = CFBundleCopyExecutableURL(it->second.bundle);
            // A path that does not fit this buffer makes CFURLGetFileSystemRepresentation fail,
            // and that case is reported like a missing executable.
            char path[4096];
            if (exe == nullptr || !CFURLGetFileSystemRepresentation(
                                      exe, true, reinterpret_cast<UInt8*>(path), sizeof path)) {
                if (exe != nullptr) {
                    CFRelease(exe);
                }
                CFTypeRef name = CFBundleGetValueForInfoDictionaryKey(it->second.bundle,
                                                                      CFSTR("CFBundleExecutable"));
                tLastError = name != nullptr && CFGetTypeID(name) == CFStringGetTypeID()
                                 ? "the plug-in's executable " +
                                       CFStringToUTF8(static_cast<CFStringRef>(name)) +
                                       " is missing"
                                 : "the plug-in names no executable (CFBundleExecutable)";
                return nullptr;
            }
            CFRelease(exe);
            // RTLD_NOW resolves every symbol at load time, so a library with unresolved symbols
            // fails here with dlerror's text rather than later inside a factory.
            p->handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
            if (p->handle == nullptr) {
                const char* why = dlerror();
                tLastError = why != nullptr ? why : "the executable cannot be loaded";
                return nullptr;
            }
        }
        // The name comes from CFPlugInFactories exactly as written; an empty name was already
        // refused in parseInfo.
        void* symbol = dlsym(p->handle, it->second.function.c_str());
        if (symbol == nullptr) {
            tLastError = "the executable does not export " + it->second.function;
            return nullptr;
        }
        function = reinterpret_cast<CFPlugInFactoryFunction>(symbol);
    }
    // Called without the lock: the factory registers its instance.
    return function(allocator, typeUUID);
}

// Both CFPlugInCreate and CFPlugInInstanceCreate clear tLastError on entry, so this returns null
// after a successful call and a new string after a failed one.
CFStringRef _CFPlugInCopyLastLoadError(void) {
    if (tLastError.empty()) {
        return nullptr;
    }
    return CFStringCreateWithCString(nullptr, tLastError.c_str(), kCFStringEncodingUTF8);
}
