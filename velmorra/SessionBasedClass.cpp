/*
 * Holds the open flag, session handle, state and last error shared by the query objects, and
 * handles the ticket for asynchronous opens. StartOpenTicket issues the interface call with a new
 * ticket and records that ticket as pending. When the ticket completes, AsyncCompletion copies its
 * result and marks the session open. TicketGone clears the pending pointer when the ticket is
 * deleted. OpenAndWait builds a blocking open from these steps.
 */
#include "velmorra/SessionBasedClass.h"

#include "velmorra/AsyncTicket.h"
#include "velmorra/Velmorra.h"

SessionBasedClass::SessionBasedClass(Velmorra* owner) : mOwner(owner) {}

SessionBasedClass::~SessionBasedClass() {
    if (mPending != nullptr) {
        mPending->Disown();
    }
    mOpen = false;
}

bool SessionBasedClass::IsDone(float* percent, int32_t* error) {
    float p = 100.0f;
    // The call counts as done with 100 percent when the object is idle or has no pending ticket;
    // only otherwise is the ticket asked for its percent.
    bool done = mState == kStateIdle || mPending == nullptr ||
                mPending->IsDone(&p); // completion runs AsyncCompletion
    if (percent != nullptr) {
        *percent = p;
    }
    if (error != nullptr) {
        *error = done ? mLastError : 0;
    }
    return done;
}

void SessionBasedClass::AsyncCompletion(AsyncTicket* ticket) {
    if (ticket != nullptr) {
        mLastError = ticket->GetLastResult();
    }
    // Only an open that ended without error sets mOpen. A failed open stays closed, and a query's
    // completion just returns the state to idle.
    if (mState == kStateOpening && mLastError == 0) {
        mOpen = true;
    }
    mState = kStateIdle;
}

void SessionBasedClass::TicketGone(AsyncTicket* ticket) {
    if (mPending == ticket) {
        mPending = nullptr;
    }
}

TolvStatus SessionBasedClass::OpenAndWait(AsyncTicket* ticket) {
    if (ticket == nullptr) {
        return -1;
    }
    ticket->BlockUntilDone();
    TolvStatus result = ticket->GetLastResult();
    // The ticket is deleted here, which is why its result is read first.
    delete ticket;
    return result;
}

AsyncTicket* SessionBasedClass::StartOpenTicket(TolvStatus (*call)(void*, void*), void* context) {
    auto* ticket = new AsyncTicket(this);
    // The call runs before StartOpenTicket returns, so the context it points at (StartOpen's
    // parameter) is still alive.
    TolvStatus status = call(context, ticket->GetTicket());
    if (status != 0) {
        mLastError = status;
        // When the start fails, the ticket is disowned before it is deleted, and the state stays
        // as it was with the status as last error.
        ticket->Disown();
        delete ticket;
        return nullptr;
    }
    mLastError = 0;
    mState = kStateOpening;
    mPending = ticket;
    return ticket;
}

TolvHandle SessionBasedClass::Handle() const {
    return mOwner != nullptr ? mOwner->GetServerHandle() : nullptr;
}

// Closing a session that is not open does nothing and returns 0. After a close the session is
// marked closed and its handle cleared, whatever the status.
TolvStatus SessionBasedClass::CloseWith(TolvStatus (*close)(TolvSession, int32_t)) {
    if (!mOpen) {
        return 0;
    }
    TolvStatus status = close(mSession, 0);
    mOpen = false;
    mSession = nullptr;
    return status;
}
