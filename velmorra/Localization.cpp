/*
 * Keeps one localisation session together with the locale and encoding it was opened with, and
 * turns server strings into new CF strings. The constructor fills the locale from the plug-in
 * bundle. OpenSession and OpenSessionAsync start the interface open through a ticket and keep the
 * int argument, so SetLocaleAndEncoding can close and reopen the session with new texts. Every
 * lookup goes through Lookup, which reports an empty result as kTolvErrNotFound. The locale and
 * encoding lists are fetched on demand, and their defaults fill a current locale or encoding that
 * is still empty.
 */
#include "velmorra/Localization.h"

#include "pdeutils/PDEIdentity.h"
#include "platform/cf/CFBundle.h"
#include "velmorra/AsyncTicket.h"
#include "velmorra/TextCopy.h"
#include "velmorra/TolvBlock.h"
#include "velmorra/VelmorraOptions.h"

#include <cstring>

namespace {

// The length must be strictly below kTextSize so the terminator also fits: 63 bytes pass, 64 fail,
// and null never fits.
bool Fits(const char* text) {
    return text != nullptr && std::strlen(text) < Localization::kTextSize;
}

// A text that fits the locale field whole; false (field unchanged) otherwise.
bool SetField(char* field, const char* text) {
    if (!Fits(text)) {
        return false;
    }
    CopyText(field, Localization::kTextSize, text);
    return true;
}

// The bundle's "ServerLanguage" text into `locale`, read through the locked bundle calls.
void ReadServerLanguage(char* locale) {
    CFBundleRef bundle = GetBundleRef();
    CFStringRef key = CFSTR("ServerLanguage");
    CFRef<CFStringRef> text(
        bundle != nullptr ? CFBundleCopyLocalizedString(bundle, key, key, nullptr) : nullptr);
    // If the string is missing, or the key comes back unchanged because the table has no
    // translation, en_US is used.
    if (!text || CFStringCompare(text.get(), key, 0) == kCFCompareEqualTo) {
        SetField(locale, "en_US");
    } else if (!CFStringGetCString(text.get(), locale, Localization::kTextSize,
                                   kCFStringEncodingASCII)) {
        // A translation that is not ASCII or is too long for the field leaves the locale empty.
        locale[0] = '\0';
    }
}

void Append(CFMutableArrayRef array, const char* text) {
    CFRef<CFStringRef> s(CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8));
    if (s) {
        CFArrayAppendValue(array, s.get());
    }
}

} // namespace

Localization::Localization(Velmorra* owner) : SessionBasedClass(owner) {
    ReadServerLanguage(mLocale);
}

Localization::~Localization() {
    CloseSession();
}

AsyncTicket* Localization::OpenSessionAsync() {
    return OpenSessionAsync(mValue);
}

TolvStatus Localization::OpenSession(int value) {
    return mOpen ? kTolvNoErr : OpenAndWait(OpenSessionAsync(value));
}

AsyncTicket* Localization::OpenSessionAsync(int value) {
    if (mOpen) {
        return nullptr;
    }
    mValue = value;
    // The lambda reads mValue, mLocale and mEncoding when it is called and writes the new session
    // into mSession. StartOpen calls it before returning, so capturing `this` is all it needs.
    return StartOpen([this](NBTicket t) {
        return LOCL_openSession(Handle(), mValue, mLocale, mEncoding, &mSession, t);
    });
}

TolvStatus Localization::CloseSession() {
    return CloseWith(LOCL_closeSession);
}

bool Localization::CacheStrings() {
    if (!mOpen) {
        return false;
    }
    // Only a zero status counts as cached. This flag decides whether SetLocaleAndEncoding caches
    // the strings again after a reopen.
    mStringsCached = LOCL_cacheStrings(mSession, nullptr) == 0;
    return mStringsCached;
}

