// Run loops and version-0 sources.
#include "platform/cf/CFRunLoop.h"
#include "platform/cf/CFInternal.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// One lock for the structure of every loop (which sources it holds) and for its wait state.
std::mutex& structureMutex() {
    // Allocated once and never deleted, so the mutex still exists while static and thread-local
    // objects are destroyed and loop destructors lock it. It is a plain, non-recursive mutex, so
    // no callback may run while it is held.
    static auto* m = new std::mutex;
    return *m;
}

// Captured during static initialisation, on the thread that runs the library's initialisers.
// CFRunLoopGetCurrent compares against it to hand that thread the main loop.
const std::thread::id gMainThread = std::this_thread::get_id();

// Same text as kCFRunLoopCommonModes, so entry modes, stored as std::string, can be matched
// against it without a CFString.
const char* const kCommonModesName = "kCFRunLoopCommonModes";

// Every loop that exists, so that an invalidated source can be taken out of all of them.
// Guarded by structureMutex().
std::vector<__CFRunLoop*>& knownLoops() {
    // Holds raw pointers that are not retained. Each loop adds itself in its constructor and
    // removes itself in its destructor, so CFRunLoopSourceInvalidate can walk every live loop.
    static auto* loops = new std::vector<__CFRunLoop*>;
    return *loops;
}

// Yields an empty string for NULL, or when the UTF-8 name plus its terminator does not fit 256
// bytes, because CFStringGetCString then fails.
std::string modeName(CFRunLoopMode mode) {
    if (mode == nullptr) {
        return {};
    }
    char buffer[256];
    if (CFStringGetCString(mode, buffer, sizeof buffer, kCFStringEncodingUTF8)) {
        return buffer;
    }
    return {};
}

} // namespace

struct __CFRunLoopSource : CFRuntimeBase {
    __CFRunLoopSource() : CFRuntimeBase(typeID()) {}
    ~__CFRunLoopSource() override {
        // Mirrors CFRunLoopSourceCreate, which calls retain only under the same two conditions, so
        // retain and release stay paired.
        if (context.release != nullptr && context.info != nullptr) {
            context.release(context.info);
        }
    }
    static CFTypeID typeID() {
        static CFTypeID id = _CFRuntimeRegisterClass("CFRunLoopSource");
        return id;
    }

    // A copy of the caller's context, except that info is replaced by whatever retain returned.
    CFRunLoopSourceContext context{};
    // Sources with a lower order are performed first within one pass.
    CFIndex order = 0;
    // Set by any thread in CFRunLoopSourceSignal and cleared by exchange in performSources.
    // Several signals before one pass therefore give a single perform.
    std::atomic<bool> signalled{false};
    // Cleared only once. CFRunLoopSourceInvalidate's exchange lets only the first call do the
    // removal.
    std::atomic<bool> valid{true};
};

struct __CFRunLoop : CFRuntimeBase {
    __CFRunLoop() : CFRuntimeBase(typeID()) {
        std::lock_guard<std::mutex> lock(structureMutex());
        knownLoops().push_back(this);
    }
    ~__CFRunLoop() override {
        {
            std::lock_guard<std::mutex> lock(structureMutex());
            auto& loops = knownLoops();
            // Unregisters before the entries are released, so an invalidation walking knownLoops
            // never meets this loop after it has begun to die.
            loops.erase(std::remove(loops.begin(), loops.end(), this), loops.end());
        }
        // Each entry owns the reference taken in CFRunLoopAddSource. A source held in two modes
        // has two entries and two references.
        for (auto& e : entries) {
            CFRelease(e.source);
        }
    }
    static CFTypeID typeID() {
        static CFTypeID id = _CFRuntimeRegisterClass("CFRunLoop");
        return id;
    }

    // One entry per distinct (source, mode) pair. CFRunLoopAddSource refuses duplicate pairs.
    struct Entry {
        __CFRunLoopSource* source; // retained
        std::string mode;
    };
    // Guarded by structureMutex().
    std::vector<Entry> entries;
    // Set by CFRunLoopWakeUp and cleared after every wait, so one wake-up ends at most one wait. A
    // wake-up before the wait ends it at once.
    bool woken = false;
    // Consumed by the next check in CFRunLoopRunInMode. A stop with no run in progress makes the
    // next run return kCFRunLoopRunStopped immediately.
    bool stopped = false;
    bool waiting = false;
    // Waited on with structureMutex held; CFRunLoopStop and CFRunLoopWakeUp notify it under that
    // lock.
    std::condition_variable wake;
};

