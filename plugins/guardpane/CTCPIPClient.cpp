/*
 * Implements the client that connects once per exchange. The constructor keeps the address, builds
 * a BSD-socket endpoint through the connection manager and hands it to the record writer.
 * OpenConnection starts the exchange's deadline and opens the socket. Write buffers fields and
 * sends them as one SCAC record on flush, and Read loops on the socket until the requested bytes
 * arrive or the deadline passes. CloseConnection destroys the endpoint and creates a fresh one, so
 * a finished or failed exchange leaves the client ready to connect again.
 */
#include "CTCPIPClient.h"

#include <chrono>
#include <cstring>

#include "voskan/CBSDSock.h"
#include "voskan/CCommMgr.h"
#include "voskan/CTavrelCon.h"

namespace {

using Clock = std::chrono::steady_clock;

// Read returns this for every failure, including a timeout or a socket error. Write returns it
// only when there is no connection.
constexpr SInt16 kNotConnected = -1;

} // namespace

CTCPIPClient::CTCPIPClient(const char* address, UInt16 port, UInt32 timeToWait)
    : mPortNumber(port), mTimeToWait(timeToWait), mCommMgr(std::make_unique<CCommMgr>()),
      mTavrelCon(std::make_unique<CTavrelCon>()) {
    SetIPAddress(address);
    CreateEndpoint();
}

CTCPIPClient::~CTCPIPClient() {
    DestroyEndpoint();
}

void CTCPIPClient::SetIPAddress(const char* address) {
    // strnlen caps the copy at 255 bytes, which leaves room for the terminator. A null address
    // gives an empty string.
    size_t n = address ? strnlen(address, sizeof mIPAddress - 1) : 0;
    memcpy(mIPAddress, address ? address : "", n);
    mIPAddress[n] = '\0';
}

void CTCPIPClient::CreateEndpoint() {
    mClientConnection = static_cast<CBSDSock*>(mCommMgr->Create(kCommTypeBSDSock));
    if (mClientConnection)
        mClientConnection->SetTimeToWait(mTimeToWait);
    mTavrelCon->SetCommPtr(mClientConnection);
    mTavrelCon->ClearOutBfr();
}

void CTCPIPClient::DestroyEndpoint() {
    mTavrelCon->SetCommPtr(nullptr);
    mCommMgr->Destroy(mClientConnection);
    mClientConnection = nullptr;
    mConnected = false;
}

bool CTCPIPClient::OpenConnection() {
    if (mConnected)
        CloseConnection();
    // The deadline covers the connect and every Read of this exchange. With the default 7 seconds,
    // a Read that starts 3 seconds in has about 4 seconds left.
    mDeadline = Clock::now() + std::chrono::seconds(mTimeToWait);
    if (!mClientConnection)
        return false;
    if (mClientConnection->ConfigureTCP(mIPAddress, mPortNumber) == noErr &&
        mClientConnection->Open() == noErr) {
        mConnected = true;
        return true;
    }
    // A failed configure or open still replaces the endpoint, so the next attempt starts on a
    // fresh socket.
    CloseConnection();
    return false;
}

void CTCPIPClient::CloseConnection() {
    DestroyEndpoint();
    CreateEndpoint();
}

SInt16 CTCPIPClient::Write(const char* data, SInt32 n, bool flush) {
    if (!mConnected || !mClientConnection)
        return kNotConnected;
    OSErr status = mTavrelCon->WriteFld(data, n);
    if (flush)
        status = mTavrelCon->WriteMsg(CTavrelCon::kTypeSCAC);
    return status;
}

SInt16 CTCPIPClient::Read(char* buf, SInt32 n, SInt32* got) {
    *got = 0;
    if (!mConnected || !mClientConnection)
        return kNotConnected;
    // One deadline for the whole exchange, however many receives its replies take.
    OSErr status = noErr;
    while (*got < n && status == noErr) {
        // The time left is recomputed on each pass and becomes this receive's wait. Several short
        // segments therefore all share one budget instead of each getting the full wait.
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(mDeadline - Clock::now());
        if (left.count() <= 0) {
            status = kNotConnected;
            break;
        }
        mClientConnection->SetTimeToWait(0, static_cast<UInt32>(left.count()));
        SInt32 part = 0;
        status = mClientConnection->Read(buf + *got, n - *got, &part);
        *got += part;
    }
    // Restores the whole-seconds wait on both exits, so later calls do not inherit a shrunken
    // per-receive limit.
    mClientConnection->SetTimeToWait(mTimeToWait);
    return status == noErr ? 0 : kNotConnected;
}
