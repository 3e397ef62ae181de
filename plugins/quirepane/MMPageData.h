// MMPageData: one entry of a page-range model, a single page or a range of pages.
#pragma once

#include <cstdint>
#include <string>

// The end of an entry that is a single page.
constexpr int32_t kMMSinglePageEnd = -5;

// The most pages a document is taken to hold. A setup has no more entries, and an entry no more
// pages and ranges, than that: counts read from saved settings are cut to it.
constexpr int32_t kMMMostPages = 100000;

class MMPageData {
public:
    MMPageData() = default;
    MMPageData(int32_t start, int32_t end) : mStart(start), mEnd(end) {}
    virtual ~MMPageData() = default;

    virtual bool isRangeSpecifier() const { return mEnd != kMMSinglePageEnd; }

    int32_t Start() const { return mStart; }
    int32_t End() const { return mEnd; }
    // "start-end" for a range, "start" for a single page.
    std::string Text() const;

private:
    int32_t mStart = kMMSinglePageEnd;
    int32_t mEnd = kMMSinglePageEnd;
};
