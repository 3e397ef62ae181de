// The resource chain's tables, shared by the string lists and the pictures. Not for use outside
// platform/.
#pragma once

#include "platform/cf/CFBundle.h"
#include "platform/hitoolbox/CarbonBase.h"

#include <vector>

// The bundles of the open resource maps, the most recently opened first, then the main bundle;
// each retained for the caller, who releases them.
std::vector<CFBundleRef> copyResourceChain();
// The bundle's table Resources/<name>.plist: an XML property list holding one dictionary (a new
// reference), or null when the bundle has none or it is not a dictionary.
CFDictionaryRef copyResourceTable(CFBundleRef bundle, CFStringRef name);
// The table's entry for a resource id (keyed by the id in decimal), or null.
CFTypeRef resourceTableEntry(CFDictionaryRef table, SInt16 id);
// The bundle whose resources a resource file holds: an open map's bundle, the main bundle for
// the application's file (retained for the caller); null for any other reference number.
CFBundleRef copyResourceFileBundle(SInt16 refNum);
// Sets what ResError reports to the calling thread.
void setResError(OSErr err);

// Whether refNum is a bundle resource map that is open now.
bool resourceMapIsOpen(SInt16 refNum);
// A map was closed: when it was the current file, the application's file becomes current.
void resourceMapClosed(SInt16 refNum);
