/*
 * Wraps one non-blocking server ticket. The constructor allocates and zeroes the 8-byte ticket,
 * IsDone polls it and BlockUntilDone waits on it. Both pass the final status to Complete, which
 * stores it and notifies the owning session. The destructor tells the owner first, then destroys
 * the ticket.
 */
#include "velmorra/AsyncTicket.h"

#include "velmorra/SessionBasedClass.h"

#include <cstring>

AsyncTicket::AsyncTicket(SessionBasedClass* owner) : mOwner(owner) {
    mTicket = tolvane_malloc(8);
    if (mTicket != nullptr) {
        std::memset(mTicket, 0, 8);
    }
}

AsyncTicket::~AsyncTicket() {
    if (mOwner != nullptr) {
        mOwner->TicketGone(this);
    }
    if (mTicket != nullptr) {
        NB_destroy(mTicket);
    }
}

bool AsyncTicket::IsDone(float* percent) {
    float p = 0;
    int32_t info = 0;
    TolvStatus result = 0;
    TolvStatus status = NB_checkTicket(mTicket, &p, &info, &result);
    if (percent != nullptr) {
        *percent = status == 0 ? p : 0;
    }
    // A failed check completes with its own status even at 0 percent. A successful check completes
    // only at 100 percent, with the operation's result.
    if (status != 0 || p >= 100) {
        Complete(status != 0 ? status : result);
        return true;
    }
    return false;
}

TolvStatus AsyncTicket::BlockUntilDone() {
    TolvStatus status = NB_block(mTicket);
    if (status != 0) {
        Complete(status);
        return mLastResult;
    }
    float percent = 0;
    if (!IsDone(&percent)) {
        // IsDone has not called Complete here, so this is the only place the cancelled status is
        // recorded.
        Complete(kTolvErrCancelled); // NB_block returned but the ticket is not done
    }
    return mLastResult;
}

void AsyncTicket::Cancel() {
    NB_cancel(mTicket);
}

void AsyncTicket::Complete(TolvStatus result) {
    mLastResult = result;
    if (mOwner != nullptr) {
        mOwner->AsyncCompletion(this);
    }
}
