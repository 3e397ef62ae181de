// The per-user printer address list.
#include "pdeutils/VYRTolvanePrinterPList.h"

#include "pdeutils/FileLock.h"
#include "pdeutils/UserNotice.h"
#include "platform/cf/CFRef.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>

namespace {

// How many unreadable lists are kept beside the list.
constexpr int kMostKeptLists = 99;

// Null-safe: a missing entry counts as the wrong type.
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
    // Only complete triples are searched: with 7 entries, i takes 0 and 3, and the lone name at 6
    // is never matched. Names that are not strings are passed over, and the first match wins.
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
        // The stored name stays, so its case is kept; the array's callbacks retain the new values
        // and release the ones replaced.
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
    // An unlisted printer leaves the list unchanged.
    if (i < 0) {
        return false;
    }
    CFArraySetValueAtIndex(list, i + 2, flagOf(enabled));
    return true;
}

// What the list file can hold: values the XML writer takes (no control character but tab, line
// feed and carriage return in a string).
bool storable(CFTypeRef value) {
    return CFPropertyListIsValid(value, kCFPropertyListXMLFormat_v1_0);
}

// Needs i + 2 within the array; callers step only over complete triples.
bool storableTriple(CFArrayRef list, CFIndex i) {
    return storable(CFArrayGetValueAtIndex(list, i)) &&
           storable(CFArrayGetValueAtIndex(list, i + 1)) &&
           storable(CFArrayGetValueAtIndex(list, i + 2));
}

// Renames the file at `path` to a free name beside it ("<path>.unreadable", then ".unreadable-2",
// ...), never replacing a file; the new path, or empty (and *why) when it could not be moved.
std::string moveAside(const std::string& path, std::string& why) {
    for (int n = 1; n <= kMostKeptLists; ++n) {
        std::string kept = path + ".unreadable" + (n > 1 ? "-" + std::to_string(n) : "");
        // RENAME_NOREPLACE makes the check and the move one step, so a kept list is never
        // overwritten even if another process takes the name meanwhile; EEXIST tries the next
        // name.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0) {
            return kept;
        }
        // Any other failure ends the search with the list left where it was.
        if (errno != EEXIST) {
            why = std::string("the list could not be read whole and not be kept under another "
                              "name (") +
                  std::strerror(errno) + ")";
            return {};
        }
    }
    why = "the list could not be read whole and every name to keep it under is taken (up to "
          "\".unreadable-" +
          std::to_string(kMostKeptLists) + "\")";
    return {};
}

// A failed write of the list in words.
std::string writeFailure(SInt32 error) {
    switch (error) {
    case dskFulErr:
        return "the disk is full";
    case permErr:
        return "the folder may not be written";
    case memFullErr:
        return "out of memory";
    default:
        return "it could not be written (error " + std::to_string(error) + ")";
    }
}

} // namespace

VYRTolvanePrinterPList::VYRTolvanePrinterPList()
    : PropertyListFile(kTolvanePrinterListPath, kCFPropertyListImmutable, true) {
    // A missing or unreadable file gives an empty working list; mWorking is null only when the
    // array cannot be made.
    mWorking = CopyStored();
}

VYRTolvanePrinterPList::~VYRTolvanePrinterPList() {
    // Releases the copies that unsaved changes own.
    ClearChanges();
    if (mWorking != nullptr) {
        CFRelease(mWorking);
    }
}

bool VYRTolvanePrinterPList::StoredWhole() const {
    // A missing file has nothing to lose, so Save writes without keeping anything aside.
    if (Error() == fnfErr) {
        return true; // no list yet
    }
    CFArrayRef stored = GetAsArray();
    // A count not divisible by three means a trailing incomplete triple that CopyStored drops; for
    // example, 4 entries keep 3.
    if (stored == nullptr || CFArrayGetCount(stored) % 3 != 0) {
        return false;
    }
    for (CFIndex i = 0; i < CFArrayGetCount(stored); i += 3) {
        // Only storability is checked, not types: a triple with a number for a name is copied back
        // unchanged, so losing nothing needs no keep-aside.
        if (!storableTriple(stored, i)) {
            return false;
        }
    }
    return true;
}

