/*
 * Carries out the tolvsim controls by reading or changing the process-wide TolvState singleton.
 * Each one runs under the singleton's mutex through Locked.
 */
#include "platform/tolv/TolvSim.h"

#include "platform/tolv/TolvState.h"

namespace tolvsim {

namespace {

// Runs fn(state) with the lock held.
template <typename Fn> auto Locked(Fn fn) {
    // The lock is released only after fn returns, so values such as the log copy are taken while
    // it is held.
    TolvState& s = TolvState::Get();
    std::lock_guard<std::mutex> lock(s.mutex);
    return fn(s);
}

} // namespace

void SetServerFolder(const std::string& folder) {
    Locked([&](TolvState& s) { s.folder = folder; });
}

std::string ServerFolder() {
    return Locked([](TolvState& s) { return s.Folder(); });
}

void InjectFault(const Fault& fault) {
    Locked([&](TolvState& s) { s.faults.push_back({fault, 0}); });
}

void ClearFaults() {
    Locked([](TolvState& s) {
        s.faults.clear();
        s.heldReleased = false;
    });
}

void ReleaseHeld() {
    Locked([](TolvState& s) { s.heldReleased = true; });
    // Notifies after the lock is dropped. Calls waiting in WaitOutFault recheck heldReleased under
    // the lock and go on.
    TolvState::Get().wake.notify_all();
}

std::vector<std::string> CallLog() {
    return Locked([](TolvState& s) { return s.log; });
}

void ClearCallLog() {
    Locked([](TolvState& s) { s.log.clear(); });
}

std::vector<std::string> CallsNamed(const std::string& call) {
    std::vector<std::string> out;
    for (const std::string& line : CallLog()) {
        // Matching on "name(" keeps "INIT_connect" from also taking lines of a longer name with
        // the same start. The log is copied under the lock and filtered outside it.
        if (line.compare(0, call.size() + 1, call + "(") == 0) {
            out.push_back(line);
        }
    }
    return out;
}

int OpenConnections() {
    return Locked([](TolvState& s) { return s.openConnections; });
}

bool IsLoaded() {
    return Locked([](TolvState& s) { return s.loaded; });
}

int UnloadCount() {
    return Locked([](TolvState& s) { return s.unloads; });
}

long OutstandingAllocations() {
    return Locked([](TolvState& s) { return static_cast<long>(s.live.size()); });
}

long BadFrees() {
    return Locked([](TolvState& s) { return s.badFrees; });
}

void Reset() {
    // The folder, open connections, live allocations and the loaded flag are left as they are.
    Locked([](TolvState& s) {
        s.faults.clear();
        s.heldReleased = false;
        s.log.clear();
        s.unloads = 0;
        s.badFrees = 0;
    });
}

} // namespace tolvsim
