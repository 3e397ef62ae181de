// A fake of the comm library's platform services: resource files and a resource chain, a main
// thread that runs the calls other threads route to it, windows and controls, all in memory.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "voskan/VoskanPlatform.h"

namespace voskantest {

// Builds the bytes of a 'STR#' resource.
inline std::vector<UInt8> StringList(const std::vector<std::string>& items, int count = -1) {
    // The count defaults to the number of strings. A larger count makes a list that claims more
    // strings than it holds.
    if (count < 0)
        count = static_cast<int>(items.size());
    // The count is a big-endian 16-bit value: 3 gives {0x00, 0x03}.
    std::vector<UInt8> data = {static_cast<UInt8>(count >> 8), static_cast<UInt8>(count)};
    for (const std::string& s : items) {
        // Each string is a length byte followed by its bytes.
        data.push_back(static_cast<UInt8>(s.size()));
        data.insert(data.end(), s.begin(), s.end());
    }
    return data;
}

// Resource files, windows and controls held in memory.
class FakePlatform : public VoskanPlatform {
public:
    // signature and id identify a control. value backs the 32-bit value calls, and text and
    // password are its two edit texts.
    struct Control {
        OSType signature;
        SInt32 id;
        SInt32 value = 0;
        std::string text, password;
    };
    struct Window {
        std::vector<Control> controls;
    };

    // Resource Manager
    SInt16 CurResFile() override { return current; }
    // Only changes the current file. The chain is left as it is.
    void UseResFile(SInt16 refNum) override { current = refNum; }
    // Looks in the current file only. It counts the lookup and records its thread.
    OSErr Get1Resource(ResType type, SInt16 id, std::vector<UInt8>* data) override {
        ++lookups;
        NoteThread();
        auto it = resources.find({current, type, id});
        if (it == resources.end())
            return resNotFound;
        *data = it->second;
        return noErr;
    }
    // The chain: the current file, then the files of `chain` after it.
    OSErr GetResource(ResType type, SInt16 id, std::vector<UInt8>* data) override {
        NoteThread();
        // If the current file is not in the chain, the search starts at the head. With the chain
        // {5, 1}, current 1 searches only file 1, while current 5 searches 5, then 1.
        auto at = std::find(chain.begin(), chain.end(), current);
        for (auto it = at == chain.end() ? chain.begin() : at; it != chain.end(); ++it) {
            auto found = resources.find({*it, type, id});
            if (found != resources.end()) {
                *data = found->second;
                return noErr;
            }
        }
        return resNotFound;
    }
    // The index is 1-based over the current file's resources of the type, in ascending id because
    // the map is ordered by file, type, id. Index 0 never matches.
    OSErr Get1IndResource(ResType type, SInt16 index, std::vector<UInt8>* data,
                          SInt16* id) override {
        SInt16 n = 0;
        for (const auto& [key, bytes] : resources) {
            if (std::get<0>(key) == current && std::get<1>(key) == type && ++n == index) {
                *data = bytes;
                if (id != nullptr)
                    *id = std::get<2>(key);
                return noErr;
            }
        }
        return resNotFound;
    }
    SInt16 Count1Resources(ResType type) override {
        return SInt16(std::count_if(resources.begin(), resources.end(), [&](const auto& r) {
            return std::get<0>(r.first) == current && std::get<1>(r.first) == type;
        }));
    }
    // Replaces any resource with the same key.
    OSErr AddResource(ResType type, SInt16 id, const std::vector<UInt8>& data) override {
        resources[{current, type, id}] = data;
        return noErr;
    }
    OSErr RemoveResource(ResType type, SInt16 id) override {
        return resources.erase({current, type, id}) == 1 ? OSErr(noErr) : OSErr(resNotFound);
    }
    // Only counts the call per file. No data changes.
    OSErr UpdateResFile(SInt16 refNum) override {
        ++updates[refNum];
        return noErr;
    }
    // Files are known by name; opening one puts it at the head of the chain.
    SInt16 FSpOpenResFile(const FSSpec& spec, SInt8) override {
        // The file is found by the Pascal name in the spec. Its volume and directory are ignored.
        const std::string name(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]);
        auto it = files.find(name);
        // An unknown name returns -1 and leaves the chain unchanged.
        if (it == files.end())
            return -1;
        chain.insert(chain.begin(), it->second);
        ++opened;
        return it->second;
    }
    void CloseResFile(SInt16 refNum) override {
        // Drops every chain entry for refNum. The current file is not changed.
        chain.erase(std::remove(chain.begin(), chain.end(), refNum), chain.end());
        ++closed;
    }

