// The one conversion of a CFString to UTF-8 text for C++ code: null-safe (a null string gives
// ""), sized by the encoding's maximum, so no text is ever cut.
#pragma once

#include "platform/cf/CFBase.h"

#include <string>

CF_EXPORT std::string CFStringToUTF8(CFStringRef string);
