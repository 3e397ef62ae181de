// The colour keywords Tintpane knows: entries 1 to 11 are the expert colour features, 12 the
// colour mode, 13 image smoothing, 14 the halftone screen. Server popups carry a feature keyword
// followed by "Bidi".
#pragma once

#include "platform/cf/MacTypes.h"

constexpr int kTintsmithKeywordCount = 14;
constexpr int kExpertKeywordCount = 11;

enum : int {
    kKWRGBOverride = 1,
    kKWColorRendDict = 2,
    kKWSimulation = 3,
    kKWOutProfile = 4,
    kKWColorMode = 12,
    kKWImageSmooth = 13,
};

// Entry 0 is "".
extern const char* const gTintsmithKeywords[kTintsmithKeywordCount + 1];

// The hashed index of the table, made once on first use.
class ExpertColorKeywords {
public:
    // The sum of the characters taken as signed 8-bit values, in an unsigned 32-bit total; 0 for
    // null.
    static UInt32 hashFunction(const char* keyword);
    // The index (1 to last) of the entry with the same hash and text; -1 when none.
    static int lookup(const char* keyword, int last);
};

int getTintsmithKeywordIdx(const char* keyword);  // 1 to 14, -1 when absent
int findTintsmithKeywordIdx(const char* keyword); // expert only: 1 to 11, -1 otherwise
bool isTintsmithKeyword(const char* keyword);     // an expert keyword
// Longer than the suffix "Bidi" and ending with it.
bool isBidiKeyword(const char* keyword);
