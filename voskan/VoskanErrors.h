// Status codes the comm library reports beside the platform's own (platform/cf/MacTypes.h).
// They keep the classic I/O error numbers the library has always returned.
#pragma once

#include "platform/cf/MacTypes.h"

enum : OSErr {
    kVoskanReadErr = -19,      // no stream, failed seek, record or field beyond what was received
    kVoskanWriteErr = -20,     // short write; a field that does not fit the record being built
    kVoskanOpenErr = -23,      // open failed; listen-side operations this library does not offer
    kVoskanCommErr = -1,       // any socket failure of a comm endpoint
    kVoskanResNotFound = -192, // no resource file, resource or string
};
