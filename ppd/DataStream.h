// DataStream: the abstract byte stream a Settings store is saved to and read from. A concrete
// stream appends with out() and reads sequentially with in(); it keeps its size, read position,
// validity and last error in the fields below.
#pragma once

#include "platform/cf/MacTypes.h"

class DataStream {
public:
    DataStream() = default;
    DataStream(const DataStream&) = delete;
    DataStream& operator=(const DataStream&) = delete;
    virtual ~DataStream();

    // Appends count bytes; false when they could not be stored (lastError() tells why).
    virtual bool out(const void* bytes, UInt32 count) = 0;
    // Reads count bytes from the read position into buffer (which holds at least count bytes);
    // *got receives the number delivered and *error the result. True on success.
    virtual bool in(void* buffer, UInt32 count, UInt32* got, SInt16* error) = 0;
    virtual bool dataExists() const { return mDataSize != 0; }
    virtual bool valid() const { return mValid; }
    virtual UInt32 dataSize() const { return mDataSize; }

    SInt16 lastError() const { return mLastError; }

protected:
    UInt32 mDataSize = 0;
    UInt32 mPosition = 0;
    bool mValid = false;
    SInt16 mLastError = 0;
};
