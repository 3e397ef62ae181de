/*
 * Manages one server connection. ConnectToServer drops any earlier connection, then connects
 * either synchronously or through an AsyncTicket that IsDone polls until EndConnect records the
 * result. Query objects are created lazily from a live connection, and Disconnect deletes them
 * before the handle is dropped. mHandle is read and written atomically and mConnectTicket is
 * guarded by mTicketLock, so Cancel can run on another thread. Once mCancelled is set, no later
 * connect starts.
 */
#include "velmorra/Velmorra.h"

#include "velmorra/AsyncTicket.h"
#include "velmorra/ColrSession.h"
#include "velmorra/Localization.h"
#include "velmorra/ServerFeatures.h"
#include "velmorra/ServerInfo.h"
#include "velmorra/TintSmithSession.h"

#include <cstring>
#include <thread>

namespace {

// A null name gives null. Otherwise the result owns a copy that includes the terminator.
std::unique_ptr<char[]> CopyName(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    auto copy = std::make_unique<char[]>(std::strlen(name) + 1);
    std::memcpy(copy.get(), name, std::strlen(name) + 1);
    return copy;
}

} // namespace

Velmorra::Velmorra() = default;

Velmorra::Velmorra(const char* serverName, int32_t timeout)
    : mServerName(CopyName(serverName)), mTimeout(timeout) {}

Velmorra::~Velmorra() {
    // The pending ticket goes first, then the query objects and handle. The interface is unloaded
    // last.
    DestroyConnectTicket();
    Disconnect();
    mServerName.reset();
    tolvane_unload();
}

void Velmorra::SetTargetServer(const char* name) {
    mServerName = CopyName(name);
}

TolvStatus Velmorra::SetServerTimeout(int32_t timeout) {
    mTimeout = timeout;
    // Without a connection the value is only stored, and ApplyTimeout passes it on after the next
    // connect.
    return mConnected ? INIT_setTimeout(GetServerHandle(), timeout, 0) : kTolvNoErr;
}

bool Velmorra::ConnectToServer(bool async, bool) {
    DestroyConnectTicket();
    Disconnect();
    if (mServerName == nullptr) {
        return false;
    }
    // Marked before the cancel flag is read, so that a Cancel racing with this call either is
    // seen here or waits for the handle and cancels it.
    mConnecting = true;
    // After Cancel, no connect starts and false is returned. mConnecting is cleared whether or not
    // a connect ran.
    bool started = !mCancelled.load() && (async ? ConnectAsync() : ConnectSync());
    mConnecting = false;
    return started;
}

