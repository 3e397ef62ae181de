// The simulated interface's process-wide state: connections, sessions, tickets, allocations, the
// call log and the injected faults, all behind one lock. TolvCall is one call in progress.
#pragma once

#include "platform/tolv/TolvServer.h"
#include "platform/tolv/TolvSim.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

struct TolvConn {
    std::shared_ptr<const TolvServer> server;
    bool connected = false;
    bool cancelled = false;
    int32_t timeout = 0;
};

enum class TolvSessionKind { Attributes, Jobs, Localisation, ColorSettings, Color };

struct TolvSess {
    uintptr_t conn = 0;
    TolvSessionKind kind = TolvSessionKind::Attributes;
    bool open = false;
    std::string locale;
    std::string encoding;
    bool cached = false;
    std::string setName; // colour-setting set of a CLDF session
    long key = -1;       // current key of the walk
    size_t value = 0;    // next value of the current key
};

struct TolvTicketState {
    uintptr_t conn = 0;
    int steps = 1;
    int done = 0;
    TolvStatus result = 0;
    bool hang = false;
    std::chrono::steady_clock::time_point due; // the delay's end: no completion before
    bool cancelled = false;
    bool complete = false;
    std::function<void()> onSuccess; // runs once when the ticket completes with result 0
};

struct TolvFaultEntry {
    tolvsim::Fault fault;
    int seen = 0;
};

class TolvState {
public:
    static TolvState& Get();

    std::mutex mutex;
    std::condition_variable wake; // signalled by every cancel

    // Everything below is guarded by `mutex`.
    std::map<uintptr_t, TolvConn> conns;
    std::map<uintptr_t, TolvSess> sessions;
    std::map<uintptr_t, TolvTicketState> tickets;
    std::vector<std::string> log;
    std::vector<TolvFaultEntry> faults;
    std::unordered_set<void*> live;
    long badFrees = 0;
    int openConnections = 0;
    bool loaded = false;
    int unloads = 0;
    std::string folder;
    bool heldReleased = false; // held calls go on (until the faults are cleared)

    uintptr_t NewId() { return nextId++; }
    // VYR_TOLV_SERVERS, else the folder set by the host or test, else the source tree's.
    std::string Folder() const;
    void* Allocate(size_t size);
    void Free(void* block);
    char* NewText(const std::string& text);
    char** NewList(const std::vector<std::string>& texts);
    // The fault that applies to this call of `call`, if any; counts the call.
    std::optional<tolvsim::Fault> TakeFault(const std::string& call);

    TolvConn* Conn(uintptr_t id);
    TolvSess* Session(void* session);
    TolvTicketState* Ticket(NBTicket ticket);
    // The connection a handle or session belongs to; 0 when it is neither.
    uintptr_t ConnOf(void* handleOrSession);
    bool ConnCancelled(uintptr_t conn);
    void CompleteTicket(TolvTicketState& t, TolvStatus result);

private:
    uintptr_t nextId = 0x1000;
};

// Log-argument helpers.
std::string TolvArg(const void* pointer, const char* tag);
std::string TolvArg(const char* text);
std::string TolvArg(long value);
inline std::string TolvH(const void* handle) {
    return TolvArg(handle, "h");
}
inline std::string TolvS(const void* session) {
    return TolvArg(session, "s");
}
inline std::string TolvT(const void* ticket) {
    return TolvArg(ticket, "t");
}
inline std::string TolvP(const void* out) {
    return TolvArg(out, "p");
}
inline std::string TolvN(long value) {
    return TolvArg(value);
}

// One call in progress: holds the lock, has logged the call and taken its fault.
class TolvCall {
public:
    TolvCall(const char* name, std::initializer_list<std::string> args, void* target,
             NBTicket ticket);

    // Answers the call. Synchronous: waits as the fault says (kTolvErrCancelled when cancelled),
    // returns the fault's status, else body()'s, running onSuccess when that is 0. With a ticket:
    // starts it with the fault's status, else body()'s, as its result and returns 0.
    TolvStatus Run(const std::function<TolvStatus()>& body);
    // Whether the call's fault makes it wait (hang or delay).
    bool Waits() const;
    // Waits as the fault says; false when the handle was cancelled meanwhile.
    bool WaitOutFault();

    // The server of the call's connection when it is connected; null otherwise.
    const TolvServer* Server();
    const TolvDevice* Device(int32_t device);
    // An open session of `kind` whose connection is connected; null otherwise.
    TolvSess* OpenSess(void* session, TolvSessionKind kind);
    // A new session of `kind` on the call's connection, marked open when the call succeeds.
    TolvStatus NewSession(TolvSession* session, TolvSessionKind kind);

    TolvState& state;
    std::unique_lock<std::mutex> lock;
    uintptr_t conn;
    NBTicket ticket;
    std::optional<tolvsim::Fault> fault;
    std::function<void()> onSuccess;

private:
    TolvStatus StartTicket(TolvStatus result);
};

// Closes a session of `kind` (logged under `name`).
TolvStatus TolvCloseSession(const char* name, TolvSession session, int32_t flags,
                            TolvSessionKind kind);
