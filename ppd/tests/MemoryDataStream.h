// A DataStream over a byte vector, for tests and the settings fuzzer. It counts out() calls and
// can be told to refuse writes.
#pragma once

#include <cstring>
#include <vector>

#include "ppd/DataStream.h"

// Writes append at the end while reads take bytes from a separate position, so bytes written after
// a read become readable in turn.
class MemoryDataStream : public DataStream {
public:
    MemoryDataStream() { mValid = true; }
    MemoryDataStream(const void* bytes, size_t length)
        : mBytes(static_cast<const unsigned char*>(bytes),
                 static_cast<const unsigned char*>(bytes) + length) {
        mValid = true;
        mDataSize = static_cast<UInt32>(mBytes.size());
    }

    // The call is counted even when writes are refused; a refused write stores dskFulErr and
    // leaves the bytes unchanged.
    bool out(const void* bytes, UInt32 count) override {
        ++mOutCalls;
        if (mRefuseWrites) {
            mLastError = dskFulErr;
            return false;
        }
        const auto* p = static_cast<const unsigned char*>(bytes);
        mBytes.insert(mBytes.end(), p, p + count);
        mDataSize = static_cast<UInt32>(mBytes.size());
        return true;
    }

    bool in(void* buffer, UInt32 count, UInt32* got, SInt16* error) override {
        *got = 0;
        // Reads are all or nothing: asking for more than remains returns eofErr, with got at 0 and
        // the position unchanged.
        if (count > mDataSize - mPosition) {
            *error = mLastError = eofErr;
            return false;
        }
        std::memcpy(buffer, mBytes.data() + mPosition, count);
        mPosition += count;
        *got = count;
        *error = mLastError = noErr;
        return true;
    }

    const std::vector<unsigned char>& Bytes() const { return mBytes; }
    int OutCalls() const { return mOutCalls; }
    void SetValid(bool valid) { mValid = valid; }
    void RefuseWrites() { mRefuseWrites = true; }

private:
    std::vector<unsigned char> mBytes;
    int mOutCalls = 0;
    bool mRefuseWrites = false;
};
