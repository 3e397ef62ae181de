// A platform string as a new CString in the system encoding (UTF-8), owned by the caller; a null
// string gives an empty text.
#pragma once

#include "platform/cf/CFBase.h"

class CString;

CString* CFStringToCString(CFStringRef string);
