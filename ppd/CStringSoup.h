// CStringSoup: a set of interned strings. A string's index is its position (0-based); the
// constraint forests of a model store keywords and options as these indices. Each model owns
// its own set, so indices never refer into another model's strings.
//
// Every constraint line of a PPD interns four words, so lookups are the hot path: they hash the
// caller's bytes in place (no string is made to look one up) into an open-addressed table of
// indices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CStringSoup {
public:
    CStringSoup() = default;
    virtual ~CStringSoup() = default;
    CStringSoup(const CStringSoup&) = delete;
    CStringSoup& operator=(const CStringSoup&) = delete;

    // The index of an equal string (exact bytes), appending a copy when there is none; -1 for
    // a null text.
    virtual int32_t Insert(const char* text);
    int32_t Insert(std::string_view text);
    // As Insert, trying the string at `hint` first (any index, or -1): a caller that knows
    // which string probably comes saves the lookup when it is right.
    int32_t Insert(std::string_view text, int32_t hint);
    // The string at `index`, null outside the set.
    virtual const char* Find(int32_t index) const;
    // The index of an equal string, -1 when there is none or for a null text.
    virtual int32_t Find(const char* text) const;
    int32_t Find(std::string_view text) const;
    virtual void Clear();
    virtual int32_t size() const { return static_cast<int32_t>(mStrings.size()); }

private:
    struct Slot {
        uint32_t hash = 0;
        int32_t index = -1; // -1: empty
    };
    static uint32_t Hash(std::string_view text);
    // The slot holding `text`, or the empty slot where it would go.
    size_t Probe(std::string_view text, uint32_t hash) const;
    void Grow();

    std::vector<std::string> mStrings;
    std::vector<Slot> mSlots; // a power of two in size, at most half full
};