namespace {

// A common-modes entry matches every mode, including the empty name left by an unconvertible mode.
bool inMode(const __CFRunLoop::Entry& e, const std::string& mode) {
    return e.mode == mode || e.mode == kCommonModesName;
}

__CFRunLoop* asLoop(CFRunLoopRef rl) {
    return static_cast<__CFRunLoop*>(_CFRuntimeObjectOfType(rl, __CFRunLoop::typeID()));
}

__CFRunLoopSource* asSource(CFRunLoopSourceRef s) {
    return static_cast<__CFRunLoopSource*>(_CFRuntimeObjectOfType(s, __CFRunLoopSource::typeID()));
}

// The loop of a thread other than the main one, released when the thread ends.
struct ThreadLoop {
    // Owns the reference from `new`. The thread_local's destructor runs at thread exit and drops
    // it.
    __CFRunLoop* loop = nullptr;
    ~ThreadLoop() {
        if (loop != nullptr) {
            CFRelease(loop);
        }
    }
};

// Performs the signalled sources of `mode`, lowest order first. Returns how many ran.
int performSources(__CFRunLoop* loop, const std::string& mode) {
    // Snapshots and retains the ready sources under the lock, then performs them unlocked.
    // Callbacks may then signal, add or invalidate, which take the same mutex, and a source cannot
    // be freed mid-call. The find check keeps a source held both in "x" and in the common modes to
    // a single perform when running "x".
    std::vector<__CFRunLoopSource*> ready;
    {
        std::lock_guard<std::mutex> lock(structureMutex());
        for (auto& e : loop->entries) {
            if (inMode(e, mode) && e.source->signalled.load() &&
                std::find(ready.begin(), ready.end(), e.source) == ready.end()) {
                CFRetain(e.source);
                ready.push_back(e.source);
            }
        }
    }
    // Stable sort, so sources of equal order keep the order in which their entries were added.
    std::stable_sort(ready.begin(), ready.end(),
                     [](auto* a, auto* b) { return a->order < b->order; });
    int performed = 0;
    for (auto* s : ready) {
        // Validity is rechecked because an invalidation can land after the snapshot. The exchange
        // clears the flag before perform, so a signal arriving during perform survives for the
        // next pass.
        if (s->valid.load() && s->signalled.exchange(false)) {
            if (s->context.perform != nullptr) {
                s->context.perform(s->context.info);
            }
            // Counted even when perform is NULL, so such a source still satisfies
            // returnAfterSourceHandled.
            ++performed;
        }
        CFRelease(s);
    }
    return performed;
}

} // namespace

const CFRunLoopMode kCFRunLoopDefaultMode = CFSTR("kCFRunLoopDefaultMode");
const CFRunLoopMode kCFRunLoopCommonModes = CFSTR("kCFRunLoopCommonModes");

CFRunLoopRef CFRunLoopGetMain(void) {
    static __CFRunLoop* main = new __CFRunLoop; // lives as long as the process
    return main;
}

CFRunLoopRef CFRunLoopGetCurrent(void) {
    if (std::this_thread::get_id() == gMainThread) {
        return CFRunLoopGetMain();
    }
    // Created lazily on the first call from each non-main thread, and freed by ThreadLoop when the
    // thread ends.
    thread_local ThreadLoop mine;
    if (mine.loop == nullptr) {
        mine.loop = new __CFRunLoop;
    }
    return mine.loop;
}

CFRunLoopRunResult CFRunLoopRunInMode(CFRunLoopMode modeRef, CFTimeInterval seconds,
                                      Boolean returnAfterSourceHandled) {
    __CFRunLoop* loop = asLoop(CFRunLoopGetCurrent());
    const std::string mode = modeName(modeRef);
    // Negative time acts as 0. With 0 the deadline is now, so one pass runs and the check below
    // returns kCFRunLoopRunTimedOut.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(std::clamp(seconds, 0.0, 1.0e9)));
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(structureMutex());
            if (loop->stopped) {
                loop->stopped = false;
                return kCFRunLoopRunStopped;
            }
            if (std::none_of(loop->entries.begin(), loop->entries.end(),
                             [&](auto& e) { return inMode(e, mode); })) {
                return kCFRunLoopRunFinished;
            }
        }
        if (performSources(loop, mode) > 0 && returnAfterSourceHandled) {
            return kCFRunLoopRunHandledSource;
        }
        // A stop that arrives during perform sends control back to the top, where it is consumed
        // and reported.
        std::unique_lock<std::mutex> lock(structureMutex());
        if (loop->stopped) {
            continue;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return kCFRunLoopRunTimedOut;
        }
        // Catches a source signalled after performSources took its snapshot. CFRunLoopSourceSignal
        // does not notify, so sleeping now would miss it until the deadline.
        if (std::any_of(loop->entries.begin(), loop->entries.end(),
                        [&](auto& e) { return inMode(e, mode) && e.source->signalled.load(); })) {
            continue; // signalled meanwhile: run it before sleeping
        }
        loop->waiting = true;
        // The predicate absorbs spurious wake-ups. At the deadline the loop repeats and the time
        // check returns kCFRunLoopRunTimedOut.
        loop->wake.wait_until(lock, deadline, [&] { return loop->woken || loop->stopped; });
        loop->waiting = false;
        loop->woken = false;
    }
}

