// Resource Manager without resource forks.
#include "platform/hitoolbox/Resources.h"
#include "platform/hitoolbox/Menus.h"
#include "platform/hitoolbox/ResourceChain.h"

#include <atomic>

namespace {

// Kept per thread, so ResError reports only the calling thread's last call.
thread_local OSErr tResError = noErr;
// Shared by all threads; changed only by UseResFile and resourceMapClosed.
std::atomic<SInt16> gCurrentResFile{kApplicationResFile};
std::atomic<UInt32> gNextID{0};

constexpr ResType kMenuType = 0x4D454E55; // 'MENU'
constexpr SInt32 kFirstID = 128;
constexpr SInt32 kIDCount = 32767 - kFirstID + 1;

SInt16 nextID() {
    // Maps the counter into 128..32767: value n gives 128 + n % 32640, so n = 32640 yields 128
    // again.
    return static_cast<SInt16>(kFirstID + static_cast<SInt32>(gNextID.fetch_add(1) % kIDCount));
}

// The built-in files and the open bundle maps.
bool isOpenFile(SInt16 refNum) {
    return refNum == kSystemResFile || refNum == kApplicationResFile || resourceMapIsOpen(refNum);
}

} // namespace

OSErr ResError(void) {
    return tResError;
}

SInt16 FSpOpenResFile(const FSSpec* spec, SInt8) {
    FInfo info;
    OSErr err = FSpGetFInfo(spec, &info);
    // Even a file that exists cannot be opened, so success still reports resFNotFound; only a
    // failed lookup passes its own error through.
    tResError = (err == noErr) ? static_cast<OSErr>(resFNotFound) : err;
    return kResFileNotOpened;
}

void CloseResFile(SInt16 refNum) {
    // Only the two built-in files exist and neither is ever closed.
    tResError = (refNum == kSystemResFile || refNum == kApplicationResFile)
                    ? static_cast<OSErr>(noErr)
                    : static_cast<OSErr>(resFNotFound);
}

SInt16 CurResFile(void) {
    tResError = noErr;
    return gCurrentResFile.load();
}

void UseResFile(SInt16 refNum) {
    if (isOpenFile(refNum)) {
        gCurrentResFile.store(refNum);
        tResError = noErr;
    } else {
        tResError = resFNotFound;
    }
}

void AddResource(Handle, ResType, SInt16, ConstStr255Param) {
    tResError = addResFailed;
}

void RemoveResource(Handle) {
    tResError = rmvResFailed;
}

void UpdateResFile(SInt16 refNum) {
    tResError = isOpenFile(refNum) ? static_cast<OSErr>(noErr) : static_cast<OSErr>(resFNotFound);
}

void resourceMapClosed(SInt16 refNum) {
    SInt16 expected = refNum;
    // The exchange happens only when the closed map is still current, so closing any other map
    // leaves the current file alone.
    gCurrentResFile.compare_exchange_strong(expected, kApplicationResFile);
}

SInt16 UniqueID(ResType theType) {
    tResError = noErr;
    // At most one full cycle of 32640 ids is tried. Types other than 'MENU' take the first id they
    // are given.
    for (SInt32 tries = 0; tries < kIDCount; ++tries) {
        SInt16 id = nextID();
        if (theType != kMenuType || GetMenuHandle(id) == nullptr) {
            return id;
        }
    }
    tResError = memFullErr; // every menu id is taken
    return 0;
}

void setResError(OSErr err) {
    tResError = err;
}
