/*
 * Wraps one file location as an FSSpec, together with references to its open data fork and
 * resource fork. The file calls record their platform result in mLastError. A location counts as
 * named when its Pascal name has a nonzero length byte, and calls that need a file refuse unnamed
 * ones. The destructor closes an open data fork but not the resource fork. Use makes the open
 * resource file current and remembers the previous one for Restore.
 */
#include "ppd/FileMac.h"

#include <cstring>

namespace {

bool IsNamed(const FSSpec& spec) {
    return spec.name[0] != 0;
}

} // namespace

FileMac::FileMac() = default;

FileMac::FileMac(int16_t vRefNum, int32_t dirID, const char* name) {
    mSpec.vRefNum = vRefNum;
    mSpec.parID = dirID;
    const size_t length = name != nullptr ? std::strlen(name) : 0;
    // A null or empty name leaves an unnamed, invalid location; over 255 bytes is refused because
    // the Pascal length byte cannot hold it.
    if (length == 0)
        return;
    if (length > 255) {
        mLastError = bdNamErr;
        return;
    }
    Str255 pascalName;
    pascalName[0] = static_cast<unsigned char>(length);
    std::memcpy(pascalName + 1, name, length);
    // The platform resolves the name (a leaf, or a path) in its directory; a file that does not
    // exist yet is still a good location.
    FSSpec spec{};
    OSErr err = FSMakeFSSpec(vRefNum, dirID, pascalName, &spec);
    if (err == noErr || err == fnfErr) {
        mSpec = spec;
        mValid = true;
    } else if (length < sizeof(mSpec.name) && std::memchr(name, '/', length) == nullptr) {
        // A leaf name in a directory the platform cannot resolve now: keep it as given.
        std::memcpy(mSpec.name, pascalName, length + 1);
        mValid = true;
    }
    // The platform's result is kept even when the leaf name was accepted, so a valid location may
    // still report an error.
    mLastError = err;
}

FileMac::FileMac(const FSSpec& spec) : mValid(true), mSpec(spec) {
    // Clamps the length byte so it never claims more bytes than the name array holds.
    if (mSpec.name[0] >= sizeof(mSpec.name))
        mSpec.name[0] = sizeof(mSpec.name) - 1;
}

FileMac::~FileMac() {
    if (mDataForkOpen)
        closeDataFork();
}

void FileMac::getFileInfo(FSSpec* spec) const {
    if (spec != nullptr)
        *spec = mSpec;
}

void FileMac::getFileInfo(int16_t* vRefNum, int32_t* dirID, char* name, size_t nameSize) const {
    if (vRefNum != nullptr)
        *vRefNum = mSpec.vRefNum;
    if (dirID != nullptr)
        *dirID = mSpec.parID;
    getFileName(name, nameSize);
}

void FileMac::getFileName(char* name, size_t nameSize) const {
    if (name == nullptr || nameSize == 0)
        return;
    size_t length = mSpec.name[0];
    // Copies at most nameSize - 1 bytes: a 12-byte name into an 8-byte buffer gives 7 bytes and
    // the terminator.
    if (length > nameSize - 1)
        length = nameSize - 1;
    std::memcpy(name, mSpec.name + 1, length);
    name[length] = '\0';
}

bool FileMac::exists() {
    if (!IsNamed(mSpec)) {
        mLastError = fnfErr;
        return false;
    }
    FInfo info;
    mLastError = FSpGetFInfo(&mSpec, &info);
    return mLastError == noErr;
}

OSErr FileMac::openDataFork(char permission) {
    // Reopening closes the previous reference first, so at most one data fork reference is held.
    if (mDataForkOpen)
        closeDataFork();
    if (!IsNamed(mSpec))
        return mLastError = fnfErr;
    SInt16 refNum = -1;
    mLastError = FSpOpenDF(&mSpec, static_cast<SInt8>(permission), &refNum);
    if (mLastError == noErr) {
        mDataForkOpen = true;
        mDataRefNum = refNum;
    }
    return mLastError;
}

