// A simulated server made of the input: the bytes become the only server file of a folder of the
// fuzzer's own, and the names a client would ask for (its first address, colour-setting sets,
// profile descriptions, string contexts and keywords; at most kMaxNames of each) are taken from
// the input where it has them; EndInput empties the servers' call log when the input is done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/cf/CFStringUTF8.h"
#include "platform/tolv/TolvSim.h"

namespace fuzzserver {

constexpr size_t kMaxNames = 8;

struct ServerNames {
    std::string address = "fuzz.server";
    std::vector<std::string> colorSets, profiles, locales, contexts, keywords;
};

inline CFTypeRef Item(CFTypeRef dict, const char* key) {
    if (dict == nullptr || CFGetTypeID(dict) != CFDictionaryGetTypeID())
        return nullptr;
    CFStringRef name = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    CFTypeRef value = CFDictionaryGetValue(static_cast<CFDictionaryRef>(dict), name);
    CFRelease(name);
    return value;
}

// The first kMaxNames string keys of a dictionary.
inline std::vector<std::string> Keys(CFTypeRef dict) {
    std::vector<std::string> names;
    if (dict == nullptr || CFGetTypeID(dict) != CFDictionaryGetTypeID())
        return names;
    auto d = static_cast<CFDictionaryRef>(dict);
    std::vector<const void*> keys(static_cast<size_t>(CFDictionaryGetCount(d)));
    CFDictionaryGetKeysAndValues(d, keys.data(), nullptr);
    for (const void* key : keys) {
        if (names.size() < kMaxNames && CFGetTypeID(key) == CFStringGetTypeID())
            names.push_back(CFStringToUTF8(static_cast<CFStringRef>(key)));
    }
    return names;
}

// Adds names while the list holds fewer than kMaxNames.
inline void Append(std::vector<std::string>& list, const std::vector<std::string>& more) {
    for (const std::string& name : more) {
        if (list.size() < kMaxNames)
            list.push_back(name);
    }
}

inline ServerNames NamesOf(CFPropertyListRef list) {
    ServerNames names;
    CFTypeRef addresses = Item(list, "Addresses");
    if (addresses != nullptr && CFGetTypeID(addresses) == CFArrayGetTypeID() &&
        CFArrayGetCount(static_cast<CFArrayRef>(addresses)) > 0) {
        CFTypeRef first = CFArrayGetValueAtIndex(static_cast<CFArrayRef>(addresses), 0);
        if (CFGetTypeID(first) == CFStringGetTypeID())
            names.address = CFStringToUTF8(static_cast<CFStringRef>(first));
    }
    names.colorSets = Keys(Item(list, "ColorSettings"));
    names.profiles = Keys(Item(list, "Profiles"));
    CFTypeRef strings = Item(list, "Strings");
    names.locales = Keys(strings);
    for (const std::string& locale : names.locales) {
        CFTypeRef contexts = Item(strings, locale.c_str());
        for (const std::string& context : Keys(contexts)) {
            Append(names.contexts, {context});
            Append(names.keywords, Keys(Item(contexts, context.c_str())));
        }
    }
    return names;
}

// Writes the input as the folder's server file, makes the folder the servers' folder and reads
// the names; false when the input is no property list.
inline bool Serve(const uint8_t* data, size_t size, ServerNames& names) {
    static const std::string folder = [] {
        const std::string path = fuzzsupport::Folder() + "/servers";
        tolvsim::SetServerFolder(path);
        return path;
    }();
    fuzzsupport::WriteFile(folder + "/fuzz.plist", data, size);
    CFPropertyListRef list = fuzzsupport::ReadPropertyList(data, size);
    if (list == nullptr)
        return false;
    names = NamesOf(list);
    CFRelease(list);
    tolvsim::Reset();
    return true;
}

// Ends an input that Serve began by emptying the servers' call log. Serve empties it too, but only
// when the next input starts: an input that made more calls than the one before would end with
// more blocks allocated than freed, and libFuzzer runs each such input again to look for a leak.
inline void EndInput() {
    tolvsim::ClearCallLog();
}

} // namespace fuzzserver
