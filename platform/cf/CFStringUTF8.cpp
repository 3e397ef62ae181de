/*
 * Converts a CFString to a std::string of UTF-8, returning an empty string for a null string.
 */
#include "platform/cf/CFStringUTF8.h"

#include "platform/cf/CFString.h"

#include <vector>

std::string CFStringToUTF8(CFStringRef string) {
    if (string == nullptr) {
        return {};
    }
    CFIndex length = CFStringGetLength(string);
    CFIndex size = CFStringGetMaximumSizeForEncoding(length, kCFStringEncodingUTF8);
    if (size < 0) {
        return {};
    }
    // Sized by the encoding's maximum for this length, so the UTF-8 bytes fit without being cut.
    std::vector<char> buffer(static_cast<size_t>(size) + 1);
    CFIndex used = 0;
    CFStringGetBytes(string, CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false,
                     reinterpret_cast<UInt8*>(buffer.data()), size, &used);
    return std::string(buffer.data(), static_cast<size_t>(used));
}
