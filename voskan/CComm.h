// The abstract comm endpoint. Each endpoint is a list node, kept in the list of the connection
// manager that created it. Listen-side and configuration operations a subclass does not offer
// answer as stubs: they hand a message to the platform's debugger-message call and return the
// stub's value.
#pragma once

#include "platform/cf/MacTypes.h"
#include "voskan/CNode.h"
#include "voskan/VoskanErrors.h"

class CCommMgr;

class CComm : public CNode {
public:
    explicit CComm(CCommMgr* manager);
    ~CComm() override;

    // True while the endpoint is connected.
    virtual bool IsOpen() { return mConnected; }
    virtual bool Listening() { return mListening; }
    // A new endpoint of the same kind and manager, with default settings.
    virtual CComm* Clone() = 0;
    virtual OSErr Open() = 0;
    virtual void Close() = 0;
    // Receives at most max bytes into buf; *got = bytes received.
    virtual OSErr Read(char* buf, SInt32 max, SInt32* got) = 0;
    virtual void ReadDone();
    // Sends all n bytes of buf, or fails.
    virtual OSErr Write(const char* buf, SInt32 n) = 0;
    virtual OSErr ConfigureTCP(const char* address, UInt16 port);
    virtual OSErr ConfigureTCP(UInt16 port);
    virtual OSErr ConfigureMsgPort(const char* name);
    virtual bool Passive();
    virtual OSErr Listen();
    virtual OSErr Accept(CComm* other);
    virtual void Reject();
    virtual void Cancel();
    virtual OSErr CreateListenPt();
    virtual void DestroyListenPt();
    virtual const char* Status();

    CCommMgr* GetCommMgr() const { return mCommMgrPtr; }
    SInt16 GetType() const { return mType; }

protected:
    CCommMgr* mCommMgrPtr;
    SInt16 mType = 0;
    bool mListening = false;
    bool mConnected = false;
};
