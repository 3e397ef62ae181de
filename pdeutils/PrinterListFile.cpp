// The supported-printer list.
#include "pdeutils/PrinterListFile.h"

PrinterListFile::PrinterListFile(CFURLRef contentsURL, CFOptionFlags mutability)
    : PropertyListFile(contentsURL, CFSTR("PrinterList.plist"), mutability, false) {
    CFPropertyListRef plist = PropertyListFile::Get();
    if (plist == nullptr || CFGetTypeID(plist) != CFDictionaryGetTypeID()) {
        return;
    }
    CFTypeRef names =
        CFDictionaryGetValue(static_cast<CFDictionaryRef>(plist), CFSTR("PCFILENAME"));
    if (names != nullptr && CFGetTypeID(names) == CFArrayGetTypeID()) {
        mNames = static_cast<CFArrayRef>(names);
    }
}
