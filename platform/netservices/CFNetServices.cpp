// The browser and service objects; the notices come from the backend's thread and are handed to
// the client on the run loop through a version-0 source.
#include "platform/netservices/CFNetServices.h"

#include "platform/cf/CFData.h"
#include "platform/cf/CFRef.h"
#include "platform/cf/CFRuntime.h"
#include "platform/cf/CFStringUTF8.h"
#include "platform/netservices/NetServicesBackend.h"

#include <deque>
#include <mutex>

namespace {

// Used by CFNetServiceResolve, which has no timeout argument.
constexpr CFTimeInterval kDefaultResolveTimeout = 5.0;

CFTypeID browserTypeID() {
    static CFTypeID id = _CFRuntimeRegisterClass("CFNetServiceBrowser");
    return id;
}

CFTypeID serviceTypeID() {
    static CFTypeID id = _CFRuntimeRegisterClass("CFNetService");
    return id;
}

CFStringRef createUTF8String(const std::string& text) {
    return CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8);
}

// Success reports domain 0 along with code 0; a null `error` is simply skipped.
void setError(CFStreamError* error, SInt32 code) {
    if (error != nullptr) {
        *error =
            CFStreamError{code == 0 ? CFIndex(0) : CFIndex(kCFStreamErrorDomainNetServices), code};
    }
}

// What the search thread and the run loop share: the notices not yet delivered and the source
// that delivers them.
struct NoticeQueue {
    // Guards all four fields, since Push runs on the backend's thread while the browser schedules
    // and takes on the run loop's thread.
    std::mutex mutex;
    std::deque<NetServiceNotice> notices;
    CFRunLoopSourceRef source = nullptr;
    CFRunLoopRef loop = nullptr;

    void Push(const NetServiceNotice& notice) {
        std::lock_guard lock(mutex);
        notices.push_back(notice);
        WakeLocked();
    }
    // Only signals when a source is scheduled and notices wait. Notices pushed before scheduling
    // stay queued until ScheduleWithRunLoop calls this.
    void WakeLocked() {
        if (source != nullptr && !notices.empty()) {
            CFRunLoopSourceSignal(source);
            CFRunLoopWakeUp(loop);
        }
    }
    // Swaps the whole queue out under the lock, so callbacks run without the mutex and the backend
    // can keep pushing meanwhile.
    std::deque<NetServiceNotice> Take() {
        std::lock_guard lock(mutex);
        return std::exchange(notices, {});
    }
};

} // namespace

// `identity` keeps the backend's form for Resolve. The strings are made from UTF-8, and
// `addressing` stays null until a resolve succeeds.
struct __CFNetService : CFRuntimeBase {
    explicit __CFNetService(const NetServiceNotice& notice)
        : CFRuntimeBase(serviceTypeID()), identity(notice), name(createUTF8String(notice.name)),
          type(createUTF8String(notice.type)), domain(createUTF8String(notice.domain)) {}
    NetServiceNotice identity;
    CFRef<CFStringRef> name, type, domain;
    CFRef<CFArrayRef> addressing;
};

struct __CFNetServiceBrowser : CFRuntimeBase {
    // context.info is retained here when a retain function is given, and released in the
    // destructor.
    __CFNetServiceBrowser(CFNetServiceBrowserClientCallBack cb, const CFNetServiceClientContext& c)
        : CFRuntimeBase(browserTypeID()), callback(cb), context(c) {
        if (context.retain != nullptr) {
            context.info = const_cast<void*>(context.retain(context.info));
        }
    }
    // Invalidate runs first, so the search and the run-loop source are gone before the client's
    // info is released.
    ~__CFNetServiceBrowser() override {
        Invalidate();
        if (context.release != nullptr) {
            context.release(context.info);
        }
    }

