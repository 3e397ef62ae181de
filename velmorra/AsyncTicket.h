// One non-blocking ticket of the server interface, owned by whoever started the operation.
#pragma once

#include "platform/tolv/tolv10.h"

#include <cstdint>

class SessionBasedClass;

class AsyncTicket {
public:
    // Allocates the interface's 8-byte ticket. `owner` (may be null) is told of completion.
    explicit AsyncTicket(SessionBasedClass* owner);
    virtual ~AsyncTicket(); // NB_destroy
    AsyncTicket(const AsyncTicket&) = delete;
    AsyncTicket& operator=(const AsyncTicket&) = delete;

    // Asks NB_checkTicket. Done at 100 percent (the operation's status becomes the last result)
    // and also when the check itself fails (its status becomes the last result); either way the
    // owner's AsyncCompletion(this) runs.
    bool IsDone(float* percent);
    // Waits in NB_block, then checks. A wait that ended early (cancelled, failed) leaves its
    // status as the last result. Returns the last result.
    TolvStatus BlockUntilDone();
    // Cancels the operation from any thread; BlockUntilDone then returns.
    void Cancel();

    NBTicket GetTicket() const { return mTicket; }
    int16_t GetLastResult() const { return mLastResult; }
    // The session no longer wants completion calls (it is going away).
    void Disown() { mOwner = nullptr; }

private:
    void Complete(TolvStatus result);

    NBTicket mTicket = nullptr;
    int16_t mLastResult = 0;
    SessionBasedClass* mOwner;
};
