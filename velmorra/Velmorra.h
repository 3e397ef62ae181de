// One connection to a print server through the vendor's server interface, and the query objects
// (sessions) made on it.
#pragma once

#include "platform/cf/CFBase.h"
#include "platform/tolv/tolv10.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class AsyncTicket;
class ColrSession;
class Localization;
class ServerFeatures;
class ServerInfo;
class TintSmithSession;

class Velmorra {
public:
    Velmorra();
    // Not connected; `timeout` 0 or less leaves the interface's default.
    Velmorra(const char* serverName, int32_t timeout);
    // Cancels a pending connect, deletes the query objects, disconnects, then lets the interface
    // unload (it does so once no connection of the process is open).
    virtual ~Velmorra();
    Velmorra(const Velmorra&) = delete;
    Velmorra& operator=(const Velmorra&) = delete;

    void SetTargetServer(const char* name);
    // Keeps the time-out and, when connected, passes it on; the interface's status.
    TolvStatus SetServerTimeout(int32_t timeout);
    // Synchronous: true when connected. Asynchronous: true when the connect started; IsDone
    // follows it. A connection already held is closed first, and the query objects made on it are
    // deleted (get them again). `unused` is not used.
    bool ConnectToServer(bool async, bool unused = false);
    // True when no asynchronous connect is pending or the pending one ended (successfully or
    // not: IsConnected tells which). `percent` may be null.
    bool IsDone(float* percent);

    TolvHandle GetServerHandle() const;
    bool IsConnected() const { return mConnected; }
    // Status of the last failed connect (0 after a success).
    int16_t GetLastError() const { return mLastError; }
    const char* GetServerName() const { return mServerName.get(); }

    // Each is created once, only while connected, and owned by this object; null otherwise.
    ServerFeatures* GetFeaturesObject();
    ServerInfo* GetServerInfoObject();
    Localization* GetLocalizationObject();
    // The colour server's settings and colour-management sessions (not opened).
    TintSmithSession* GetTintSmithSession();
    ColrSession* GetColrSession();

    // Through the localisation object: arrays of strings it owns (null without a connection)
    // and the interface's status of a change.
    CFArrayRef GetLanguages();
    TolvStatus SetLanguage(const char* locale);
    CFArrayRef GetEncodings();
    TolvStatus SetEncoding(const char* encoding);

    // From any thread: cancels a pending ticket and ends every call waiting on the connection,
    // now and later, so that a panel can stop the calls made on its behalf. The object must not
    // be deleted while Cancel runs.
    void Cancel();
    bool IsCancelled() const { return mCancelled.load(); }

private:
    bool ConnectSync();
    bool ConnectAsync();
    void EndConnect(TolvStatus result);
    void ApplyTimeout();
    void DeleteQueryObjects();
    void Disconnect();
    void DestroyConnectTicket();
    void SetHandle(TolvHandle handle);

    std::unique_ptr<char[]> mServerName;
    mutable TolvHandle mHandle = nullptr; // written by the interface; read by Cancel atomically
    bool mConnected = false;
    int32_t mTimeout = 0;
    std::unique_ptr<ServerFeatures> mFeatures;
    std::unique_ptr<ServerInfo> mServerInfo;
    std::unique_ptr<Localization> mLocalization;
    std::unique_ptr<TintSmithSession> mTintSmith;
    std::unique_ptr<ColrSession> mColr;
    std::unique_ptr<AsyncTicket> mConnectTicket;
    int32_t mConnectState = -1;
    int16_t mLastError = 0;

    std::mutex mTicketLock; // guards mConnectTicket against Cancel
    std::atomic<bool> mCancelled{false};
    std::atomic<bool> mConnecting{false};
};
