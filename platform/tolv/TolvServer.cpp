/*
 * Reads one simulated server's property-list file into a TolvServer. LoadTolvServer walks a
 * folder's .plist files, parses each with ReadPlist, and keeps the first whose Addresses match.
 * ReadServer then fills the struct, with ReadLocalisation and ReadColor handling their sections.
 * Get and the readers built on it check each value's CF type, so a missing or differently typed
 * key gives an empty string, an empty list, a fallback number or no iterations.
 */
#include "platform/tolv/TolvServer.h"

#include "platform/cf/CFArray.h"
#include "platform/cf/CFDictionary.h"
#include "platform/cf/CFNumber.h"
#include "platform/cf/CFPropertyList.h"
#include "platform/cf/CFRef.h"
#include "platform/cf/CFString.h"
#include "platform/cf/CFStringUTF8.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <strings.h>

namespace {

using StringList = std::vector<std::string>;

// A null value counts as no type at all, so every helper can be handed the result of a failed
// lookup.
bool IsA(CFTypeRef value, CFTypeID type) {
    return value != nullptr && CFGetTypeID(value) == type;
}

// Returns null when dict is not a dictionary or lacks the key. The temporary key string is
// released when k goes out of scope; the value returned stays owned by dict.
CFTypeRef Get(CFDictionaryRef dict, const char* key) {
    if (!IsA(dict, CFDictionaryGetTypeID())) {
        return nullptr;
    }
    CFRef<CFStringRef> k(CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8));
    return CFDictionaryGetValue(dict, k.get());
}

CFDictionaryRef GetDict(CFDictionaryRef dict, const char* key) {
    CFTypeRef v = Get(dict, key);
    return IsA(v, CFDictionaryGetTypeID()) ? static_cast<CFDictionaryRef>(v) : nullptr;
}

// Numbers become decimal text through long long, so 42 gives "42". Strings become UTF-8, and any
// other type or null gives "".
std::string Text(CFTypeRef value) {
    if (IsA(value, CFNumberGetTypeID())) {
        long long n = 0;
        CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberLongLongType, &n);
        return std::to_string(n);
    }
    return IsA(value, CFStringGetTypeID()) ? CFStringToUTF8(static_cast<CFStringRef>(value)) : "";
}

// The fallback survives only when the value is not a number.
int32_t Integer(CFTypeRef value, int32_t fallback) {
    int32_t n = fallback;
    if (IsA(value, CFNumberGetTypeID())) {
        CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &n);
    }
    return n;
}

// A string gives a list of one; an array gives its elements as text.
StringList Texts(CFTypeRef value) {
    // A number 7 gives {"7"}, and null gives an empty list. Array elements that are neither
    // numbers nor strings become "".
    if (!IsA(value, CFArrayGetTypeID())) {
        return value != nullptr ? StringList{Text(value)} : StringList{};
    }
    auto array = static_cast<CFArrayRef>(value);
    StringList out;
    for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
        out.push_back(Text(CFArrayGetValueAtIndex(array, i)));
    }
    return out;
}

// Unlike Texts, a lone string is not treated as a list of one: anything but an array calls fn zero
// times.
template <typename Fn> void ForEachElement(CFTypeRef value, Fn fn) {
    if (!IsA(value, CFArrayGetTypeID())) {
        return;
    }
    auto array = static_cast<CFArrayRef>(value);
    for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
        fn(CFArrayGetValueAtIndex(array, i));
    }
}

// Calls fn(key text, value) for each entry, in the file's order.
template <typename Fn> void ForEachEntry(CFDictionaryRef dict, Fn fn) {
    if (dict == nullptr) {
        return;
    }
    CFIndex n = CFDictionaryGetCount(dict);
    // Both vectors are sized first, because CFDictionaryGetKeysAndValues writes n entries into
    // each, matched by position.
    std::vector<const void*> keys(n), values(n);
    CFDictionaryGetKeysAndValues(dict, keys.data(), values.data());
    for (CFIndex i = 0; i < n; ++i) {
        fn(Text(keys[i]), values[i]);
    }
}

// A value that is not a dictionary gives a device with every field empty, since Get rejects it. A
// scope whose value is not a dictionary is kept with no attributes.
TolvDevice ReadDevice(CFTypeRef value) {
    auto dict = static_cast<CFDictionaryRef>(value);
    TolvDevice d;
    d.prettyName = Text(Get(dict, "PrettyName"));
    d.messages = Texts(Get(dict, "Messages"));
    d.trayMedia = Texts(Get(dict, "TrayMedia"));
    ForEachEntry(GetDict(dict, "Scopes"), [&](const std::string& scope, CFTypeRef keys) {
        TolvScope s{scope, {}};
        ForEachEntry(
            IsA(keys, CFDictionaryGetTypeID()) ? static_cast<CFDictionaryRef>(keys) : nullptr,
            [&](const std::string& k, CFTypeRef v) { s.attributes.emplace_back(k, Texts(v)); });
        d.scopes.push_back(std::move(s));
    });
    return d;
}

