// tolv10 answered by the simulated servers.
#include "platform/tolv/tolv10.h"
#include "platform/tolv/TolvState.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

// Stores a list and its count.
void PutList(TolvCall& call, const std::vector<std::string>& texts, char*** list, int32_t* count) {
    *list = call.state.NewList(texts);
    *count = static_cast<int32_t>(texts.size());
}

// An open call whose session needs nothing but the connection.
TolvStatus OpenSession(const char* name, TolvHandle handle, TolvSession* session, NBTicket ticket,
                       TolvSessionKind kind) {
    // Builds the call with the handle as its target, so a fault wait can be ended by INIT_cancel
    // on that handle. With a ticket, Run returns 0 once the ticket has started, and the session's
    // status becomes the ticket's result.
    TolvCall call(name, {TolvH(handle), TolvP(session), TolvT(ticket)}, handle, ticket);
    return call.Run([&] { return call.NewSession(session, kind); });
}

// Resets the out-parameters before the argument checks, so a failing call leaves null and 0 rather
// than the caller's old values. Either pointer may be null, so it can run before the null checks.
void Clear(char*** list, int32_t* count) {
    if (list != nullptr) {
        *list = nullptr;
    }
    if (count != nullptr) {
        *count = 0;
    }
}
} // namespace

extern "C" {

// Takes the lock because Allocate uses the shared allocation state. It bypasses TolvCall, so it is
// neither logged nor subject to faults.
void* tolvane_malloc(size_t size) {
    TolvState& s = TolvState::Get();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.Allocate(size);
}

void tolvane_free(void* block) {
    TolvState& s = TolvState::Get();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.Free(block);
}

// Goes through TolvCall, so it is logged and waits for the lock like any other call.
// openConnections counts only connects that succeeded, so a connect still in progress does not
// block the unload. The call returns 0 whether or not it unloaded; unloads counts the real
// unloads.
TolvStatus tolvane_unload(void) {
    TolvCall call("tolvane_unload", {}, nullptr, nullptr);
    if (call.state.loaded && call.state.openConnections == 0) {
        call.state.loaded = false;
        ++call.state.unloads;
    }
    return 0;
}

// The check order gives kTolvErrParam before anything is created. For example, async 1 with a null
// ticket fails here and creates no connection. Loading the interface happens even if the connect
// then fails.
TolvStatus INIT_connect(const char* server, void*, void*, void*, void*, const char* protocol,
                        int32_t port, int32_t flags, int32_t retries, int32_t version,
                        int32_t async, TolvHandle* handle, NBTicket ticket) {
    TolvCall call("INIT_connect",
                  {TolvArg(server), TolvArg(protocol), TolvN(port), TolvN(flags), TolvN(retries),
                   TolvN(version), TolvN(async), TolvP(handle), TolvT(ticket)},
                  nullptr, ticket);
    if (server == nullptr || handle == nullptr || (async != 0 && ticket == nullptr)) {
        return kTolvErrParam;
    }
    TolvState& st = call.state;
    st.loaded = true;
    auto data = LoadTolvServer(st.Folder(), server);
    call.conn = st.NewId();
    // Creates the entry with connected false, so Server() stays null and other calls on this
    // handle get kTolvErrBadHandle until onSuccess runs.
    st.conns[call.conn].server = data;
    // Published before any wait, so that another thread can cancel the connect.
    std::atomic_ref<TolvHandle>(*handle).store(reinterpret_cast<TolvHandle>(call.conn));
    uintptr_t id = call.conn;
    // Captures the id rather than a TolvConn pointer and looks the connection up again, because
    // with a ticket this runs later and the connection may have been disconnected in between. The
    // connected guard stops openConnections from being counted twice.
    call.onSuccess = [&st, id] {
        if (TolvConn* c = st.Conn(id); c != nullptr && !c->connected) {
            c->connected = true;
            ++st.openConnections;
        }
    };
    // A null server from LoadTolvServer becomes kTolvErrNoServer as the body's status, unless a
    // fault's status takes its place.
    TolvStatus status = call.Run([&] { return data ? data->connectStatus : kTolvErrNoServer; });
    // Only a nonzero status from Run removes the connection and clears the published handle. An
    // asynchronous connect returns 0 once started, so its entry stays and the ticket's result
    // decides.
    if (status != 0) {
        st.conns.erase(id);
        std::atomic_ref<TolvHandle>(*handle).store(nullptr);
    }
    return status;
}

// Uses Conn rather than Server, so the timeout can be set on a connection that is still
// connecting.
TolvStatus INIT_setTimeout(TolvHandle handle, int32_t timeout, int32_t flags) {
    TolvCall call("INIT_setTimeout", {TolvH(handle), TolvN(timeout), TolvN(flags)}, handle,
                  nullptr);
    return call.Run([&] {
        TolvConn* c = call.state.Conn(reinterpret_cast<uintptr_t>(handle));
        if (c == nullptr) {
            return kTolvErrBadHandle;
        }
        c->timeout = timeout;
        return kTolvNoErr;
    });
}

// Server() is non-null only for a connected connection, so a handle whose connect is pending or
// failed reports kTolvErrBadHandle.
TolvStatus INIT_handleIsValid(TolvHandle handle, int32_t flags) {
    TolvCall call("INIT_handleIsValid", {TolvH(handle), TolvN(flags)}, handle, nullptr);
    return call.Run([&] { return call.Server() != nullptr ? kTolvNoErr : kTolvErrBadHandle; });
}

// Answers directly without Run, so a fault taken for this call does not change its status.
// openConnections drops only if the connect had succeeded, which mirrors the increment in
// INIT_connect. The connection's sessions are erased with it, so their handles become unknown.
TolvStatus INIT_disconnectFromServer(TolvHandle handle, int32_t flags) {
    TolvCall call("INIT_disconnectFromServer", {TolvH(handle), TolvN(flags)}, handle, nullptr);
    auto it = call.state.conns.find(reinterpret_cast<uintptr_t>(handle));
    if (it == call.state.conns.end()) {
        return kTolvErrBadHandle;
    }
    if (it->second.connected) {
        --call.state.openConnections;
    }
    std::erase_if(call.state.sessions, [&](const auto& s) { return s.second.conn == it->first; });
    call.state.conns.erase(it);
    call.state.wake.notify_all(); // waits on a closed handle end
    return 0;
}

// The cancelled flag is set and never cleared here. notify_all wakes every waiter so it can
// re-check its predicate against the flag.
TolvStatus INIT_cancel(TolvHandle handle, int32_t flags) {
    TolvCall call("INIT_cancel", {TolvH(handle), TolvN(flags)}, handle, nullptr);
    TolvConn* c = call.state.Conn(reinterpret_cast<uintptr_t>(handle));
    if (c == nullptr) {
        return kTolvErrBadHandle;
    }
    c->cancelled = true;
    call.state.wake.notify_all();
    return 0;
}

TolvStatus NB_checkTicket(NBTicket ticket, float* percent, int32_t* info, TolvStatus* result) {
    TolvCall call("NB_checkTicket", {TolvT(ticket)}, nullptr, nullptr);
    TolvTicketState* t = call.state.Ticket(ticket);
    if (t == nullptr) {
        return kTolvErrBadHandle;
    }
    call.conn = t->conn;
    if (call.Waits() && !call.WaitOutFault()) {
        return kTolvErrCancelled;
    }
    // A fault with a nonzero status fails the check itself, and the ticket does not advance.
    if (call.fault && call.fault->status != 0) {
        return call.fault->status;
    }
    t = call.state.Ticket(ticket); // the wait let other threads in
    if (t == nullptr) {
        return kTolvErrBadHandle;
    }
    // Steps count only after the delay has passed and only for tickets that do not hang. With
    // steps 3, the first three checks after the delay give done 1, 2, 3: about 33%, 67%, and then
    // 100% on completion. Checks before the delay leave done unchanged. Cancellation is checked
    // first, so a cancelled ticket completes with kTolvErrCancelled at its current percent.
    bool due = std::chrono::steady_clock::now() >= t->due;
    if (!t->complete && (t->cancelled || call.state.ConnCancelled(t->conn))) {
        call.state.CompleteTicket(*t, kTolvErrCancelled);
    } else if (!t->complete && !t->hang && due && ++t->done >= t->steps) {
        call.state.CompleteTicket(*t, t->result);
    }
    if (percent != nullptr) {
        *percent = 100.0f * static_cast<float>(t->done) / static_cast<float>(t->steps);
    }
    if (info != nullptr) {
        *info = 0;
    }
    // A pending ticket reports result 0, the same as success, so only the completion percent tells
    // the two apart.
    if (result != nullptr) {
        *result = t->complete ? t->result : 0;
    }
    return 0;
}

// An early fault ends the wait with 0 and leaves the ticket pending. Otherwise the wait stops when
// the ticket completes, is cancelled, or is destroyed, or when its connection is cancelled. A
// hanging ticket has no deadline.
TolvStatus NB_block(NBTicket ticket) {
    TolvCall call("NB_block", {TolvT(ticket)}, nullptr, nullptr);
    TolvTicketState* t = call.state.Ticket(ticket);
    if (t == nullptr) {
        return kTolvErrBadHandle;
    }
    if (call.fault && call.fault->early) {
        return 0; // the wait ends, the operation goes on
    }
    // The connection is copied before the wait, because the ticket and its pointer may be gone
    // afterwards.
    uintptr_t conn = t->conn;
    auto ended = [&] {
        TolvTicketState* now = call.state.Ticket(ticket);
        return now == nullptr || now->complete || now->cancelled || call.state.ConnCancelled(conn);
    };
    if (t->hang) {
        call.state.wake.wait(call.lock, ended);
    } else {
        call.state.wake.wait_until(call.lock, t->due, ended);
    }
    // NB_destroy during the wait removes the ticket, and that case is reported as
    // kTolvErrCancelled. If the delay simply runs out, the ticket completes with its scripted
    // result even when steps remain. So blocking skips the steps that NB_checkTicket would count.
    t = call.state.Ticket(ticket);
    if (t == nullptr) {
        return kTolvErrCancelled;
    }
    bool cancelled = t->cancelled || call.state.ConnCancelled(conn);
    call.state.CompleteTicket(*t, cancelled ? kTolvErrCancelled : t->result);
    return t->result;
}

// Completes the ticket with kTolvErrCancelled at once. The cancelled flag also makes any later
// NB_checkTicket or NB_block treat it as cancelled.
TolvStatus NB_cancel(NBTicket ticket) {
    TolvCall call("NB_cancel", {TolvT(ticket)}, nullptr, nullptr);
    TolvTicketState* t = call.state.Ticket(ticket);
    if (t == nullptr) {
        return kTolvErrBadHandle;
    }
    t->cancelled = true;
    call.state.CompleteTicket(*t, kTolvErrCancelled);
    call.state.wake.notify_all();
    return 0;
}

// Validity is checked against the live allocations, not the ticket map. The block's first 8 bytes
// are read as its key in tickets, and memcpy avoids any alignment needs on the raw block. The map
// entry is erased before the block is freed. The wake then lets a blocked NB_block see the missing
// ticket and return kTolvErrCancelled.
TolvStatus NB_destroy(NBTicket ticket) {
    TolvCall call("NB_destroy", {TolvT(ticket)}, nullptr, nullptr);
    if (ticket == nullptr || call.state.live.count(ticket) == 0) {
        return kTolvErrBadHandle;
    }
    uint64_t id = 0;
    std::memcpy(&id, ticket, sizeof id);
    call.state.tickets.erase(static_cast<uintptr_t>(id));
    call.state.Free(ticket);
    call.state.wake.notify_all();
    return 0;
}

TolvStatus ATTR_openSession(TolvHandle handle, TolvSession* session, NBTicket ticket) {
    return OpenSession("ATTR_openSession", handle, session, ticket, TolvSessionKind::Attributes);
}

TolvStatus ATTR_closeSession(TolvSession session, int32_t flags) {
    return TolvCloseSession("ATTR_closeSession", session, flags, TolvSessionKind::Attributes);
}

// types is optional, but key, values and count are required. A missing device gives
// kTolvErrNoDevice and a missing key gives kTolvErrNotFound. Every returned value is typed
// kTolvAttrText; for example, 3 values give types[0..2] = kTolvAttrText.
TolvStatus ATTR_getAttributeValues(TolvSession session, int32_t device, const char* key,
                                   char*** values, int32_t* count, int32_t** types,
                                   NBTicket ticket) {
    TolvCall call("ATTR_getAttributeValues",
                  {TolvS(session), TolvN(device), TolvArg(key), TolvT(ticket)}, session, ticket);
    return call.Run([&]() -> TolvStatus {
        Clear(values, count);
        if (types != nullptr) {
            *types = nullptr;
        }
        if (key == nullptr || values == nullptr || count == nullptr) {
            return kTolvErrParam;
        }
        if (call.OpenSess(session, TolvSessionKind::Attributes) == nullptr) {
            return kTolvErrNotOpen;
        }
        const TolvDevice* d = call.Device(device);
        const std::vector<std::string>* v = d != nullptr ? d->Attribute(key) : nullptr;
        if (v == nullptr) {
            return d == nullptr ? kTolvErrNoDevice : kTolvErrNotFound;
        }
        PutList(call, *v, values, count);
        if (types != nullptr) {
            *types = static_cast<int32_t*>(call.state.Allocate(sizeof(int32_t) * (v->size() + 1)));
            std::fill_n(*types, v->size(), kTolvAttrText);
        }
        return 0;
    });
}

// The device is looked up before the argument check, but missing arguments still win. When both
// the session and the device are bad, kTolvErrNoDevice is reported rather than kTolvErrNotOpen.
TolvStatus ATTR_getScopes(TolvSession session, int32_t device, char*** scopes, int32_t* count,
                          NBTicket ticket) {
    TolvCall call("ATTR_getScopes", {TolvS(session), TolvN(device), TolvT(ticket)}, session,
                  ticket);
    return call.Run([&]() -> TolvStatus {
        Clear(scopes, count);
        const TolvDevice* d = call.Device(device);
        if (scopes == nullptr || count == nullptr) {
            return kTolvErrParam;
        }
        if (call.OpenSess(session, TolvSessionKind::Attributes) == nullptr || d == nullptr) {
            return d == nullptr ? kTolvErrNoDevice : kTolvErrNotOpen;
        }
        std::vector<std::string> names;
        for (const TolvScope& s : d->scopes) {
            names.push_back(s.name);
        }
        PutList(call, names, scopes, count);
        return 0;
    });
}

// The first scope whose name equals scope exactly supplies the keys, in the order its attributes
// iterate. A device with no such scope gives kTolvErrNotFound.
TolvStatus ATTR_getAttributeKeys(TolvSession session, int32_t device, const char* scope,
                                 char*** keys, int32_t* count, NBTicket ticket) {
    TolvCall call("ATTR_getAttributeKeys",
                  {TolvS(session), TolvN(device), TolvArg(scope), TolvT(ticket)}, session, ticket);
    return call.Run([&]() -> TolvStatus {
        Clear(keys, count);
        const TolvDevice* d = call.Device(device);
        if (keys == nullptr || count == nullptr || scope == nullptr) {
            return kTolvErrParam;
        }
        if (call.OpenSess(session, TolvSessionKind::Attributes) == nullptr || d == nullptr) {
            return d == nullptr ? kTolvErrNoDevice : kTolvErrNotOpen;
        }
        for (const TolvScope& s : d->scopes) {
            if (s.name == scope) {
                std::vector<std::string> names;
                for (const auto& a : s.attributes) {
                    names.push_back(a.first);
                }
                PutList(call, names, keys, count);
                return 0;
            }
        }
        return kTolvErrNotFound;
    });
}

// A bad handle is reported ahead of a null count.
TolvStatus DEV_getNumDevices(TolvHandle handle, int32_t* count, NBTicket ticket) {
    TolvCall call("DEV_getNumDevices", {TolvH(handle), TolvT(ticket)}, handle, ticket);
    return call.Run([&]() -> TolvStatus {
        const TolvServer* s = call.Server();
        if (s == nullptr || count == nullptr) {
            return s == nullptr ? kTolvErrBadHandle : kTolvErrParam;
        }
        *count = static_cast<int32_t>(s->devices.size());
        return 0;
    });
}

TolvStatus DEV_getPrettyDeviceNameList(TolvHandle handle, char*** names, int32_t* count,
                                       NBTicket ticket) {
    TolvCall call("DEV_getPrettyDeviceNameList", {TolvH(handle), TolvT(ticket)}, handle, ticket);
    return call.Run([&]() -> TolvStatus {
        Clear(names, count);
        const TolvServer* s = call.Server();
        if (s == nullptr || names == nullptr || count == nullptr) {
            return s == nullptr ? kTolvErrBadHandle : kTolvErrParam;
        }
        std::vector<std::string> list;
        for (const TolvDevice& d : s->devices) {
            list.push_back(d.prettyName);
        }
        PutList(call, list, names, count);
        return 0;
    });
}

// Only Device is consulted, so any null from it is reported as kTolvErrNoDevice. There is no
// separate kTolvErrBadHandle case.
TolvStatus DEV_getTrayInfo(TolvHandle handle, int32_t device, char*** media, int32_t* count,
                           NBTicket ticket) {
    TolvCall call("DEV_getTrayInfo", {TolvH(handle), TolvN(device), TolvT(ticket)}, handle, ticket);
    return call.Run([&]() -> TolvStatus {
        Clear(media, count);
        const TolvDevice* d = call.Device(device);
        if (d == nullptr || media == nullptr || count == nullptr) {
            return d == nullptr ? kTolvErrNoDevice : kTolvErrParam;
        }
        PutList(call, d->trayMedia, media, count);
        return 0;
    });
}

// The out-parameters are not reset, so they keep their old values on failure. Each message is its
// own block, to be freed separately. A device with one message gives a text in first and null in
// second.
TolvStatus DEV_getMessages(TolvHandle handle, int32_t device, char** first, char** second,
                           NBTicket ticket) {
    TolvCall call("DEV_getMessages", {TolvH(handle), TolvN(device), TolvT(ticket)}, handle, ticket);
    return call.Run([&]() -> TolvStatus {
        const TolvDevice* d = call.Device(device);
        if (d == nullptr || first == nullptr || second == nullptr) {
            return d == nullptr ? kTolvErrNoDevice : kTolvErrParam;
        }
        auto message = [&](size_t i) {
            return i < d->messages.size() ? call.state.NewText(d->messages[i]) : nullptr;
        };
        *first = message(0);
        *second = message(1);
        return 0;
    });
}

// count is shared by both lists, so values is reset with no count. The two lists come from the
// same loop over features, which keeps them parallel, and each must be freed separately.
TolvStatus FEAT_getFeatureList(TolvHandle handle, char*** names, char*** values, int32_t* count,
                               NBTicket ticket) {
    TolvCall call("FEAT_getFeatureList", {TolvH(handle), TolvT(ticket)}, handle, ticket);
    return call.Run([&]() -> TolvStatus {
        Clear(names, count);
        Clear(values, nullptr);
        const TolvServer* s = call.Server();
        if (s == nullptr || names == nullptr || values == nullptr || count == nullptr) {
            return s == nullptr ? kTolvErrBadHandle : kTolvErrParam;
        }
        std::vector<std::string> n, v;
        for (const auto& [name, value] : s->features) {
            n.push_back(name);
            v.push_back(value);
        }
        PutList(call, n, names, count);
        *values = call.state.NewList(v);
        return 0;
    });
}

TolvStatus JOBM_openSession(TolvHandle handle, TolvSession* session, NBTicket ticket) {
    return OpenSession("JOBM_openSession", handle, session, ticket, TolvSessionKind::Jobs);
}

TolvStatus JOBM_closeSession(TolvSession session, int32_t flags) {
    return TolvCloseSession("JOBM_closeSession", session, flags, TolvSessionKind::Jobs);
}

// OpenSess returns a session only when its connection is connected, so Server() cannot be null
// below. A null count is reported ahead of a session that is not open.
TolvStatus JOBM_getNumJobs(TolvSession session, int32_t* count, NBTicket ticket) {
    TolvCall call("JOBM_getNumJobs", {TolvS(session), TolvT(ticket)}, session, ticket);
    return call.Run([&]() -> TolvStatus {
        if (call.OpenSess(session, TolvSessionKind::Jobs) == nullptr || count == nullptr) {
            return count == nullptr ? kTolvErrParam : kTolvErrNotOpen;
        }
        *count = call.Server()->jobs;
        return 0;
    });
}

// value is only logged. A null locale or encoding is stored as "". *session is read only after
// NewSession returned 0, so a failed open never dereferences it.
TolvStatus LOCL_openSession(TolvHandle handle, int32_t value, const char* locale,
                            const char* encoding, TolvSession* session, NBTicket ticket) {
    TolvCall call("LOCL_openSession",
                  {TolvH(handle), TolvN(value), TolvArg(locale), TolvArg(encoding), TolvP(session),
                   TolvT(ticket)},
                  handle, ticket);
    return call.Run([&]() -> TolvStatus {
        TolvStatus status = call.NewSession(session, TolvSessionKind::Localisation);
        if (status == 0) {
            TolvSess* s = call.state.Session(*session);
            s->locale = locale != nullptr ? locale : "";
            s->encoding = encoding != nullptr ? encoding : "";
        }
        return status;
    });
}

TolvStatus LOCL_closeSession(TolvSession session, int32_t flags) {
    return TolvCloseSession("LOCL_closeSession", session, flags, TolvSessionKind::Localisation);
}

// This only marks the session cached; LOCL_getStringWithContext looks strings up the same way
// whether or not it is set.
TolvStatus LOCL_cacheStrings(TolvSession session, NBTicket ticket) {
    TolvCall call("LOCL_cacheStrings", {TolvS(session), TolvT(ticket)}, session, ticket);
    return call.Run([&]() -> TolvStatus {
        TolvSess* s = call.OpenSess(session, TolvSessionKind::Localisation);
        if (s == nullptr) {
            return kTolvErrNotOpen;
        }
        s->cached = true;
        return 0;
    });
}

// text is reset only after the argument checks. The lookup runs locale first, then context, then
// keyword: a locale missing from the server gives kTolvErrBadLocale even if the keyword exists
// under another locale. A null context selects the "" table. Server() is non-null because OpenSess
// succeeded.
TolvStatus LOCL_getStringWithContext(TolvSession session, const char* context, const char* keyword,
                                     char** text, NBTicket ticket) {
    TolvCall call("LOCL_getStringWithContext",
                  {TolvS(session), TolvArg(context), TolvArg(keyword), TolvT(ticket)}, session,
                  ticket);
    return call.Run([&]() -> TolvStatus {
        if (text == nullptr || keyword == nullptr) {
            return kTolvErrParam;
        }
        *text = nullptr;
        TolvSess* s = call.OpenSess(session, TolvSessionKind::Localisation);
        if (s == nullptr) {
            return kTolvErrNotOpen;
        }
        const auto& strings = call.Server()->strings;
        auto locale = strings.find(s->locale);
        if (locale == strings.end()) {
            return kTolvErrBadLocale;
        }
        auto table = locale->second.find(context != nullptr ? context : "");
        if (table == locale->second.end() || table->second.count(keyword) == 0) {
            return kTolvErrNotFound;
        }
        *text = call.state.NewText(table->second.at(keyword));
        return 0;
    });
}

namespace {

// field is a pointer to the server string to copy. An empty field still yields a new block that
// the caller must free.
TolvStatus GetDefault(const char* name, TolvHandle handle, char** out, NBTicket ticket,
                      std::string TolvServer::*field) {
    TolvCall call(name, {TolvH(handle), TolvT(ticket)}, handle, ticket);
    return call.Run([&]() -> TolvStatus {
        const TolvServer* s = call.Server();
        if (s == nullptr || out == nullptr) {
            return s == nullptr ? kTolvErrBadHandle : kTolvErrParam;
        }
        *out = call.state.NewText(s->*field);
        return 0;
    });
}

// Same pattern as GetDefault for the server's string-list fields.
TolvStatus GetList(const char* name, TolvHandle handle, char*** list, int32_t* count,
                   NBTicket ticket, std::vector<std::string> TolvServer::*field) {
    TolvCall call(name, {TolvH(handle), TolvT(ticket)}, handle, ticket);
    return call.Run([&]() -> TolvStatus {
        Clear(list, count);
        const TolvServer* s = call.Server();
        if (s == nullptr || list == nullptr || count == nullptr) {
            return s == nullptr ? kTolvErrBadHandle : kTolvErrParam;
        }
        PutList(call, s->*field, list, count);
        return 0;
    });
}

} // namespace

// The four LOCL getters below differ only in the log name and the server field they pass to
// GetDefault or GetList.
TolvStatus LOCL_getDefaultLocale(TolvHandle handle, char** locale, NBTicket ticket) {
    return GetDefault("LOCL_getDefaultLocale", handle, locale, ticket, &TolvServer::defaultLocale);
}

TolvStatus LOCL_getLocales(TolvHandle handle, char*** locales, int32_t* count, NBTicket ticket) {
    return GetList("LOCL_getLocales", handle, locales, count, ticket, &TolvServer::locales);
}

TolvStatus LOCL_getDefaultEncoding(TolvHandle handle, char** encoding, NBTicket ticket) {
    return GetDefault("LOCL_getDefaultEncoding", handle, encoding, ticket,
                      &TolvServer::defaultEncoding);
}

TolvStatus LOCL_getEncodings(TolvHandle handle, char*** encodings, int32_t* count,
                             NBTicket ticket) {
    return GetList("LOCL_getEncodings", handle, encodings, count, ticket, &TolvServer::encodings);
}

} // extern "C"
