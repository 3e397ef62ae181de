/*
 * Maps a colour keyword to its position in gTintsmithKeywords. A cheap additive hash is compared
 * first and strcmp then confirms the match. The table of hashes is built once, on the first
 * lookup, in a function-local static. lookup's `last` limits the search: 14 covers every keyword,
 * 11 covers only the expert ones. isBidiKeyword is a plain suffix test, separate from the table.
 */
#include "plugins/tintpane/TintsmithKeywords.h"

#include "velmorra/TintSmithPPDManagers.h"

#include <array>
#include <cstring>

const char* const gTintsmithKeywords[kTintsmithKeywordCount + 1] = {
    "",
    "*KWRGBOverride",
    "*KWColorRendDict",
    "*KWSimulation",
    "*KWOutProfile",
    "*KWRGBSep",
    "*KWSimSpeed",
    "*KWSpotColors",
    "*KWPureBlack",
    "*KWBlkOvpCtrl",
    "*KWRGBOtherGamma",
    "*KWRGBOtherWtPt",
    "*KWColorMode",
    "*KWImageSmooth",
    "*KWHTScreen",
};

namespace {

using HashTable = std::array<UInt32, kTintsmithKeywordCount + 1>;

const HashTable& Hashes() {
    static const HashTable table = [] {
        // Slot 0 stays 0 and is never read, because the searches start at 1.
        HashTable hashes{};
        for (int i = 1; i <= kTintsmithKeywordCount; ++i)
            hashes[size_t(i)] = ExpertColorKeywords::hashFunction(gTintsmithKeywords[i]);
        return hashes;
    }();
    return table;
}

} // namespace

UInt32 ExpertColorKeywords::hashFunction(const char* keyword) {
    UInt32 sum = 0;
    for (const char* c = keyword; c != nullptr && *c != '\0'; ++c)
        sum += UInt32(SInt32(static_cast<signed char>(*c)));
    return sum;
}

int ExpertColorKeywords::lookup(const char* keyword, int last) {
    if (keyword == nullptr)
        return -1;
    const UInt32 hash = hashFunction(keyword);
    // An equal hash only narrows the search, because strings with the same characters in another
    // order have the same sum; strcmp decides.
    for (int i = 1; i <= last; ++i)
        if (Hashes()[size_t(i)] == hash && std::strcmp(gTintsmithKeywords[i], keyword) == 0)
            return i;
    return -1;
}

int getTintsmithKeywordIdx(const char* keyword) {
    return ExpertColorKeywords::lookup(keyword, kTintsmithKeywordCount);
}

int findTintsmithKeywordIdx(const char* keyword) {
    return ExpertColorKeywords::lookup(keyword, kExpertKeywordCount);
}

bool isTintsmithKeyword(const char* keyword) {
    return findTintsmithKeywordIdx(keyword) > 0;
}

bool isBidiKeyword(const char* keyword) {
    const size_t suffix = std::strlen(kServerKeywordSuffix);
    const size_t length = keyword != nullptr ? std::strlen(keyword) : 0;
    // The suffix alone is not enough; for example, "*KWSimulationBidi" passes but "Bidi" does not.
    return length > suffix && std::strcmp(keyword + length - suffix, kServerKeywordSuffix) == 0;
}
