#include "ppd/PPDFileStream.h"

#include "ppd/PPDFile.h"

PPDFileStream::PPDFileStream(PPDFile* file, bool fixedBuffer, uint32_t chunkSize) : mFile(file) {
    mStatus = kBad;
    if (file == nullptr)
        return;
    if (fixedBuffer) {
        if (chunkSize == 0 || !Allocate(chunkSize))
            return;
        mChunked = true;
    } else {
        uint32_t size = file->dataForkSize();
        if (size == 0)
            return;
        while (!Allocate(size)) {
            if (size <= kMinBufferSize)
                return;
            size /= 2;
            if (size < kMinBufferSize)
                size = kMinBufferSize;
            mChunked = true;
        }
    }
    Refill();
}

PPDFileStream::~PPDFileStream() {
    if (mBuffer != nullptr)
        DisposeHandle(mBuffer);
    if (mOpenedFork && mFile != nullptr && mFile->dataForkOpen())
        mFile->closeDataFork();
}

// Temporary memory first, then the application heap; both are released by DisposeHandle.
bool PPDFileStream::Allocate(uint32_t size) {
    OSErr err = noErr;
    mBuffer = TempNewHandle(static_cast<Size>(size), &err);
    if (mBuffer == nullptr)
        mBuffer = NewHandle(static_cast<Size>(size));
    if (mBuffer == nullptr)
        return false;
    mBufferSize = size;
    return true;
}

// Loads the next chunk from the file's mark. The end of the file ends the data; a failed read
// makes the stream bad. The first load of an empty file is bad as well: there is nothing to
// parse. A buffer sized to the whole file is asked once more as well, so that bytes added
// after the size was taken are not lost.
bool PPDFileStream::Refill() {
    if (mBuffer == nullptr || mFile == nullptr || (mStatus == kBad && mLoadedOnce))
        return false;
    if (!mFile->dataForkOpen()) {
        if (mFile->openDataFork(fsRdPerm) != noErr) {
            mStatus = kBad;
            return false;
        }
        mOpenedFork = true;
    }
    uint32_t count = mBufferSize;
    OSErr err = mFile->dataForkRead(*mBuffer, &count);
    if (err != noErr && err != eofErr) {
        mStatus = kBad;
        return false;
    }
    if (count == 0) {
        mEmptyFile = !mLoadedOnce;
        mStatus = mLoadedOnce ? kEndOfData : kBad;
        mLoadedOnce = true;
        return false;
    }
    mLoadedOnce = true;
    Setup(*mBuffer, static_cast<int32_t>(count));
    return true;
}
