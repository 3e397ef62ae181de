// CStringSoup: a set of interned strings. A string's index is its position (0-based); the
// constraint forests of a model store keywords and options as these indices. Each model owns
// its own set, so indices never refer into another model's strings.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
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
    // The string at `index`, null outside the set.
    virtual const char* Find(int32_t index) const;
    // The index of an equal string, -1 when there is none or for a null text.
    virtual int32_t Find(const char* text) const;
    virtual void Clear();
    virtual int32_t size() const { return static_cast<int32_t>(mStrings.size()); }

private:
    std::vector<std::string> mStrings;
    std::unordered_map<std::string, int32_t> mIndex;
};
