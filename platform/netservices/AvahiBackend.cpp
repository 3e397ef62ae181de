// The backend over the Avahi daemon: one client per process on a threaded poll of its own, so
// that browsing and resolving never run on the caller's thread. A service seen on several
// interfaces or protocols is one service: it is announced at its first sighting and removed at
// its last.
#include "platform/netservices/CFNetServices.h"
#include "platform/netservices/NetServicesBackend.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/thread-watch.h>

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

namespace {

using Key = std::tuple<std::string, std::string, std::string>;

// An empty domain goes to Avahi as NULL, which Avahi reads as its default domain.
const char* orNull(const std::string& text) {
    return text.empty() ? nullptr : text.c_str();
}

// "_x._tcp." and "_x._tcp" name the same type; Avahi takes the latter.
std::string withoutFinalDot(std::string name) {
    if (!name.empty() && name.back() == '.') {
        name.pop_back();
    }
    return name;
}

// Copies the object's raw bytes; the socket-address structs are asserted to be exactly 16 and 28
// bytes, so the length fields match the data.
template <typename T> std::vector<UInt8> bytesOf(const T& value) {
    const auto* p = reinterpret_cast<const UInt8*>(&value);
    return std::vector<UInt8>(p, p + sizeof value);
}

// Any protocol other than AVAHI_PROTO_INET is taken as IPv6. The port is put in network order, and
// the unset fields (zero padding, flow info, scope) stay zero from value initialisation.
std::vector<UInt8> socketAddress(const AvahiAddress& address, uint16_t port) {
    if (address.proto == AVAHI_PROTO_INET) {
        NetServiceSocketAddress4 in{};
        in.length = sizeof in;
        in.family = AF_INET;
        in.port = htons(port);
        std::memcpy(in.addr, &address.data.ipv4.address, sizeof in.addr);
        return bytesOf(in);
    }
    NetServiceSocketAddress6 in6{};
    in6.length = sizeof in6;
    in6.family = AF_INET6;
    in6.port = htons(port);
    std::memcpy(in6.addr, address.data.ipv6.address, sizeof in6.addr);
    return bytesOf(in6);
}

// One resolve under way; the caller waits on it.
struct ResolveWait {
    std::mutex mutex;
    std::condition_variable done;
    // `finished` is set by any resolver event, including a failure, so the waiter wakes early;
    // `found` is set only when an address arrived.
    bool finished = false;
    bool found = false;
    std::vector<std::vector<UInt8>> addresses;
};

// Runs on the poll's thread under the threaded poll's lock. Each event appends at most one
// address, and notify_all wakes the thread blocked in Resolve.
void resolved(AvahiServiceResolver*, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
              const char*, const char*, const char*, const char*, const AvahiAddress* address,
              uint16_t port, AvahiStringList*, AvahiLookupResultFlags, void* userdata) {
    auto* wait = static_cast<ResolveWait*>(userdata);
    std::lock_guard lock(wait->mutex);
    if (event == AVAHI_RESOLVER_FOUND && address != nullptr) {
        wait->addresses.push_back(socketAddress(*address, port));
        wait->found = true;
    }
    wait->finished = true;
    wait->done.notify_all();
}

class AvahiBackend;

class AvahiSearch : public NetServicesSearch {
public:
    AvahiSearch(AvahiThreadedPoll* poll, NetServicesBackend::Sink sink)
        : mPoll(poll), mSink(std::move(sink)) {}
    // The browser is freed under the poll lock, so no browsed callback can be running with this
    // object as its userdata while it is destroyed, and none comes afterwards.
    ~AvahiSearch() override {
        avahi_threaded_poll_lock(mPoll);
        if (mBrowser != nullptr) {
            avahi_service_browser_free(mBrowser);
        }
        avahi_threaded_poll_unlock(mPoll);
    }
    void SetBrowser(AvahiServiceBrowser* browser) { mBrowser = browser; }

    // On the poll's thread.
    void Seen(bool removed, const char* name, const char* type, const char* domain) {
        // A service seen over IPv4 and IPv6 goes NEW to 1 (announced), NEW to 2 (quiet), REMOVE to
        // 1 (quiet), and REMOVE to 0 (removal announced, entry erased). A REMOVE for an unseen key
        // goes to -1: it sends nothing and is erased.
        Key key{name, type, domain};
        int& count = mInstances[key];
        count += removed ? -1 : 1;
        if (count == (removed ? 0 : 1)) {
            mSink(NetServiceNotice{removed, name, type, domain});
        }
        if (count <= 0) {
            mInstances.erase(key);
        }
    }

private:
    AvahiThreadedPoll* mPoll;
    AvahiServiceBrowser* mBrowser = nullptr;
    NetServicesBackend::Sink mSink;
    // Touched only on the poll's thread, through browsed, so it needs no mutex of its own.
    std::map<Key, int> mInstances;
};

// Events other than new and remove (such as failure or all-for-now) are ignored, so the client
// never hears of them.
void browsed(AvahiServiceBrowser*, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent event,
             const char* name, const char* type, const char* domain, AvahiLookupResultFlags,
             void* userdata) {
    if (event == AVAHI_BROWSER_NEW || event == AVAHI_BROWSER_REMOVE) {
        static_cast<AvahiSearch*>(userdata)->Seen(event == AVAHI_BROWSER_REMOVE, name, type,
                                                  domain);
    }
}

// Client state changes are ignored: a daemon lost after connecting is not noticed here.
void clientStateChanged(AvahiClient*, AvahiClientState, void*) {}

class AvahiBackend : public NetServicesBackend {
public:
    ~AvahiBackend() override { Disconnect(); }

