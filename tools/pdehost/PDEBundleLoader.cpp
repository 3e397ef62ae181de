/*
 * Turns a bundle path into a PDE interface pointer in three steps that must run in order.
 * LoadPDEBundle checks the directory, registers it with the plug-in registry and picks the first
 * factory listed for the PDE plug-in type, keeping the factory and type UUIDs in a
 * PDEBundleFactory. CreateFactoryInstance asks that factory for an instance, and
 * CreatePDEInterface queries the instance for the PDE interface and drops the instance reference.
 * Failures come back as false or null with a message, using the registry's own last load error
 * where it gives one. ReleaseFactory frees the two UUIDs the record owns and works on a partly
 * filled record.
 */
#include "tools/pdehost/PDEBundleLoader.h"

#include "platform/cf/CFStringUTF8.h"
#include <sys/stat.h>

#include <vector>

namespace pdehost {

namespace {

// The loader's reason for the calling thread's last failure, or `fallback`.
std::string LastLoadError(const std::string& fallback) {
    // The copied reason is owned here and released once converted; an empty reason is treated like
    // a missing one, so the fallback is used.
    CFStringRef reason = _CFPlugInCopyLastLoadError();
    if (reason == nullptr) {
        return fallback;
    }
    std::string text = CFStringToUTF8(reason);
    CFRelease(reason);
    return text.empty() ? fallback : text;
}

} // namespace

CFUUIDBytes PDEInterfaceIDBytes() {
    // The UUID object is only needed for its bytes, which QueryInterface takes by value, so it is
    // released at once.
    CFUUIDRef id = CFUUIDCreateFromString(kCFAllocatorDefault, CFSTR(kPDEInterfaceIDString));
    CFUUIDBytes bytes = CFUUIDGetUUIDBytes(id);
    CFRelease(id);
    return bytes;
}

bool LoadPDEBundle(const std::string& path, PDEBundleFactory& out, std::string& error) {
    // Resetting first means every failure below leaves a record whose UUIDs are null or were made
    // by this call; only the path is kept, for messages.
    out = PDEBundleFactory();
    out.path = path;
    struct stat info;
    // A missing path or a plain file fails here, before the registry is asked, with a message of
    // its own.
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = "no plug-in bundle at " + path;
        return false;
    }
    // The final true marks the URL as a directory, matching the check above.
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, reinterpret_cast<const UInt8*>(path.c_str()), CFIndex(path.size()),
        true);
    CFPlugInRef plugIn = url != nullptr ? CFPlugInCreate(kCFAllocatorDefault, url) : nullptr;
    if (url != nullptr) {
        CFRelease(url);
    }
    if (plugIn == nullptr) {
        error = path + ": " + LastLoadError("not a plug-in bundle");
        return false;
    }
    // The registry keeps the plug-in for the life of the process.
    out.plugIn = plugIn;
    // Only the create reference is dropped; plugIn stays usable because the registry holds it,
    // which is why out.plugIn is borrowed and never released.
    CFRelease(plugIn);
    CFBundleRef bundle = CFPlugInGetBundle(plugIn);
    out.identifier = CFStringToUTF8(CFBundleGetIdentifier(bundle));

    out.typeID = CFUUIDCreateFromString(kCFAllocatorDefault, CFSTR(kPDEPlugInTypeIDString));
    // Only the first factory registered for the type is used; any others the bundle lists are
    // ignored.
    CFArrayRef factories = CFPlugInFindFactoriesForPlugInTypeInPlugIn(out.typeID, plugIn);
    if (factories != nullptr && CFArrayGetCount(factories) > 0) {
        out.factoryID = static_cast<CFUUIDRef>(CFRetain(CFArrayGetValueAtIndex(factories, 0)));
    }
    if (factories != nullptr) {
        CFRelease(factories);
    }
    if (out.factoryID == nullptr) {
        error = path + ": Info.plist lists no factory for the PDE plug-in type " +
                kPDEPlugInTypeIDString;
        // Frees typeID (factoryID is still null), so a caller need not clean up after a false
        // return.
        ReleaseFactory(out);
        return false;
    }
    // The function's name, for messages and the report.
    CFTypeRef names = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFPlugInFactories"));
    // CFPlugInFactories maps factory UUID strings to function names, so the UUID is turned back
    // into a string to look it up; a missing or non-string entry leaves factoryName empty.
    CFStringRef factoryString = CFUUIDCreateString(kCFAllocatorDefault, out.factoryID);
    if (names != nullptr && CFGetTypeID(names) == CFDictionaryGetTypeID()) {
        CFTypeRef name = CFDictionaryGetValue(static_cast<CFDictionaryRef>(names), factoryString);
        if (name != nullptr && CFGetTypeID(name) == CFStringGetTypeID()) {
            out.factoryName = CFStringToUTF8(static_cast<CFStringRef>(name));
        }
    }
    CFRelease(factoryString);
    return true;
}

void ReleaseFactory(PDEBundleFactory& factory) {
    if (factory.factoryID != nullptr) {
        CFRelease(factory.factoryID);
        factory.factoryID = nullptr;
    }
    if (factory.typeID != nullptr) {
        CFRelease(factory.typeID);
        factory.typeID = nullptr;
    }
}

IUnknownVTbl** CreateFactoryInstance(const PDEBundleFactory& factory, std::string& error) {
    if (factory.factoryID == nullptr) {
        error = factory.path + ": no factory";
        return nullptr;
    }
    auto** instance = static_cast<IUnknownVTbl**>(
        CFPlugInInstanceCreate(kCFAllocatorDefault, factory.factoryID, factory.typeID));
    if (instance == nullptr) {
        error = factory.path + ": " +
                LastLoadError("the factory " + factory.factoryName + " made no instance");
    }
    return instance;
}

bool CreatePDEInterface(const PDEBundleFactory& factory, PlugInIntf*& out, std::string& error) {
    out = nullptr;
    IUnknownVTbl** instance = CreateFactoryInstance(factory, error);
    if (instance == nullptr) {
        return false;
    }
    LPVOID intf = nullptr;
    // The instance reference is released whatever the query returned; on success the caller owns
    // the reference QueryInterface handed out.
    HRESULT result = (*instance)->QueryInterface(instance, PDEInterfaceIDBytes(), &intf);
    (*instance)->Release(instance);
    if (result != S_OK || intf == nullptr) {
        error = factory.path + ": the instance does not give the PDE interface";
        return false;
    }
    out = static_cast<PlugInIntf*>(intf);
    return true;
}

} // namespace pdehost
