// The connection manager: creates comm endpoints by type, keeps them in a list and destroys
// them.
#pragma once

#include <memory>

#include "platform/cf/MacTypes.h"
#include "voskan/CDLList.h"

class CComm;

// Endpoint types Create knows.
enum : SInt16 {
    kCommTypeBSDSock = 3, // CBSDSock
};

class CCommMgr {
public:
    CCommMgr();
    CCommMgr(const CCommMgr&) = delete;
    CCommMgr& operator=(const CCommMgr&) = delete;
    // Destroys every endpoint.
    ~CCommMgr();

    SInt16 MaxConnections() const { return mMasterMaxSessions; }
    bool GetCloseDriver() const { return mCloseDriver; }
    void SetCloseDriver(bool close) { mCloseDriver = close; }
    // True while new sessions are allowed and the list holds at most MaxConnections endpoints
    // (so one more than that can exist).
    bool OkayToAllocate() const;
    // A new endpoint of the type, in this manager's list; null for an unknown type or when
    // OkayToAllocate() is false.
    CComm* Create(SInt16 type);
    // The endpoint's own Clone(), added to the list; null when OkayToAllocate() is false.
    CComm* Clone(CComm* endpoint);
    // Closes, unlists and deletes an endpoint of this manager; anything else is left alone.
    void Destroy(CComm* endpoint);
    // Stops all later creation and destroys every endpoint (or only the passive ones).
    void DestroyAll(bool passiveOnly);

    SInt16 Count() const { return mComLst->GetCount(); }

private:
    std::unique_ptr<CDLList> mComLst;
    SInt16 mMasterMaxSessions = 10;
    bool mAllowNewSessions = true;
    bool mCloseDriver = true;
};