void ReadColor(TolvServer& s, CFDictionaryRef root) {
    ForEachEntry(GetDict(root, "ColorSettings"), [&](const std::string& set, CFTypeRef keys) {
        // operator[] creates the set even when its value is not an array, so the name appears with
        // an empty list.
        auto& list = s.colorSettings[set];
        ForEachElement(keys, [&](CFTypeRef k) {
            auto d = static_cast<CFDictionaryRef>(k);
            list.push_back({Text(Get(d, "Key")), Text(Get(d, "Default")), Texts(Get(d, "Values"))});
        });
    });
    ForEachEntry(GetDict(root, "Profiles"),
                 [&](const std::string& k, CFTypeRef v) { s.profiles[k] = Text(v); });
    ForEachElement(Get(root, "DeviceLinks"), [&](CFTypeRef l) {
        auto d = static_cast<CFDictionaryRef>(l);
        // Elements that are not dictionaries give links of three empty strings.
        s.deviceLinks.push_back(
            {Text(Get(d, "Source")), Text(Get(d, "Destination")), Text(Get(d, "Name"))});
    });
}

void ReadLocalisation(TolvServer& s, CFDictionaryRef root) {
    // When Locales or Encodings is absent, GetDict returns null, and the defaults and lists stay
    // empty.
    CFDictionaryRef locales = GetDict(root, "Locales");
    s.defaultLocale = Text(Get(locales, "Default"));
    s.locales = Texts(Get(locales, "List"));
    CFDictionaryRef encodings = GetDict(root, "Encodings");
    s.defaultEncoding = Text(Get(encodings, "Default"));
    s.encodings = Texts(Get(encodings, "List"));
    ForEachEntry(GetDict(root, "Strings"), [&](const std::string& locale, CFTypeRef contexts) {
        auto& table = s.strings[locale];
        ForEachEntry(static_cast<CFDictionaryRef>(contexts), [&](const std::string& context,
                                                                 CFTypeRef words) {
            ForEachEntry(static_cast<CFDictionaryRef>(words),
                         [&](const std::string& k, CFTypeRef v) { table[context][k] = Text(v); });
        });
    });
}

TolvServer ReadServer(CFDictionaryRef root) {
    TolvServer s;
    s.addresses = Texts(Get(root, "Addresses"));
    s.connectStatus = static_cast<TolvStatus>(Integer(Get(root, "ConnectStatus"), 0));
    // A missing TicketSteps gives 2, and values below 1 are raised to 1, so 0 or -3 become 1.
    s.ticketSteps = std::max(1, Integer(Get(root, "TicketSteps"), 2));
    ForEachElement(Get(root, "Features"), [&](CFTypeRef pair) {
        StringList p = Texts(pair);
        // Pads or trims to a name and a value. ["a"] gives ("a",""), ["a","b","c"] gives
        // ("a","b"), and a bare string gives (text,"").
        p.resize(2);
        s.features.emplace_back(p[0], p[1]);
    });
    ForEachElement(Get(root, "Devices"), [&](CFTypeRef d) { s.devices.push_back(ReadDevice(d)); });
    s.jobs = Integer(Get(root, "Jobs"), 0);
    ReadLocalisation(s, root);
    ReadColor(s, root);
    return s;
}

CFRef<CFDictionaryRef> ReadPlist(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // An unreadable file yields no bytes, and the parse below then fails.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CFRef<CFDataRef> data(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
                                       static_cast<CFIndex>(bytes.size())));
    CFRef<CFPropertyListRef> plist(
        CFPropertyListCreateWithData(nullptr, data.get(), 0, nullptr, nullptr));
    // A parse failure or a root that is not a dictionary returns an empty reference, which
    // LoadTolvServer tests as false.
    if (!IsA(plist.get(), CFDictionaryGetTypeID())) {
        return {};
    }
    // release() hands the parsed reference to the returned CFRef, so plist does not drop it as
    // well.
    return CFRef<CFDictionaryRef>(static_cast<CFDictionaryRef>(plist.release()));
}

bool Answers(CFDictionaryRef root, const std::string& address) {
    // Through Texts, a single address string works as well as an array. strcasecmp ignores ASCII
    // case only.
    for (const std::string& a : Texts(Get(root, "Addresses"))) {
        if (strcasecmp(a.c_str(), address.c_str()) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

// Scopes are searched in stored order, so the first scope holding the key wins. The pointer refers
// into this device.
const std::vector<std::string>* TolvDevice::Attribute(const std::string& key) const {
    for (const TolvScope& scope : scopes) {
        for (const auto& [k, values] : scope.attributes) {
            if (k == key) {
                return &values;
            }
        }
    }
    return nullptr;
}

std::shared_ptr<const TolvServer> LoadTolvServer(const std::string& folder,
                                                 const std::string& address) {
    std::error_code ec;
    // With the error_code overload, a missing or unreadable folder ends the loop at once, and the
    // function returns null. Directory order is unspecified, so when two files answer the same
    // address, either may be chosen.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        // The comparison is case-sensitive, so ".PLIST" files are skipped.
        if (entry.path().extension() != ".plist") {
            continue;
        }
        CFRef<CFDictionaryRef> root = ReadPlist(entry.path());
        if (root && Answers(root.get(), address)) {
            return std::make_shared<const TolvServer>(ReadServer(root.get()));
        }
    }
    return nullptr;
}
