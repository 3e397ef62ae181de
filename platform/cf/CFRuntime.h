// The object model behind every CF reference, for code that adds CF types of its own (bundles,
// plug-ins, run loops, tickets...). A CF object is a C++ object derived from CFRuntimeBase; a
// CFTypeRef points at that base (always the first and only base, so the address is the same).
//
//   struct __CFThing : CFRuntimeBase {
//       __CFThing() : CFRuntimeBase(thingTypeID()) {}
//       ...override cfEqual / cfHash / cfDescription as fits...
//   };
//   static CFTypeID thingTypeID() { static CFTypeID id = _CFRuntimeRegisterClass("CFThing");
//                                   return id; }
//
// The object is created with a retain count of 1 (`new __CFThing`) and deleted by the CFRelease
// that drops the count to 0.
#pragma once

#include "platform/cf/CFBase.h"

#include <atomic>
#include <string>

struct CF_EXPORT CFRuntimeBase {
    constexpr explicit CFRuntimeBase(CFTypeID typeID) : cfTypeID(typeID) {}
    CFRuntimeBase(const CFRuntimeBase&) = delete;
    CFRuntimeBase& operator=(const CFRuntimeBase&) = delete;
    virtual ~CFRuntimeBase();

    // Called by CFEqual only with an object of the same type id. Default: identity.
    virtual bool cfEqual(const CFRuntimeBase& other) const;
    // Must agree with cfEqual. Default: the address.
    virtual CFHashCode cfHash() const;
    // UTF-8 text for CFCopyDescription, %@ and CFShow. Default: "<ClassName 0x...>".
    virtual std::string cfDescription() const;

    const CFTypeID cfTypeID;
    std::atomic<CFIndex> cfRetainCount{1};
    // Constant objects are never freed nor destroyed; retain and release leave them alone.
    bool cfConstant = false;
};

// Fixed type ids of the built-in classes; classes added later register at run time.
enum : CFTypeID {
    kCFRuntimeTypeIDNull = 1,
    kCFRuntimeTypeIDAllocator,
    kCFRuntimeTypeIDBoolean,
    kCFRuntimeTypeIDNumber,
    kCFRuntimeTypeIDString,
    kCFRuntimeTypeIDData,
    kCFRuntimeTypeIDArray,
    kCFRuntimeTypeIDDictionary,
    kCFRuntimeTypeIDURL,
    kCFRuntimeTypeIDUUID,
    kCFRuntimeTypeIDDate,
    kCFRuntimeTypeIDError,
    kCFRuntimeTypeIDFirstDynamic = 64,
};

// Returns a new type id for a class (thread safe). The name is copied and shows in descriptions.
CF_EXPORT CFTypeID _CFRuntimeRegisterClass(const char* className);
// The registered name, or "CFType" for an unknown id.
CF_EXPORT const char* _CFRuntimeGetClassName(CFTypeID typeID);

// The object behind a reference (NULL stays NULL). No check of the type.
inline CFRuntimeBase* _CFRuntimeObject(CFTypeRef cf) {
    return static_cast<CFRuntimeBase*>(const_cast<void*>(cf));
}
// The object behind a reference when it has the given type id, else NULL.
inline CFRuntimeBase* _CFRuntimeObjectOfType(CFTypeRef cf, CFTypeID typeID) {
    CFRuntimeBase* obj = _CFRuntimeObject(cf);
    return obj != nullptr && obj->cfTypeID == typeID ? obj : nullptr;
}
