/*
 * Keeps each string in one heap buffer of its length plus a terminator. Every change except Remove
 * allocates with nothrow new, copies into the new buffer and only then frees the old one, so a
 * failed allocation leaves the string as it was and the source text may lie in the same buffer.
 * Remove works in place with memmove. Comparisons treat a string without buffer as empty, and
 * Contains folds only the ASCII letters A to Z.
 */
#include "ppd/CString.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

// Returns a new[] buffer of length + 1 bytes holding the text and a terminator, or null when
// allocation fails; for length 0 nothing is read from text.
char* CopyBytes(const char* text, size_t length) {
    char* buffer = new (std::nothrow) char[length + 1];
    if (buffer == nullptr)
        return nullptr;
    if (length > 0)
        std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return buffer;
}

// Lowers only 'A' to 'Z', so 'Q' (81) becomes 'q' (113); bytes from 128 up pass unchanged.
unsigned char FoldByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

} // namespace

CString::CString(const char* text) {
    if (text != nullptr)
        Assign(text, std::strlen(text));
}

CString::CString(const CString& other) {
    if (other.mBuffer != nullptr)
        Assign(other.mBuffer, other.mLength);
}

// Takes over the other's buffer and leaves the other without one, so the two destructors never
// free the same bytes.
CString::CString(CString&& other) noexcept : mBuffer(other.mBuffer), mLength(other.mLength) {
    other.mBuffer = nullptr;
    other.mLength = 0;
}

CString::CString(CFStringRef string) {
    if (string != nullptr)
        AssignPlatformString(string, CFStringGetSystemEncoding());
}

CString::~CString() {
    Clear();
}

void CString::Clear() {
    delete[] mBuffer;
    mBuffer = nullptr;
    mLength = 0;
}

// Copies into a new buffer before the old one is freed, so a text that lies inside this
// string's own buffer is copied intact. On memory failure the string is unchanged.
bool CString::Assign(const char* text, size_t length) {
    // Refuses a length that would not fit mLength with room for the terminator, leaving the string
    // unchanged.
    if (length > UINT32_MAX - 1)
        return false;
    char* buffer = CopyBytes(text, length);
    if (buffer == nullptr)
        return false;
    delete[] mBuffer;
    mBuffer = buffer;
    mLength = static_cast<uint32_t>(length);
    return true;
}

// Converts through a buffer sized by the encoding's maximum bytes for the string's length, so
// characters that need several bytes survive.
bool CString::AssignPlatformString(CFStringRef string, CFStringEncoding encoding) {
    CFIndex maxBytes = CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), encoding);
    // A negative maximum is refused before it can be turned into a buffer size.
    if (maxBytes < 0)
        return false;
    // One more byte for the terminator CFStringGetCString writes; a maximum of 9 bytes gives a
    // 10-byte buffer.
    size_t size = static_cast<size_t>(maxBytes) + 1;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size]);
    if (!buffer)
        return false;
    // On failure the unique_ptr frees the buffer and the string keeps its old bytes.
    if (!CFStringGetCString(string, buffer.get(), static_cast<CFIndex>(size), encoding))
        return false;
    // strlen, not the maximum, gives the stored length, because the maximum can exceed the bytes
    // actually written.
    return Assign(buffer.get(), std::strlen(buffer.get()));
}

CString& CString::operator=(const char* text) {
    // Assigning the string's own buffer does nothing; a pointer further inside it goes through
    // Assign, which copies before freeing.
    if (text == mBuffer)
        return *this;
    if (text == nullptr) {
        Clear();
        return *this;
    }
    Assign(text, std::strlen(text));
    return *this;
}

CString& CString::operator=(const CString& other) {
    if (&other == this)
        return *this;
    if (other.mBuffer == nullptr) {
        Clear();
        return *this;
    }
    Assign(other.mBuffer, other.mLength);
    return *this;
}

CString& CString::operator=(CString&& other) noexcept {
    if (&other != this) {
        delete[] mBuffer;
        mBuffer = other.mBuffer;
        mLength = other.mLength;
        other.mBuffer = nullptr;
        other.mLength = 0;
    }
    return *this;
}

CString& CString::operator=(CFStringRef string) {
    // Unlike the constructor, a failure here leaves an allocated empty string rather than no
    // buffer; if even that allocation fails, the old contents stay.
    if (string == nullptr || !AssignPlatformString(string, CFStringGetSystemEncoding()))
        Assign("", 0);
    return *this;
}