    // The source is invalidated and released under the queue's mutex, so a concurrent Push can
    // never signal a released source.
    void Unschedule() {
        std::lock_guard lock(queue->mutex);
        if (queue->source != nullptr) {
            CFRunLoopSourceInvalidate(queue->source);
            CFRelease(queue->source);
            queue->source = nullptr;
            queue->loop = nullptr;
        }
    }
    // Destroying the backend search ends its browsing; notices already queued stay and can still
    // be delivered.
    void StopSearch() {
        search.reset();
        searching = false;
    }
    void Invalidate() {
        StopSearch();
        callback = nullptr;
        Unschedule();
    }
    // The callback is checked for each notice, so an Invalidate made inside a callback stops the
    // rest, and the taken notices are dropped. Each service is released after the call unless the
    // client retained it.
    void Deliver() {
        for (const NetServiceNotice& notice : queue->Take()) {
            if (callback == nullptr) {
                return;
            }
            CFRef<CFNetServiceRef> service(new __CFNetService(notice));
            CFStreamError error{0, 0};
            CFOptionFlags flags = notice.removed ? CFOptionFlags(kCFNetServiceFlagRemove) : 0;
            callback(this, flags, service.get(), &error, context.info);
        }
    }

    CFNetServiceBrowserClientCallBack callback;
    CFNetServiceClientContext context;
    // Shared so the backend's sink can hold only a weak reference: once the browser is gone, late
    // notices find no queue and are discarded.
    std::shared_ptr<NoticeQueue> queue = std::make_shared<NoticeQueue>();
    // `searching` is still true after a search that came back null, so a second search reports
    // in-progress.
    std::unique_ptr<NetServicesSearch> search; // null when no daemon could be reached
    bool searching = false;
};

namespace {

__CFNetServiceBrowser* asBrowser(CFNetServiceBrowserRef browser) {
    return static_cast<__CFNetServiceBrowser*>(_CFRuntimeObjectOfType(browser, browserTypeID()));
}

__CFNetService* asService(CFNetServiceRef service) {
    return static_cast<__CFNetService*>(_CFRuntimeObjectOfType(service, serviceTypeID()));
}

// info is the browser itself, unretained by the source. This is why the browser unschedules the
// source in Invalidate before it is destroyed.
void performDelivery(void* info) {
    static_cast<__CFNetServiceBrowser*>(info)->Deliver();
}

// The caller owns the returned array; the array holds each CFData, and CFRef drops the local
// reference.
CFArrayRef createAddressing(const std::vector<std::vector<UInt8>>& addresses) {
    CFMutableArrayRef array = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    for (const auto& address : addresses) {
        CFRef<CFDataRef> data(CFDataCreate(kCFAllocatorDefault, address.data(),
                                           static_cast<CFIndex>(address.size())));
        CFArrayAppendValue(array, data.get());
    }
    return array;
}

// Set by _CFNetServicesSetBackend; while null, the Avahi backend is used.
NetServicesBackend* gBackend = nullptr;

} // namespace

void _CFNetServicesSetBackend(NetServicesBackend* backend) {
    gBackend = backend;
}

NetServicesBackend& _CFNetServicesBackend() {
    return gBackend != nullptr ? *gBackend : _CFNetServicesAvahiBackend();
}

CFTypeID CFNetServiceBrowserGetTypeID(void) {
    return browserTypeID();
}
CFTypeID CFNetServiceGetTypeID(void) {
    return serviceTypeID();
}

// The allocator is ignored. A missing context becomes all zeros, with no info and no retain or
// release.
CFNetServiceBrowserRef CFNetServiceBrowserCreate(CFAllocatorRef,
                                                 CFNetServiceBrowserClientCallBack clientCB,
                                                 CFNetServiceClientContext* clientContext) {
    if (clientCB == nullptr) {
        return nullptr;
    }
    CFNetServiceClientContext context{};
    if (clientContext != nullptr) {
        context = *clientContext;
    }
    return new __CFNetServiceBrowser(clientCB, context);
}

// The previous source is removed first, so a browser delivers on one loop only. The source is
// added to the loop before it is published under the mutex, and WakeLocked then flushes notices
// that came in earlier.
void CFNetServiceBrowserScheduleWithRunLoop(CFNetServiceBrowserRef browser, CFRunLoopRef runLoop,
                                            CFStringRef runLoopMode) {
    __CFNetServiceBrowser* b = asBrowser(browser);
    if (b == nullptr || runLoop == nullptr) {
        return;
    }
    b->Unschedule();
    CFRunLoopSourceContext context{};
    context.info = b;
    context.perform = performDelivery;
    CFRunLoopSourceRef source = CFRunLoopSourceCreate(kCFAllocatorDefault, 0, &context);
    CFRunLoopAddSource(runLoop, source, runLoopMode);
    std::lock_guard lock(b->queue->mutex);
    b->queue->source = source;
    b->queue->loop = runLoop;
    b->queue->WakeLocked();
}