void CFRunLoopRun(void) {
    for (;;) {
        // A timed-out run of about 1e9 seconds simply starts again; only stop or an empty mode
        // ends the loop.
        CFRunLoopRunResult r = CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0e9, false);
        if (r == kCFRunLoopRunStopped || r == kCFRunLoopRunFinished) {
            return;
        }
    }
}

void CFRunLoopStop(CFRunLoopRef rl) {
    __CFRunLoop* loop = asLoop(rl);
    if (loop == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(structureMutex());
    loop->stopped = true;
    loop->wake.notify_all();
}

void CFRunLoopWakeUp(CFRunLoopRef rl) {
    __CFRunLoop* loop = asLoop(rl);
    if (loop == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(structureMutex());
    loop->woken = true;
    loop->wake.notify_all();
}

Boolean CFRunLoopIsWaiting(CFRunLoopRef rl) {
    __CFRunLoop* loop = asLoop(rl);
    if (loop == nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> lock(structureMutex());
    return loop->waiting;
}

// The allocator is ignored; the source is always created with `new`.
CFRunLoopSourceRef CFRunLoopSourceCreate(CFAllocatorRef, CFIndex order,
                                         CFRunLoopSourceContext* context) {
    if (context == nullptr || context->version != 0) {
        return nullptr;
    }
    auto* s = new __CFRunLoopSource;
    s->context = *context;
    s->order = order;
    if (s->context.retain != nullptr && s->context.info != nullptr) {
        s->context.info = const_cast<void*>(s->context.retain(s->context.info));
    }
    return s;
}

void CFRunLoopAddSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode modeRef) {
    __CFRunLoop* loop = asLoop(rl);
    __CFRunLoopSource* s = asSource(source);
    // An invalidated source is never added again, so it cannot come back after
    // CFRunLoopSourceInvalidate.
    if (loop == nullptr || s == nullptr || !s->valid.load()) {
        return;
    }
    const std::string mode = modeName(modeRef);
    if (mode.empty()) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(structureMutex());
        for (auto& e : loop->entries) {
            // A repeated pair changes nothing: no extra retain and no second schedule call.
            if (e.source == s && e.mode == mode) {
                return;
            }
        }
        CFRetain(s);
        loop->entries.push_back({s, mode});
    }
    // Called after the lock is released, so schedule may call back into these functions without
    // self-deadlock.
    if (s->context.schedule != nullptr) {
        s->context.schedule(s->context.info, rl, modeRef);
    }
}

Boolean CFRunLoopContainsSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode modeRef) {
    __CFRunLoop* loop = asLoop(rl);
    __CFRunLoopSource* s = asSource(source);
    if (loop == nullptr || s == nullptr) {
        return false;
    }
    const std::string mode = modeName(modeRef);
    std::lock_guard<std::mutex> lock(structureMutex());
    return std::any_of(loop->entries.begin(), loop->entries.end(),
                       [&](auto& e) { return e.source == s && inMode(e, mode); });
}

void CFRunLoopSourceSignal(CFRunLoopSourceRef source) {
    if (__CFRunLoopSource* s = asSource(source)) {
        if (s->valid.load()) {
            s->signalled.store(true);
        }
    }
}

void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source) {
    __CFRunLoopSource* s = asSource(source);
    if (s == nullptr || !s->valid.exchange(false)) {
        return;
    }
    // Every loop that holds the source lets it go.
    CFRetain(s);
    // Entries are removed under the lock and cancel runs unlocked. Each held pair carries the
    // reference its entry owned and releases it below, while the extra retain keeps s alive until
    // the end.
    std::vector<std::pair<__CFRunLoop*, std::string>> held;
    {
        std::lock_guard<std::mutex> lock(structureMutex());
        for (__CFRunLoop* loop : knownLoops()) {
            for (auto it = loop->entries.begin(); it != loop->entries.end();) {
                if (it->source == s) {
                    held.emplace_back(loop, it->mode);
                    it = loop->entries.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }
    for (auto& [loop, mode] : held) {
        if (s->context.cancel != nullptr) {
            // cancel receives a new string built from the stored name, not the mode object given
            // when the source was added.
            CFStringRef m = CFStringCreateWithCString(nullptr, mode.c_str(), kCFStringEncodingUTF8);
            s->context.cancel(s->context.info, loop, m);
            CFRelease(m);
        }
        CFRelease(s);
    }
    CFRelease(s);
}

Boolean CFRunLoopSourceIsValid(CFRunLoopSourceRef source) {
    __CFRunLoopSource* s = asSource(source);
    return s != nullptr && s->valid.load();
}
