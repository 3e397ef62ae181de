// CString: an owned, growable, NUL-terminated byte string. The bytes are kept in whatever
// encoding they came in; only the platform-string members convert (to and from the system
// encoding, UTF-8).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/cf/CoreFoundation.h"

class CString {
public:
    CString() = default;
    CString(const char* text);
    CString(const CString& other);
    CString(CString&& other) noexcept;
    // The platform string in the system encoding; no buffer when the conversion fails.
    explicit CString(CFStringRef string);
    virtual ~CString();

    // Copies the text; the text may point anywhere into this string's own buffer.
    // A null text leaves the string without buffer.
    CString& operator=(const char* text);
    CString& operator=(const CString& other);
    CString& operator=(CString&& other) noexcept;
    // The platform string in the system encoding; "" for a null string or a failed conversion.
    CString& operator=(CFStringRef string);

    // Appends in place and returns this string (an append, not a new value).
    CString& operator+(const char* text);

    bool operator==(const CString& other) const;
    bool operator==(const char* text) const;

    // The buffer, null for a string never assigned.
    operator const char*() const { return mBuffer; }
    uint32_t Size() const { return mLength; }
    bool Empty() const { return mBuffer == nullptr || mBuffer[0] == '\0'; }

    // True when text occurs in the string, ignoring ASCII case.
    bool Contains(const char* text) const;

    // Removes n bytes starting at `at` (a position inside the buffer); n is limited to the
    // bytes that follow `at`. Nothing happens without buffer or for a position outside it.
    void Remove(char* at, uint32_t n);
    // Inserts text before `at` (a position inside the buffer, the terminator included).
    void Insert(char* at, const char* text);
    // Replaces the first occurrence of oldText with newText.
    void Replace(const CString& oldText, const CString& newText);

private:
    bool Assign(const char* text, size_t length);
    bool InBuffer(const char* p) const { return mBuffer && p >= mBuffer && p <= mBuffer + mLength; }
    bool AssignPlatformString(CFStringRef string, CFStringEncoding encoding);
    void Clear();

    char* mBuffer = nullptr;
    uint32_t mLength = 0;
};
