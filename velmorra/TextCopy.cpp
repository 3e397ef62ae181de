/*
 * Copies as much of a text as the buffer holds, terminated whenever the size is nonzero, and backs
 * off past UTF-8 continuation bytes at the cut.
 */
#include "velmorra/TextCopy.h"

#include <cstring>

bool CopyText(char* buffer, size_t size, const char* text) {
    if (buffer == nullptr || size == 0) {
        return false;
    }
    size_t length = text != nullptr ? std::strlen(text) : 0;
    size_t n = length < size ? length : size - 1;
    // For example, "abcé" is 5 bytes; with size 5, n starts at 4. text[4] is a continuation byte,
    // so n drops to 3 and "abc" is copied.
    while (n > 0 && n < length && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) {
        --n; // do not split a multi-byte character
    }
    if (n > 0) {
        std::memcpy(buffer, text, n);
    }
    buffer[n] = '\0';
    return n == length;
}