OSErr FileMac::closeDataFork() {
    if (!mDataForkOpen)
        return mLastError = fnOpnErr;
    mLastError = FSClose(mDataRefNum);
    mDataForkOpen = false;
    mDataRefNum = -1;
    return mLastError;
}

OSErr FileMac::createDataFork(uint32_t creator, uint32_t type) {
    if (!IsNamed(mSpec))
        return mLastError = bdNamErr;
    return mLastError = FSpCreate(&mSpec, creator, type, smSystemScript);
}

OSErr FileMac::dataForkWrite(const char* data, uint32_t count) {
    if (!mDataForkOpen)
        return mLastError = fnOpnErr;
    if (data == nullptr && count > 0)
        return mLastError = paramErr;
    // The platform counts in signed 32 bits: write larger blocks in pieces.
    while (count > 0) {
        // 3,000,000,000 bytes go out as 2,147,483,647 and then 852,516,353, each step advancing by
        // the count actually written.
        SInt32 piece = count > static_cast<uint32_t>(INT32_MAX) ? INT32_MAX : SInt32(count);
        SInt32 written = piece;
        mLastError = FSWrite(mDataRefNum, &written, data);
        if (mLastError != noErr)
            return mLastError;
        data += written;
        count -= static_cast<uint32_t>(written);
    }
    return mLastError = noErr;
}

OSErr FileMac::dataForkRead(char* buffer, uint32_t* count) {
    if (count == nullptr)
        return mLastError = paramErr;
    if (!mDataForkOpen) {
        *count = 0;
        return mLastError = fnOpnErr;
    }
    if (buffer == nullptr && *count > 0) {
        *count = 0;
        return mLastError = paramErr;
    }
    // Reading asks once for at most INT32_MAX bytes; *count then holds what came, 0 when nothing
    // did.
    SInt32 wanted = *count > static_cast<uint32_t>(INT32_MAX) ? INT32_MAX : SInt32(*count);
    SInt32 got = wanted;
    mLastError = FSRead(mDataRefNum, &got, buffer);
    *count = got > 0 ? static_cast<uint32_t>(got) : 0;
    return mLastError;
}

uint32_t FileMac::dataForkSize() {
    if (!IsNamed(mSpec))
        return 0;
    FSRef ref;
    OSErr err = FSpMakeFSRef(&mSpec, &ref);
    FSCatalogInfo info{};
    if (err == noErr)
        err = FSGetCatalogInfo(&ref, kFSCatInfoDataSizes, &info, nullptr, nullptr, nullptr);
    if (err != noErr)
        return 0;
    // Sizes beyond 32 bits are reported as UINT32_MAX, and a failed lookup gives 0, the same as an
    // empty fork.
    return info.dataLogicalSize > UINT32_MAX ? UINT32_MAX
                                             : static_cast<uint32_t>(info.dataLogicalSize);
}

OSErr FileMac::OpenResourceFork(char permission) {
    // An already open fork is kept and reported as success, whatever permission is asked.
    if (mResourceForkOpen)
        return mLastError = noErr;
    SInt16 refNum = FSpOpenResFile(&mSpec, static_cast<SInt8>(permission));
    mLastError = ResError();
    if (refNum != kResFileNotOpened && mLastError == noErr) {
        mResourceForkOpen = true;
        mResourceRefNum = refNum;
    } else if (mLastError == noErr) {
        mLastError = resFNotFound;
    }
    return mLastError;
}

void FileMac::CloseResourceFork() {
    if (!mResourceForkOpen)
        return;
    CloseResFile(mResourceRefNum);
    mResourceForkOpen = false;
    mResourceRefNum = -1;
}

bool FileMac::Use() {
    if (!mResourceForkOpen)
        return false;
    // Each Use overwrites the remembered file, so Restore returns to the one current before the
    // latest Use.
    mPreviousResFile = CurResFile();
    UseResFile(mResourceRefNum);
    return true;
}

bool FileMac::Restore() {
    // -1 means nothing is remembered, and restoring clears it, so a second Restore does nothing.
    if (mPreviousResFile == -1)
        return false;
    UseResFile(mPreviousResFile);
    mPreviousResFile = -1;
    return true;
}
