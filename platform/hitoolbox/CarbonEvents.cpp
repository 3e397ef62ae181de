// Events, their parameters, targets, handler chains and dispatch.
#include "platform/hitoolbox/ToolboxModel.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

// An event is a reference-counted record whose parameters keep the order they were first set in.
// SetEventParameter keeps at most one parameter per name.
struct OpaqueEventRef {
    struct Param {
        EventParamName name;
        EventParamType type;
        std::vector<UInt8> bytes;
    };
    // Starts at 1, the reference the creator of the event owns.
    std::atomic<ItemCount> refs{1};
    EventClass eventClass = 0;
    EventKind kind = 0;
    EventTime when = 0;
    EventAttributes attributes = 0;
    std::vector<Param> params;
};

namespace {

// Parameter values that hold a reference of their own.
bool holdsCFType(const OpaqueEventRef::Param& p) {
    // A value of any other size is treated as plain bytes and never retained or released, even
    // with one of these types.
    return (p.type == typeCFStringRef || p.type == typeCFTypeRef) &&
           p.bytes.size() == sizeof(CFTypeRef);
}

bool holdsTarget(const OpaqueEventRef::Param& p) {
    return p.type == typeEventTargetRef && p.bytes.size() == sizeof(EventTargetRef);
}

// Copies the bytes out with memcpy, since the vector's storage need not be aligned for a pointer.
template <typename T> T pointerIn(const OpaqueEventRef::Param& p) {
    T value;
    std::memcpy(&value, p.bytes.data(), sizeof value);
    return value;
}

// Takes the reference that releaseValue later gives back. A NULL CF value is skipped.
void retainValue(const OpaqueEventRef::Param& p) {
    if (holdsCFType(p)) {
        if (auto cf = pointerIn<CFTypeRef>(p)) {
            CFRetain(cf);
        }
    } else if (holdsTarget(p)) {
        toolbox::retainTarget(pointerIn<EventTargetRef>(p));
    }
}

void releaseValue(const OpaqueEventRef::Param& p) {
    if (holdsCFType(p)) {
        if (auto cf = pointerIn<CFTypeRef>(p)) {
            CFRelease(cf);
        }
    } else if (holdsTarget(p)) {
        toolbox::releaseTarget(pointerIn<EventTargetRef>(p));
    }
}

// Allocated once and never destroyed, so calls made while static objects are torn down still find
// it. Membership tells RemoveEventHandler whether a handler is still installed.
std::unordered_set<EventHandlerRef>& liveHandlers() {
    static auto* handlers = new std::unordered_set<EventHandlerRef>;
    return *handlers;
}

// Besides the reference held through its target's list, each dispatch holds its own. A handler
// removed during a dispatch is therefore deleted only when that dispatch lets go of it.
void releaseHandler(EventHandlerRef h) {
    if (--h->refs == 0) {
        delete h;
    }
}

// Matches only the exact pair of class and kind that was installed; there are no wildcards.
bool wants(EventHandlerRef h, EventClass cls, EventKind kind) {
    return std::any_of(h->types.begin(), h->types.end(), [&](const EventTypeSpec& t) {
        return t.eventClass == cls && t.eventKind == kind;
    });
}

bool liveTarget(EventTargetRef t) {
    return t != nullptr && !t->dead;
}

// The targets an event sent to `first` passes through: the control, its containers, its window,
// the application.
std::vector<EventTargetRef> propagationPath(EventTargetRef first) {
    std::vector<EventTargetRef> path{first};
    WindowRef window = nullptr;
    if (first->kind == OpaqueEventTargetRef::Kind::control) {
        auto control = static_cast<ControlRef>(first->owner);
        // Containers without a target are skipped; a control has one only once
        // GetControlEventTarget has been called for it.
        for (ControlRef p = control->parent; p != nullptr; p = p->parent) {
            if (p->target != nullptr) {
                path.push_back(p->target);
            }
        }
        window = control->owner;
    }
    // Only a control's path includes a window. A path that starts at a window target already has
    // that window first.
    if (toolbox::liveWindow(window) && window->target != nullptr) {
        path.push_back(window->target);
    }
    // Keeps the application target from appearing twice when the event is sent to it directly.
    if (first->kind != OpaqueEventTargetRef::Kind::application) {
        path.push_back(GetApplicationEventTarget());
    }
    return path;
}

// Holds the handlers gathered when the event is sent. Handlers installed during the dispatch do
// not join it.
struct Chain {
    EventTargetRef first;
    std::vector<EventHandlerRef> handlers;
};

} // namespace

// Lives on runFrom's stack and is valid only while its handler runs. index lets
// CallNextEventHandler resume after this handler.
struct OpaqueEventHandlerCallRef {
    Chain* chain;
    size_t index;
    bool calledNext;
};

