/*
 * Converts a platform string via UTF-8 into a new CString; null if allocation fails.
 */
#include "ppd/flat/CFStringToCString.h"

#include <new>

#include "platform/cf/CFStringUTF8.h"
#include "ppd/CString.h"

CString* CFStringToCString(CFStringRef string) {
    return new (std::nothrow) CString(CFStringToUTF8(string).c_str());
}