CString& CString::operator+(const char* text) {
    // A null or empty text changes nothing.
    size_t addLength = text != nullptr ? std::strlen(text) : 0;
    if (addLength == 0)
        return *this;
    // Written as a subtraction so the check cannot overflow; mLength is at most UINT32_MAX - 1, so
    // the right side stays non-negative.
    if (addLength > UINT32_MAX - 1 - mLength)
        return *this;
    size_t total = mLength + addLength;
    char* buffer = new (std::nothrow) char[total + 1];
    if (buffer == nullptr)
        return *this;
    if (mLength > 0)
        std::memcpy(buffer, mBuffer, mLength);
    // text may lie inside the old buffer: copy before freeing it.
    std::memcpy(buffer + mLength, text, addLength);
    buffer[total] = '\0';
    delete[] mBuffer;
    mBuffer = buffer;
    mLength = static_cast<uint32_t>(total);
    return *this;
}

bool CString::operator==(const CString& other) const {
    // A string without buffer equals "" and every other empty string.
    const char* a = mBuffer != nullptr ? mBuffer : "";
    const char* b = other.mBuffer != nullptr ? other.mBuffer : "";
    return std::strcmp(a, b) == 0;
}

bool CString::operator==(const char* text) const {
    const char* a = mBuffer != nullptr ? mBuffer : "";
    return std::strcmp(a, text != nullptr ? text : "") == 0;
}

bool CString::Contains(const char* text) const {
    if (text == nullptr)
        return false;
    const unsigned char* hay =
        reinterpret_cast<const unsigned char*>(mBuffer != nullptr ? mBuffer : "");
    const unsigned char* needle = reinterpret_cast<const unsigned char*>(text);
    size_t needleLength = std::strlen(text);
    size_t hayLength = mBuffer != nullptr ? mLength : 0;
    if (needleLength == 0)
        return true;
    // Tries every start that leaves room for the needle and compares folded bytes; "ab" in "xAB"
    // fails at start 0 and matches at start 1.
    for (size_t start = 0; start + needleLength <= hayLength; ++start) {
        size_t i = 0;
        while (i < needleLength && FoldByte(hay[start + i]) == FoldByte(needle[i]))
            ++i;
        if (i == needleLength)
            return true;
    }
    return false;
}

void CString::Remove(char* at, uint32_t n) {
    if (!InBuffer(at) || n == 0)
        return;
    uint32_t offset = static_cast<uint32_t>(at - mBuffer);
    // Counts the bytes from at to the end, terminator excluded; with length 10 and offset 7 this
    // is 3, so n = 5 is cut to 3.
    uint32_t available = mLength - offset;
    if (n > available)
        n = available;
    // Move the tail down, its terminator included.
    std::memmove(at, at + n, available - n + 1);
    mLength -= n;
}

void CString::Insert(char* at, const char* text) {
    // at may be the terminator position, which appends the text.
    if (!InBuffer(at) || text == nullptr || text[0] == '\0')
        return;
    size_t addLength = std::strlen(text);
    if (addLength > UINT32_MAX - 1 - mLength)
        return;
    size_t offset = static_cast<size_t>(at - mBuffer);
    size_t total = mLength + addLength;
    char* buffer = new (std::nothrow) char[total + 1];
    if (buffer == nullptr)
        return;
    std::memcpy(buffer, mBuffer, offset);
    std::memcpy(buffer + offset, text, addLength);
    // Copies the tail with its terminator. The result is built whole before the old buffer is
    // freed, so text may lie in this string.
    std::memcpy(buffer + offset + addLength, mBuffer + offset, mLength - offset + 1);
    delete[] mBuffer;
    mBuffer = buffer;
    mLength = static_cast<uint32_t>(total);
}

void CString::Replace(const CString& oldText, const CString& newText) {
    if (mBuffer == nullptr || oldText.Empty())
        return;
    // Only the first occurrence from the left is replaced.
    char* found = std::strstr(mBuffer, oldText.mBuffer);
    if (found == nullptr)
        return;
    // Build the result whole so that a failure leaves the string as it was, and so that
    // newText may be this very string.
    size_t offset = static_cast<size_t>(found - mBuffer);
    size_t oldLength = oldText.mLength;
    size_t newLength = newText.mBuffer != nullptr ? newText.mLength : 0;
    // For example, "a-b" with "-" replaced by "::" gives 3 - 1 + 2 = 4 bytes.
    size_t total = mLength - oldLength + newLength;
    if (total > UINT32_MAX - 1)
        return;
    char* buffer = new (std::nothrow) char[total + 1];
    if (buffer == nullptr)
        return;
    std::memcpy(buffer, mBuffer, offset);
    if (newLength > 0)
        std::memcpy(buffer + offset, newText.mBuffer, newLength);
    // Copies the tail after the match, terminator included.
    std::memcpy(buffer + offset + newLength, mBuffer + offset + oldLength,
                mLength - offset - oldLength + 1);
    delete[] mBuffer;
    mBuffer = buffer;
    mLength = static_cast<uint32_t>(total);
}
