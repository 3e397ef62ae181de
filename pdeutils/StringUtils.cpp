// Byte-string helpers.
#include "pdeutils/StringUtils.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/hitoolbox/StringLists.h"

bool ctoPStr(const char* text, unsigned char* out, size_t size) {
    if (out == nullptr || size == 0) {
        return false;
    }
    out[0] = 0;
    if (text == nullptr) {
        return false;
    }
    size_t length = std::strlen(text);
    // The buffer must hold the length byte plus the text, and no terminator is written: "abc"
    // needs 4 bytes. A single length byte cannot count more than 255.
    if (length > 255 || length + 1 > size) {
        return false;
    }
    out[0] = static_cast<unsigned char>(length);
    std::memcpy(out + 1, text, length);
    return true;
}

bool ptoCStr(const unsigned char* lengthPrefixed, char* out, size_t size) {
    if (out == nullptr || size == 0) {
        return false;
    }
    out[0] = '\0';
    if (lengthPrefixed == nullptr) {
        return false;
    }
    size_t length = lengthPrefixed[0];
    // One byte more than the stored length is needed for the terminator, so a length of 3 needs a
    // size of 4.
    if (length + 1 > size) {
        return false;
    }
    std::memcpy(out, lengthPrefixed + 1, length);
    out[length] = '\0';
    return true;
}

char* getIndString(SInt16 listID, SInt16 index, char* out, size_t size) {
    if (out == nullptr || size == 0) {
        return nullptr;
    }
    out[0] = '\0';
    Str255 item;
    GetIndString(item, listID, index);
    // An empty item counts as missing. Both that case and a buffer that is too small leave "" in
    // out.
    if (item[0] == 0 || !ptoCStr(item, out, size)) {
        return nullptr;
    }
    return out;
}

bool num2String(SInt32 number, char* out, size_t size) {
    if (out == nullptr || size == 0) {
        return false;
    }
    int n = std::snprintf(out, size, "%d", static_cast<int>(number));
    // snprintf returns the length it needed, so n >= size means the text was cut. For example,
    // -123 needs 5 bytes and fails with size 4, leaving "" rather than a partial number.
    if (n < 0 || static_cast<size_t>(n) >= size) {
        out[0] = '\0';
        return false;
    }
    return true;
}

SInt32 string2Number(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    while (*text == ' ' || *text == '\t') {
        ++text;
    }
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        // Once the value passes the 32-bit range, further digits stop being added, which keeps
        // value far inside long long. The limit is one past INT32_MAX so that "-2147483648"
        // negates to exactly INT32_MIN.
        if (value <= static_cast<long long>(INT32_MAX) + 1) {
            value = value * 10 + (*text - '0');
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<SInt32>(value);
}

char* deleteCharRangeInStr(char* text, size_t from, size_t to) {
    if (text == nullptr) {
        return nullptr;
    }
    size_t length = std::strlen(text);
    if (to > length) {
        to = length;
    }
    if (from >= to) {
        return text + length;
    }
    // Moves the tail, with its terminator, down over the gap. For "abcdef" with from 1 and to 3,
    // this moves "def" and the terminator to position 1, leaving "adef" and returning text + 4.
    std::memmove(text + from, text + to, length - to + 1);
    return text + length - (to - from);
}

char* findChar(char* text, char c) {
    return text ? std::strchr(text, c) : nullptr;
}

const char* findChar(const char* text, char c) {
    return text ? std::strchr(text, c) : nullptr;
}

char* newInitalizedCString(size_t length, char c) {
    // Here length + 1 would wrap to 0.
    if (length == SIZE_MAX) {
        return nullptr;
    }
    auto* s = static_cast<char*>(std::malloc(length + 1));
    if (s == nullptr) {
        return nullptr;
    }
    std::memset(s, c, length);
    s[length] = '\0';
    return s;
}

bool validateRangeValues(const char* text, UInt32 maxDigits) {
    if (text == nullptr) {
        return true;
    }
    UInt32 run = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p >= '0' && *p <= '9') {
            // Any non-digit restarts the count: "12-345" with maxDigits 2 fails at the 5.
            if (++run > maxDigits) {
                return false;
            }
        } else {
            run = 0;
        }
    }
    return true;
}