namespace {

// Runs the handlers from start in order, skipping removed ones and those whose target died
// mid-dispatch. The standard handler runs only when every handler passed the event on, and only if
// the first target is still alive.
OSStatus runFrom(Chain& chain, size_t start, EventRef event) {
    for (size_t i = start; i < chain.handlers.size(); ++i) {
        EventHandlerRef h = chain.handlers[i];
        if (h->removed || !liveTarget(h->target)) {
            continue;
        }
        OpaqueEventHandlerCallRef call{&chain, i, false};
        OSStatus result = h->proc(&call, event, h->userData);
        // After CallNextEventHandler the rest of the chain has already run, so this handler's
        // result is returned, even eventNotHandledErr. Continuing here would run those handlers a
        // second time.
        if (call.calledNext || result != eventNotHandledErr) {
            return result;
        }
    }
    if (!liveTarget(chain.first)) {
        return eventNotHandledErr;
    }
    return toolbox::standardHandler(event, chain.first);
}

} // namespace

// ---- Targets ----

namespace toolbox {

void retainTarget(EventTargetRef target) {
    if (target != nullptr) {
        target->refs.fetch_add(1);
    }
}

// The target is deleted when its last reference goes, which can be after dropTarget while a
// dispatch still holds it.
void releaseTarget(EventTargetRef target) {
    if (target != nullptr && target->refs.fetch_sub(1) == 1) {
        delete target;
    }
}

EventTargetRef newTarget(OpaqueEventTargetRef::Kind kind, void* owner) {
    auto* t = new OpaqueEventTargetRef;
    t->kind = kind;
    t->owner = owner;
    return t;
}

void dropTarget(EventTargetRef target) {
    if (target == nullptr) {
        return;
    }
    // Marking the target dead makes pending dispatches skip its handlers, and makes
    // InstallEventHandler refuse it.
    target->dead = true;
    target->owner = nullptr;
    auto handlers = std::move(target->handlers);
    // A moved-from vector is only valid, not necessarily empty, so it is cleared explicitly.
    target->handlers.clear();
    for (EventHandlerRef h : handlers) {
        h->removed = true;
        liveHandlers().erase(h);
        releaseHandler(h);
    }
    // Drops the owner's reference last, after the handlers are detached.
    releaseTarget(target);
}

} // namespace toolbox

EventTargetRef GetApplicationEventTarget(void) {
    // Created on the first call and never released.
    static EventTargetRef application =
        toolbox::newTarget(OpaqueEventTargetRef::Kind::application, nullptr);
    return application;
}

EventTargetRef GetEventDispatcherTarget(void) {
    return GetApplicationEventTarget();
}

EventTargetRef GetWindowEventTarget(WindowRef inWindow) {
    return toolbox::liveWindow(inWindow) ? inWindow->target : nullptr;
}

EventTargetRef GetControlEventTarget(ControlRef inControl) {
    if (!toolbox::liveControl(inControl)) {
        return nullptr;
    }
    if (inControl->target == nullptr) {
        // Created on first request, which is why propagationPath may find container controls
        // without a target.
        inControl->target = toolbox::newTarget(OpaqueEventTargetRef::Kind::control, inControl);
    }
    return inControl->target;
}

// ---- Events ----

OSStatus CreateEvent(CFAllocatorRef, EventClass inClassID, EventKind kind, EventTime when,
                     EventAttributes flags, EventRef* outEvent) {
    if (outEvent == nullptr) {
        return paramErr;
    }
    auto* e = new OpaqueEventRef;
    e->eventClass = inClassID;
    e->kind = kind;
    // A time of 0 is replaced by the current time on the toolkit's clock.
    e->when = when == 0 ? GetCurrentEventTime() : when;
    e->attributes = flags;
    *outEvent = e;
    return noErr;
}

EventRef CopyEvent(EventRef inOther) {
    if (inOther == nullptr) {
        return nullptr;
    }
    auto* e = new OpaqueEventRef;
    e->eventClass = inOther->eventClass;
    e->kind = inOther->kind;
    e->when = inOther->when;
    e->attributes = inOther->attributes;
    // The copy starts with a count of 1 and retains every referenced value, so each event releases
    // only its own references.
    e->params = inOther->params;
    for (auto& p : e->params) {
        retainValue(p);
    }
    return e;
}

EventRef RetainEvent(EventRef inEvent) {
    if (inEvent != nullptr) {
        inEvent->refs.fetch_add(1);
    }
    return inEvent;
}

void ReleaseEvent(EventRef inEvent) {
    if (inEvent != nullptr && inEvent->refs.fetch_sub(1) == 1) {
        // Referenced values are released only with the last reference to the event.
        for (auto& p : inEvent->params) {
            releaseValue(p);
        }
        delete inEvent;
    }
}

EventClass GetEventClass(EventRef inEvent) {
    return inEvent != nullptr ? inEvent->eventClass : 0;
}

EventKind GetEventKind(EventRef inEvent) {
    return inEvent != nullptr ? inEvent->kind : 0;
}

EventTime GetEventTime(EventRef inEvent) {
    return inEvent != nullptr ? inEvent->when : 0;
}

