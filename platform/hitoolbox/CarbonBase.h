// Linkage and visibility of the Carbon stand-in's C interface. Every function is exported from
// libplatform even when a bundle builds with hidden visibility.
#pragma once

#include "platform/cf/MacTypes.h"

#ifdef __cplusplus
#define CARBON_EXTERN_C_BEGIN extern "C" {
#define CARBON_EXTERN_C_END }
#else
#define CARBON_EXTERN_C_BEGIN
#define CARBON_EXTERN_C_END
#endif

#define CARBON_EXPORT __attribute__((visibility("default")))

// Script Manager codes used by the file and text-encoding calls.
typedef SInt16 ScriptCode;
typedef SInt16 LangCode;
typedef SInt16 RegionCode;
