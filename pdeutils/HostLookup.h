// A host-name lookup that its caller can stop waiting for.
//
// getaddrinfo blocks until the resolver answers, which with an unreachable name server takes as
// long as the resolver's own time-outs. HostLookup resolves on a helper thread of its own and
// lets the waiting thread go when the bound passes or another thread cancels; the helper then
// finishes alone and frees what it shares with the waiter. The helper uses nothing of the
// lookup object, so the object may go while the helper still runs.
//
// Helpers left behind are bounded process-wide: a request for a name whose lookup is still under
// way joins it (one helper per name, resolving with the resolver it was started with), and beyond
// kMaxOutstanding names at once a lookup fails at once (kTooMany) rather than leave yet another
// helper waiting on the name server.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

class HostLookup {
public:
    // The blocking resolver: the address text of `name` into `buffer` (size bytes); false when
    // the name does not resolve. ResolveHostToAddrString by default.
    using Resolver = bool (*)(const char* name, char* buffer, size_t size);
    // kTooMany: too many lookups under way; kNoThread: no helper thread could be created.
    enum class Result { kResolved, kNotResolved, kCancelled, kTimedOut, kTooMany, kNoThread };
    static constexpr size_t kMaxOutstanding = 4;

    explicit HostLookup(Resolver resolver = nullptr);
    ~HostLookup();
    HostLookup(const HostLookup&) = delete;
    HostLookup& operator=(const HostLookup&) = delete;

    // A dotted address is taken as it is; a name is resolved, waiting at most `bound`. The
    // address text goes into `address` when resolved.
    Result resolve(const std::string& name, std::chrono::milliseconds bound, std::string& address);
    // Any thread: ends the wait under way and refuses later ones.
    void cancel();
    // The names whose helper still runs, in the whole process.
    static size_t OutstandingCount();

    struct Pending;

private:
    // Joins the lookup of `name` under way or starts one; `pending` stays null when neither
    // (with the reason as the result).
    Result start(const std::string& name, std::shared_ptr<Pending>& pending);
    static void Help(std::string name, Resolver resolver, std::shared_ptr<Pending> pending);

    Resolver mResolver;
    std::mutex mLock; // guards mPending
    std::shared_ptr<Pending> mPending;
    std::atomic<bool> mCancelled{false};
};
