// The per-user printer address list.
#include "pdeutils/VYRTolvanePrinterPList.h"

namespace {

bool isType(CFTypeRef value, CFTypeID type) {
    return value != nullptr && CFGetTypeID(value) == type;
}

} // namespace

VYRTolvanePrinterPList::VYRTolvanePrinterPList()
    : PropertyListFile(kTolvanePrinterListPath, kCFPropertyListImmutable, true) {
    CFArrayRef stored = GetAsArray();
    mWorking = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    if (stored == nullptr || mWorking == nullptr) {
        return;
    }
    CFIndex complete = CFArrayGetCount(stored) / 3 * 3;
    CFArrayAppendArray(mWorking, stored, CFRangeMake(0, complete));
}

VYRTolvanePrinterPList::~VYRTolvanePrinterPList() {
    if (mWorking != nullptr) {
        CFRelease(mWorking);
    }
}

CFIndex VYRTolvanePrinterPList::Exists(CFStringRef name, bool& found) const {
    found = false;
    if (mWorking == nullptr || name == nullptr) {
        return 0;
    }
    CFIndex count = CFArrayGetCount(mWorking);
    for (CFIndex i = 0; i + 2 < count; i += 3) {
        CFTypeRef entry = CFArrayGetValueAtIndex(mWorking, i);
        if (isType(entry, CFStringGetTypeID()) &&
            CFStringCompare(static_cast<CFStringRef>(entry), name, kCFCompareCaseInsensitive) ==
                kCFCompareEqualTo) {
            found = true;
            return i;
        }
    }
    return 0;
}

CFStringRef VYRTolvanePrinterPList::Find(CFStringRef name) const {
    bool found = false;
    CFIndex i = Exists(name, found);
    if (!found) {
        return nullptr;
    }
    CFTypeRef address = CFArrayGetValueAtIndex(mWorking, i + 1);
    return isType(address, CFStringGetTypeID()) ? static_cast<CFStringRef>(address) : nullptr;
}

bool VYRTolvanePrinterPList::Add(CFStringRef name, CFStringRef address, bool enabled) {
    if (mWorking == nullptr || name == nullptr || address == nullptr) {
        return false;
    }
    CFStringRef addressCopy = CFStringCreateCopy(nullptr, address);
    if (addressCopy == nullptr) {
        return false;
    }
    CFBooleanRef flag = enabled ? kCFBooleanTrue : kCFBooleanFalse;
    bool found = false;
    CFIndex i = Exists(name, found);
    if (found) {
        CFArraySetValueAtIndex(mWorking, i + 1, addressCopy);
        CFArraySetValueAtIndex(mWorking, i + 2, flag);
    } else {
        CFStringRef nameCopy = CFStringCreateCopy(nullptr, name);
        if (nameCopy == nullptr) {
            CFRelease(addressCopy);
            return false;
        }
        CFArrayAppendValue(mWorking, nameCopy);
        CFArrayAppendValue(mWorking, addressCopy);
        CFArrayAppendValue(mWorking, flag);
        CFRelease(nameCopy);
    }
    CFRelease(addressCopy);
    mChanged = true;
    return true;
}

bool VYRTolvanePrinterPList::setIPEnabled(CFStringRef name, bool enabled) {
    bool found = false;
    CFIndex i = Exists(name, found);
    if (!found) {
        return false;
    }
    CFArraySetValueAtIndex(mWorking, i + 2, enabled ? kCFBooleanTrue : kCFBooleanFalse);
    mChanged = true;
    return true;
}

bool VYRTolvanePrinterPList::getIPEnabled(CFStringRef name) const {
    bool found = false;
    CFIndex i = Exists(name, found);
    if (!found) {
        return false;
    }
    CFTypeRef flag = CFArrayGetValueAtIndex(mWorking, i + 2);
    return isType(flag, CFBooleanGetTypeID()) && CFBooleanGetValue(static_cast<CFBooleanRef>(flag));
}

bool VYRTolvanePrinterPList::Save() {
    return mWorking != nullptr && PropertyListFile::Save(mWorking);
}