    // Threads: the thread that made the fake is the main thread; it runs the calls routed to it
    // while it waits in RunRoutedCallsUntil.
    bool IsMainThread() override { return std::this_thread::get_id() == mainThread; }
    // Queues a wrapper that runs the call and then sets done, and blocks the caller until done.
    // done and call are captured by reference, which holds because the caller waits until the
    // wrapper has run.
    void RunOnMainThread(const std::function<void()>& call) override {
        std::unique_lock<std::mutex> lock(mutex);
        bool done = false;
        queue.push_back([&] {
            call();
            // done is set under the mutex so the waiting caller cannot miss the notify.
            std::lock_guard<std::mutex> inner(mutex);
            done = true;
            ready.notify_all();
        });
        // Wakes RunRoutedCallsUntil if it is waiting on an empty queue.
        ready.notify_all();
        ready.wait(lock, [&] { return done; });
    }
    void RunRoutedCallsUntil(const std::function<bool()>& finished) {
        std::unique_lock<std::mutex> lock(mutex);
        // The loop keeps going while calls are queued, even once finished is true. The 10 ms wait
        // rechecks finished, which nothing signals.
        while (!finished() || !queue.empty()) {
            if (queue.empty()) {
                ready.wait_for(lock, std::chrono::milliseconds(10));
                continue;
            }
            auto call = std::move(queue.front());
            queue.pop_front();
            // The mutex is released while the call runs: the wrapper takes it to set done, and
            // other threads may queue meanwhile.
            lock.unlock();
            call();
            lock.lock();
        }
    }
    UInt32 KeyModifiers() override { return modifiers; }

    // Windows and controls
    OSStatus CreateWindowFromNib(CFStringRef, CFStringRef, CFStringRef,
                                 WindowRef* window) override {
        *window = windows.empty() ? nullptr : Ref(&windows[0]);
        return windows.empty() ? OSStatus{-43} : OSStatus{noErr};
    }
    OSStatus GetControlByID(WindowRef window, OSType signature, SInt32 id,
                            ControlRef* control) override {
        // Returns the first control whose signature and id both match.
        for (Control& c : Of(window)->controls) {
            if (c.signature == signature && c.id == id) {
                *control = reinterpret_cast<ControlRef>(&c);
                return noErr;
            }
        }
        return kVoskanNoControl;
    }
    OSStatus GetControlID(ControlRef control, OSType* signature, SInt32* id) override {
        *signature = Of(control)->signature;
        *id = Of(control)->id;
        return noErr;
    }
    WindowRef GetControlOwner(ControlRef control) override {
        for (Window& w : windows) {
            for (Control& c : w.controls) {
                // The owner is found by comparing addresses across every window.
                if (&c == Of(control))
                    return Ref(&w);
            }
        }
        return nullptr;
    }
    SInt32 GetControl32BitValue(ControlRef control) override { return Of(control)->value; }
    void SetControl32BitValue(ControlRef control, SInt32 value) override {
        Of(control)->value = value;
    }
    OSStatus GetEditText(ControlRef control, bool password, char* buf, size_t size,
                         size_t* length) override {
        const std::string& s = password ? Of(control)->password : Of(control)->text;
        // At most size - 1 bytes are copied and the buffer is terminated. The length reports the
        // full size, so a cut is visible to the caller.
        size_t n = std::min(s.size(), size - 1);
        memcpy(buf, s.data(), n);
        buf[n] = '\0';
        *length = s.size();
        return noErr;
    }
    OSStatus SetEditText(ControlRef control, bool password, CFStringRef text) override {
        (password ? Of(control)->password : Of(control)->text) =
            reinterpret_cast<const char*>(text);
        return noErr;
    }

    // Handles are raw addresses of Window and Control elements, so resizing windows or controls
    // makes them stale.
    static WindowRef Ref(Window* w) { return reinterpret_cast<WindowRef>(w); }
    static Window* Of(WindowRef w) { return reinterpret_cast<Window*>(w); }
    static Control* Of(ControlRef c) { return reinterpret_cast<Control*>(c); }

    // Only Get1Resource and GetResource record their thread.
    void NoteThread() { resourceThreads.push_back(std::this_thread::get_id()); }

    // Starts at file 1, which matches the default chain {1}.
    SInt16 current = 1;
    int lookups = 0;
    // Keyed by file, type and id.
    std::map<std::tuple<SInt16, ResType, SInt16>, std::vector<UInt8>> resources;
    std::vector<SInt16> chain{1};        // resource files, head first
    std::map<std::string, SInt16> files; // resource files by name, for FSpOpenResFile
    std::map<SInt16, int> updates;       // UpdateResFile calls per file
    int opened = 0, closed = 0;
    UInt32 modifiers = 0;
    // The thread that built the fake, which for a fixture member is the test's thread.
    std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::thread::id> resourceThreads; // the thread of each resource lookup
    // Guards queue and the done flags that RunOnMainThread waits on.
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::function<void()>> queue;
    std::vector<Window> windows;
};

class WithFakePlatform : public ::testing::Test {
protected:
    // Installs the fake for the code under test. TearDown clears it, so tests without the fixture
    // see no platform.
    void SetUp() override { SetVoskanPlatform(&platform); }
    void TearDown() override { SetVoskanPlatform(nullptr); }

    FakePlatform platform;
};

} // namespace voskantest
