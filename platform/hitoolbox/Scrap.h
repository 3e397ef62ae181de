// The scrap (clipboard): one process-wide scrap holding data by flavour type. ClearCurrentScrap
// empties it; a ScrapRef taken before stays usable and sees the new contents. Thread safe.
#pragma once

#include "platform/hitoolbox/CarbonBase.h"

CARBON_EXTERN_C_BEGIN

typedef struct OpaqueScrapRef* ScrapRef;
typedef FourCharCode ScrapFlavorType;
typedef UInt32 ScrapFlavorFlags;

enum : ScrapFlavorType {
    kScrapFlavorTypeText = 0x54455854,    // 'TEXT': bytes in the application's encoding (UTF-8)
    kScrapFlavorTypeUnicode = 0x75747874, // 'utxt': UTF-16 in host byte order
};

enum : ScrapFlavorFlags {
    kScrapFlavorMaskNone = 0,
    kScrapFlavorMaskSenderOnly = 1U << 0,
    kScrapFlavorMaskTranslated = 1U << 1,
};

enum : OSStatus {
    noScrapErr = -100,
    noTypeErr = -102,                  // the scrap holds no such flavour
    scrapFlavorSizeMismatchErr = -103, // the buffer is smaller than the flavour's data
    scrapFlavorFlagsMismatchErr = -104,
    duplicateScrapFlavorErr = -106, // the flavour was put already since the last clear
};

CARBON_EXPORT OSStatus GetCurrentScrap(ScrapRef* scrap);
CARBON_EXPORT OSStatus ClearCurrentScrap(void);
// Copies `flavorSize` bytes. duplicateScrapFlavorErr when the flavour is there already.
CARBON_EXPORT OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType flavorType,
                                      ScrapFlavorFlags flavorFlags, Size flavorSize,
                                      const void* flavorData);
CARBON_EXPORT OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType flavorType,
                                          Size* byteCount);
// *byteCount in: the buffer's size; out: the bytes copied. The whole flavour is copied or
// nothing (scrapFlavorSizeMismatchErr, *byteCount then the size needed).
CARBON_EXPORT OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType flavorType,
                                          Size* byteCount, void* destination);

CARBON_EXTERN_C_END
