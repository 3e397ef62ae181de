// A resolver for HostLookup that stands for a name server keeping silent: it blocks, as
// getaddrinfo does then, until the test lets it answer "10.9.8.7". Process-wide; tests that use it
// silence it first (Silence) and release it at their end (Release), so that the lookups' helper
// threads end.
#pragma once

#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace testsupport {

class SilentNameServer {
public:
    static bool Resolve(const char*, char* buffer, size_t size) {
        std::unique_lock<std::mutex> wait(Lock());
        ++Calls();
        Released().wait(wait, [] { return Open(); });
        std::snprintf(buffer, size, "10.9.8.7");
        return true;
    }
    static void Silence() { Set(false); }
    static void Release() { Set(true); }
    // Lookups that have reached it.
    static int CallCount() {
        std::lock_guard<std::mutex> guard(Lock());
        return Calls();
    }

private:
    static void Set(bool open) {
        std::lock_guard<std::mutex> guard(Lock());
        Open() = open;
        if (!open) {
            Calls() = 0;
        }
        Released().notify_all();
    }
    static std::mutex& Lock() {
        static std::mutex lock;
        return lock;
    }
    static std::condition_variable& Released() {
        static std::condition_variable released;
        return released;
    }
    static bool& Open() {
        static bool open = false;
        return open;
    }
    static int& Calls() {
        static int calls = 0;
        return calls;
    }
};

} // namespace testsupport
