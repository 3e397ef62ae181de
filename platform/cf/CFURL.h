// CFURL. File URLs ("file:///path", percent-encoded) are the main use; other schemes are kept
// as their text. A URL is always stored absolute: a relative string or path is resolved when the
// URL is made (against the base URL, or for file paths against the current directory).
#pragma once

#include "platform/cf/CFBase.h"
#include "platform/cf/CFString.h"

CF_EXTERN_C_BEGIN

typedef CFIndex CFURLPathStyle;
enum : CFURLPathStyle {
    kCFURLPOSIXPathStyle = 0,
    kCFURLHFSPathStyle = 1,     // not supported: creation returns NULL
    kCFURLWindowsPathStyle = 2, // not supported: creation returns NULL
};

// NULL for an empty path. isDirectory adds a trailing '/'.
CF_EXPORT CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef filePath,
                                                 CFURLPathStyle pathStyle, Boolean isDirectory);
CF_EXPORT CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef allocator,
                                                           const UInt8* buffer, CFIndex bufLen,
                                                           Boolean isDirectory);
// NULL when the text is not a valid URL (characters that must be percent-escaped, bad escapes).
CF_EXPORT CFURLRef CFURLCreateWithString(CFAllocatorRef allocator, CFStringRef URLString,
                                         CFURLRef baseURL);
CF_EXPORT CFURLRef CFURLCreateWithBytes(CFAllocatorRef allocator, const UInt8* URLBytes,
                                        CFIndex length, CFStringEncoding encoding,
                                        CFURLRef baseURL);
CF_EXPORT CFURLRef CFURLCopyAbsoluteURL(CFURLRef relativeURL);

// The URL text ("file:///tmp/a%20b.ppd"); not retained for the caller.
CF_EXPORT CFStringRef CFURLGetString(CFURLRef anURL);
CF_EXPORT CFStringRef CFURLCopyScheme(CFURLRef anURL);
CF_EXPORT CFStringRef CFURLCopyHostName(CFURLRef anURL);
CF_EXPORT SInt32 CFURLGetPortNumber(CFURLRef anURL); // -1 when none
// The path as written in the URL, percent escapes intact ("/tmp/a%20b.ppd", "/tmp/dir/").
CF_EXPORT CFStringRef CFURLCopyPath(CFURLRef anURL);
// The decoded file system path of a file URL (without trailing '/' except for "/"); NULL for
// other schemes.
CF_EXPORT CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle);
// The file system path into buffer (maxBufLen bytes, NUL included); false when it does not fit
// or the URL is not a file URL.
CF_EXPORT Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase,
                                                   UInt8* buffer, CFIndex maxBufLen);
CF_EXPORT Boolean CFURLHasDirectoryPath(CFURLRef anURL);

// Path manipulation (decoded components).
CF_EXPORT CFStringRef CFURLCopyLastPathComponent(CFURLRef url);
CF_EXPORT CFStringRef CFURLCopyPathExtension(CFURLRef url); // NULL when there is none
CF_EXPORT CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef allocator, CFURLRef url,
                                                         CFStringRef pathComponent,
                                                         Boolean isDirectory);
CF_EXPORT CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef allocator, CFURLRef url);
CF_EXPORT CFURLRef CFURLCreateCopyAppendingPathExtension(CFAllocatorRef allocator, CFURLRef url,
                                                         CFStringRef extension);
CF_EXPORT CFURLRef CFURLCreateCopyDeletingPathExtension(CFAllocatorRef allocator, CFURLRef url);

// Percent escapes. Decoding replaces every escape except those of charactersToLeaveEscaped
// (NULL: replaces none, "": replaces all); NULL for a malformed escape or bytes that are not
// UTF-8. Encoding escapes, as the bytes of the character in `encoding`, every character outside
// the URL's unreserved and reserved sets and those of legalURLCharactersToBeEscaped, but none of
// charactersToLeaveUnescaped; NULL when a character has no form in the encoding.
CF_EXPORT CFStringRef CFURLCreateStringByReplacingPercentEscapes(
    CFAllocatorRef allocator, CFStringRef originalString, CFStringRef charactersToLeaveEscaped);
CF_EXPORT CFStringRef CFURLCreateStringByAddingPercentEscapes(
    CFAllocatorRef allocator, CFStringRef originalString, CFStringRef charactersToLeaveUnescaped,
    CFStringRef legalURLCharactersToBeEscaped, CFStringEncoding encoding);

CF_EXTERN_C_END