void CFNetServiceBrowserUnscheduleFromRunLoop(CFNetServiceBrowserRef browser, CFRunLoopRef,
                                              CFStringRef) {
    if (__CFNetServiceBrowser* b = asBrowser(browser)) {
        b->Unschedule();
    }
}

// The backend's reason for a failure is dropped here; the Avahi backend prints it once itself. The
// sink captures only a weak_ptr to the queue.
Boolean CFNetServiceBrowserSearchForServices(CFNetServiceBrowserRef browser, CFStringRef domain,
                                             CFStringRef serviceType, CFStreamError* error) {
    __CFNetServiceBrowser* b = asBrowser(browser);
    std::string type = serviceType != nullptr ? CFStringToUTF8(serviceType) : "";
    if (b == nullptr || b->callback == nullptr || type.empty()) {
        setError(error, kCFNetServicesErrorBadArgument);
        return false;
    }
    if (b->searching) {
        setError(error, kCFNetServicesErrorInProgress);
        return false;
    }
    std::weak_ptr<NoticeQueue> queue = b->queue;
    auto sink = [queue](const NetServiceNotice& notice) {
        if (auto q = queue.lock()) {
            q->Push(notice);
        }
    };
    std::string why;
    std::string where = domain != nullptr ? CFStringToUTF8(domain) : "";
    b->search = _CFNetServicesBackend().Search(type, where, sink, &why);
    b->searching = true;
    setError(error, 0);
    return true;
}

// Reports success even for a browser that is not valid.
void CFNetServiceBrowserStopSearch(CFNetServiceBrowserRef browser, CFStreamError* error) {
    if (__CFNetServiceBrowser* b = asBrowser(browser)) {
        b->StopSearch();
    }
    setError(error, 0);
}

void CFNetServiceBrowserInvalidate(CFNetServiceBrowserRef browser) {
    if (__CFNetServiceBrowser* b = asBrowser(browser)) {
        b->Invalidate();
    }
}

CFStringRef CFNetServiceGetDomain(CFNetServiceRef service) {
    __CFNetService* s = asService(service);
    return s != nullptr ? s->domain.get() : nullptr;
}

CFStringRef CFNetServiceGetType(CFNetServiceRef service) {
    __CFNetService* s = asService(service);
    return s != nullptr ? s->type.get() : nullptr;
}

CFStringRef CFNetServiceGetName(CFNetServiceRef service) {
    __CFNetService* s = asService(service);
    return s != nullptr ? s->name.get() : nullptr;
}

// Blocks the calling thread for up to `timeout`. Every backend failure, including an unreachable
// daemon, is reported as a timeout, and the previous addressing is kept when a resolve fails.
Boolean CFNetServiceResolveWithTimeout(CFNetServiceRef service, CFTimeInterval timeout,
                                       CFStreamError* error) {
    __CFNetService* s = asService(service);
    if (s == nullptr) {
        setError(error, kCFNetServicesErrorInvalid);
        return false;
    }
    std::vector<std::vector<UInt8>> addresses;
    if (!_CFNetServicesBackend().Resolve(s->identity, timeout, &addresses)) {
        setError(error, kCFNetServicesErrorTimeout);
        return false;
    }
    s->addressing.reset(createAddressing(addresses));
    setError(error, 0);
    return true;
}

Boolean CFNetServiceResolve(CFNetServiceRef service, CFStreamError* error) {
    return CFNetServiceResolveWithTimeout(service, kDefaultResolveTimeout, error);
}

CFArrayRef CFNetServiceGetAddressing(CFNetServiceRef service) {
    __CFNetService* s = asService(service);
    return s != nullptr ? s->addressing.get() : nullptr;
}
