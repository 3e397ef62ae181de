// Base types of the CoreFoundation stand-in: the object model's public face (CFTypeRef with
// reference counting, type ids, equality, hashing, descriptions), allocators, ranges and the
// opaque reference types of every CF class.
#pragma once

#include "platform/cf/MacTypes.h"

#include <cstdarg>

#ifdef __cplusplus
#define CF_EXTERN_C_BEGIN extern "C" {
#define CF_EXTERN_C_END }
#else
#define CF_EXTERN_C_BEGIN
#define CF_EXTERN_C_END
#endif

// Every CF function is exported from libplatform even when a bundle builds with hidden visibility.
#define CF_EXPORT __attribute__((visibility("default")))

CF_EXTERN_C_BEGIN

// Signed and pointer-wide, as CF's own counts and indices are.
typedef long CFIndex;
typedef unsigned long CFOptionFlags;
typedef unsigned long CFHashCode;
typedef unsigned long CFTypeID;

typedef const void* CFTypeRef;

typedef const struct __CFAllocator* CFAllocatorRef;
typedef const struct __CFString* CFStringRef;
typedef struct __CFString* CFMutableStringRef;
typedef const struct __CFNull* CFNullRef;
typedef const struct __CFBoolean* CFBooleanRef;
typedef const struct __CFNumber* CFNumberRef;
typedef const struct __CFData* CFDataRef;
typedef struct __CFData* CFMutableDataRef;
typedef const struct __CFArray* CFArrayRef;
typedef struct __CFArray* CFMutableArrayRef;
typedef const struct __CFDictionary* CFDictionaryRef;
typedef struct __CFDictionary* CFMutableDictionaryRef;
typedef const struct __CFURL* CFURLRef;
typedef const struct __CFUUID* CFUUIDRef;
typedef const struct __CFDate* CFDateRef;
typedef struct __CFError* CFErrorRef;
typedef CFTypeRef CFPropertyListRef;

typedef enum : CFIndex {
    kCFCompareLessThan = -1,
    kCFCompareEqualTo = 0,
    kCFCompareGreaterThan = 1,
} CFComparisonResult;

typedef CFComparisonResult (*CFComparatorFunction)(const void* val1, const void* val2,
                                                   void* context);

enum : CFIndex { kCFNotFound = -1 };

typedef struct {
    CFIndex location;
    CFIndex length;
} CFRange;

static inline CFRange CFRangeMake(CFIndex loc, CFIndex len) {
    CFRange r = {loc, len};
    return r;
}

// Allocators are accepted everywhere and ignored: all memory comes from the C++ heap.
// kCFAllocatorNull given as a deallocator to a ...NoCopy function means "do not free the bytes";
// any other deallocator frees them with free() once they have been copied.
CF_EXPORT extern const CFAllocatorRef kCFAllocatorDefault; // NULL
CF_EXPORT extern const CFAllocatorRef kCFAllocatorSystemDefault;
CF_EXPORT extern const CFAllocatorRef kCFAllocatorMalloc;
CF_EXPORT extern const CFAllocatorRef kCFAllocatorMallocZone;
CF_EXPORT extern const CFAllocatorRef kCFAllocatorNull;
CF_EXPORT extern const CFAllocatorRef kCFAllocatorUseContext;

CF_EXPORT CFAllocatorRef CFAllocatorGetDefault(void);
CF_EXPORT void* CFAllocatorAllocate(CFAllocatorRef allocator, CFIndex size, CFOptionFlags hint);
CF_EXPORT void CFAllocatorDeallocate(CFAllocatorRef allocator, void* ptr);

// Reference counting. Counts are atomic; objects may be retained and released from any thread.
// NULL is tolerated (CFRetain returns NULL, CFRelease does nothing). Constant objects (CFSTR
// strings, booleans, kCFNull, constant UUIDs) are never freed and ignore retain and release.
CF_EXPORT CFTypeRef CFRetain(CFTypeRef cf);
CF_EXPORT void CFRelease(CFTypeRef cf);
CF_EXPORT CFIndex CFGetRetainCount(CFTypeRef cf);

CF_EXPORT CFTypeID CFGetTypeID(CFTypeRef cf);
CF_EXPORT Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2);
CF_EXPORT CFHashCode CFHash(CFTypeRef cf);
CF_EXPORT CFStringRef CFCopyDescription(CFTypeRef cf);
// Writes the object's description and a newline to standard error (a string: its text).
CF_EXPORT void CFShow(CFTypeRef obj);

// kCFNull: the property-list-less "nothing" object used inside collections.
CF_EXPORT extern const CFNullRef kCFNull;

CF_EXTERN_C_END
