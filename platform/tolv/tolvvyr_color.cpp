// tolvvyr_color answered by the simulated servers.
#include "platform/tolv/tolvvyr_color.h"
#include "platform/tolv/TolvState.h"

namespace {

// The key the walk of a CLDF session stands on; null before the first or after the last.
const TolvColorKey* CurrentKey(TolvCall& call, TolvSess* s) {
    // The set is found by the session's set name in the server's colorSettings map, and the
    // session's key is an index into that set. A negative index, a missing set, or an index at or
    // past the end all give null. For example, with three keys, indexes 0 to 2 give a key and 3
    // gives null.
    const auto& sets = call.Server()->colorSettings;
    auto set = sets.find(s->setName);
    if (set == sets.end() || s->key < 0 || static_cast<size_t>(s->key) >= set->second.size()) {
        return nullptr;
    }
    return &set->second[s->key];
}

// Runs `fn(session, current key)` for an open CLDF session standing on a key; `out`, the text to
// fill, is checked first and cleared.
template <typename Fn> TolvStatus OnKey(TolvCall& call, TolvSession session, char** out, Fn fn) {
    // The checks run in a fixed order: a null out pointer gives kTolvErrParam, then a session that
    // is not an open ColorSettings session gives kTolvErrNotOpen, then a walk not standing on a
    // key gives kTolvErrNotFound. Because *out is cleared before the session check, every failure
    // after the parameter check leaves it null.
    return call.Run([&]() -> TolvStatus {
        if (out == nullptr) {
            return kTolvErrParam;
        }
        *out = nullptr;
        TolvSess* s = call.OpenSess(session, TolvSessionKind::ColorSettings);
        if (s == nullptr) {
            return kTolvErrNotOpen;
        }
        const TolvColorKey* key = CurrentKey(call, s);
        return key == nullptr ? kTolvErrNotFound : fn(*s, *key);
    });
}

// The set name is recorded only when NewSession returns 0. A null name is stored as the empty
// string, which is the same key CLDF_openSession looks up for a null name.
TolvStatus OpenNamed(TolvCall& call, TolvSession* session, TolvSessionKind kind, const char* name) {
    TolvStatus status = call.NewSession(session, kind);
    if (status == 0) {
        call.state.Session(*session)->setName = name != nullptr ? name : "";
    }
    return status;
}

} // namespace

