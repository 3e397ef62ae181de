// CFError.
#include "platform/cf/CFInternal.h"

const CFStringRef kCFErrorDomainPOSIX = __CFStringMakeConstantString("NSPOSIXErrorDomain");
const CFStringRef kCFErrorDomainOSStatus = __CFStringMakeConstantString("NSOSStatusErrorDomain");
const CFStringRef kCFErrorDomainCocoa = __CFStringMakeConstantString("NSCocoaErrorDomain");
const CFStringRef kCFErrorDescriptionKey = __CFStringMakeConstantString("NSDescription");

// CFErrorCreate sets both fields from its own copy or create call, so each error owns one
// reference to its domain and one to its userInfo, and gives both back here.
__CFError::~__CFError() {
    CFRelease(domain);
    CFRelease(userInfo);
}

// For domain kCFErrorDomainPOSIX, code 2 and no description entry this yields: Error
// Domain=NSPOSIXErrorDomain Code=2 "The operation couldn't be completed. (NSPOSIXErrorDomain error
// 2.)". The copied description is owned, so it is released once its text is taken.
std::string __CFError::cfDescription() const {
    CFStringRef d = CFErrorCopyDescription(const_cast<__CFError*>(this));
    std::string out = "Error Domain=" + cf::textOf(domain) + " Code=" + std::to_string(code) +
                      " \"" + cf::textOf(d) + "\"";
    CFRelease(d);
    return out;
}

CFErrorRef CFErrorCreate(CFAllocatorRef, CFStringRef domain, CFIndex code,
                         CFDictionaryRef userInfo) {
    // A NULL or non-string domain is refused before anything is allocated.
    if (asString(domain) == nullptr) {
        return nullptr;
    }
    auto* e = new __CFError;
    e->domain = CFStringCreateCopy(nullptr, domain);
    e->code = code;
    // A NULL or non-dictionary userInfo becomes an empty CF-type dictionary, so userInfo is never
    // NULL when CFErrorCopyDescription looks it up.
    e->userInfo =
        asDictionary(userInfo) != nullptr
            ? CFDictionaryCreateCopy(nullptr, userInfo)
            : CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                 &kCFTypeDictionaryValueCallBacks);
    return e;
}

CFIndex CFErrorGetCode(CFErrorRef err) {
    const __CFError* e = asError(err);
    return e != nullptr ? e->code : 0;
}

CFStringRef CFErrorCopyDescription(CFErrorRef err) {
    const __CFError* e = asError(err);
    if (e == nullptr) {
        return nullptr;
    }
    // A description entry is used only when it is a string, and is retained because the caller
    // owns the result; any other value falls back to the generated text.
    const void* d = CFDictionaryGetValue(e->userInfo, kCFErrorDescriptionKey);
    if (asString(d) != nullptr) {
        return static_cast<CFStringRef>(CFRetain(d));
    }
    return cf::makeString("The operation couldn't be completed. (" + cf::textOf(e->domain) +
                          " error " + std::to_string(e->code) + ".)");
}
