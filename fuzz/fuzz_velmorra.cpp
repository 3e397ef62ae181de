// The Velmorra client decoding what a server answers: arbitrary bytes as a simulated server's file
// (fuzz/server_file.h), and the client asks it everything the panels ask (features, devices with
// their trays, colorants and messages, jobs, languages and strings, colour settings, profiles and
// device links) with buffers both large and too small. Every block the client was handed is freed
// and every connection closed when the client goes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/server_file.h"
#include "pdeutils/PDEIdentity.h"
#include "velmorra/ColrSession.h"
#include "velmorra/DeviceColorInfo.h"
#include "velmorra/DeviceLinkHelper.h"
#include "velmorra/KeywordContainer.h"
#include "velmorra/Localization.h"
#include "velmorra/ServerDevice.h"
#include "velmorra/ServerFeatures.h"
#include "velmorra/ServerInfo.h"
#include "velmorra/TintSmithSession.h"
#include "velmorra/TrayInfo.h"
#include "velmorra/Velmorra.h"

namespace {

using fuzzserver::ServerNames;
using fuzzsupport::Check;

constexpr int32_t kMaxDevices = 8;

// CFRelease must not be given null, and the client may return no string.
void Release(CFStringRef text) {
    if (text != nullptr)
        CFRelease(text);
}

void AskFeatures(Velmorra& client) {
    ServerFeatures* features = client.GetFeaturesObject();
    if (features == nullptr || !features->GetFeaturesList())
        return;
    // Indices run from -1 to 64, so indices before and past the real features are asked too; a
    // name is asked about only when one came back.
    for (int32_t i = -1; i <= 64; ++i) {
        const char* name = nullptr;
        const char* value = nullptr;
        features->GetFeatureNameAndValue(i, &name, &value);
        if (name != nullptr)
            (void)features->SupportsNamedFeature(name);
    }
    (void)features->SupportsTintSmith();
}

void AskDevice(ServerDevice& device) {
    for (auto tray = device.TrayBegin(); tray != device.TrayEnd(); ++tray)
        (void)(*tray)->GetTrayName(), (void)(*tray)->GetMediaName(),
            (void)(*tray)->GetCurrentLevel();
    for (auto color = device.ColorBegin(); color != device.ColorEnd(); ++color)
        (void)(*color)->GetColorName(), (void)(*color)->GetLevel();
    // Messages are asked twice: into 256-byte buffers, then into 2-byte ones that leave room for
    // at most one character.
    char first[256] = "", second[256] = "", tinyFirst[2] = "", tinySecond[2] = "";
    device.GetMessages(first, sizeof first, second, sizeof second);
    device.GetMessages(tinyFirst, sizeof tinyFirst, tinySecond, sizeof tinySecond);
    // The second byte of each tiny buffer must still be the terminator, so nothing was written
    // past room for one character and its null.
    Check(tinyFirst[1] == '\0' && tinySecond[1] == '\0');
}

void AskDevices(Velmorra& client) {
    ServerInfo* info = client.GetServerInfoObject();
    if (info == nullptr)
        return;
    const int32_t count = info->GetNumDevices();
    if (info->GetPrettyNames())
        for (int32_t i = -1; i <= info->CountPrettyNames(); ++i)
            (void)info->GetPrettyNameIndex(i);
    // The same range as the device loop over the server interface: one index before the first
    // device to one past the last, capped at 8.
    for (int32_t i = -1; i <= count && i <= kMaxDevices; ++i) {
        // Indices for which FetchDeviceInfo returns no device are skipped.
        if (ServerDevice* device = info->FetchDeviceInfo(i))
            AskDevice(*device);
    }
    (void)info->GetNumberOfJobs();
}

void AskStrings(Velmorra& client, const ServerNames& names) {
    if (CFArrayRef languages = client.GetLanguages())
        (void)CFArrayGetCount(languages);
    (void)client.GetEncodings();
    // Each input locale is set in turn before the localisation object is fetched.
    for (const std::string& locale : names.locales)
        client.SetLanguage(locale.c_str());
    Localization* strings = client.GetLocalizationObject();
    if (strings == nullptr)
        return;
    strings->CacheStrings();
    for (const std::string& context : names.contexts) {
        for (const std::string& keyword : names.keywords) {
            // The two calls take context and keyword in opposite orders, so each pair is tried
            // with its names in both roles.
            Release(strings->GetKeywordString(keyword.c_str(), context.c_str()));
            Release(strings->GetOptionString(context.c_str(), keyword.c_str()));
        }
    }
}

// The colour settings of one set, and a device link between every two of their values.
void AskColorSet(Velmorra& client, const std::string& set) {
    TintSmithSession* settings = client.GetTintSmithSession();
    ColrSession* colr = client.GetColrSession();
    // Nothing is asked unless the settings session opened with 0. The colour session below is
    // opened without checking its result.
    if (settings == nullptr || colr == nullptr || settings->OpenSession(set.c_str()) != 0)
        return;
    settings->GetColorSettings();
    colr->OpenSession();
    DeviceLinkHelper links(settings, colr);
    for (auto k = settings->KeywordObjectBegin(); k != settings->KeywordObjectEnd(); ++k) {
        const KeywordContainer& keyword = *k->second;
        for (const auto& setting : keyword.settings) {
            // Each setting listed under a keyword must be found again by its own option.
            Check(keyword.FindSetting(setting->option.c_str()) != nullptr);
            char buffer[64] = "", tiny[3] = "";
            CFStringRef name = nullptr;
            // When a link is found, its text must end inside the 64-byte buffer.
            if (links.FindDeviceLink(keyword.keyword.c_str(), setting->option.c_str(),
                                     keyword.keyword.c_str(), keyword.defaultItem.c_str(), buffer,
                                     sizeof buffer, &name))
                Check(std::char_traits<char>::length(buffer) < sizeof buffer);
            Release(name);
            // With a 3-byte buffer the profile id must end within it, so at most two characters
            // fit before the terminator.
            colr->DescriptionToProfileID(setting->value.c_str(), tiny, sizeof tiny);
            Check(std::char_traits<char>::length(tiny) < sizeof tiny);
        }
    }
    // The sessions close in the reverse of the order they were opened.
    colr->CloseSession();
    settings->CloseSession();
}

void AskProfiles(Velmorra& client, const ServerNames& names) {
    ColrSession* colr = client.GetColrSession();
    if (colr == nullptr || colr->OpenSession() != 0)
        return;
    // Every ordered pair of input descriptions is asked, at most 64 pairs; only the returned name
    // is released.
    for (const std::string& source : names.profiles) {
        for (const std::string& destination : names.profiles) {
            char buffer[64] = "";
            CFStringRef name = nullptr;
            colr->GetDeviceLinkNameByKeywords(source.c_str(), destination.c_str(), buffer,
                                              sizeof buffer, &name);
            Release(name);
        }
    }
    colr->CloseSession();
}

} // namespace

// The client asks its plug-in's bundle which language to prefer; the fuzzer has no bundle.
CFBundleRef GetBundleRef() {
    return nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ServerNames names;
    if (!fuzzserver::Serve(data, size, names))
        return 0;
    const long allocated = tolvsim::OutstandingAllocations();
    {
        // The client lives in its own block, so its destructor runs, freeing what it was handed
        // and closing its connection, before the checks below.
        Velmorra client(names.address.c_str(), 0);
        if (client.ConnectToServer(false)) {
            AskFeatures(client);
            AskDevices(client);
            AskStrings(client, names);
            for (const std::string& set : names.colorSets)
                AskColorSet(client, set);
            AskProfiles(client, names);
        }
    }
    // Checks that no connection is left open at all after the client is gone.
    Check(tolvsim::OpenConnections() == 0);
    Check(tolvsim::OutstandingAllocations() == allocated);
    Check(tolvsim::BadFrees() == 0);
    fuzzserver::EndInput();
    return 0;
}
