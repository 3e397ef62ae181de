// Resource Manager without resource forks.
#include "platform/hitoolbox/Resources.h"

#include "platform/hitoolbox/ResourceChain.h"

#include <atomic>

namespace {

thread_local OSErr tResError = noErr;
std::atomic<SInt16> gCurrentResFile{kApplicationResFile};

} // namespace

OSErr ResError(void) {
    return tResError;
}

SInt16 FSpOpenResFile(const FSSpec* spec, SInt8) {
    FInfo info;
    OSErr err = FSpGetFInfo(spec, &info);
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
    if (refNum == kSystemResFile || refNum == kApplicationResFile || _ResourceMapIsOpen(refNum)) {
        gCurrentResFile.store(refNum);
        tResError = noErr;
    } else {
        tResError = resFNotFound;
    }
}

void _ResourceMapClosed(SInt16 refNum) {
    SInt16 expected = refNum;
    gCurrentResFile.compare_exchange_strong(expected, kApplicationResFile);
}
