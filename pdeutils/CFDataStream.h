// A DataStream over a CoreFoundation data object: the settings store saves into an empty stream,
// which then hands its bytes over as CFData; a stream made from data reads them back.
#pragma once

#include "platform/cf/CoreFoundation.h"
#include "ppd/DataStream.h"

class CFDataStream : public DataStream {
public:
    // An empty writable stream (lastError() -108 and not valid when the data cannot be made).
    CFDataStream();
    // A readable stream over a private copy of `data`; not valid when it is null or empty.
    explicit CFDataStream(CFDataRef data);
    ~CFDataStream() override;

    bool out(const void* bytes, UInt32 count) override;
    // Refuses (eofErr, nothing copied) a read beyond the end.
    bool in(void* buffer, UInt32 count, UInt32* got, SInt16* error) override;

    // The data object (borrowed).
    CFDataRef getCFData() const { return mData; }

private:
    CFMutableDataRef mData = nullptr;
};
