// A TCP comm endpoint: an IPv4 address and port, both kept in network byte order.
// Its one kind is CBSDSock. The Open Transport endpoint (COTSockSync) is not built: the
// connection manager never creates one, so it would be code that nothing runs.
#pragma once

#include "voskan/CComm.h"

class CTCP : public CComm {
public:
    explicit CTCP(CCommMgr* manager);
    ~CTCP() override;

    UInt32 GetIPAddress() const { return mIPAddress; }
    UInt16 GetIPPort() const { return mIPPort; }
    void SetIPAddress(UInt32 address) { mIPAddress = address; }
    void SetIPPort(UInt16 port) { mIPPort = port; }
    void Configure(UInt32 address, UInt16 port) {
        mIPAddress = address;
        mIPPort = port;
    }
    virtual OSErr Configure(const char* address, UInt16 port);

    bool Passive() override;
    OSErr Listen() override;
    OSErr Accept(CComm* other) override;
    void Reject() override;
    OSErr CreateListenPt() override;
    void DestroyListenPt() override;
    const char* Status() override;

protected:
    UInt32 mIPAddress = 0;
    UInt16 mIPPort = 0;
};
