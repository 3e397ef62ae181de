/*
 * Holds the process-wide simulator state and TolvCall, the helper for one simulated call. A
 * TolvCall keeps the state mutex for its whole life, logs its call, takes the matching fault and
 * resolves its target to a connection id. Run then waits out the fault and returns the fault
 * status or the body's result, firing onSuccess on success. Memory returned to callers comes from
 * Allocate and is tracked in live. A ticket is such a block whose first eight bytes hold its id in
 * tickets.
 */
#include "platform/tolv/TolvState.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>

TolvState& TolvState::Get() {
    // Built on first use; a function-local static is initialised once, even when several threads
    // reach it.
    static TolvState state;
    return state;
}

void* TolvState::Allocate(size_t size) {
    // A zero size is raised to 1 so that each request still gets a distinct, trackable pointer.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block != nullptr) {
        live.insert(block);
    }
    return block;
}

void TolvState::Free(void* block) {
    // A null free is ignored and not counted as bad.
    if (block == nullptr) {
        return;
    }
    if (live.erase(block) == 0) {
        ++badFrees; // not ours, or freed twice: counted, never passed to free()
        return;
    }
    std::free(block);
}

char* TolvState::NewText(const std::string& text) {
    auto* out = static_cast<char*>(Allocate(text.size() + 1));
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

char** TolvState::NewList(const std::vector<std::string>& texts) {
    // One block holds the pointer array followed by the packed texts, so one Free releases both.
    // For {"ab","c"} on 64-bit: 3 pointers (24 bytes) plus 3 plus 2 gives 29 bytes, with list[0]
    // at offset 24, list[1] at 27 and list[2] null.
    size_t bytes = (texts.size() + 1) * sizeof(char*);
    for (const std::string& t : texts) {
        bytes += t.size() + 1;
    }
    auto** list = static_cast<char**>(Allocate(bytes));
    char* text = reinterpret_cast<char*>(list + texts.size() + 1);
    for (size_t i = 0; i < texts.size(); ++i) {
        list[i] = text;
        std::memcpy(text, texts[i].c_str(), texts[i].size() + 1);
        text += texts[i].size() + 1;
    }
    list[texts.size()] = nullptr;
    return list;
}

// Example: faults A (nth 2) and B (nth 0) for one call, injected in that order. On the first call,
// A sees 1 and does not fire, so B is taken. On the second call, A sees 2 and is taken before B.
std::optional<tolvsim::Fault> TolvState::TakeFault(const std::string& call) {
    std::optional<tolvsim::Fault> taken;
    for (TolvFaultEntry& f : faults) {
        if (f.fault.call != call) {
            continue;
        }
        ++f.seen; // every fault of the call counts it, also after one has fired
        if (!taken && (f.fault.nth == 0 || f.fault.nth == f.seen)) {
            taken = f.fault;
        }
    }
    return taken;
}

std::string TolvState::Folder() const {
    // A non-empty VYR_TOLV_SERVERS overrides SetServerFolder, which overrides the built-in
    // default.
    if (const char* env = std::getenv("VYR_TOLV_SERVERS"); env != nullptr && *env != '\0') {
        return env;
    }
    return folder.empty() ? std::string(VYR_TOLV_DEFAULT_SERVERS) : folder;
}

TolvConn* TolvState::Conn(uintptr_t id) {
    auto it = conns.find(id);
    return it == conns.end() ? nullptr : &it->second;
}

TolvSess* TolvState::Session(void* session) {
    auto it = sessions.find(reinterpret_cast<uintptr_t>(session));
    return it == sessions.end() ? nullptr : &it->second;
}

TolvTicketState* TolvState::Ticket(NBTicket ticket) {
    // The pointer must be a live block from Allocate before its id is read, so a freed or foreign
    // ticket gives null instead of a read.
    if (ticket == nullptr || live.count(ticket) == 0) {
        return nullptr;
    }
    uint64_t id = 0;
    std::memcpy(&id, ticket, sizeof id);
    auto it = tickets.find(static_cast<uintptr_t>(id));
    return it == tickets.end() ? nullptr : &it->second;
}

uintptr_t TolvState::ConnOf(void* handleOrSession) {
    // The pointer is tried first as a connection id, then as a session, whose owning connection is
    // returned. An unknown pointer gives 0.
    auto id = reinterpret_cast<uintptr_t>(handleOrSession);
    if (conns.count(id) != 0) {
        return id;
    }
    TolvSess* s = Session(handleOrSession);
    return s != nullptr ? s->conn : 0;
}

bool TolvState::ConnCancelled(uintptr_t conn) {
    TolvConn* c = Conn(conn);
    // A connection that no longer exists counts as cancelled, so waits on it end at once.
    return c == nullptr || c->cancelled;
}

void TolvState::CompleteTicket(TolvTicketState& t, TolvStatus result) {
    // A ticket completes only once. onSuccess runs only on a zero result and is cleared either
    // way.
    if (t.complete) {
        return;
    }
    t.complete = true;
    t.done = t.steps;
    t.result = result;
    if (result == 0 && t.onSuccess) {
        t.onSuccess();
    }
    t.onSuccess = nullptr;
}

std::string TolvArg(const void* pointer, const char* tag) {
    return pointer == nullptr ? "0" : tag;
}

std::string TolvArg(const char* text) {
    return text == nullptr ? "0" : text;
}

std::string TolvArg(long value) {
    return std::to_string(value);
}

namespace {

// For example, ("INIT_setTimeout", {"h","30","0"}) gives "INIT_setTimeout(h,30,0)".
std::string LogLine(const char* name, std::initializer_list<std::string> args) {
    std::string line = std::string(name) + "(";
    const char* sep = "";
    for (const std::string& a : args) {
        line += sep + a;
        sep = ",";
    }
    return line + ")";
}

} // namespace

TolvCall::TolvCall(const char* name, std::initializer_list<std::string> args, void* target,
                   NBTicket ticket)
    : state(TolvState::Get()), lock(state.mutex), conn(0), ticket(ticket) {
    // Every call is logged and counted against its faults before anything can fail, even when the
    // call is later rejected.
    state.log.push_back(LogLine(name, args));
    fault = state.TakeFault(name);
    conn = target != nullptr ? state.ConnOf(target) : 0;
}

bool TolvCall::WaitOutFault() {
    auto cancelled = [&] { return state.ConnCancelled(conn); };
    if (fault && fault->held) {
        // The predicate wait releases the lock while blocked, so other calls, ReleaseHeld and
        // cancellation can proceed.
        state.wake.wait(lock, [&] { return state.heldReleased || cancelled(); });
    } else if (fault && fault->hang) {
        state.wake.wait(lock, cancelled);
    } else if (fault && fault->delayMs > 0) {
        // wait_for ends early on cancellation. Otherwise it ends after the delay.
        state.wake.wait_for(lock, std::chrono::milliseconds(fault->delayMs), cancelled);
    }
    return !cancelled();
}

bool TolvCall::Waits() const {
    return fault && (fault->hang || fault->held || fault->delayMs > 0);
}

TolvStatus TolvCall::Run(const std::function<TolvStatus()>& body) {
    TolvStatus faultStatus = fault ? fault->status : 0;
    if (ticket != nullptr) {
        // With a ticket, nothing waits here. Hang and delay are stored in the ticket, and a
        // non-zero fault status replaces the body, which then never runs.
        return StartTicket(faultStatus != 0 ? faultStatus : body());
    }
    if (Waits() && !WaitOutFault()) {
        return kTolvErrCancelled;
    }
    TolvStatus status = faultStatus != 0 ? faultStatus : body();
    if (status == 0 && onSuccess) {
        onSuccess();
    }
    return status;
}

TolvStatus TolvCall::StartTicket(TolvStatus result) {
    TolvConn* c = state.Conn(conn);
    if (c == nullptr) {
        return kTolvErrBadHandle;
    }
    uintptr_t id = state.NewId();
    TolvTicketState& t = state.tickets[id];
    t.conn = conn;
    // A connection without a server completes in one step.
    t.steps = c->server ? c->server->ticketSteps : 1;
    t.result = result;
    t.hang = fault && fault->hang;
    t.due =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(fault ? fault->delayMs : 0);
    // onSuccess moves into the ticket, so it fires at CompleteTicket instead of in Run.
    t.onSuccess = std::move(onSuccess);
    uint64_t raw = id;
    // The id goes into the caller's block as eight bytes; Ticket reads it back from there.
    std::memcpy(ticket, &raw, sizeof raw);
    return 0;
}

const TolvServer* TolvCall::Server() {
    TolvConn* c = state.Conn(conn);
    // Null until the connection is marked connected.
    return c != nullptr && c->connected ? c->server.get() : nullptr;
}

const TolvDevice* TolvCall::Device(int32_t device) {
    const TolvServer* s = Server();
    // With two devices, indexes 2 and -1 both give null.
    if (s == nullptr || device < 0 || static_cast<size_t>(device) >= s->devices.size()) {
        return nullptr;
    }
    return &s->devices[device];
}

TolvSess* TolvCall::OpenSess(void* session, TolvSessionKind kind) {
    TolvSess* s = state.Session(session);
    // The session must be of the expected kind, opened, and on a connected server.
    bool ok = s != nullptr && s->kind == kind && s->open && Server() != nullptr;
    return ok ? s : nullptr;
}

TolvStatus TolvCall::NewSession(TolvSession* session, TolvSessionKind kind) {
    if (session == nullptr) {
        return kTolvErrParam;
    }
    *session = nullptr;
    if (Server() == nullptr) {
        return kTolvErrBadHandle;
    }
    uintptr_t id = state.NewId();
    TolvSess& s = state.sessions[id];
    s.conn = conn;
    s.kind = kind;
    *session = reinterpret_cast<TolvSession>(id);
    TolvState* st = &state;
    // The session is created closed and opens only through onSuccess, from Run or from
    // CompleteTicket. It is looked up by id because closing may already have erased it.
    onSuccess = [st, id] {
        if (auto it = st->sessions.find(id); it != st->sessions.end()) {
            it->second.open = true;
        }
    };
    return 0;
}

TolvStatus TolvCloseSession(const char* name, TolvSession session, int32_t flags,
                            TolvSessionKind kind) {
    TolvCall call(name, {TolvArg(session, "s"), TolvArg(long{flags})}, session, nullptr);
    auto it = call.state.sessions.find(reinterpret_cast<uintptr_t>(session));
    // A session of another kind is refused, but one never opened is still erased.
    if (it == call.state.sessions.end() || it->second.kind != kind) {
        return kTolvErrBadHandle;
    }
    call.state.sessions.erase(it);
    return 0;
}
