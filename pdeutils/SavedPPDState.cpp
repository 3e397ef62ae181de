/*
 * Converts a settings store to and from its ticket form: saving flattens the store into a
 * CFDataStream and writes those bytes as the data root of an XML property list; reading parses the
 * list, checks that its root is data, and reads the store back from a stream over it.
 */
#include "pdeutils/SavedPPDState.h"

#include "pdeutils/CFDataStream.h"
#include "platform/cf/CFRef.h"
#include "ppd/Settings.h"

bool ReadSavedPPDState(CFDataRef saved, Settings& settings) {
    CFRef<CFPropertyListRef> list(
        CFPropertyListCreateWithData(nullptr, saved, kCFPropertyListImmutable, nullptr, nullptr));
    if (!list || CFGetTypeID(list.get()) != CFDataGetTypeID()) {
        return false;
    }
    CFDataStream stream(static_cast<CFDataRef>(list.get()));
    // The stream and the store must both be valid before Read runs.
    return stream.valid() && settings.Valid() && settings.Read(&stream, 0) == noErr;
}

CFDataRef CreateSavedPPDState(Settings& settings, OSStatus& status) {
    CFDataStream stream;
    if (!stream.valid()) {
        status = memFullErr;
        return nullptr;
    }
    OSErr err = settings.Save(&stream);
    if (err != noErr) {
        status = err;
        return nullptr;
    }
    CFDataRef xml = CFPropertyListCreateData(nullptr, stream.getCFData(),
                                             kCFPropertyListXMLFormat_v1_0, 0, nullptr);
    if (xml == nullptr) {
        status = memFullErr;
    }
    return xml;
}
