/*
 * Defaults for the abstract comm endpoint. The constructor stores the owning manager. Each
 * optional operation writes a message through VoskanDebugStr and returns a fixed value: noErr for
 * configuration, false for Passive, kVoskanOpenErr for Listen and Accept, and -1 for
 * CreateListenPt.
 */
#include "voskan/CComm.h"

#include "voskan/VoskanPlatform.h"

CComm::CComm(CCommMgr* manager) : mCommMgrPtr(manager) {}

CComm::~CComm() = default;

void CComm::ReadDone() {
    VoskanDebugStr("CComm::ReadDone is stubbed at this time");
}

OSErr CComm::ConfigureTCP(const char*, UInt16) {
    VoskanDebugStr("CComm::ConfigureTCP(char*,short), Subclass not implemented.");
    return noErr;
}

OSErr CComm::ConfigureTCP(UInt16) {
    VoskanDebugStr("CComm::ConfigureTCP(short), Subclass not implemented.");
    return noErr;
}

OSErr CComm::ConfigureMsgPort(const char*) {
    VoskanDebugStr("CComm::Configure(char*), Subclass not implemented.");
    return noErr;
}

bool CComm::Passive() {
    VoskanDebugStr("CComm::Passive, Subclass not implemented.");
    // CCommMgr::DestroyAll(true) destroys only endpoints whose Passive is true, so it leaves
    // endpoints that keep this default.
    return false;
}

OSErr CComm::Listen() {
    VoskanDebugStr("CComm::Listen, Subclass not implemented.");
    return kVoskanOpenErr;
}

OSErr CComm::Accept(CComm*) {
    VoskanDebugStr("CComm::Accept, Subclass not implemented.");
    return kVoskanOpenErr;
}

void CComm::Reject() {
    VoskanDebugStr("CComm::Reject, Subclass not implemented.");
}

void CComm::Cancel() {
    VoskanDebugStr("CComm::Cancel, Subclass not implemented.");
}

OSErr CComm::CreateListenPt() {
    VoskanDebugStr("CComm::CreateListenPt, Subclass not implemented.");
    return -1;
}

void CComm::DestroyListenPt() {
    VoskanDebugStr("CComm::DestroyListenPt, Subclass not implemented.");
}

// The returned text is a string literal, so the caller must neither free nor modify it.
const char* CComm::Status() {
    return "CComm::Status is stubbed at this time";
}
