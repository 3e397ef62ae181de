// The plug-in's bundle and its localised strings.
//
// Lookups and caches are keyed by bundle identifier: several plug-ins in one process each get
// their own bundle, strings and title.
#pragma once

#include "platform/hitoolbox/Carbon.h"

// The process-wide bundle of the plug-in. Each panel calls InitBundle before any other call.
class PDEBundle {
public:
    static void InitBundle(CFBundleRef bundle);
    static CFBundleRef GetBundle() { return mBundle; }
    static bool isInitialized() { return mInit; }

    // The text of `key` in the default table ("Localizable") of `bundle` (null: the bundle given
    // to InitBundle), in the application's text encoding, into `buffer` (size bytes, terminator
    // included). Returns the length written; 0 and an empty buffer when the key has no text or no
    // bundle is known. Text that does not fit is cut at a whole character, with a system beep.
    static UInt32 GetLocalizedString(CFStringRef key, char* buffer, UInt32 size,
                                     CFBundleRef bundle = nullptr);
    // The string's bytes in `encoding` into `buffer` (size bytes, terminator included); false,
    // with a system beep and an empty buffer, when it cannot be converted or does not fit.
    static bool ConvertCFString(CFStringRef string, char* buffer, UInt32 size,
                                CFStringEncoding encoding);
    // A new string (the caller releases it) from the default table; null when the key has no
    // text.
    static CFStringRef GetLocalizedCFString(CFStringRef key, CFBundleRef bundle = nullptr);
    // A new string from the named table, the key itself when the table lacks it.
    static CFStringRef GetLocalizedCFStringFromFile(CFStringRef key, CFStringRef table,
                                                    CFBundleRef bundle = nullptr);
    // A new string from the named table; null when the table lacks the key or has it empty.
    static CFStringRef CopyTableString(CFStringRef key, CFStringRef table,
                                       CFBundleRef bundle = nullptr);

private:
    static CFBundleRef mBundle;
    static bool mInit;
};

// An owned copy of a bundle identifier.
class Bundle {
public:
    explicit Bundle(CFStringRef identifier);
    ~Bundle();
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;
    CFStringRef GetID() const { return mID; }

private:
    CFStringRef mID = nullptr;
};

// Remembers the current resource file and makes it current again when it goes out of scope.
class SaveRestoreResFile {
public:
    SaveRestoreResFile() : mSaved(CurResFile()) {}
    ~SaveRestoreResFile() { UseResFile(mSaved); }
    SaveRestoreResFile(const SaveRestoreResFile&) = delete;
    SaveRestoreResFile& operator=(const SaveRestoreResFile&) = delete;

private:
    SInt16 mSaved;
};

// The text of `key` in the default table of the application's main bundle, copied into buffer
// only when it is shorter than `size` (the buffer is "" otherwise). Returns the text's length in
// bytes, so a result of `size` or more tells that it did not fit.
UInt32 GetLocalizedString(CFStringRef key, char* buffer, UInt32 size);

// The bundle with that identifier, looked up once and kept (retained) per identifier; borrowed.
CFBundleRef MyGetBundle(CFStringRef identifier);
// Lets go of the kept bundle of that identifier, or of every kept bundle for null.
void MyFreeBundle(CFStringRef identifier = nullptr);

// With `get`: the custom panel title of the plug-in with that identifier, on first use the text
// of "String Desired " in its table "Localized File Resource Name" (null when the table lacks
// it); borrowed, kept per identifier. Without `get`: lets go of that title; returns null.
CFStringRef MyGetCustomTitle(bool get, CFStringRef identifier);
CFStringRef MyGetTitle(CFStringRef identifier);
// Lets go of every kept title.
void MyFreeTitle();

// A new URL of the bundle's Contents folder; null when no bundle has that identifier.
CFURLRef CreatePDEContentsURL(CFStringRef identifier);
