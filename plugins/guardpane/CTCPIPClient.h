// A small TCP client over the comm library: one connection manager, one BSD-socket endpoint and
// a record writer over it. Requests go out as "SCAC" records; replies come back as raw bytes.
// The client connects for each exchange and is disconnected between them.
#pragma once

#include <chrono>
#include <memory>

#include "platform/cf/MacTypes.h"

class CBSDSock;
class CCommMgr;
class CTavrelCon;

class CTCPIPClient {
public:
    static constexpr UInt32 kTimeToWait = 7; // seconds a reply may take

    // The client for a dotted-decimal IPv4 address (at most 255 characters are kept) and port;
    // each exchange (connection, request and the whole reply) must end within timeToWait
    // seconds.
    CTCPIPClient(const char* address, UInt16 port, UInt32 timeToWait = kTimeToWait);
    CTCPIPClient(const CTCPIPClient&) = delete;
    CTCPIPClient& operator=(const CTCPIPClient&) = delete;
    ~CTCPIPClient();

    // Connects to the address and port (closing an open connection first): true when connected.
    // The exchange's deadline starts here.
    bool OpenConnection();
    // Closes the connection and readies a fresh endpoint, so that the client can connect again.
    void CloseConnection();
    bool IsConnected() const { return mConnected; }

    // Appends data as one field of the request; with flush, sends the request as an "SCAC"
    // record. 0, the record writer's status, or -1 when not connected.
    SInt16 Write(const char* data, SInt32 n, bool flush);
    // Receives exactly n bytes, however many segments they come in: 0 when all arrived; -1 when
    // not connected, or when the peer closed or the exchange's deadline passed first (*got tells
    // how many bytes did arrive). Bytes the peer sends beyond them are left unread.
    SInt16 Read(char* buf, SInt32 n, SInt32* got);

    void SetIPAddress(const char* address);
    void SetPortNumber(UInt16 port) { mPortNumber = port; }
    const char* GetIPAddress() const { return mIPAddress; }
    UInt16 GetPortNumber() const { return mPortNumber; }

private:
    void CreateEndpoint();
    void DestroyEndpoint();

    bool mConnected = false;
    UInt16 mPortNumber;
    UInt32 mTimeToWait;
    std::chrono::steady_clock::time_point mDeadline; // of the current exchange
    std::unique_ptr<CCommMgr> mCommMgr;
    CBSDSock* mClientConnection = nullptr; // owned by the manager
    std::unique_ptr<CTavrelCon> mTavrelCon;
    char mIPAddress[256] = {};
};
