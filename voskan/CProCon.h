// The base of protocol connections: a protocol spoken over a comm endpoint, which the
// connection borrows and never frees.
#pragma once

#include "platform/cf/MacTypes.h"

class CComm;

class CProCon {
public:
    CProCon() = default;
    explicit CProCon(CComm* comm) : mCommPtr(comm) {}
    CProCon(const CProCon&) = delete;
    CProCon& operator=(const CProCon&) = delete;
    virtual ~CProCon();

    virtual void HandleMsgs();

    CComm* GetCommPtr() const { return mCommPtr; }
    void SetCommPtr(CComm* comm) { mCommPtr = comm; }
    SInt16 Type() const { return mType; }

protected:
    CComm* mCommPtr = nullptr;
    SInt16 mType = 0;
    bool mAbort = false;
};