    // mMutex guards Connect, so concurrent calls create only one client. The browser is created
    // under the poll lock because Avahi calls from outside the poll thread need it, and callbacks
    // may start at once.
    std::unique_ptr<NetServicesSearch> Search(const std::string& type, const std::string& domain,
                                              Sink sink, std::string* why) override {
        std::lock_guard lock(mMutex);
        if (!Connect(why)) {
            return nullptr;
        }
        auto search = std::make_unique<AvahiSearch>(mPoll, std::move(sink));
        std::string avahiType = withoutFinalDot(type);
        avahi_threaded_poll_lock(mPoll);
        AvahiServiceBrowser* browser = avahi_service_browser_new(
            mClient, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, avahiType.c_str(), orNull(domain),
            AvahiLookupFlags(0), browsed, search.get());
        search->SetBrowser(browser);
        avahi_threaded_poll_unlock(mPoll);
        // Returning here destroys the search; its destructor frees no browser because mBrowser is
        // null.
        if (browser == nullptr) {
            *why = avahi_strerror(avahi_client_errno(mClient));
            return nullptr;
        }
        return search;
    }

    // The wait state lives on this stack frame. mMutex is released before waiting, so other
    // searches and resolves are not held up by a slow resolve.
    bool Resolve(const NetServiceNotice& service, double timeout,
                 std::vector<std::vector<UInt8>>* addresses) override {
        std::string why;
        std::unique_lock lock(mMutex);
        if (!Connect(&why)) {
            return false;
        }
        ResolveWait wait;
        avahi_threaded_poll_lock(mPoll);
        AvahiServiceResolver* resolver = avahi_service_resolver_new(
            mClient, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, service.name.c_str(),
            service.type.c_str(), orNull(service.domain), AVAHI_PROTO_UNSPEC, AvahiLookupFlags(0),
            resolved, &wait);
        avahi_threaded_poll_unlock(mPoll);
        lock.unlock();
        if (resolver == nullptr) {
            return false;
        }
        std::unique_lock waiting(wait.mutex);
        // The predicate covers both spurious wakeups and a result that arrived before the wait
        // started; timeout is in seconds.
        wait.done.wait_for(waiting, std::chrono::duration<double>(timeout),
                           [&] { return wait.finished; });
        waiting.unlock();
        // The resolver is freed under the poll lock before `wait` goes out of scope, so a late
        // callback cannot write to a destroyed ResolveWait.
        avahi_threaded_poll_lock(mPoll);
        avahi_service_resolver_free(resolver);
        avahi_threaded_poll_unlock(mPoll);
        *addresses = std::move(wait.addresses);
        return wait.found;
    }

private:
    // With mMutex held. A daemon that cannot be reached is told once per process.
    bool Connect(std::string* why) {
        // Once connected, the client and poll are reused. After a failure everything is torn down,
        // so a later call tries again with a new poll.
        if (mClient != nullptr) {
            return true;
        }
        mPoll = avahi_threaded_poll_new();
        int error = 0;
        if (mPoll != nullptr) {
            mClient = avahi_client_new(avahi_threaded_poll_get(mPoll), AvahiClientFlags(0),
                                       clientStateChanged, nullptr, &error);
        }
        // The start is attempted only with a client, because || short-circuits. When the poll
        // itself could not be made, error is still 0.
        if (mClient == nullptr || avahi_threaded_poll_start(mPoll) < 0) {
            *why = avahi_strerror(error);
            TellAbsent(*why);
            Disconnect();
            return false;
        }
        return true;
    }
    // The poll thread is stopped before the client is freed, so no callback runs while the client
    // is torn down.
    void Disconnect() {
        if (mPoll != nullptr) {
            avahi_threaded_poll_stop(mPoll);
        }
        if (mClient != nullptr) {
            avahi_client_free(mClient);
            mClient = nullptr;
        }
        if (mPoll != nullptr) {
            avahi_threaded_poll_free(mPoll);
            mPoll = nullptr;
        }
    }
    // The atomic exchange lets only the first failing caller in the process print, even across
    // threads and retries.
    static void TellAbsent(const std::string& why) {
        static std::atomic<bool> told{false};
        if (!told.exchange(true)) {
            std::fprintf(stderr, "netservices: no Avahi daemon (%s); no services are found\n",
                         why.c_str());
        }
    }

    std::mutex mMutex;
    AvahiThreadedPoll* mPoll = nullptr;
    AvahiClient* mClient = nullptr;
};

} // namespace

// There is one backend per process, made on first use; its destructor disconnects at exit.
NetServicesBackend& _CFNetServicesAvahiBackend() {
    static AvahiBackend backend;
    return backend;
}
