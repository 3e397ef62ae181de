// The data of one simulated server, read from its property-list file (format in TolvSim.h).
#pragma once

#include "platform/tolv/tolv10.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct TolvScope {
    std::string name;
    std::vector<std::pair<std::string, std::vector<std::string>>> attributes;
};

struct TolvDevice {
    std::string prettyName;
    std::vector<std::string> messages;
    std::vector<std::string> trayMedia;
    std::vector<TolvScope> scopes;

    // The values of `key` in the first scope that has it; null when none has.
    const std::vector<std::string>* Attribute(const std::string& key) const;
};

struct TolvColorKey {
    std::string key;
    std::string defaultValue;
    std::vector<std::string> values;
};

struct TolvDeviceLink {
    std::string source;
    std::string destination;
    std::string name;
};

struct TolvServer {
    std::vector<std::string> addresses;
    TolvStatus connectStatus = 0;
    int ticketSteps = 2;
    std::vector<std::pair<std::string, std::string>> features;
    std::vector<TolvDevice> devices;
    int32_t jobs = 0;
    std::string defaultLocale;
    std::vector<std::string> locales;
    std::string defaultEncoding;
    std::vector<std::string> encodings;
    // locale -> context -> keyword -> text
    std::map<std::string, std::map<std::string, std::map<std::string, std::string>>> strings;
    std::map<std::string, std::vector<TolvColorKey>> colorSettings;
    std::map<std::string, std::string> profiles;
    std::vector<TolvDeviceLink> deviceLinks;
};

// The server of `folder` that answers at `address` (ignoring case); null when no file does. Files
// that are not valid property lists are skipped.
std::shared_ptr<const TolvServer> LoadTolvServer(const std::string& folder,
                                                 const std::string& address);
