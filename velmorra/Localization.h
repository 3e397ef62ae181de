// The server's texts in the user's language: a localisation session opened for a locale taken
// from the hosting plug-in's strings, and the server's locales and encodings.
#pragma once

#include "platform/cf/CFArray.h"
#include "platform/cf/CFRef.h"
#include "platform/cf/CFString.h"
#include "velmorra/SessionBasedClass.h"

class Localization : public SessionBasedClass {
public:
    enum : size_t { kTextSize = 64 }; // locale and encoding: 63 bytes and the terminator

    // The locale is the plug-in bundle's "ServerLanguage" text when the table translates it and
    // it is ASCII of at most 63 bytes (otherwise empty); "en_US" when it does not translate it.
    explicit Localization(Velmorra* owner);
    ~Localization() override;

    TolvStatus OpenSession() override { return -1; } // needs the open argument
    AsyncTicket* OpenSessionAsync() override;        // with the kept argument
    TolvStatus CloseSession() override;
    // Open when not open yet, keeping `value` for reopening.
    TolvStatus OpenSession(int value);
    AsyncTicket* OpenSessionAsync(int value);

    bool CacheStrings();
    // Copies a locale that differs from the current one and any encoding given; when one changed,
    // reopens the session (caching strings again when they had been). 0 when nothing changed,
    // else the open's status. A text longer than 63 bytes is refused (kTolvErrParam).
    TolvStatus SetLocaleAndEncoding(const char* locale, const char* encoding);

    // New strings (UTF-8 server text), null on failure. A failed lookup with a context is retried
    // once without it.
    CFStringRef GetKeywordString(const char* keyword, const char* context);
    CFStringRef GetOptionString(const char* context, const char* keyword);

    const char* GetCurrentLocale() const { return mLocale; }
    const char* GetCurrentEncoding() const { return mEncoding; }

    // The default followed by the server's list; the default locale becomes the current one when
    // none is set. The Get forms fetch when needed and return arrays this object owns.
    bool FetchValidLocaleList();
    CFArrayRef GetLocaleList();
    bool FetchEncodingList();
    CFArrayRef GetEncodingList();

private:
    TolvStatus Lookup(const char* context, const char* keyword, CFStringRef* text);
    bool FetchList(TolvStatus (*getDefault)(TolvHandle, char**, NBTicket),
                   TolvStatus (*getList)(TolvHandle, char***, int32_t*, NBTicket),
                   CFRef<CFMutableArrayRef>& list, char* current);

    CFRef<CFMutableArrayRef> mLocales;
    CFRef<CFMutableArrayRef> mEncodings;
    bool mStringsCached = false;
    int mValue = 0;
    char mLocale[kTextSize] = {};
    char mEncoding[kTextSize] = {};
};
