/*
 * Base TCP endpoint whose listening and configuring methods only log "Subclass not implemented"
 * through VoskanDebugStr and return fixed results.
 */
#include "voskan/CTCP.h"

#include "voskan/VoskanPlatform.h"

CTCP::CTCP(CCommMgr* manager) : CComm(manager) {}

CTCP::~CTCP() = default;

OSErr CTCP::Configure(const char*, UInt16) {
    // Reports success although no address or port is stored.
    VoskanDebugStr("CTCP::Configure, Subclass not implemented.");
    return noErr;
}

bool CTCP::Passive() {
    VoskanDebugStr("CTCP::Passive, Subclass not implemented.");
    return false;
}

OSErr CTCP::Listen() {
    VoskanDebugStr("CTCP::Listen, Subclass not implemented.");
    // Both Listen and Accept fail here with kVoskanOpenErr.
    return kVoskanOpenErr;
}

OSErr CTCP::Accept(CComm*) {
    VoskanDebugStr("CTCP::Accept, Subclass not implemented.");
    return kVoskanOpenErr;
}

void CTCP::Reject() {
    VoskanDebugStr("CTCP::Reject, Subclass not implemented.");
}

OSErr CTCP::CreateListenPt() {
    VoskanDebugStr("CTCP::CreateListenPt, Subclass not implemented.");
    // Returns a plain -1 rather than one of the named error codes.
    return -1;
}

void CTCP::DestroyListenPt() {
    VoskanDebugStr("CTCP::DestroyListenPt, Subclass not implemented.");
}

const char* CTCP::Status() {
    return "CTCP::Status is stubbed at this time";
}
