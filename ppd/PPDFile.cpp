/*
 * Each constructor builds the FileMac location and then forces mValid to false, so valid() never
 * vouches for a PPD. The URL form falls back to an empty location and records fnfErr.
 */
#include "ppd/PPDFile.h"

PPDFile::PPDFile(int16_t vRefNum, int32_t dirID, const char* name) : FileMac(vRefNum, dirID, name) {
    mValid = false;
}

PPDFile::PPDFile(bool) : FileMac() {
    mValid = false;
}

PPDFile::PPDFile(const FSSpec& spec) : FileMac(spec) {
    mValid = false;
}

PPDFile::PPDFile(CFURLRef url) : FileMac() {
    FSRef ref;
    FSSpec spec{};
    if (url != nullptr && CFURLGetFSRef(url, &ref) &&
        FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr) == noErr) {
        mSpec = spec;
    } else {
        mSpec = FSSpec{};
        mLastError = fnfErr;
    }
    mValid = false;
}