extern "C" {

TolvStatus CLDF_openSession(TolvHandle handle, const char* name, const char* r1, const char* r2,
                            const char* r3, const char* r4, int32_t mode, TolvSession* session,
                            NBTicket ticket) {
    TolvCall call("CLDF_openSession",
                  {TolvH(handle), TolvArg(name), TolvArg(r1), TolvArg(r2), TolvArg(r3), TolvArg(r4),
                   TolvN(mode), TolvP(session), TolvT(ticket)},
                  handle, ticket);
    return call.Run([&]() -> TolvStatus {
        // The set name is checked before any session is made, so an unknown name returns
        // kTolvErrNotFound and never reaches NewSession. With no server, the check is skipped and
        // the session opens anyway.
        if (call.Server() != nullptr && call.Server()->colorSettings.count(name ? name : "") == 0) {
            return kTolvErrNotFound;
        }
        return OpenNamed(call, session, TolvSessionKind::ColorSettings, name);
    });
}

TolvStatus CLDF_closeSession(TolvSession session, int32_t flags) {
    return TolvCloseSession("CLDF_closeSession", session, flags, TolvSessionKind::ColorSettings);
}

TolvStatus CLDF_setNextKey(TolvSession session, int32_t flags) {
    TolvCall call("CLDF_setNextKey", {TolvS(session), TolvN(flags)}, session, nullptr);
    return call.Run([&]() -> TolvStatus {
        TolvSess* s = call.OpenSess(session, TolvSessionKind::ColorSettings);
        if (s == nullptr) {
            return kTolvErrNotOpen;
        }
        // The index advances first and is tested afterwards, so the call after the last key
        // returns kTolvErrNotFound with the index left past the end. Zeroing value restarts
        // CLDF_getNextValue at the new key's first value. For example, standing before the first
        // of keys a and b, three calls give 0 on a, 0 on b, then not found.
        ++s->key;
        s->value = 0;
        return CurrentKey(call, s) != nullptr ? kTolvNoErr : kTolvErrNotFound;
    });
}

TolvStatus CLDF_getCurrentKey(TolvSession session, char** key, int32_t flags) {
    TolvCall call("CLDF_getCurrentKey", {TolvS(session), TolvN(flags)}, session, nullptr);
    return OnKey(call, session, key, [&](TolvSess&, const TolvColorKey& k) {
        *key = call.state.NewText(k.key);
        return kTolvNoErr;
    });
}

TolvStatus CLDF_getDefaultValue(TolvSession session, char** value, int32_t flags) {
    TolvCall call("CLDF_getDefaultValue", {TolvS(session), TolvN(flags)}, session, nullptr);
    return OnKey(call, session, value, [&](TolvSess&, const TolvColorKey& k) {
        *value = call.state.NewText(k.defaultValue);
        return kTolvNoErr;
    });
}

TolvStatus CLDF_getNextValue(TolvSession session, char** value, int32_t flags) {
    TolvCall call("CLDF_getNextValue", {TolvS(session), TolvN(flags)}, session, nullptr);
    // s.value is the session's cursor into the current key's values, and it advances only on
    // success. Once it equals the count, every further call returns kTolvErrNotFound until
    // CLDF_setNextKey zeroes it.
    return OnKey(call, session, value, [&](TolvSess& s, const TolvColorKey& k) {
        if (s.value >= k.values.size()) {
            return kTolvErrNotFound;
        }
        *value = call.state.NewText(k.values[s.value++]);
        return kTolvNoErr;
    });
}

TolvStatus COLR_openSession(TolvHandle handle, const char* name, const char* kind, const char* user,
                            const char* locale, const char* client, const char* password,
                            TolvSession* session, NBTicket ticket) {
    // A given password is recorded in the call only as "***"; a null password is recorded as null.
    TolvCall call("COLR_openSession",
                  {TolvH(handle), TolvArg(name), TolvArg(kind), TolvArg(user), TolvArg(locale),
                   TolvArg(client), TolvArg(password != nullptr ? "***" : nullptr), TolvP(session),
                   TolvT(ticket)},
                  handle, ticket);
    // Unlike CLDF_openSession, the name is not looked up on the server, so any name, including
    // null, opens a Color session.
    return call.Run([&] { return OpenNamed(call, session, TolvSessionKind::Color, name); });
}

TolvStatus COLR_closeSession(TolvSession session, int32_t flags) {
    return TolvCloseSession("COLR_closeSession", session, flags, TolvSessionKind::Color);
}

TolvStatus ICCM_mapDescriptionToProfile(TolvSession session, const char* description,
                                        char** profile, NBTicket ticket) {
    TolvCall call("ICCM_mapDescriptionToProfile",
                  {TolvS(session), TolvArg(description), TolvT(ticket)}, session, ticket);
    return call.Run([&]() -> TolvStatus {
        // Both inputs are checked before *profile is cleared, so from here on every failure leaves
        // *profile null.
        if (profile == nullptr || description == nullptr) {
            return kTolvErrParam;
        }
        *profile = nullptr;
        if (call.OpenSess(session, TolvSessionKind::Color) == nullptr) {
            return kTolvErrNotOpen;
        }
        const auto& profiles = call.Server()->profiles;
        // The description must equal a key of the server's profiles map. The mapped text is handed
        // back as new text from call.state.
        auto it = profiles.find(description);
        if (it == profiles.end()) {
            return kTolvErrNotFound;
        }
        *profile = call.state.NewText(it->second);
        return 0;
    });
}

TolvStatus ICCM_doesDeviceLinkProfileExist(TolvSession session, const char* source,
                                           const char* destination, int32_t maxLength, char** name,
                                           NBTicket ticket) {
    TolvCall call(
        "ICCM_doesDeviceLinkProfileExist",
        {TolvS(session), TolvArg(source), TolvArg(destination), TolvN(maxLength), TolvT(ticket)},
        session, ticket);
    return call.Run([&]() -> TolvStatus {
        if (name == nullptr || source == nullptr || destination == nullptr) {
            return kTolvErrParam;
        }
        *name = nullptr;
        if (call.OpenSess(session, TolvSessionKind::Color) == nullptr) {
            return kTolvErrNotOpen;
        }
        // Links are searched in server order and the first whose source and destination both match
        // gives the name. If two links share a pair, the earlier one wins.
        for (const TolvDeviceLink& l : call.Server()->deviceLinks) {
            if (l.source == source && l.destination == destination) {
                *name = call.state.NewText(l.name);
                return 0;
            }
        }
        return kTolvErrNotFound;
    });
}

} // extern "C"
