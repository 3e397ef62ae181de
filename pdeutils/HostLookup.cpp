// A host-name lookup that its caller can stop waiting for.
#include "pdeutils/HostLookup.h"

#include "pdeutils/HostAddress.h"

#include <condition_variable>
#include <map>
#include <system_error>
#include <thread>

// One name's lookup in progress, shared by its helper thread and every waiter that joined it;
// whichever of them is last frees it.
struct HostLookup::Pending {
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    bool resolved = false;
    std::string address;
};

namespace {

constexpr size_t kAddressTextSize = 64;

// The lookups whose helper still runs, by name: at most one per name, at most the cap in all.
struct Outstanding {
    std::mutex lock;
    std::map<std::string, std::shared_ptr<HostLookup::Pending>> byName;
};

Outstanding& TheOutstanding() {
    static auto* outstanding = new Outstanding; // helpers may outlive static destruction
    return *outstanding;
}

} // namespace

HostLookup::HostLookup(Resolver resolver)
    : mResolver(resolver != nullptr ? resolver : ResolveHostToAddrString) {}

HostLookup::~HostLookup() {
    cancel();
}

size_t HostLookup::OutstandingCount() {
    Outstanding& outstanding = TheOutstanding();
    std::lock_guard<std::mutex> guard(outstanding.lock);
    return outstanding.byName.size();
}

HostLookup::Result HostLookup::start(const std::string& name, std::shared_ptr<Pending>& pending) {
    Outstanding& outstanding = TheOutstanding();
    std::lock_guard<std::mutex> guard(outstanding.lock);
    if (auto it = outstanding.byName.find(name); it != outstanding.byName.end()) {
        pending = it->second; // joins the lookup of that name under way
        return Result::kResolved;
    }
    if (outstanding.byName.size() >= kMaxOutstanding) {
        return Result::kTooMany;
    }
    pending = std::make_shared<Pending>();
    try {
        std::thread(&HostLookup::Help, name, mResolver, pending).detach();
    } catch (const std::system_error&) {
        pending.reset();
        return Result::kNoThread;
    }
    outstanding.byName.emplace(name, pending);
    return Result::kResolved;
}

// The helper thread: resolves, leaves the outstanding lookups, then wakes the waiters.
void HostLookup::Help(std::string name, Resolver resolver, std::shared_ptr<Pending> pending) {
    char text[kAddressTextSize] = "";
    const bool resolved = resolver(name.c_str(), text, sizeof text);
    {
        Outstanding& outstanding = TheOutstanding();
        std::lock_guard<std::mutex> guard(outstanding.lock);
        if (auto it = outstanding.byName.find(name);
            it != outstanding.byName.end() && it->second == pending) {
            outstanding.byName.erase(it);
        }
    }
    std::lock_guard<std::mutex> guard(pending->lock);
    pending->resolved = resolved;
    pending->address = text;
    pending->done = true;
    pending->changed.notify_all();
}

HostLookup::Result HostLookup::resolve(const std::string& name, std::chrono::milliseconds bound,
                                       std::string& address) {
    if (InetToAddr(name.c_str()) != 0xFFFFFFFFu) {
        address = name;
        return Result::kResolved;
    }
    if (mCancelled.load()) {
        return Result::kCancelled;
    }
    std::shared_ptr<Pending> pending;
    if (Result started = start(name, pending); pending == nullptr) {
        return started;
    }
    {
        std::lock_guard<std::mutex> guard(mLock);
        mPending = pending;
    }
    std::unique_lock<std::mutex> wait(pending->lock);
    const bool ended = pending->changed.wait_for(
        wait, bound, [this, &pending] { return pending->done || mCancelled.load(); });
    if (!ended) {
        return Result::kTimedOut;
    }
    if (!pending->done) {
        return Result::kCancelled;
    }
    address = pending->address;
    return pending->resolved ? Result::kResolved : Result::kNotResolved;
}

void HostLookup::cancel() {
    mCancelled.store(true);
    std::shared_ptr<Pending> pending;
    {
        std::lock_guard<std::mutex> guard(mLock);
        pending = mPending;
    }
    if (pending != nullptr) {
        // Taken so that a waiter between its check and its wait cannot miss the wake-up.
        std::lock_guard<std::mutex> guard(pending->lock);
        pending->changed.notify_all();
    }
}
