/*
 * Wraps resource-file and resource calls so they run on the main thread. IsPreemptive is true on
 * any other thread. Run then hands the work to the platform's RunOnMainThread and otherwise calls
 * it directly. The void calls go through Run, while those with a result go through Routed with the
 * platform object. GetIndString reads a Pascal string through CUtilsMac without routing.
 */
#include "voskan/CMP.h"

#include <cstring>

#include "voskan/CUtilsMac.h"

CMP::~CMP() = default;

bool CMP::IsPreemptive() {
    return !GetVoskanPlatform().IsMainThread();
}

void CMP::Run(const std::function<void()>& work) {
    if (IsPreemptive())
        GetVoskanPlatform().RunOnMainThread(work);
    else
        work();
}

SInt16 CMP::FSpOpenResFile(const FSSpec& spec, SInt8 permission) {
    return Routed([&](VoskanPlatform& p) { return p.FSpOpenResFile(spec, permission); });
}

void CMP::CloseResFile(SInt16 refNum) {
    Run([&] { GetVoskanPlatform().CloseResFile(refNum); });
}

void CMP::UseResFile(SInt16 refNum) {
    Run([&] { GetVoskanPlatform().UseResFile(refNum); });
}

OSErr CMP::UpdateResFile(SInt16 refNum) {
    return Routed([&](VoskanPlatform& p) { return p.UpdateResFile(refNum); });
}

OSErr CMP::GetResource(ResType type, SInt16 id, std::vector<UInt8>* data) {
    return Routed([&](VoskanPlatform& p) { return p.GetResource(type, id, data); });
}

OSErr CMP::Get1Resource(ResType type, SInt16 id, std::vector<UInt8>* data) {
    return Routed([&](VoskanPlatform& p) { return p.Get1Resource(type, id, data); });
}

OSErr CMP::GetIndResource(ResType type, SInt16 index, std::vector<UInt8>* data) {
    return Routed([&](VoskanPlatform& p) { return p.GetIndResource(type, index, data); });
}

OSErr CMP::Get1IndResource(ResType type, SInt16 index, std::vector<UInt8>* data) {
    return Routed([&](VoskanPlatform& p) { return p.Get1IndResource(type, index, data); });
}

OSErr CMP::GetNamedResource(ResType type, ConstStr255Param name, std::vector<UInt8>* data) {
    return Routed([&](VoskanPlatform& p) { return p.GetNamedResource(type, name, data); });
}

OSErr CMP::AddResource(ResType type, SInt16 id, const std::vector<UInt8>& data) {
    return Routed([&](VoskanPlatform& p) { return p.AddResource(type, id, data); });
}

void CMP::GetIndString(Str255 theString, SInt16 strListID, SInt16 index) {
    Str255 found;
    CUtilsMac::GetPString(found, strListID, index);
    // The copy is the length byte plus the text, so a 5-character string copies 6 bytes. At most
    // 256 bytes are copied, which fits Str255.
    memcpy(theString, found, 1 + size_t(found[0]));
}