TolvStatus Localization::SetLocaleAndEncoding(const char* locale, const char* encoding) {
    // A locale equal to the current one counts as no change, so it is neither length-checked nor a
    // cause for reopening.
    bool localeChanged = locale != nullptr && std::strcmp(locale, mLocale) != 0;
    // Both are checked before either changes: a refused call leaves the session as it was.
    if ((localeChanged && !Fits(locale)) || (encoding != nullptr && !Fits(encoding))) {
        return kTolvErrParam;
    }
    if (localeChanged) {
        SetField(mLocale, locale);
    }
    if (encoding != nullptr) {
        SetField(mEncoding, encoding);
    }
    if (!localeChanged && encoding == nullptr) {
        return 0;
    }
    // The flag is saved so that a session which had cached strings caches them again once it is
    // reopened.
    bool recache = mStringsCached;
    CloseSession();
    // The session is reopened with the kept open argument even when only the encoding changed. For
    // example, with locale de_DE, passing ("en_US", nullptr) copies en_US, closes the session and
    // reopens it.
    TolvStatus status = OpenSession(mValue);
    if (status == 0 && recache) {
        CacheStrings();
    }
    return status;
}

TolvStatus Localization::Lookup(const char* context, const char* keyword, CFStringRef* text) {
    TolvText found;
    TolvStatus status = LOCL_getStringWithContext(mSession, context, keyword, found.out(), nullptr);
    *text = status == 0 && found
                ? CFStringCreateWithCString(nullptr, found.get(), kCFStringEncodingUTF8)
                : nullptr;
    // The status is 0 with a string. It is the interface's error when the call failed, and
    // kTolvErrNotFound when the call succeeded but gave no text or the text did not convert from
    // UTF-8.
    return *text != nullptr ? kTolvNoErr : (status != 0 ? status : kTolvErrNotFound);
}

CFStringRef Localization::GetKeywordString(const char* keyword, const char* context) {
    CFStringRef text = nullptr;
    TolvStatus status = Lookup(context, keyword, &text);
    // A bad-locale result is retried once after switching the session to en_US. This happens only
    // when the client options ask for it and the reopen returned 0, and the switch stays in effect
    // for later lookups.
    if (status == kTolvErrBadLocale && ClientOptions().retryBadLocaleInEnglish &&
        SetLocaleAndEncoding("en_US", nullptr) == 0) {
        status = Lookup(context, keyword, &text);
    }
    // Any remaining failure with a context falls back to the keyword alone. Its status is dropped,
    // and the text stays null if this lookup also fails.
    if (status != 0 && context != nullptr) {
        Lookup(nullptr, keyword, &text);
    }
    return text;
}

CFStringRef Localization::GetOptionString(const char* context, const char* keyword) {
    CFStringRef text = nullptr;
    Lookup(context, keyword, &text);
    return text;
}

bool Localization::FetchList(TolvStatus (*getDefault)(TolvHandle, char**, NBTicket),
                             TolvStatus (*getList)(TolvHandle, char***, int32_t*, NBTicket),
                             CFRef<CFMutableArrayRef>& list, char* current) {
    TolvText first;
    TolvList rest;
    int32_t count = 0;
    // The list is requested only after the default was read. Whichever call fails, its status
    // becomes the last error.
    mLastError = getDefault(Handle(), first.out(), nullptr);
    if (mLastError == 0) {
        mLastError = getList(Handle(), rest.out(), &count, nullptr);
    }
    // A missing default counts as failure even with a zero status, and any array from an earlier
    // fetch is left in place.
    if (mLastError != 0 || !first) {
        return false;
    }
    // The new array holds the default first, then the server's entries in order. Entries that fail
    // to convert are skipped by Append.
    list.reset(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    Append(list.get(), first.get());
    for (int32_t i = 0; rest && i < count; ++i) {
        Append(list.get(), rest[i]);
    }
    // Only an empty current text is replaced, so a locale taken from the bundle or set earlier
    // wins over the server default. A default of 64 bytes or more leaves the field empty.
    if (current[0] == '\0') {
        SetField(current, first.get());
    }
    return true;
}

bool Localization::FetchValidLocaleList() {
    return FetchList(LOCL_getDefaultLocale, LOCL_getLocales, mLocales, mLocale);
}

CFArrayRef Localization::GetLocaleList() {
    // A failed fetch leaves the array null, so the next call asks the server again.
    if (!mLocales) {
        FetchValidLocaleList();
    }
    return mLocales.get();
}

bool Localization::FetchEncodingList() {
    return FetchList(LOCL_getDefaultEncoding, LOCL_getEncodings, mEncodings, mEncoding);
}

CFArrayRef Localization::GetEncodingList() {
    if (!mEncodings) {
        FetchEncodingList();
    }
    return mEncodings.get();
}
