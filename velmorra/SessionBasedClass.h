// The life cycle shared by the client's query objects: each is one session of the server
// interface, opened synchronously or through a non-blocking ticket.
#pragma once

#include "platform/tolv/tolv10.h"

#include <cstdint>

class AsyncTicket;
class Velmorra;

class SessionBasedClass {
public:
    enum : int32_t { kStateIdle = -1, kStateOpening = 2, kStateQuerying = 3 };

    explicit SessionBasedClass(Velmorra* owner);
    virtual ~SessionBasedClass();
    SessionBasedClass(const SessionBasedClass&) = delete;
    SessionBasedClass& operator=(const SessionBasedClass&) = delete;

    virtual TolvStatus OpenSession() = 0;
    // A new ticket the caller owns and deletes; null when nothing was started.
    virtual AsyncTicket* OpenSessionAsync() = 0;
    virtual TolvStatus CloseSession() = 0;
    // Idle: 100 percent and the last error, true. Otherwise follows the session's pending ticket:
    // true once it completed (or its check failed, whose status becomes the error). Either
    // out-parameter may be null.
    virtual bool IsDone(float* percent, int32_t* error);
    // Back to idle; an open that completed without error marks the session open.
    virtual void AsyncCompletion(AsyncTicket* ticket);

    bool IsOpen() const { return mOpen; }
    int16_t GetLastError() const { return mLastError; }
    int32_t GetState() const { return mState; }
    Velmorra* GetOwner() const { return mOwner; }

    // Called by a ticket that is being deleted.
    void TicketGone(AsyncTicket* ticket);

protected:
    // Opens synchronously through a ticket from OpenSessionAsync: -1 without a ticket, else
    // waits for it, deletes it and returns its result.
    TolvStatus OpenAndWait(AsyncTicket* ticket);
    // Starts an open: `open(ticket)` calls the interface. The ticket, or null (with the status as
    // last error) when the call failed.
    template <typename OpenCall> AsyncTicket* StartOpen(OpenCall open);
    AsyncTicket* StartOpenTicket(TolvStatus (*call)(void*, void*), void* context);
    TolvHandle Handle() const;
    // Closes an open session with `close` (ATTR_closeSession, ...).
    TolvStatus CloseWith(TolvStatus (*close)(TolvSession, int32_t));

    Velmorra* mOwner;
    TolvSession mSession = nullptr;
    int16_t mLastError = 0;
    bool mOpen = false;
    int32_t mState = kStateIdle;
    AsyncTicket* mPending = nullptr; // the ticket of the open under way (borrowed)
};

template <typename OpenCall> AsyncTicket* SessionBasedClass::StartOpen(OpenCall open) {
    return StartOpenTicket(
        [](void* ctx, void* ticket) { return (*static_cast<OpenCall*>(ctx))(ticket); }, &open);
}