bool Velmorra::ConnectSync() {
    TolvStatus status = INIT_connect(mServerName.get(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                     -1, -1, 5, 1, 0, &mHandle, nullptr);
    mLastError = status;
    // The object counts as connected only if the call succeeded and the handle it stored is valid.
    // Only then is the time-out applied.
    if (status == 0 && INIT_handleIsValid(GetServerHandle(), 0) == 0) {
        mConnected = true;
        ApplyTimeout();
    }
    return mConnected;
}

bool Velmorra::ConnectAsync() {
    {
        std::lock_guard<std::mutex> lock(mTicketLock);
        // The ticket is created under the lock, so Cancel sees either no ticket or a complete one.
        mConnectTicket = std::make_unique<AsyncTicket>(nullptr);
    }
    TolvStatus status = INIT_connect(mServerName.get(), nullptr, nullptr, nullptr, nullptr, "trpc",
                                     -1, -1, 10, 1, 1, &mHandle, mConnectTicket->GetTicket());
    mLastError = status;
    // A failed start drops the ticket and leaves mConnectState at -1, so IsDone reports completion
    // at once.
    if (status != 0) {
        DestroyConnectTicket();
        return false;
    }
    // State 1 marks a pending connect for IsDone and DestroyConnectTicket.
    mConnectState = 1;
    return true;
}

bool Velmorra::IsDone(float* percent) {
    // With no connect pending, IsDone always reports done at 100 percent.
    if (mConnectState != 1 || mConnectTicket == nullptr) {
        if (percent != nullptr) {
            *percent = 100.0f;
        }
        return true;
    }
    if (!mConnectTicket->IsDone(percent)) {
        return false;
    }
    // EndConnect drops the finished ticket, so a later IsDone takes the first branch.
    EndConnect(mConnectTicket->GetLastResult());
    return true;
}

// A connect that ended with an error, or whose check failed, leaves the object not connected.
void Velmorra::EndConnect(TolvStatus result) {
    // The state is cleared before DestroyConnectTicket runs, so a ticket that has already finished
    // is freed without being cancelled.
    mConnectState = -1;
    mLastError = result;
    DestroyConnectTicket();
    if (result == 0 && INIT_handleIsValid(GetServerHandle(), 0) == 0) {
        mConnected = true;
        ApplyTimeout();
    }
}

void Velmorra::ApplyTimeout() {
    // A time-out of 0 or less leaves the interface's default in place.
    if (mTimeout > 0) {
        INIT_setTimeout(GetServerHandle(), mTimeout, 0);
    }
}

TolvHandle Velmorra::GetServerHandle() const {
    // atomic_ref lets Cancel read the handle from another thread while the interface writes it.
    return std::atomic_ref<TolvHandle>(mHandle).load();
}

void Velmorra::SetHandle(TolvHandle handle) {
    std::atomic_ref<TolvHandle>(mHandle).store(handle);
}

ServerFeatures* Velmorra::GetFeaturesObject() {
    // Created at most once per connection. Disconnect deletes it, so the next call after a
    // reconnect makes a new one.
    if (mFeatures == nullptr && mConnected) {
        mFeatures = std::make_unique<ServerFeatures>(this);
    }
    return mFeatures.get();
}

ServerInfo* Velmorra::GetServerInfoObject() {
    if (mServerInfo == nullptr && mConnected) {
        mServerInfo = std::make_unique<ServerInfo>(this);
        // Unlike the other query objects, the server-info object is opened as soon as it is made.
        mServerInfo->OpenSession();
    }
    return mServerInfo.get();
}

Localization* Velmorra::GetLocalizationObject() {
    if (mLocalization == nullptr && mConnected) {
        mLocalization = std::make_unique<Localization>(this);
    }
    return mLocalization.get();
}

TintSmithSession* Velmorra::GetTintSmithSession() {
    if (mTintSmith == nullptr && mConnected) {
        mTintSmith = std::make_unique<TintSmithSession>(this);
    }
    return mTintSmith.get();
}

ColrSession* Velmorra::GetColrSession() {
    if (mColr == nullptr && mConnected) {
        mColr = std::make_unique<ColrSession>(this);
    }
    return mColr.get();
}

CFArrayRef Velmorra::GetLanguages() {
    Localization* l = GetLocalizationObject();
    return l != nullptr ? l->GetLocaleList() : nullptr;
}

TolvStatus Velmorra::SetLanguage(const char* locale) {
    Localization* l = GetLocalizationObject();
    // Without a connection there is no localisation object, so the status is kTolvErrBadHandle.
    return l != nullptr ? l->SetLocaleAndEncoding(locale, nullptr) : kTolvErrBadHandle;
}

CFArrayRef Velmorra::GetEncodings() {
    Localization* l = GetLocalizationObject();
    return l != nullptr ? l->GetEncodingList() : nullptr;
}

TolvStatus Velmorra::SetEncoding(const char* encoding) {
    Localization* l = GetLocalizationObject();
    return l != nullptr ? l->SetLocaleAndEncoding(nullptr, encoding) : kTolvErrBadHandle;
}

void Velmorra::Cancel() {
    // The flag is set first, so a ConnectToServer that has not yet read it will not start a
    // connect.
    mCancelled = true;
    {
        std::lock_guard<std::mutex> lock(mTicketLock);
        if (mConnectTicket != nullptr) {
            mConnectTicket->Cancel();
        }
    }
    // The interface stores the handle before it waits; a connect just starting is waited for.
    for (;;) {
        // Once a handle exists, cancelling it ends the calls waiting on it, and Cancel is
        // finished.
        if (TolvHandle handle = GetServerHandle(); handle != nullptr) {
            INIT_cancel(handle, 0);
            return;
        }
        // No handle and no connect under way means there is nothing left to cancel.
        if (!mConnecting.load()) {
            return;
        }
        std::this_thread::yield();
    }
}

void Velmorra::DeleteQueryObjects() {
    // Every query object is freed before the handle it uses is disconnected.
    mColr.reset();
    mTintSmith.reset();
    mFeatures.reset();
    mServerInfo.reset();
    mLocalization.reset();
}

void Velmorra::Disconnect() {
    DeleteQueryObjects();
    // The interface is asked to disconnect only when there is a name and a handle. The handle is
    // cleared either way.
    if (mServerName != nullptr && GetServerHandle() != nullptr) {
        INIT_disconnectFromServer(GetServerHandle(), 0);
    }
    SetHandle(nullptr);
    mConnected = false;
}

void Velmorra::DestroyConnectTicket() {
    std::lock_guard<std::mutex> lock(mTicketLock);
    // Only a pending ticket is cancelled. A finished one is just freed.
    if (mConnectTicket != nullptr && mConnectState == 1) {
        mConnectTicket->Cancel();
    }
    mConnectState = -1;
    mConnectTicket.reset();
}
