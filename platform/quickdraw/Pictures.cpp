// Picture resources: PNG files named by the bundles' picture tables.
#include "platform/quickdraw/Pictures.h"

#include "platform/cf/CFRef.h"
#include "platform/cf/CFStringUTF8.h"
#include "platform/cf/CoreFoundation.h"
#include "platform/hitoolbox/ResourceChain.h"
#include "platform/quickdraw/CGContext.h"
#include "platform/quickdraw/QDInternal.h"

#include <string>

// Holds only the PNG file's name, which DrawPicture records in the display list; no pixels are
// kept.
struct OpaquePicture {
    std::string name; // the PNG file's name
};

namespace {

// The PNG file the bundle's picture table names for `id`, when it loads as a PNG.
bool findInBundle(CFBundleRef bundle, SInt16 id, std::string& name) {
    CFRef<CFDictionaryRef> table(copyResourceTable(bundle, CFSTR("Pictures")));
    if (!table) {
        return false;
    }
    // The entry for `id` must be a string naming the file; any other type fails for this bundle.
    CFTypeRef entry = resourceTableEntry(table.get(), id);
    if (entry == nullptr || CFGetTypeID(entry) != CFStringGetTypeID()) {
        return false;
    }
    std::string file = CFStringToUTF8(static_cast<CFStringRef>(entry));
    if (file.find('/') != std::string::npos) {
        return false; // only files of the Resources folder itself
    }
    CFRef<CFURLRef> url(
        CFBundleCopyResourceURL(bundle, static_cast<CFStringRef>(entry), nullptr, nullptr));
    char path[4096];
    if (!url || !CFURLGetFileSystemRepresentation(url.get(), true, reinterpret_cast<UInt8*>(path),
                                                  sizeof path)) {
        return false;
    }
    // The file is loaded as a PNG only to confirm that it is one. The provider and image are
    // released right away, and only the name is kept.
    CGDataProviderRef provider = CGDataProviderCreateWithFilename(path);
    CGImageRef image =
        CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);
    if (image == nullptr) {
        return false;
    }
    CGImageRelease(image);
    name = file;
    return true;
}

} // namespace

PicHandle GetPicture(SInt16 picID) {
    std::string name;
    bool found = false;
    for (CFBundleRef bundle : copyResourceChain()) {
        // After a match, the short-circuit skips lookups in later bundles, so the first bundle
        // along the chain wins; the loop still goes on so that every bundle the chain returned is
        // released.
        found = found || findInBundle(bundle, picID, name);
        CFRelease(bundle);
    }
    return found ? new OpaquePicture{name} : nullptr;
}

void DrawPicture(PicHandle myPicture, const Rect* dstRect) {
    CGrafPtr port = qd::currentPort();
    // Only the current port is drawn into, and currentPort gives NULL when that port is no longer
    // live.
    if (myPicture == nullptr || dstRect == nullptr || port == nullptr) {
        return;
    }
    qd::DisplayItem item = qd::itemFor(port, qd::Op::image);
    item.rect = *dstRect;
    item.image = myPicture->name;
    qd::append(port, std::move(item));
}

void KillPicture(PicHandle myPicture) {
    // Deleting a null picture does nothing.
    delete myPicture;
}
