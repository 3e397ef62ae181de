// The identity functions. Every plug-in defines all of them with its own values; the support
// library and the server client call them by these names.
#pragma once

#include "platform/cf/CoreFoundation.h"

// Stores the plug-in's creator code.
void GetCreatorID(UInt32& creator);
// The plug-in's bundle, looked up by its identifier; not retained.
CFBundleRef GetBundleRef();
// The bundle identifier (a constant; the caller does not release it).
CFStringRef GetBundleID();
// A new copy of the interface-builder file name; the caller releases it.
CFStringRef CreateNIBFileName();
// The beginning of every plug-in's job-data key in the print settings ticket.
constexpr const char* kJobDataKeyPrefix = "VYR.PSData.";

// A new copy of the job-data key, kJobDataKeyPrefix followed by the bundle identifier; the
// caller releases it.
CFStringRef CreatePostscriptDataFileKey();
// A new mutable copy of the bundle identifier with `suffix` appended (nothing for null); the
// caller releases it.
CFMutableStringRef CreateClientIdentifier(CFStringRef suffix);
