/*
 * Interns strings in a vector whose positions are their indices, beside an open-addressed slot
 * table that maps a hash to an index. Slots probe linearly and keep the hash, so most mismatches
 * are rejected without reading the string. Insert grows the table before probing so at most half
 * the slots are full, which leaves an empty slot for every probe to stop on. Clear drops both
 * vectors, so indices handed out before it no longer hold.
 */
#include "ppd/CStringSoup.h"

#include <cstring>

// Eight bytes at a time, multiplied in; short keywords and options take one or two rounds.
uint32_t CStringSoup::Hash(std::string_view text) {
    constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    // The length seeds h, so texts of different lengths start from different values.
    uint64_t h = text.size() * kMultiplier;
    const char* p = text.data();
    size_t left = text.size();
    while (left >= 8) {
        uint64_t chunk;
        std::memcpy(&chunk, p, 8);
        h = (h ^ chunk) * kMultiplier;
        h ^= h >> 29;
        p += 8;
        left -= 8;
    }
    if (left > 0) {
        // The last bytes as whole loads (two overlapping ones from 4 bytes on), never byte by
        // byte into a word.
        uint64_t chunk;
        // For 4 to 7 bytes the two loads overlap without reading past the end; with 5 left they
        // cover bytes 0–3 and 1–4.
        if (left >= 4) {
            uint32_t first, last;
            std::memcpy(&first, p, 4);
            std::memcpy(&last, p + left - 4, 4);
            chunk = (static_cast<uint64_t>(first) << 32) | last;
        } else {
            // For 1 to 3 bytes this takes the first, middle and last byte: with 1 left all three
            // are byte 0, and with 2 the middle is the last.
            const auto* b = reinterpret_cast<const unsigned char*>(p);
            chunk = (static_cast<uint64_t>(b[0]) << 16) |
                    (static_cast<uint64_t>(b[left / 2]) << 8) | b[left - 1];
        }
        h = (h ^ chunk) * kMultiplier;
        h ^= h >> 29;
    }
    h *= kMultiplier;
    // Keeps the upper 32 bits, since the high bits of a product depend on all lower bits of its
    // factors.
    return static_cast<uint32_t>(h >> 32);
}

namespace {

// Equal bytes; keywords and options are short, and compared here without a call.
bool SameBytes(const char* a, const char* b, size_t n) {
    if (n > 16)
        return std::memcmp(a, b, n) == 0;
    // For 8 to 16 bytes this compares the first and last eight, which overlap below 16; n = 10
    // compares bytes 0–7 and 2–9.
    if (n >= 8) {
        uint64_t x[2], y[2];
        std::memcpy(&x[0], a, 8);
        std::memcpy(&y[0], b, 8);
        std::memcpy(&x[1], a + n - 8, 8);
        std::memcpy(&y[1], b + n - 8, 8);
        return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
    }
    if (n >= 4) {
        uint32_t x[2], y[2];
        std::memcpy(&x[0], a, 4);
        std::memcpy(&y[0], b, 4);
        std::memcpy(&x[1], a + n - 4, 4);
        std::memcpy(&y[1], b + n - 4, 4);
        return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
    }
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

} // namespace

size_t CStringSoup::Probe(std::string_view text, uint32_t hash) const {
    // The mask works because the size is a power of two. The loop ends because the table is at
    // most half full, so an empty slot always comes.
    const size_t mask = mSlots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = mSlots[i];
        if (slot.index < 0)
            return i;
        // A different stored hash means a different string, so the bytes are compared only when
        // the hashes are equal.
        if (slot.hash != hash)
            continue;
        const std::string& s = mStrings[static_cast<size_t>(slot.index)];
        if (s.size() == text.size() && SameBytes(s.data(), text.data(), s.size()))
            return i;
    }
}

void CStringSoup::Grow() {
    // Doubles the table, starting at 64, and reinserts by stored hash without rehashing the
    // strings; every index keeps its value.
    std::vector<Slot> slots(mSlots.empty() ? 64 : mSlots.size() * 2);
    const size_t mask = slots.size() - 1;
    for (const Slot& slot : mSlots) {
        if (slot.index < 0)
            continue;
        size_t i = slot.hash & mask;
        while (slots[i].index >= 0)
            i = (i + 1) & mask;
        slots[i] = slot;
    }
    mSlots.swap(slots);
}

int32_t CStringSoup::Insert(const char* text) {
    if (text == nullptr)
        return -1;
    return Insert(std::string_view(text));
}

int32_t CStringSoup::Insert(std::string_view text) {
    // Grows when one more string would leave the table over half full; at 32 strings in 64 slots,
    // (32 + 1) * 2 = 66 > 64, so it grows to 128.
    if ((mStrings.size() + 1) * 2 > mSlots.size())
        Grow();
    const uint32_t hash = Hash(text);
    Slot& slot = mSlots[Probe(text, hash)];
    if (slot.index < 0) {
        slot.hash = hash;
        // A new string's index is its position in mStrings, so indices run 0, 1, 2 in insertion
        // order.
        slot.index = static_cast<int32_t>(mStrings.size());
        mStrings.emplace_back(text);
    }
    return slot.index;
}

int32_t CStringSoup::Insert(std::string_view text, int32_t hint) {
    // A hint out of range, or one naming a different string, falls back to the full lookup.
    if (hint >= 0 && static_cast<size_t>(hint) < mStrings.size()) {
        const std::string& s = mStrings[static_cast<size_t>(hint)];
        if (s.size() == text.size() && SameBytes(s.data(), text.data(), s.size()))
            return hint;
    }
    return Insert(text);
}

const char* CStringSoup::Find(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= mStrings.size())
        return nullptr;
    return mStrings[static_cast<size_t>(index)].c_str();
}

int32_t CStringSoup::Find(const char* text) const {
    if (text == nullptr)
        return -1;
    return Find(std::string_view(text));
}

int32_t CStringSoup::Find(std::string_view text) const {
    // Without a table there is no empty slot to stop a probe, so an empty set answers -1 at once.
    if (mSlots.empty())
        return -1;
    return mSlots[Probe(text, Hash(text))].index;
}

void CStringSoup::Clear() {
    // Clearing the slots as well makes the next Insert start again with 64 slots.
    mSlots.clear();
    mStrings.clear();
}
