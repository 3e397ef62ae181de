// The CoreFoundation data stream.
#include "pdeutils/CFDataStream.h"

#include <cstring>

CFDataStream::CFDataStream() {
    // Makes an empty mutable object with no size limit. Writes only append to it, and reading
    // needs the other constructor.
    mData = CFDataCreateMutable(nullptr, 0);
    mValid = mData != nullptr;
    mLastError = mValid ? noErr : memFullErr;
}

CFDataStream::CFDataStream(CFDataRef data) {
    // Null data and zero-length data are both refused. The stream is left with mData null.
    if (data == nullptr || CFDataGetLength(data) <= 0) {
        mLastError = paramErr;
        return;
    }
    if (static_cast<unsigned long>(CFDataGetLength(data)) > UINT32_MAX) {
        mLastError = paramErr; // the stream counts in 32 bits
        return;
    }
    // The stream works on a private mutable copy, so later changes to the caller's object do not
    // reach it. The destructor releases the copy.
    mData = CFDataCreateMutableCopy(nullptr, 0, data);
    if (mData == nullptr) {
        mLastError = memFullErr;
        return;
    }
    mDataSize = static_cast<UInt32>(CFDataGetLength(mData));
    mValid = true;
}

CFDataStream::~CFDataStream() {
    if (mData != nullptr) {
        CFRelease(mData);
    }
}

bool CFDataStream::out(const void* bytes, UInt32 count) {
    if (mData == nullptr) {
        mLastError = memFullErr;
        return false;
    }
    // An empty write succeeds before the pointer is checked, and lastError keeps its previous
    // value.
    if (count == 0) {
        return true;
    }
    // The check is written as a subtraction so it cannot overflow itself. For example, with
    // 0xFFFFFFF0 bytes held, a 0x20-byte write is refused instead of wrapping the size.
    if (bytes == nullptr || count > UINT32_MAX - mDataSize) {
        mLastError = paramErr;
        return false;
    }
    CFDataAppendBytes(mData, static_cast<const UInt8*>(bytes), count);
    mDataSize += count;
    mLastError = noErr;
    return true;
}

bool CFDataStream::in(void* buffer, UInt32 count, UInt32* got, SInt16* error) {
    UInt32 unused = 0;
    SInt16 status = noErr;
    // A null `got` is pointed at a local, so the count can always be stored without further
    // checks.
    if (got == nullptr) {
        got = &unused;
    }
    *got = 0;
    if (mData == nullptr || buffer == nullptr) {
        status = paramErr;
    } else if (count > mDataSize - mPosition) {
        status = eofErr;
    } else {
        if (count > 0) {
            std::memcpy(buffer, CFDataGetBytePtr(mData) + mPosition, count);
        }
        mPosition += count;
        *got = count;
    }
    // The status is stored both as lastError and in the optional out-parameter.
    mLastError = status;
    if (error != nullptr) {
        *error = status;
    }
    return status == noErr;
}
