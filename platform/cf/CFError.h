// CFError: a domain, a code and a user-info dictionary (its kCFErrorDescriptionKey entry is the
// human-readable text).
#pragma once

#include "platform/cf/CFBase.h"

CF_EXTERN_C_BEGIN

CF_EXPORT extern const CFStringRef kCFErrorDomainPOSIX;
CF_EXPORT extern const CFStringRef kCFErrorDomainOSStatus;
CF_EXPORT extern const CFStringRef kCFErrorDomainCocoa;
CF_EXPORT extern const CFStringRef kCFErrorDescriptionKey;

// userInfo is copied; NULL gives an empty one.
CF_EXPORT CFErrorRef CFErrorCreate(CFAllocatorRef allocator, CFStringRef domain, CFIndex code,
                                   CFDictionaryRef userInfo);
CF_EXPORT CFIndex CFErrorGetCode(CFErrorRef err);
// The description entry, or "The operation couldn't be completed. (<domain> error <code>.)".
CF_EXPORT CFStringRef CFErrorCopyDescription(CFErrorRef err);

CF_EXTERN_C_END