CFMutableArrayRef VYRTolvanePrinterPList::CopyStored() const {
    // Made before the stored list is looked at, so an unreadable file still yields an empty list
    // rather than null.
    CFMutableArrayRef list = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    CFArrayRef stored = GetAsArray();
    if (stored == nullptr || list == nullptr) {
        return list;
    }
    // Drops a trailing partial triple and any triple holding an unstorable value, keeping the rest
    // in order.
    for (CFIndex i = 0; i + 2 < CFArrayGetCount(stored); i += 3) {
        if (storableTriple(stored, i)) {
            CFArrayAppendArray(list, stored, CFRangeMake(i, 3));
        }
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
    // 0 is also the first printer's index, so callers must test found.
    return found ? i : 0;
}

CFStringRef VYRTolvanePrinterPList::Find(CFStringRef name) const {
    CFIndex i = indexOf(mWorking, name);
    if (i < 0) {
        return nullptr;
    }
    CFTypeRef address = CFArrayGetValueAtIndex(mWorking, i + 1);
    // Borrowed from the working array; it stays valid until a change replaces it or a Save swaps
    // the array.
    return isType(address, CFStringGetTypeID()) ? static_cast<CFStringRef>(address) : nullptr;
}

bool VYRTolvanePrinterPList::Apply(CFMutableArrayRef list, const Change& change) const {
    if (change.address == nullptr) {
        // A flag-only change; false when the list it is applied to no longer holds the printer.
        return setFlag(list, change.name, change.enabled);
    }
    addTo(list, change.name, change.address, change.enabled);
    return true;
}

bool VYRTolvanePrinterPList::Add(CFStringRef name, CFStringRef address, bool enabled) {
    // Refusing unstorable values here keeps every triple in the working list writable by the XML
    // writer.
    if (mWorking == nullptr || name == nullptr || address == nullptr || !storable(name) ||
        !storable(address)) {
        return false;
    }
    // Copies, so a mutable string the caller changes later cannot alter the recorded change;
    // ClearChanges releases both.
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
    // Applied at once for lookups, and kept in mChanges to be replayed on the file's contents at
    // Save.
    Apply(mWorking, mChanges.back());
    mChanged = true;
    return true;
}

bool VYRTolvanePrinterPList::setIPEnabled(CFStringRef name, bool enabled) {
    // Checked first so no change is recorded for an unlisted printer; a null name or null working
    // list also fails here.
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

bool VYRTolvanePrinterPList::Store(CFStringRef name, CFStringRef address, bool enabled) {
    if (!Add(name, address, enabled)) {
        // Save reports its own failures, so only Add's refusal is told here.
        TellUserAboutFiles(kAddressNotStoredNotice, "the address cannot be kept in the list");
        return false;
    }
    return Save();
}

bool VYRTolvanePrinterPList::Save() {
    std::string why;
    if (SaveUnderLock(why)) {
        return true;
    }
    const std::string path = Path();
    TellUserAboutFiles(kAddressNotStoredNotice, path.empty() ? why : why + ": " + path);
    return false;
}

bool VYRTolvanePrinterPList::SaveUnderLock(std::string& why) {
    const std::string path = Path();
    if (mWorking == nullptr || path.empty()) {
        why = "no home folder is set";
        return false;
    }
    // The lock is held until return, covering the reread, the keep-aside and the write, so two
    // saves cannot interleave.
    FileLock lock(path + ".lock");
    if (lock.error() != 0) {
        why = std::string("the list could not be locked (") + std::strerror(lock.error()) + ")";
        return false;
    }
    // Reread under the lock, so the merge starts from what other dialogs have saved, not from what
    // was read at construction.
    CreatePropertyListFromFile(URL(), kCFPropertyListImmutable);
    CFMutableArrayRef merged = CopyStored();
    if (merged == nullptr) {
        why = "out of memory";
        return false;
    }
    for (const Change& change : mChanges) {
        // Replayed in order, so a later change to the same printer wins; replaying an Add on a
        // list that already holds it only replaces the triple in place.
        Apply(merged, change);
    }
    CFRelease(mWorking);
    // mWorking shows the merged list even if the write below fails; the changes stay, so a later
    // Save replays them.
    mWorking = merged;
    // A list that cannot be written back as read is kept whole under another name first.
    std::string kept;
    // Judged on the file as just reread; kept stays empty when the list was whole and nothing
    // moved.
    if (!StoredWhole() && (kept = moveAside(path, why)).empty()) {
        return false;
    }
    const bool saved = PropertyListFile::Save(mWorking);
    // The user is told where the old list went even when the write then fails, since the file has
    // already been renamed.
    if (!kept.empty()) {
        mKeptAs = kept;
        TellUserAboutFiles(kAddressListKeptNotice, kept);
    }
    if (!saved) {
        why = writeFailure(Error());
        return false;
    }
    // Changes are dropped only after a successful write.
    ClearChanges();
    return true;
}
