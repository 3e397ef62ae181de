// The per-user printer address list.
#include "pdeutils/VYRTolvanePrinterPList.h"

#include "pdeutils/FileLock.h"

#include <climits>
#include <string>

namespace {

bool isType(CFTypeRef value, CFTypeID type) {
    return value != nullptr && CFGetTypeID(value) == type;
}

CFBooleanRef flagOf(bool enabled) {
    return enabled ? kCFBooleanTrue : kCFBooleanFalse;
}

// The index of the printer's name entry (0, 3, 6, ...) in `list`; -1 when not listed.
CFIndex indexOf(CFArrayRef list, CFStringRef name) {
    if (list == nullptr || name == nullptr) {
        return -1;
    }
    CFIndex count = CFArrayGetCount(list);
    for (CFIndex i = 0; i + 2 < count; i += 3) {
        CFTypeRef entry = CFArrayGetValueAtIndex(list, i);
        if (isType(entry, CFStringGetTypeID()) &&
            CFStringCompare(static_cast<CFStringRef>(entry), name, kCFCompareCaseInsensitive) ==
                kCFCompareEqualTo) {
            return i;
        }
    }
    return -1;
}

// Replaces a listed printer's address and flag, or appends a triple (the name and address are
// already the caller's own copies).
void addTo(CFMutableArrayRef list, CFStringRef name, CFStringRef address, bool enabled) {
    CFIndex i = indexOf(list, name);
    if (i >= 0) {
        CFArraySetValueAtIndex(list, i + 1, address);
        CFArraySetValueAtIndex(list, i + 2, flagOf(enabled));
        return;
    }
    CFArrayAppendValue(list, name);
    CFArrayAppendValue(list, address);
    CFArrayAppendValue(list, flagOf(enabled));
}

bool setFlag(CFMutableArrayRef list, CFStringRef name, bool enabled) {
    CFIndex i = indexOf(list, name);
    if (i < 0) {
        return false;
    }
    CFArraySetValueAtIndex(list, i + 2, flagOf(enabled));
    return true;
}

std::string lockPathOf(CFURLRef url) {
    char path[PATH_MAX];
    if (url == nullptr ||
        !CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path)) {
        return {};
    }
    return std::string(path) + ".lock";
}

} // namespace

VYRTolvanePrinterPList::VYRTolvanePrinterPList()
    : PropertyListFile(kTolvanePrinterListPath, kCFPropertyListImmutable, true) {
    mWorking = CopyStored();
}

VYRTolvanePrinterPList::~VYRTolvanePrinterPList() {
    ClearChanges();
    if (mWorking != nullptr) {
        CFRelease(mWorking);
    }
}

CFMutableArrayRef VYRTolvanePrinterPList::CopyStored() const {
    CFMutableArrayRef list = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    CFArrayRef stored = GetAsArray();
    if (stored != nullptr && list != nullptr) {
        CFIndex complete = CFArrayGetCount(stored) / 3 * 3;
        CFArrayAppendArray(list, stored, CFRangeMake(0, complete));
    }
    return list;
}

void VYRTolvanePrinterPList::ClearChanges() {
    for (Change& change : mChanges) {
        CFRelease(change.name);
        if (change.address != nullptr) {
            CFRelease(change.address);
        }
    }
    mChanges.clear();
}

CFIndex VYRTolvanePrinterPList::Exists(CFStringRef name, bool& found) const {
    CFIndex i = indexOf(mWorking, name);
    found = i >= 0;
    return found ? i : 0;
}

CFStringRef VYRTolvanePrinterPList::Find(CFStringRef name) const {
    CFIndex i = indexOf(mWorking, name);
    if (i < 0) {
        return nullptr;
    }
    CFTypeRef address = CFArrayGetValueAtIndex(mWorking, i + 1);
    return isType(address, CFStringGetTypeID()) ? static_cast<CFStringRef>(address) : nullptr;
}

bool VYRTolvanePrinterPList::Apply(CFMutableArrayRef list, const Change& change) const {
    if (change.address == nullptr) {
        return setFlag(list, change.name, change.enabled);
    }
    addTo(list, change.name, change.address, change.enabled);
    return true;
}

bool VYRTolvanePrinterPList::Add(CFStringRef name, CFStringRef address, bool enabled) {
    if (mWorking == nullptr || name == nullptr || address == nullptr) {
        return false;
    }
    CFStringRef nameCopy = CFStringCreateCopy(nullptr, name);
    CFStringRef addressCopy = CFStringCreateCopy(nullptr, address);
    if (nameCopy == nullptr || addressCopy == nullptr) {
        if (nameCopy != nullptr) {
            CFRelease(nameCopy);
        }
        if (addressCopy != nullptr) {
            CFRelease(addressCopy);
        }
        return false;
    }
    mChanges.push_back({nameCopy, addressCopy, enabled});
    Apply(mWorking, mChanges.back());
    mChanged = true;
    return true;
}

bool VYRTolvanePrinterPList::setIPEnabled(CFStringRef name, bool enabled) {
    if (indexOf(mWorking, name) < 0) {
        return false;
    }
    CFStringRef nameCopy = CFStringCreateCopy(nullptr, name);
    if (nameCopy == nullptr) {
        return false;
    }
    mChanges.push_back({nameCopy, nullptr, enabled});
    Apply(mWorking, mChanges.back());
    mChanged = true;
    return true;
}

bool VYRTolvanePrinterPList::getIPEnabled(CFStringRef name) const {
    CFIndex i = indexOf(mWorking, name);
    if (i < 0) {
        return false;
    }
    CFTypeRef flag = CFArrayGetValueAtIndex(mWorking, i + 2);
    return isType(flag, CFBooleanGetTypeID()) && CFBooleanGetValue(static_cast<CFBooleanRef>(flag));
}

bool VYRTolvanePrinterPList::Save() {
    std::string lockPath = lockPathOf(URL());
    if (mWorking == nullptr || lockPath.empty()) {
        return false;
    }
    FileLock lock(lockPath);
    if (lock.error() != 0) {
        return false;
    }
    CreatePropertyListFromFile(URL(), kCFPropertyListImmutable);
    CFMutableArrayRef merged = CopyStored();
    if (merged == nullptr) {
        return false;
    }
    for (const Change& change : mChanges) {
        Apply(merged, change);
    }
    CFRelease(mWorking);
    mWorking = merged;
    if (!PropertyListFile::Save(mWorking)) {
        return false;
    }
    ClearChanges();
    return true;
}
