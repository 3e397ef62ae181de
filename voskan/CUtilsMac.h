// Resource Manager utilities of the comm library: string lists ('STR#' resources: a 16-bit
// big-endian count, then that many length-prefixed strings).
#pragma once

#include "platform/cf/MacTypes.h"

class CUtilsMac {
public:
    static constexpr ResType kStringListType = 0x53545223; // 'STR#'

    // The index-th string (1-based) of the 'STR#' resource id in the resource file resFile.
    // The current resource file is made resFile for the lookup and restored after it.
    // resNotFound (-192) and an empty out when resFile is -1, the resource is missing or
    // index is not one of its strings.
    static OSErr GetPString(SInt16 resFile, Str255& out, SInt16 id, SInt16 index);
    // The number of strings of the 'STR#' resource id in resFile; 0 when it is missing.
    static SInt16 GetStringCount(SInt16 resFile, SInt16 id);
};
