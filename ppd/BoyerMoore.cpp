/*
 * Finds the first occurrence of a byte string of up to kMaxSearchLength bytes in a data block,
 * scanning from the end of the string and skipping ahead with a per-byte table. The string is set
 * from a pointer and length or from a length-prefixed buffer, and each time it changes the skip
 * table is rebuilt. SetSearchData resets the start offset to 0, and a search overload can move it.
 * Search returns the match position counted from the start offset, not from the block's beginning,
 * or -1.
 */
#include "ppd/BoyerMoore.h"

#include <cstring>

BoyerMoore::BoyerMoore() {
    BuildSkipTable();
}

BoyerMoore::BoyerMoore(const char* searchString, int16_t length, const void* data,
                       int32_t dataLength) {
    SetSearchString(searchString, length);
    if (data != nullptr)
        SetSearchData(data, dataLength);
}

void BoyerMoore::SetSearchString(const char* searchString, int16_t length) {
    // A null or negative input becomes the empty string, and anything longer than kMaxSearchLength
    // is cut to that length.
    if (searchString == nullptr || length < 0)
        length = 0;
    if (length > kMaxSearchLength)
        length = kMaxSearchLength;
    if (length > 0)
        std::memcpy(mSearchString, searchString, static_cast<size_t>(length));
    mSearchLength = length;
    BuildSkipTable();
}

void BoyerMoore::SetSearchString(const unsigned char* pascalString) {
    if (pascalString == nullptr) {
        SetSearchString(nullptr, 0);
        return;
    }
    SetSearchString(reinterpret_cast<const char*>(pascalString + 1), pascalString[0]);
}

void BoyerMoore::GetSearchString(char* buffer, size_t size) const {
    if (buffer == nullptr || size == 0)
        return;
    size_t n = static_cast<size_t>(mSearchLength);
    // Copies at most size − 1 bytes so the terminator always fits.
    if (n > size - 1)
        n = size - 1;
    std::memcpy(buffer, mSearchString, n);
    buffer[n] = '\0';
}

void BoyerMoore::SetSearchData(const void* data, int32_t dataLength) {
    mData = static_cast<const unsigned char*>(data);
    mDataLength = (data != nullptr && dataLength > 0) ? dataLength : 0;
    mStartOffset = 0;
}

void BoyerMoore::PrepareSearchData() {
    mCurrent = mData + mStartOffset;
}

// Each entry is the distance from a byte's last position in the search string to its end, or
// the whole length for bytes not in it. Entries are single bytes, hence the 255-byte limit.
void BoyerMoore::BuildSkipTable() {
    // For "abca" (length 4) every entry starts at 4. Then 'c' gets 1 and 'b' gets 2, and 'a' ends
    // at 0 because its later position, index 3, overwrites index 0.
    std::memset(mSkipTable, static_cast<uint8_t>(mSearchLength), sizeof mSkipTable);
    for (int i = 0; i < mSearchLength; ++i)
        mSkipTable[mSearchString[i]] = static_cast<uint8_t>(mSearchLength - 1 - i);
}

int32_t BoyerMoore::Search() {
    if (mData == nullptr || mStartOffset < 0 || mStartOffset > mDataLength)
        return -1;
    PrepareSearchData();
    const int32_t m = mSearchLength;
    const int32_t n = mDataLength - mStartOffset;
    // A search string longer than what is left cannot match; checking first keeps every read
    // inside the block.
    if (m == 0 || m > n) {
        CleanupSearchData();
        return -1;
    }
    int32_t i = m - 1;
    // i walks the data and j walks the string, both starting at the string's last byte.
    int32_t j = m - 1;
    for (;;) {
        if (mCurrent[i] == mSearchString[j]) {
            if (j == 0) {
                CleanupSearchData();
                return i;
            }
            --i;
            --j;
            continue;
        }
        int32_t skip = mSkipTable[mCurrent[i]];
        // Moves by whichever is larger, the table entry or m − j. For "abca" with a mismatch on
        // 'b' at j = 3, the table gives 2 but m − j gives 1, so i moves by 2.
        i += (skip > m - j) ? skip : m - j;
        // i has run past the data left after the start offset, so no match can remain.
        if (i >= n) {
            CleanupSearchData();
            return -1;
        }
        j = m - 1;
    }
}

int32_t BoyerMoore::Search(int32_t startOffset, const char* searchString, int16_t length) {
    // A null string keeps the previous search string and its table.
    if (searchString != nullptr)
        SetSearchString(searchString, length);
    mStartOffset = startOffset;
    return Search();
}

int32_t BoyerMoore::Search(int32_t startOffset, const unsigned char* pascalString) {
    if (pascalString != nullptr)
        SetSearchString(pascalString);
    mStartOffset = startOffset;
    return Search();
}
