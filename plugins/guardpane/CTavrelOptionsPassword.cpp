// The password scrambler: each byte plus a letter of the key "Mirva" (used cyclically), written
// as two symbols of the 23-symbol alphabet "0123456789ABCDEFGHIJKLM".
#include "CTavrelOptions.h"

#include "voskan/CUtil.h"

#include <cstring>
#include <string>

namespace {

constexpr char kKey[] = "Mirva";
constexpr size_t kKeyLength = sizeof kKey - 1;
constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLM";
constexpr int kBase = sizeof kAlphabet - 1; // 23

// The symbol's value, -1 for a character outside the alphabet.
int SymbolValue(char s) {
    const char* at = s != '\0' ? std::strchr(kAlphabet, s) : nullptr;
    return at != nullptr ? static_cast<int>(at - kAlphabet) : -1;
}

// Only ASCII letters and digits are scrambled: their sums with the key stay inside the alphabet.
bool IsClearText(const char* text, size_t length) {
    Str255 ptext;
    if (length > 255) {
        return false;
    }
    CUtil::CpyCToPStr(ptext, text, static_cast<SInt16>(length));
    return ptext[0] == length && CUtil::PStrIsAlphaNumeric(ptext);
}

} // namespace

bool CTavrelOptions::EncryptUserPassword(char* text, size_t size) {
    if (text == nullptr) {
        return false;
    }
    const size_t length = strnlen(text, size);
    if (length == size || size < 2 * length + 1 || !IsClearText(text, length)) {
        return false;
    }
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        const int v = static_cast<unsigned char>(text[i]) + kKey[i % kKeyLength];
        out += kAlphabet[v / kBase];
        out += kAlphabet[v % kBase];
    }
    std::memcpy(text, out.c_str(), out.size() + 1);
    return true;
}

bool CTavrelOptions::DecryptUserPassword(char* text, size_t size) {
    if (text == nullptr) {
        return false;
    }
    const size_t length = strnlen(text, size);
    if (length == size || length % 2 != 0) {
        return false;
    }
    std::string out;
    for (size_t i = 0; i < length / 2; ++i) {
        const int x = SymbolValue(text[2 * i]);
        const int y = SymbolValue(text[2 * i + 1]);
        const int c = x * kBase + y - kKey[i % kKeyLength];
        if (x < 0 || y < 0 || c <= 0 || c > 127) {
            return false;
        }
        out += static_cast<char>(c);
    }
    if (!IsClearText(out.c_str(), out.size())) {
        return false;
    }
    std::memcpy(text, out.c_str(), out.size() + 1);
    return true;
}
