// Guardpane's door for the print dialog: the factory, its reference-counted IUnknown instance,
// QueryInterface and the ten-operation table, whose context operations are TavrelOptionsEntry's.
#include "TavrelOptionsEntry.h"

#include "pdeutils/PDEIdentity.h"
#include "platform/cf/CFRef.h"

#include <cstdlib>

namespace {

// vtablePtr comes first so that a pointer to the instance serves as an IUnknown interface pointer.
// The table lives inside the same allocation.
struct TavrelFactoryInstance {
    IUnknownVTbl* vtablePtr;
    IUnknownVTbl vtable;
    CFUUIDRef factoryID;
    UInt32 refCount;
};

// Declared ahead because TavrelQueryInterface uses it before its definition.
ULONG TavrelAddRef(void* thisPointer);

// Counts references on a PDE interface made by CreateTavrelInterface. These are separate from the
// factory instance's count.
OSStatus TavrelRetain(PlugInIntf* intf) {
    if (intf != nullptr) {
        ++intf->refCount;
    }
    return noErr;
}

// The caller's pointer is cleared first. When the count drops from 1 to 0, both callocs from
// CreateTavrelInterface are freed; a count already at 0 frees nothing.
OSStatus TavrelRelease(PlugInIntf** intfPtr) {
    if (intfPtr == nullptr || *intfPtr == nullptr) {
        return noErr;
    }
    PlugInIntf* intf = *intfPtr;
    *intfPtr = nullptr;
    if (intf->refCount != 0 && --intf->refCount == 0) {
        std::free(intf->vtable);
        std::free(intf);
    }
    return noErr;
}

OSStatus TavrelGetAPIVersion(PlugInIntf* /*intf*/, PMPlugInAPIVersion* version) {
    if (version == nullptr) {
        return paramErr;
    }
    *version = PMPlugInAPIVersion{1, 0, 1, 0};
    return noErr;
}

// Each query for the PDE interface builds a fresh interface with a count of 1. If either
// allocation fails, both are freed; freeing null does nothing.
PlugInIntf* CreateTavrelInterface() {
    auto* intf = static_cast<PlugInIntf*>(std::calloc(1, sizeof(PlugInIntf)));
    auto* table = static_cast<PlugInIntfVTable*>(std::calloc(1, sizeof(PlugInIntfVTable)));
    if (intf == nullptr || table == nullptr) {
        std::free(intf);
        std::free(table);
        return nullptr;
    }
    *table = PlugInIntfVTable{
        TavrelRetain, TavrelRelease,        TavrelGetAPIVersion, TavrelPrologue, TavrelInitialize,
        TavrelSync,   TavrelGetSummaryText, TavrelOpen,          TavrelClose,    TavrelTerminate};
    intf->vtable = table;
    intf->refCount = 1;
    return intf;
}

// Asking for IUnknown returns this instance with its count raised. Asking for the PDE interface
// returns a new interface object and leaves the instance's count unchanged.
HRESULT TavrelQueryInterface(void* thisPointer, REFIID iid, LPVOID* ppv) {
    if (ppv == nullptr) {
        return E_INVALIDARG;
    }
    *ppv = nullptr;
    CFRef<CFUUIDRef> pdeID(
        CFUUIDCreateFromString(kCFAllocatorDefault, CFSTR(kPDEInterfaceIDString)));
    if (SameUUID(iid, kIUnknownUUID)) {
        TavrelAddRef(thisPointer);
        *ppv = thisPointer;
        return S_OK;
    }
    if (pdeID && SameUUID(iid, pdeID.get())) {
        *ppv = CreateTavrelInterface();
        return *ppv != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    return E_NOINTERFACE;
}

ULONG TavrelAddRef(void* thisPointer) {
    auto* instance = static_cast<TavrelFactoryInstance*>(thisPointer);
    return instance == nullptr ? 0 : ++instance->refCount;
}

// The last release undoes TavrelOptionsPluginFactory: it unregisters the instance, releases the
// factory ID it owns and frees the block. A count already at 0 is left alone.
ULONG TavrelReleaseInstance(void* thisPointer) {
    auto* instance = static_cast<TavrelFactoryInstance*>(thisPointer);
    if (instance == nullptr || instance->refCount == 0) {
        return 0;
    }
    ULONG count = --instance->refCount;
    if (count == 0) {
        CFPlugInRemoveInstanceForFactory(instance->factoryID);
        CFRelease(instance->factoryID);
        std::free(instance);
    }
    return count;
}

// The first factory the bundle lists for the PDE plug-in type; null when there is none.
CFUUIDRef CopyFactoryID(CFBundleRef bundle) {
    // Reads CFPlugInTypes[PDE type][0] from the bundle's Info.plist. The caller owns the UUID
    // returned.
    CFTypeRef types = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFPlugInTypes"));
    if (types == nullptr || CFGetTypeID(types) != CFDictionaryGetTypeID()) {
        return nullptr;
    }
    CFTypeRef factories =
        CFDictionaryGetValue(static_cast<CFDictionaryRef>(types), CFSTR(kPDEPlugInTypeIDString));
    if (factories == nullptr || CFGetTypeID(factories) != CFArrayGetTypeID() ||
        CFArrayGetCount(static_cast<CFArrayRef>(factories)) == 0) {
        return nullptr;
    }
    CFTypeRef first = CFArrayGetValueAtIndex(static_cast<CFArrayRef>(factories), 0);
    if (first == nullptr || CFGetTypeID(first) != CFStringGetTypeID()) {
        return nullptr;
    }
    return CFUUIDCreateFromString(kCFAllocatorDefault, static_cast<CFStringRef>(first));
}

bool IsPDEType(CFUUIDRef typeID) {
    CFRef<CFUUIDRef> pdeType(
        CFUUIDCreateFromString(kCFAllocatorDefault, CFSTR(kPDEPlugInTypeIDString)));
    return typeID != nullptr && pdeType && CFEqual(typeID, pdeType.get());
}

} // namespace

// Only the PDE plug-in type is served. The instance takes ownership of the factory ID and starts
// with a count of 1, and its registration is undone by TavrelReleaseInstance. The first vtable
// slot is left null.
PDE_EXPORT void* TavrelOptionsPluginFactory(CFAllocatorRef /*allocator*/, CFUUIDRef typeID) {
    CFBundleRef bundle = GetBundleRef();
    if (!IsPDEType(typeID) || bundle == nullptr) {
        return nullptr;
    }
    CFUUIDRef factoryID = CopyFactoryID(bundle);
    if (factoryID == nullptr) {
        return nullptr;
    }
    auto* instance =
        static_cast<TavrelFactoryInstance*>(std::calloc(1, sizeof(TavrelFactoryInstance)));
    if (instance == nullptr) {
        CFRelease(factoryID);
        return nullptr;
    }
    instance->vtable =
        IUnknownVTbl{nullptr, TavrelQueryInterface, TavrelAddRef, TavrelReleaseInstance};
    instance->vtablePtr = &instance->vtable;
    instance->factoryID = factoryID;
    instance->refCount = 1;
    CFPlugInAddInstanceForFactory(factoryID);
    return instance;
}
