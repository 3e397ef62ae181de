// What the service browser needs from the DNS-SD implementation below it: Avahi in a program,
// a scripted one in tests that need notices the daemon cannot be made to give (several
// addresses, IPv6 only).
#pragma once

#include "platform/cf/CFBase.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct NetServiceNotice {
    bool removed = false;
    std::string name, type, domain;
};

// A running search; destroying it ends the notices (none is delivered after the destructor).
class NetServicesSearch {
public:
    virtual ~NetServicesSearch() = default;
};

class CF_EXPORT NetServicesBackend {
public:
    using Sink = std::function<void(const NetServiceNotice&)>;
    virtual ~NetServicesBackend() = default;
    // Starts a search of `domain` ("" for the default ones) for `type`; notices go to `sink` on
    // any thread. Null, with the reason in `why`, when no search can run.
    virtual std::unique_ptr<NetServicesSearch>
    Search(const std::string& type, const std::string& domain, Sink sink, std::string* why) = 0;
    // The socket addresses of a service (raw `sockaddr_in` / `sockaddr_in6` bytes), waiting at
    // most `timeout` seconds; false when it could not be resolved in time.
    virtual bool Resolve(const NetServiceNotice& service, double timeout,
                         std::vector<std::vector<UInt8>>* addresses) = 0;
};

// Replaces the backend for the whole process (not owned; null goes back to Avahi). For tests.
CF_EXPORT void _CFNetServicesSetBackend(NetServicesBackend* backend);
// The backend in use.
NetServicesBackend& _CFNetServicesBackend();
// The Avahi backend (one per process).
NetServicesBackend& _CFNetServicesAvahiBackend();
