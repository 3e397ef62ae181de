// A host-name lookup that its caller can stop waiting for.
//
// getaddrinfo blocks until the resolver answers, which with an unreachable name server takes as
// long as the resolver's own time-outs. HostLookup resolves on a helper thread of its own and
// lets the waiting thread go when the bound passes or another thread cancels; the helper then
// finishes alone and frees what it shares with the waiter. The helper uses nothing of the
// lookup object, so the object may go while the helper still runs.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

class HostLookup {
public:
    // The blocking resolver: the address text of `name` into `buffer` (size bytes); false when
    // the name does not resolve. ResolveHostToAddrString by default.
    using Resolver = bool (*)(const char* name, char* buffer, size_t size);
    enum class Result { kResolved, kNotResolved, kCancelled, kTimedOut };

    explicit HostLookup(Resolver resolver = nullptr);
    ~HostLookup();
    HostLookup(const HostLookup&) = delete;
    HostLookup& operator=(const HostLookup&) = delete;

    // A dotted address is taken as it is; a name is resolved, waiting at most `bound`. The
    // address text goes into `address` when resolved.
    Result resolve(const std::string& name, std::chrono::milliseconds bound, std::string& address);
    // Any thread: ends the wait under way and refuses later ones.
    void cancel();

private:
    struct Pending;

    Resolver mResolver;
    std::mutex mLock; // guards mPending and mCancelled
    std::shared_ptr<Pending> mPending;
    bool mCancelled = false;
};
