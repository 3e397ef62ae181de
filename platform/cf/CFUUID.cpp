// CFUUID.
#include "platform/cf/CFInternal.h"

#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <random>

namespace {

// Copies the 16 bytes into a std::array so that they can serve as an ordered std::map key, since
// std::array provides operator<.
std::array<UInt8, 16> toArray(const CFUUIDBytes& b) {
    std::array<UInt8, 16> a;
    memcpy(a.data(), &b, 16);
    return a;
}

CFUUIDBytes fromArray(const UInt8* p) {
    CFUUIDBytes b;
    memcpy(&b, p, 16);
    return b;
}

__CFUUID* newUUID(const CFUUIDBytes& bytes) {
    auto* u = new __CFUUID;
    u->bytes = bytes;
    return u;
}

} // namespace

static_assert(sizeof(CFUUIDBytes) == 16, "CFUUIDBytes is 16 bytes");

// Two UUIDs are equal exactly when all 16 bytes match.
bool __CFUUID::cfEqual(const CFRuntimeBase& other) const {
    return memcmp(&bytes, &static_cast<const __CFUUID&>(other).bytes, 16) == 0;
}

// XORs the two 8-byte halves, each copied with memcpy so the byte struct needs no particular
// alignment.
CFHashCode __CFUUID::cfHash() const {
    CFHashCode a;
    CFHashCode b;
    memcpy(&a, &bytes, 8);
    memcpy(&b, reinterpret_cast<const UInt8*>(&bytes) + 8, 8);
    return a ^ b;
}

// Prints the bytes in storage order as upper-case hex, grouped 4-2-2-2-6 bytes; the 36 characters
// plus the NUL fit the 40-byte buffer.
std::string __CFUUID::cfDescription() const {
    const UInt8* p = reinterpret_cast<const UInt8*>(&bytes);
    char buf[40];
    snprintf(buf, sizeof buf,
             "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", p[0], p[1],
             p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11], p[12], p[13], p[14],
             p[15]);
    return buf;
}

// The engine is seeded once from random_device on the first call, and the mutex serializes the two
// 64-bit draws that fill the 16 bytes, because mt19937_64 has no internal locking.
CFUUIDRef CFUUIDCreate(CFAllocatorRef) {
    static std::mutex mutex;
    static std::mt19937_64 engine{std::random_device{}()};
    UInt8 raw[16];
    {
        std::lock_guard<std::mutex> lock(mutex);
        const uint64_t a = engine();
        const uint64_t b = engine();
        memcpy(raw, &a, 8);
        memcpy(raw + 8, &b, 8);
    }
    // Forces the version nibble and the variant bits after drawing: byte 6 of 0xAB becomes 0x4B,
    // and byte 8 of 0xFF becomes 0xBF.
    raw[6] = static_cast<UInt8>((raw[6] & 0x0F) | 0x40); // version 4
    raw[8] = static_cast<UInt8>((raw[8] & 0x3F) | 0x80); // RFC 4122 variant
    return newUUID(fromArray(raw));
}

CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef, CFUUIDBytes bytes) {
    return newUUID(bytes);
}

// The braced form has 38 characters and is cut to the inner 36. Dashes must sit at positions 8,
// 13, 18 and 23. The hex segments all have even lengths, so t[i + 1] never lands on a dash or past
// the end, and the 32 digits fill exactly 16 bytes.
CFUUIDRef CFUUIDCreateFromString(CFAllocatorRef, CFStringRef uuidStr) {
    if (asString(uuidStr) == nullptr) {
        return nullptr;
    }
    std::string_view t = cf::textOf(uuidStr);
    if (t.size() == 38 && t.front() == '{' && t.back() == '}') {
        t = t.substr(1, 36);
    }
    if (t.size() != 36) {
        return nullptr;
    }
    UInt8 raw[16];
    size_t out = 0;
    for (size_t i = 0; i < t.size();) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (t[i] != '-') {
                return nullptr;
            }
            ++i;
            continue;
        }
        const int hi = cf::hexValue(t[i]);
        const int lo = cf::hexValue(t[i + 1]);
        if (hi < 0 || lo < 0) {
            return nullptr;
        }
        raw[out++] = static_cast<UInt8>(hi * 16 + lo);
        i += 2;
    }
    return newUUID(fromArray(raw));
}

CFStringRef CFUUIDCreateString(CFAllocatorRef, CFUUIDRef uuid) {
    const __CFUUID* u = asUUID(uuid);
    return u != nullptr ? cf::makeString(u->cfDescription()) : nullptr;
}

CFUUIDRef CFUUIDGetConstantUUIDWithBytes(CFAllocatorRef, UInt8 byte0, UInt8 byte1, UInt8 byte2,
                                         UInt8 byte3, UInt8 byte4, UInt8 byte5, UInt8 byte6,
                                         UInt8 byte7, UInt8 byte8, UInt8 byte9, UInt8 byte10,
                                         UInt8 byte11, UInt8 byte12, UInt8 byte13, UInt8 byte14,
                                         UInt8 byte15) {
    // Lookup and insertion happen under one lock, so concurrent callers passing the same bytes get
    // a single object. try_emplace inserts a null placeholder that is filled only on the first
    // insertion.
    static std::mutex mutex;
    // Never freed, nor the UUIDs in it (see Immortal in CFInternal.h).
    static auto* constants = new std::map<std::array<UInt8, 16>, __CFUUID*>;
    const UInt8 raw[16] = {byte0, byte1, byte2,  byte3,  byte4,  byte5,  byte6,  byte7,
                           byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15};
    const CFUUIDBytes bytes = fromArray(raw);
    std::lock_guard<std::mutex> lock(mutex);
    auto [it, inserted] = constants->try_emplace(toArray(bytes), nullptr);
    if (inserted) {
        it->second = newUUID(bytes);
        it->second->cfConstant = true;
    }
    return it->second;
}

// A null or non-UUID argument yields all-zero bytes.
CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid) {
    const __CFUUID* u = asUUID(uuid);
    return u != nullptr ? u->bytes : CFUUIDBytes{};
}
