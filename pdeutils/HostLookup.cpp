// A host-name lookup that its caller can stop waiting for.
#include "pdeutils/HostLookup.h"

#include "pdeutils/HostAddress.h"

#include <condition_variable>
#include <thread>

// What the helper thread shares with the waiter; whichever of them is last frees it.
struct HostLookup::Pending {
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    bool cancelled = false;
    bool resolved = false;
    std::string address;
};

namespace {

constexpr size_t kAddressTextSize = 64;

} // namespace

HostLookup::HostLookup(Resolver resolver)
    : mResolver(resolver != nullptr ? resolver : ResolveHostToAddrString) {}

HostLookup::~HostLookup() {
    cancel();
}

HostLookup::Result HostLookup::resolve(const std::string& name, std::chrono::milliseconds bound,
                                       std::string& address) {
    if (InetToAddr(name.c_str()) != 0xFFFFFFFFu) {
        address = name;
        return Result::kResolved;
    }
    auto pending = std::make_shared<Pending>();
    {
        std::lock_guard<std::mutex> guard(mLock);
        if (mCancelled) {
            return Result::kCancelled;
        }
        mPending = pending;
    }
    std::thread([pending, name, resolver = mResolver] {
        char text[kAddressTextSize] = "";
        const bool resolved = resolver(name.c_str(), text, sizeof text);
        std::lock_guard<std::mutex> guard(pending->lock);
        pending->resolved = resolved;
        pending->address = text;
        pending->done = true;
        pending->changed.notify_all();
    }).detach();
    std::unique_lock<std::mutex> wait(pending->lock);
    const bool ended = pending->changed.wait_for(
        wait, bound, [&pending] { return pending->done || pending->cancelled; });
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
    std::shared_ptr<Pending> pending;
    {
        std::lock_guard<std::mutex> guard(mLock);
        mCancelled = true;
        pending = mPending;
    }
    if (pending != nullptr) {
        std::lock_guard<std::mutex> guard(pending->lock);
        pending->cancelled = true;
        pending->changed.notify_all();
    }
}