OSStatus SetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inType,
                           ByteCount inSize, const void* inPtr) {
    if (inEvent == nullptr || (inPtr == nullptr && inSize > 0)) {
        return paramErr;
    }
    OpaqueEventRef::Param p{inName, inType, {}};
    if (inSize > 0) {
        const auto* bytes = static_cast<const UInt8*>(inPtr);
        p.bytes.assign(bytes, bytes + inSize);
    }
    // The new value is retained before the old one is released. Setting the same CF object again
    // therefore never drops its count to zero in between.
    retainValue(p);
    for (auto& existing : inEvent->params) {
        if (existing.name == inName) {
            releaseValue(existing);
            existing = std::move(p);
            return noErr;
        }
    }
    inEvent->params.push_back(std::move(p));
    return noErr;
}

OSStatus GetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inDesiredType,
                           EventParamType* outActualType, ByteCount inBufferSize,
                           ByteCount* outActualSize, void* outData) {
    if (inEvent == nullptr) {
        return paramErr;
    }
    for (const auto& p : inEvent->params) {
        if (p.name != inName) {
            continue;
        }
        // The type is checked only on the first parameter with the name, which is the only one
        // SetEventParameter keeps.
        if (inDesiredType != typeWildCard && inDesiredType != p.type) {
            return errAECoercionFail;
        }
        if (outActualType != nullptr) {
            *outActualType = p.type;
        }
        if (outActualSize != nullptr) {
            *outActualSize = static_cast<ByteCount>(p.bytes.size());
        }
        if (outData != nullptr) {
            // The actual type and size are already filled in when a too-small buffer gives
            // paramErr, so a caller can read the size and retry.
            if (inBufferSize < p.bytes.size()) {
                return paramErr;
            }
            if (!p.bytes.empty()) {
                std::memcpy(outData, p.bytes.data(), p.bytes.size());
            }
        }
        return noErr;
    }
    return eventParameterNotFoundErr;
}

// ---- Handlers ----

EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr userRoutine) {
    // A UPP is the procedure pointer itself; disposing of one does nothing.
    return userRoutine;
}

void DisposeEventHandlerUPP(EventHandlerUPP) {}

OSStatus InstallEventHandler(EventTargetRef inTarget, EventHandlerUPP inHandler,
                             ItemCount inNumTypes, const EventTypeSpec* inList, void* inUserData,
                             EventHandlerRef* outRef) {
    // Cleared first so that every failure leaves *outRef NULL.
    if (outRef != nullptr) {
        *outRef = nullptr;
    }
    if (!liveTarget(inTarget) || inHandler == nullptr || (inNumTypes > 0 && inList == nullptr)) {
        return paramErr;
    }
    auto* h = new OpaqueEventHandlerRef;
    h->target = inTarget;
    h->proc = inHandler;
    h->userData = inUserData;
    h->types.assign(inList, inList + inNumTypes);
    // Inserted at the front so that the handler installed last runs first.
    inTarget->handlers.insert(inTarget->handlers.begin(), h);
    liveHandlers().insert(h);
    if (outRef != nullptr) {
        *outRef = h;
    }
    return noErr;
}

OSStatus RemoveEventHandler(EventHandlerRef inHandlerRef) {
    // Erasing from the live set doubles as the validity check. A second removal, or one after the
    // target was dropped, gives paramErr.
    if (inHandlerRef == nullptr || liveHandlers().erase(inHandlerRef) == 0) {
        return paramErr;
    }
    inHandlerRef->removed = true;
    auto& list = inHandlerRef->target->handlers;
    list.erase(std::remove(list.begin(), list.end(), inHandlerRef), list.end());
    // Drops the reference held through the target's list. A dispatch in progress keeps the handler
    // alive through its own reference.
    releaseHandler(inHandlerRef);
    return noErr;
}

OSStatus CallNextEventHandler(EventHandlerCallRef inCallRef, EventRef inEvent) {
    if (inCallRef == nullptr || inEvent == nullptr) {
        return paramErr;
    }
    // Tells runFrom to end with this handler's result rather than continue after it.
    inCallRef->calledNext = true;
    return runFrom(*inCallRef->chain, inCallRef->index + 1, inEvent);
}

OSStatus SendEventToEventTarget(EventRef inEvent, EventTargetRef inTarget) {
    if (inEvent == nullptr || inTarget == nullptr) {
        return paramErr;
    }
    // An event sent to a dead target gives eventNotHandledErr without reaching the standard
    // handler.
    if (!liveTarget(inTarget)) {
        return eventNotHandledErr;
    }
    Chain chain{inTarget, {}};
    std::vector<EventTargetRef> path = propagationPath(inTarget);
    for (EventTargetRef t : path) {
        // Every target on the path and every chosen handler is retained for the whole dispatch. A
        // window or control disposed by a handler then stays in memory until the dispatch ends.
        toolbox::retainTarget(t);
        for (EventHandlerRef h : t->handlers) {
            if (wants(h, inEvent->eventClass, inEvent->kind)) {
                ++h->refs;
                chain.handlers.push_back(h);
            }
        }
    }
    // The event is also retained, so a handler that releases it cannot free it while later
    // handlers still use it.
    RetainEvent(inEvent);
    OSStatus result = runFrom(chain, 0, inEvent);
    ReleaseEvent(inEvent);
    for (EventHandlerRef h : chain.handlers) {
        releaseHandler(h);
    }
    for (EventTargetRef t : path) {
        toolbox::releaseTarget(t);
    }
    return result;
}
