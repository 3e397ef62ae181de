// The TCP endpoint over BSD sockets (IPv4, client side).
//
// Every wait (connecting, receiving, sending) is bounded by the endpoint's time-out (30 seconds
// unless set) and done with poll, so any descriptor number works. Sending never raises SIGPIPE
// in the process: a peer that has gone away is a failed write.
#pragma once

#include "voskan/CTCP.h"

class CBSDSock : public CTCP {
public:
    explicit CBSDSock(CCommMgr* manager);
    // Closes the socket.
    ~CBSDSock() override;

    // The time-out of every later wait.
    void SetTimeToWait(UInt32 seconds, UInt32 microseconds = 0);

    // Takes a dotted-decimal IPv4 address (no host-name lookup) and a port. -50 when address is
    // null or not such an address, or port is 0; the endpoint then has no usable address and
    // Open fails until it is configured again.
    OSErr ConfigureTCP(const char* address, UInt16 port) override;
    // -50 for port 0.
    OSErr ConfigureTCP(UInt16 port) override;
    // A new endpoint of the same manager with default settings (address, port and time-out are
    // not copied).
    CComm* Clone() override;
    // Connects to the configured address and port: 0, or -1 on any failure (nothing is left
    // open then). Opening an open endpoint closes its connection first.
    OSErr Open() override;
    // Closes the connection; harmless when closed.
    void Close() override;
    // One receive of at most max bytes (waiting up to the time-out): 0 with *got > 0; -1 with
    // *got 0 when the endpoint is closed, the peer closed, the time-out passed or receiving
    // failed; -50 for a bad argument.
    OSErr Read(char* buf, SInt32 max, SInt32* got) override;
    // Sends all n bytes: 0, or -1 when the endpoint is closed, the peer is gone, the time-out
    // passed without progress or sending failed; -50 for a bad argument.
    OSErr Write(const char* buf, SInt32 n) override;

    // The socket descriptor, -1 while closed.
    int GetSocket() const { return mSocket; }

private:
    // Waits until the socket is ready for events or the time-out passes; true when ready.
    bool WaitFor(short events);

    int mSocket = -1;
    UInt32 mWaitSeconds = 30;
    UInt32 mWaitMicroseconds = 0;
};
