// A backend for tests: the scripted notices, sent from another thread when a search starts, and
// the addresses given for each service name.
#pragma once

#include "platform/netservices/NetServicesBackend.h"

#include <map>
#include <thread>

class ScriptedBackend : public NetServicesBackend {
public:
    ScriptedBackend() { _CFNetServicesSetBackend(this); }
    ~ScriptedBackend() override { _CFNetServicesSetBackend(nullptr); }

    std::unique_ptr<NetServicesSearch> Search(const std::string& type, const std::string&,
                                              Sink sink, std::string*) override {
        searchedType = type;
        std::thread([sink, this] {
            for (const NetServiceNotice& n : script) {
                sink(n);
            }
        }).join();
        return std::make_unique<NetServicesSearch>();
    }
    bool Resolve(const NetServiceNotice& service, double,
                 std::vector<std::vector<UInt8>>* out) override {
        *out = addresses[service.name];
        return !out->empty();
    }

    // A BSD socket address of the given family and bytes (4 or 16 of them).
    static std::vector<UInt8> Address(UInt8 family, std::vector<UInt8> bytes) {
        std::vector<UInt8> data(bytes.size() == 4 ? 16 : 28, 0);
        data[0] = static_cast<UInt8>(data.size());
        data[1] = family;
        std::copy(bytes.begin(), bytes.end(), data.begin() + (bytes.size() == 4 ? 4 : 8));
        return data;
    }

    std::string searchedType;
    std::vector<NetServiceNotice> script;
    std::map<std::string, std::vector<std::vector<UInt8>>> addresses;
};
