// A file holding one XML property list, read whole when the object is made and rewritten whole
// by Save. Save writes a temporary file beside the file and renames it over the old one, making
// the folder first when it is missing, so that a crash in the middle of a save leaves either the
// old list or the new one, never a broken file. The file is written mode 0600 (its owner's
// alone), whatever the file-creation mask.
#pragma once

#include "platform/cf/CoreFoundation.h"

#include <string>

class PropertyListFile {
public:
    PropertyListFile(CFURLRef url, CFOptionFlags mutability, bool flag);
    // `name` appended to the folder URL as a path component.
    PropertyListFile(CFURLRef folder, CFStringRef name, CFOptionFlags mutability, bool flag);
    // `homePath` (beginning with "/") under the home folder named by the HOME environment
    // variable; not valid when HOME is unset or empty.
    PropertyListFile(const char* homePath, CFOptionFlags mutability, bool flag);
    virtual ~PropertyListFile();
    PropertyListFile(const PropertyListFile&) = delete;
    PropertyListFile& operator=(const PropertyListFile&) = delete;

    // Reads the whole file and parses it; true when both succeed. The error becomes fnfErr for a
    // missing file, the read's error, or -108 for bytes that are not a property list.
    bool CreatePropertyListFromFile(CFURLRef url, CFOptionFlags mutability);

    // Set when the URL was made and the file was tried (read or not).
    bool Valid() const { return mValid; }
    CFPropertyListRef Get() const { return mPlist; }
    // The list when it is an array, else null.
    CFArrayRef GetAsArray() const;
    CFURLRef URL() const { return mURL; }
    // The file's path; empty when the URL has none.
    std::string Path() const;
    SInt32 Error() const { return mError; }
    bool Flag() const { return mFlag; }

    // Serialises `list` as XML and replaces the file with it; true on success. The error becomes
    // -108 when the list cannot be serialised, otherwise the write's error.
    bool Save(CFPropertyListRef list);

    // Fault injection for tests: called after each block of the temporary file is written, with
    // the bytes written so far (a test process may end itself there).
    typedef void (*WriteObserver)(size_t writtenSoFar, size_t total);
    static void SetWriteObserver(WriteObserver observer);

private:
    void Init(CFURLRef url, CFOptionFlags mutability);

    CFURLRef mURL = nullptr;
    CFDataRef mBytes = nullptr;
    CFPropertyListRef mPlist = nullptr;
    bool mFlag = false;
    bool mValid = false;
    SInt32 mError = noErr;
};
