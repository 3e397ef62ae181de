// BoyerMoore: byte-string search over a memory block, right-to-left comparison with a
// bad-character skip table. Matching is byte-exact; the case flag is only stored.
#pragma once

#include <cstddef>
#include <cstdint>

class BoyerMoore {
public:
    static constexpr int16_t kMaxSearchLength = 255;

    BoyerMoore();
    BoyerMoore(const char* searchString, int16_t length, const void* data, int32_t dataLength);
    virtual ~BoyerMoore() = default;

    // Stores at most 255 bytes and rebuilds the skip table.
    virtual void SetSearchString(const char* searchString, int16_t length);
    // A length-prefixed string (length byte first).
    virtual void SetSearchString(const unsigned char* pascalString);
    // Copies the search string, cut to size - 1 bytes, and terminates it.
    virtual void GetSearchString(char* buffer, size_t size) const;
    // Sets the block and its length and resets the start offset to 0.
    virtual void SetSearchData(const void* data, int32_t dataLength);

    // Offset of the first match counted from data + start offset, or -1.
    virtual int32_t Search();
    virtual int32_t Search(int32_t startOffset, const char* searchString, int16_t length);
    virtual int32_t Search(int32_t startOffset, const unsigned char* pascalString);

    virtual void SetCaseSensitve(bool caseSensitive) { mCaseSensitive = caseSensitive; }
    virtual bool GetCaseSensitive() const { return mCaseSensitive; }
    virtual int16_t GetSearchStringLength() const { return mSearchLength; }

protected:
    // Sets the current position to data + start offset. A derived search may map its data
    // here and unmap it in CleanupSearchData.
    virtual void PrepareSearchData();
    virtual void CleanupSearchData() {}
    virtual void BuildSkipTable();

    uint8_t mSkipTable[256];
    unsigned char mSearchString[kMaxSearchLength];
    int16_t mSearchLength = 0;
    const unsigned char* mData = nullptr;
    int32_t mDataLength = 0;
    int32_t mStartOffset = 0;
    const unsigned char* mCurrent = nullptr;
    bool mCaseSensitive = true;
};
