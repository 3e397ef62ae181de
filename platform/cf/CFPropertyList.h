// Property lists: trees of CFString, CFNumber, CFBoolean, CFData, CFDate, CFArray and CFDictionary
// (string keys only), read and written in the XML format (as the Mac writes it: tab indentation,
// keys in insertion order) and in the binary format ("bplist00"; written through libplist).
// Input is checked strictly: a malformed value is an error, never a default.
#pragma once

#include "platform/cf/CFBase.h"
#include "platform/cf/CFData.h"
#include "platform/cf/CFError.h"

CF_EXTERN_C_BEGIN

typedef CFOptionFlags CFPropertyListMutabilityOptions;
enum : CFPropertyListMutabilityOptions {
    kCFPropertyListImmutable = 0,
    kCFPropertyListMutableContainers = 1,
    kCFPropertyListMutableContainersAndLeaves = 2,
};

typedef CFIndex CFPropertyListFormat;
enum : CFPropertyListFormat {
    kCFPropertyListOpenStepFormat = 1,
    kCFPropertyListXMLFormat_v1_0 = 100,
    kCFPropertyListBinaryFormat_v1_0 = 200,
};

// Error codes of the errors returned (domain kCFErrorDomainCocoa).
enum : CFIndex {
    kCFPropertyListReadCorruptError = 3840,
    kCFPropertyListReadUnknownVersionError = 3841,
    kCFPropertyListWriteStreamError = 3851,
};

// True when plist is a tree of property-list types only (dictionary keys strings, no cycles)
// and, for the XML and binary formats, can be written in that format.
CF_EXPORT Boolean CFPropertyListIsValid(CFPropertyListRef plist, CFPropertyListFormat format);

// Serialise. NULL (and *error set to a new CFError when error is not NULL) when plist is not a
// valid property list for the format or the format cannot be written (OpenStep). options must
// be 0. XML keeps dates to the second; a string with a control character XML cannot carry (other
// than tab, LF, CR) is refused for XML, and a NUL in a string for both formats. Binary dates must
// lie within +-2^31 seconds of 2001.
CF_EXPORT CFDataRef CFPropertyListCreateData(CFAllocatorRef allocator, CFPropertyListRef plist,
                                             CFPropertyListFormat format, CFOptionFlags options,
                                             CFErrorRef* error);
CF_EXPORT CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef allocator, CFPropertyListRef plist);

// Parse XML or binary data. NULL on malformed input, with *error (a new CFError) or *errorString
// (a new string) describing the fault; *format receives the format found.
CF_EXPORT CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef allocator, CFDataRef data,
                                                         CFOptionFlags options,
                                                         CFPropertyListFormat* format,
                                                         CFErrorRef* error);
CF_EXPORT CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef allocator,
                                                            CFDataRef xmlData,
                                                            CFOptionFlags mutabilityOption,
                                                            CFStringRef* errorString);

// A copy of every level; containers (and with ...AndLeaves strings and data) mutable as asked.
// NULL when plist is not a property list.
CF_EXPORT CFPropertyListRef CFPropertyListCreateDeepCopy(CFAllocatorRef allocator,
                                                         CFPropertyListRef propertyList,
                                                         CFOptionFlags mutabilityOption);

CF_EXTERN_C_END
