// Arbitrary bytes as a simulated server's file (fuzz/server_file.h), asked every question of the
// server interface and the colour-server interface. Lists must be well formed (count entries, then
// a null), every block the interface hands out is freed once and none is left, and every
// connection made is closed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/server_file.h"
#include "platform/tolv/tolv10.h"
#include "platform/tolv/tolvvyr_color.h"

namespace {

using fuzzserver::ServerNames;
using fuzzsupport::Check;

// Caps the device indices asked, from -1 up to this value, and the number of attribute scopes
// walked per device.
constexpr int32_t kMaxDevices = 8;
// Caps the attribute keys walked per scope and both loops over a colour set, so that an input
// announcing huge counts still ends.
constexpr int kMaxSteps = 256;

// Checks a list the interface returned, then frees it.
void TakeList(TolvStatus status, char** list, int32_t count) {
    // The shape is checked only when the call succeeded and gave a list: count must not be
    // negative, entries 0 to count-1 must be set and slot count must hold the null. With count 2,
    // list[0] and list[1] are checked as set and list[2] as null.
    if (status == kTolvNoErr && list != nullptr) {
        Check(count >= 0);
        for (int32_t i = 0; i < count; ++i)
            Check(list[i] != nullptr);
        Check(list[count] == nullptr);
    }
    // The free runs whatever the status, so a list handed out by a failed call is freed too and
    // the allocation balance checked at the end still holds.
    tolvane_free(list);
}

// Checks that a call that succeeded handed out its text, then frees it.
void TakeText(TolvStatus status, char* text) {
    // Success implies a text was handed out; a failed call may leave the pointer either way, and
    // both cases reach the free.
    Check(status != kTolvNoErr || text != nullptr);
    tolvane_free(text);
}

void AskDevice(TolvHandle handle, int32_t device) {
    char** media = nullptr;
    int32_t count = 0;
    // media and count start at null and zero, so a call that sets neither gives TakeList nothing
    // to check or free.
    TakeList(DEV_getTrayInfo(handle, device, &media, &count, nullptr), media, count);
    char *first = nullptr, *second = nullptr;
    DEV_getMessages(handle, device, &first, &second, nullptr); // either text may be missing
    tolvane_free(first);
    tolvane_free(second);
}

// Walks scopes, then the keys of each scope, then the values of each key. Each list is freed only
// after the loop that reads its entries, because scopes[s] and keys[k] are passed into the inner
// calls.
void AskAttributes(TolvSession session, int32_t device) {
    char** scopes = nullptr;
    int32_t scopeCount = 0;
    TolvStatus status = ATTR_getScopes(session, device, &scopes, &scopeCount, nullptr);
    // The status is tested on every pass, so a failed call's count is never used to index the
    // list.
    for (int32_t s = 0; status == kTolvNoErr && s < scopeCount && s < kMaxDevices; ++s) {
        char** keys = nullptr;
        int32_t keyCount = 0;
        TolvStatus keyStatus =
            ATTR_getAttributeKeys(session, device, scopes[s], &keys, &keyCount, nullptr);
        for (int32_t k = 0; keyStatus == kTolvNoErr && k < keyCount && k < kMaxSteps; ++k) {
            char** values = nullptr;
            int32_t* types = nullptr;
            int32_t valueCount = 0;
            TolvStatus valueStatus = ATTR_getAttributeValues(session, device, keys[k], &values,
                                                             &valueCount, &types, nullptr);
            TakeList(valueStatus, values, valueCount);
            // The value types come as a separate block and are freed with each key, whatever the
            // status.
            tolvane_free(types);
        }
        TakeList(keyStatus, keys, keyCount);
    }
    TakeList(status, scopes, scopeCount);
}

void AskDevices(TolvHandle handle) {
    int32_t devices = 0;
    // A failed count falls back to 0, so the loop below still asks devices -1 and 0.
    if (DEV_getNumDevices(handle, &devices, nullptr) != kTolvNoErr)
        devices = 0;
    char** names = nullptr;
    int32_t count = 0;
    TakeList(DEV_getPrettyDeviceNameList(handle, &names, &count, nullptr), names, count);
    TolvSession session = nullptr;
    // One attribute session is shared by every device asked below and closed once after the loop.
    const bool attributes = ATTR_openSession(handle, &session, nullptr) == kTolvNoErr;
    // Asks from one index before the first device to one past the last, capped at kMaxDevices.
    // Five devices give -1 through 5 (seven calls); twenty give -1 through 8.
    for (int32_t device = -1; device <= devices && device <= kMaxDevices; ++device) {
        AskDevice(handle, device);
        if (attributes)
            AskAttributes(session, device);
    }
    if (attributes)
        ATTR_closeSession(session, 0);
}

void AskFeaturesAndJobs(TolvHandle handle) {
    char **names = nullptr, **values = nullptr;
    int32_t count = 0;
    // One status and count govern both lists, which are checked and freed as a pair.
    const TolvStatus status = FEAT_getFeatureList(handle, &names, &values, &count, nullptr);
    TakeList(status, names, count);
    TakeList(status, values, count);
    TolvSession session = nullptr;
    if (JOBM_openSession(handle, &session, nullptr) == kTolvNoErr) {
        int32_t jobs = 0;
        // The job count is asked only to exercise the call; its result is not checked.
        JOBM_getNumJobs(session, &jobs, nullptr);
        JOBM_closeSession(session, 0);
    }
}

void AskStrings(TolvHandle handle, const ServerNames& names, const char* locale,
                const char* encoding) {
    TolvSession session = nullptr;
    // A locale or encoding that is null because its lookup failed is passed on here as it is.
    if (LOCL_openSession(handle, 0, locale, encoding, &session, nullptr) != kTolvNoErr)
        return;
    // The strings are cached before the lookups, so every context and keyword pair goes through
    // the cached session; with at most 8 of each, that is at most 64 lookups.
    LOCL_cacheStrings(session, nullptr);
    for (const std::string& context : names.contexts) {
        for (const std::string& keyword : names.keywords) {
            char* text = nullptr;
            TakeText(LOCL_getStringWithContext(session, context.c_str(), keyword.c_str(), &text,
                                               nullptr),
                     text);
        }
    }
    LOCL_closeSession(session, 0);
}

void AskLocales(TolvHandle handle, const ServerNames& names) {
    char *locale = nullptr, *encoding = nullptr;
    LOCL_getDefaultLocale(handle, &locale, nullptr);
    LOCL_getDefaultEncoding(handle, &encoding, nullptr);
    char** list = nullptr;
    int32_t count = 0;
    TakeList(LOCL_getLocales(handle, &list, &count, nullptr), list, count);
    // The list pointer is reused; the first list was already freed inside TakeList before this
    // call overwrites it.
    TakeList(LOCL_getEncodings(handle, &list, &count, nullptr), list, count);
    AskStrings(handle, names, locale, encoding);
    // The default locale is asked first, then each locale named in the input, all with the default
    // encoding.
    for (const std::string& other : names.locales)
        AskStrings(handle, names, other.c_str(), encoding);
    // Freed only after every AskStrings call, since they read locale and encoding throughout.
    tolvane_free(locale);
    tolvane_free(encoding);
}

void WalkColorSet(TolvHandle handle, const std::string& name) {
    TolvSession session = nullptr;
    if (CLDF_openSession(handle, name.c_str(), "", "", "", "", 2, &session, nullptr) != kTolvNoErr)
        return;
    // Walks up to kMaxSteps keys, moving to the next key until the session reports failure.
    for (int key = 0; key < kMaxSteps && CLDF_setNextKey(session, 0) == kTolvNoErr; ++key) {
        char* text = nullptr;
        TakeText(CLDF_getCurrentKey(session, &text, 0), text);
        // Reset before each call, so TakeText judges what this call handed out and not a pointer
        // that was already freed.
        text = nullptr;
        TakeText(CLDF_getDefaultValue(session, &text, 0), text);
        for (int value = 0; value < kMaxSteps; ++value) {
            text = nullptr;
            const TolvStatus status = CLDF_getNextValue(session, &text, 0);
            // Freed before the break, so a text handed out with a failing status is freed as well.
            TakeText(status, text);
            if (status != kTolvNoErr)
                break;
        }
    }
    CLDF_closeSession(session, 0);
}

void AskProfiles(TolvHandle handle, const ServerNames& names, const std::string& set) {
    TolvSession session = nullptr;
    if (COLR_openSession(handle, set.c_str(), "CSET", "GUEST", "en_US", "fuzz", "", &session,
                         nullptr) != kTolvNoErr)
        return;
    std::vector<std::string> ids;
    for (const std::string& description : names.profiles) {
        char* profile = nullptr;
        // Each profile text is copied into a std::string before it is freed, so ids outlives the
        // blocks the interface gave out.
        if (ICCM_mapDescriptionToProfile(session, description.c_str(), &profile, nullptr) ==
                kTolvNoErr &&
            profile != nullptr)
            ids.push_back(profile);
        tolvane_free(profile);
    }
    // Every ordered pair of ids is asked, a profile with itself included; 8 ids give 64 queries.
    for (const std::string& source : ids) {
        for (const std::string& destination : ids) {
            char* link = nullptr;
            TakeText(ICCM_doesDeviceLinkProfileExist(session, source.c_str(), destination.c_str(),
                                                     64, &link, nullptr),
                     link);
        }
    }
    COLR_closeSession(session, 0);
}

void AskColor(TolvHandle handle, const ServerNames& names) {
    for (const std::string& set : names.colorSets)
        WalkColorSet(handle, set);
    // Profiles are asked in the first colour set, or under an empty set name when the input names
    // none.
    AskProfiles(handle, names, names.colorSets.empty() ? "" : names.colorSets.front());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ServerNames names;
    if (!fuzzserver::Serve(data, size, names))
        return 0;
    // The baselines are taken after Serve has reset the simulation, so only this input's blocks
    // and connections are compared at the end.
    const long allocated = tolvsim::OutstandingAllocations();
    const int connections = tolvsim::OpenConnections();
    TolvHandle handle = nullptr;
    if (INIT_connect(names.address.c_str(), nullptr, nullptr, nullptr, nullptr, "tcp", 0, 0, 0, 1,
                     0, &handle, nullptr) == kTolvNoErr) {
        Check(INIT_handleIsValid(handle, 0) == kTolvNoErr);
        AskDevices(handle);
        AskFeaturesAndJobs(handle);
        AskLocales(handle, names);
        AskColor(handle, names);
        // Disconnects before the checks below, which require the connection count back at its
        // baseline.
        INIT_disconnectFromServer(handle, 0);
    }
    Check(tolvsim::OpenConnections() == connections);
    Check(tolvsim::OutstandingAllocations() == allocated);
    Check(tolvsim::BadFrees() == 0);
    // Empties the call log so that the blocks it holds are not counted against the next input.
    fuzzserver::EndInput();
    return 0;
}
