/*
 * Owns every endpoint it creates in an intrusive list. Create and Clone append to the list, and
 * Destroy closes, unlists and deletes an endpoint. DestroyAll stops further creation before
 * destroying.
 */
#include "voskan/CCommMgr.h"

#include "voskan/CBSDSock.h"

CCommMgr::CCommMgr() : mComLst(std::make_unique<CDLList>()) {}

CCommMgr::~CCommMgr() {
    // Every endpoint is closed here, so the list is already empty when it is destroyed.
    DestroyAll(false);
}

bool CCommMgr::OkayToAllocate() const {
    // The test is <=, so with the limit 10 a list of 10 still passes and an eleventh endpoint can
    // be made.
    return mAllowNewSessions && mComLst->GetCount() <= mMasterMaxSessions;
}

CComm* CCommMgr::Create(SInt16 type) {
    if (!OkayToAllocate() || type != kCommTypeBSDSock)
        return nullptr;
    CComm* endpoint = new CBSDSock(this);
    mComLst->Append(endpoint);
    return endpoint;
}

CComm* CCommMgr::Clone(CComm* endpoint) {
    if (!endpoint || !OkayToAllocate())
        return nullptr;
    CComm* copy = endpoint->Clone();
    if (copy)
        mComLst->Append(copy);
    return copy;
}

void CCommMgr::Destroy(CComm* endpoint) {
    // The membership check keeps a foreign or already-destroyed endpoint from being closed or
    // deleted here.
    if (!endpoint || !mComLst->Contains(endpoint))
        return;
    endpoint->Close();
    mComLst->Remove(endpoint);
    delete endpoint;
}

void CCommMgr::DestroyAll(bool passiveOnly) {
    // Nothing shown turns allocation back on, so no Create or Clone succeeds after this.
    mAllowNewSessions = false;
    CNode* node = mComLst->GetHead();
    while (node) {
        // The successor is read before Destroy deletes the node.
        CNode* next = node->GetNext();
        CComm* endpoint = static_cast<CComm*>(node);
        if (!passiveOnly || endpoint->Passive())
            Destroy(endpoint);
        node = next;
    }
}
