// The door through which the print dialog reaches a panel plug-in: the factory and its
// reference-counted IUnknown instance, QueryInterface, and the ten PDE operations, which hand the
// context operations to the panel object (PDEPanel).
#include "plugins/common/PDEInterface.h"

#include "pdeutils/PDEBundle.h"
#include "pdeutils/PDEIdentity.h"
#include "plugins/common/PDEPanel.h"
#include "plugins/common/PDEPluginIdentity.h"

#include <cstdlib>

namespace {

// The factory's instance: a pointer to its own interface table, which is stored in the instance
// itself, then the factory identifier (owned) and the count.
struct PDEFactoryInstance {
    // vtablePtr comes first because an IUnknown pointer is a pointer to a table pointer. It points
    // at the vtable field just below, so the instance carries its own table.
    IUnknownVTbl* vtablePtr;
    IUnknownVTbl vtable;
    // Created by PDEPluginFactory and released by the last PDERelease, after the factory
    // registration is removed.
    CFUUIDRef factoryID;
    UInt32 refCount;
};

// One interface-builder file reference per process (per bundle): opened by the first Retain of
// a PDE interface, disposed of by its last Release.
IBNibRef gPluginNIB = nullptr;

// The PDE context handed to the dialog is the PDEPanel pointer itself. It is set by PDEPrologue
// and deleted by PDETerminate.
PDEPanel* PanelOf(PMPDEContext context) {
    return reinterpret_cast<PDEPanel*>(context);
}

// ---- IUnknown ----

HRESULT PDEQueryInterface(void* thisPointer, REFIID iid, LPVOID* ppv);
ULONG PDEAddRef(void* thisPointer);
ULONG PDERelease(void* thisPointer);

// ---- The ten PDE operations ----

OSStatus PDERetain(PlugInIntf* intf) {
    // Every Retain raises the interface's own count. The NIB, however, is opened only while
    // gPluginNIB is null, and a failed open resets it to null so a later Retain tries again.
    if (intf != nullptr) {
        ++intf->refCount;
    }
    if (gPluginNIB != nullptr) {
        return noErr;
    }
    CFStringRef name = CreateNIBFileName();
    if (name == nullptr) {
        return memFullErr;
    }
    OSStatus status = CreateNibReferenceWithCFBundle(MyGetBundle(GetBundleID()), name, &gPluginNIB);
    if (status != noErr) {
        gPluginNIB = nullptr;
    }
    CFRelease(name);
    return status;
}

// The caller's pointer is cleared before anything else, so a second release through the same
// variable does nothing. An object whose count is already zero is not freed again.
OSStatus PDEReleaseInterface(PlugInIntf** intfPtr) {
    if (intfPtr == nullptr || *intfPtr == nullptr) {
        return noErr;
    }
    PlugInIntf* intf = *intfPtr;
    *intfPtr = nullptr;
    if (intf->refCount == 0) {
        return noErr;
    }
    // At zero, the shared NIB reference is disposed of. The table and the object, both from calloc
    // in CreatePlugInInterface, are then freed.
    if (--intf->refCount == 0) {
        if (gPluginNIB != nullptr) {
            DisposeNibReference(gPluginNIB);
            gPluginNIB = nullptr;
        }
        std::free(intf->vtable);
        std::free(intf);
    }
    return noErr;
}

OSStatus PDEGetAPIVersion(PlugInIntf* /*intf*/, PMPlugInAPIVersion* version) {
    if (version == nullptr) {
        return paramErr;
    }
    // Build and base versions are both reported as 1.0.
    version->buildVersionMajor = 1;
    version->buildVersionMinor = 0;
    version->baseVersionMajor = 1;
    version->baseVersionMinor = 0;
    return noErr;
}

OSStatus PDEPrologue(PMPDEContext* context, OSType* creator, CFStringRef* kind, CFStringRef* title,
                     UInt32* maxWidth, UInt32* maxHeight) {
    if (context == nullptr || creator == nullptr || kind == nullptr || title == nullptr ||
        maxWidth == nullptr || maxHeight == nullptr) {
        return paramErr;
    }
    *context = nullptr;
    // On failure the panel is deleted and *context stays null. On success the context holds the
    // panel until PDETerminate. *kind is a new copy of the bundle ID.
    PDEPanel* panel = CreatePDEPanel();
    if (panel == nullptr || !panel->Valid()) {
        delete panel;
        return kPMInvalidPDEContext;
    }
    *context = reinterpret_cast<PMPDEContext>(panel);
    panel->PaneSize(*maxWidth, *maxHeight);
    *title = panel->GetTitle();
    *kind = CFStringCreateCopy(kCFAllocatorDefault, GetBundleID());
    UInt32 code = 0;
    GetCreatorID(code);
    *creator = code;
    return noErr;
}

OSStatus PDEInitialize(PMPDEContext context, PMPDEFlags* flags, PMPDERef ref,
                       ControlRef parentUserPane, PMPrintSession session) {
    if (context == nullptr) {
        return kPMInvalidPDEContext;
    }
    return PanelOf(context)->Initialize(flags, ref, parentUserPane, session);
}

OSStatus PDESync(PMPDEContext context, PMPrintSession session, Boolean reinitialize) {
    if (context == nullptr) {
        return kPMInvalidPDEContext;
    }
    return PanelOf(context)->Sync(session, reinitialize != 0);
}

OSStatus PDEGetSummaryText(PMPDEContext context, CFArrayRef* titles, CFArrayRef* values) {
    if (context == nullptr) {
        return kPMInvalidPDEContext;
    }
    return PanelOf(context)->GetSummaryText(titles, values);
}

OSStatus PDEOpen(PMPDEContext context) {
    if (context == nullptr) {
        return kPMInvalidPDEContext;
    }
    PDEPanel* panel = PanelOf(context);
    // The dialog window is moved before the panel opens, and only for plug-ins whose identity asks
    // for it.
    if (gPDEPluginIdentity.movesDialogWindow) {
        MoveDialogWindowUp(panel->GetParentUserPane());
    }
    return panel->Open();
}

OSStatus PDEClose(PMPDEContext context) {
    if (context == nullptr) {
        return kPMInvalidPDEContext;
    }
    return PanelOf(context)->Close();
}

OSStatus PDETerminate(PMPDEContext context, OSStatus /*status*/) {
    if (context == nullptr) {
        return kPMInvalidPDEContext;
    }
    // After this the context no longer refers to a panel, and any further call with it reaches
    // freed memory.
    delete PanelOf(context);
    return noErr;
}

// A new PDE interface object with its own count of 1; null when out of memory.
PlugInIntf* CreatePlugInInterface() {
    // Both blocks are allocated before either is checked, so one failing frees the other; free of
    // null does nothing.
    auto* intf = static_cast<PlugInIntf*>(std::calloc(1, sizeof(PlugInIntf)));
    auto* table = static_cast<PlugInIntfVTable*>(std::calloc(1, sizeof(PlugInIntfVTable)));
    if (intf == nullptr || table == nullptr) {
        std::free(intf);
        std::free(table);
        return nullptr;
    }
    table->Retain = PDERetain;
    table->Release = PDEReleaseInterface;
    table->GetAPIVersion = PDEGetAPIVersion;
    table->Prologue = PDEPrologue;
    table->Initialize = PDEInitialize;
    table->Sync = PDESync;
    table->GetSummaryText = PDEGetSummaryText;
    table->Open = PDEOpen;
    table->Close = PDEClose;
    table->Terminate = PDETerminate;
    intf->vtable = table;
    // The new object starts with one reference owned by the caller of QueryInterface. PDERetain
    // and PDEReleaseInterface adjust it from there.
    intf->refCount = 1;
    return intf;
}

HRESULT PDEQueryInterface(void* thisPointer, REFIID iid, LPVOID* ppv) {
    if (ppv == nullptr) {
        return E_INVALIDARG;
    }
    *ppv = nullptr;
    // The PDE interface ID is parsed anew on each query and released before returning, including
    // when no interface matches.
    CFUUIDRef pdeID = CFUUIDCreateFromString(kCFAllocatorDefault, CFSTR(kPDEInterfaceIDString));
    HRESULT result = E_NOINTERFACE;
    // IUnknown returns this same factory instance with its count raised. The PDE interface ID
    // instead returns a new PlugInIntf on every query, owned by the caller, and leaves this
    // instance's count unchanged.
    if (SameUUID(iid, kIUnknownUUID)) {
        PDEAddRef(thisPointer);
        *ppv = thisPointer;
        result = S_OK;
    } else if (pdeID != nullptr && SameUUID(iid, pdeID)) {
        *ppv = CreatePlugInInterface();
        result = *ppv != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    if (pdeID != nullptr) {
        CFRelease(pdeID);
    }
    return result;
}

ULONG PDEAddRef(void* thisPointer) {
    auto* instance = static_cast<PDEFactoryInstance*>(thisPointer);
    if (instance == nullptr) {
        return 0;
    }
    return ++instance->refCount;
}

ULONG PDERelease(void* thisPointer) {
    auto* instance = static_cast<PDEFactoryInstance*>(thisPointer);
    if (instance == nullptr || instance->refCount == 0) {
        return 0;
    }
    // At zero, the instance's factory registration is removed and its ID released before the
    // instance is freed. MyFreeBundle is then called with the same bundle ID that PDEPluginFactory
    // used.
    ULONG count = --instance->refCount;
    if (count == 0) {
        if (instance->factoryID != nullptr) {
            CFPlugInRemoveInstanceForFactory(instance->factoryID);
            CFRelease(instance->factoryID);
        }
        std::free(instance);
        MyFreeBundle(GetBundleID());
    }
    return count;
}

} // namespace

void MoveDialogWindowUp(ControlRef parentUserPane) {
    if (parentUserPane == nullptr) {
        return;
    }
    WindowRef window = GetControlOwner(parentUserPane);
    if (window == nullptr) {
        return;
    }
    WindowRef parent = nullptr;
    // Success of GetSheetWindowParent marks the window as a sheet.
    if (GetSheetWindowParent(window, &parent) == noErr) {
        return; // a sheet stays where its parent put it
    }
    Rect bounds;
    if (GetWindowBounds(window, kWindowContentRgn, &bounds) != noErr) {
        return;
    }
    // The move starts one pixel up and then steps by 4. For example, a top of 75 gives moves to
    // 74, 70, 66 and 62, then stops; a top of 61 or less moves nothing.
    for (int top = bounds.top - 1; top > 60; top -= 4) {
        MoveWindow(window, bounds.left, SInt16(top), false);
    }
}

void* PDEPluginFactory(CFAllocatorRef /*allocator*/, CFUUIDRef typeID) {
    if (typeID == nullptr) {
        return nullptr;
    }
    CFBundleRef bundle = MyGetBundle(GetBundleID());
    if (bundle == nullptr) {
        return nullptr;
    }
    // The first factory the bundle lists for the requested type.
    CFTypeRef types = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFPlugInTypes"));
    // CFPlugInTypes must be a dictionary from type UUID strings to arrays of factory UUID strings.
    // Any other shape, or a first entry that is not a string, gives null.
    if (types == nullptr || CFGetTypeID(types) != CFDictionaryGetTypeID()) {
        return nullptr;
    }
    CFStringRef typeString = CFUUIDCreateString(kCFAllocatorDefault, typeID);
    if (typeString == nullptr) {
        return nullptr;
    }
    CFUUIDRef factoryID = nullptr;
    CFTypeRef factories = CFDictionaryGetValue(static_cast<CFDictionaryRef>(types), typeString);
    // The key string is needed only for the lookup and is released straight after it; the value it
    // found belongs to the bundle's dictionary.
    CFRelease(typeString);
    if (factories != nullptr && CFGetTypeID(factories) == CFArrayGetTypeID() &&
        CFArrayGetCount(static_cast<CFArrayRef>(factories)) > 0) {
        CFTypeRef first = CFArrayGetValueAtIndex(static_cast<CFArrayRef>(factories), 0);
        if (first != nullptr && CFGetTypeID(first) == CFStringGetTypeID()) {
            factoryID =
                CFUUIDCreateFromString(kCFAllocatorDefault, static_cast<CFStringRef>(first));
        }
    }
    if (factoryID == nullptr) {
        return nullptr;
    }

    // calloc leaves every field zero before they are set. If it fails, the factory ID already
    // created is released.
    auto* instance = static_cast<PDEFactoryInstance*>(std::calloc(1, sizeof(PDEFactoryInstance)));
    if (instance == nullptr) {
        CFRelease(factoryID);
        return nullptr;
    }
    instance->vtable._reserved = nullptr;
    instance->vtable.QueryInterface = PDEQueryInterface;
    instance->vtable.AddRef = PDEAddRef;
    instance->vtable.Release = PDERelease;
    instance->vtablePtr = &instance->vtable;
    instance->factoryID = factoryID;
    instance->refCount = 1;
    // Registering the instance tells CFPlugIn the factory is in use until the last PDERelease
    // removes the registration.
    CFPlugInAddInstanceForFactory(factoryID);
    return instance;
}
