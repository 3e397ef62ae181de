// The option record in the queue's preferences domain.
#include "CTavrelOptions.h"

#include "GuardpaneAlert.h"
#include "TavrelOptionFields.h"
#include "pdeutils/VYRTolvanePrinterPList.h"
#include "platform/cf/CFStringUTF8.h"

#include <cstring>
#include <limits>
#include <string>

namespace {

CFStringRef Key(const char* key) {
    return CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
}

// The stored value under key when it has the given type (a new reference), else null.
CFTypeRef CopyPref(CFStringRef domain, const char* key, CFTypeID type) {
    CFRef<CFStringRef> k(Key(key));
    CFRef<CFTypeRef> value(CFPreferencesCopyAppValue(k.get(), domain));
    return value && CFGetTypeID(value.get()) == type ? value.release() : nullptr;
}

void SetPref(CFStringRef domain, const char* key, CFTypeRef value) {
    CFRef<CFStringRef> k(Key(key));
    CFPreferencesSetAppValue(k.get(), value, domain);
}

// A stored integer that fits [low, high].
bool ReadNumber(CFStringRef domain, const char* key, SInt64 low, SInt64 high, SInt64& out) {
    CFRef<CFNumberRef> n(static_cast<CFNumberRef>(CopyPref(domain, key, CFNumberGetTypeID())));
    SInt64 value = 0;
    if (!n || CFNumberIsFloatType(n.get()) ||
        !CFNumberGetValue(n.get(), kCFNumberSInt64Type, &value) || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

bool ReadShort(CFStringRef domain, const char* key, SInt16& field) {
    SInt64 value = 0;
    if (!ReadNumber(domain, key, std::numeric_limits<SInt16>::min(),
                    std::numeric_limits<SInt16>::max(), value)) {
        return false;
    }
    field = static_cast<SInt16>(value);
    return true;
}

void WriteNumber(CFStringRef domain, const char* key, CFNumberType type, const void* value) {
    CFRef<CFNumberRef> n(CFNumberCreate(nullptr, type, value));
    SetPref(domain, key, n.get());
}

// The text cut to 255 bytes, never inside a UTF-8 sequence; true when it was cut.
bool CutToField(std::string& text) {
    if (text.size() <= 255) {
        return false;
    }
    size_t end = 255;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    text.resize(end);
    return true;
}

// The stored text whole (a scrambled password is twice as long as the field it goes into).
bool ReadText(CFStringRef domain, const char* key, std::string& out) {
    CFRef<CFStringRef> s(static_cast<CFStringRef>(CopyPref(domain, key, CFStringGetTypeID())));
    if (!s) {
        return false;
    }
    out = CFStringToUTF8(s.get());
    return true;
}

// The stored text into its record field; true when it had to be cut to fit.
bool ReadTextField(CFStringRef domain, const char* key, Str255 field) {
    std::string text;
    if (!ReadText(domain, key, text)) {
        return false;
    }
    const bool cut = CutToField(text);
    CTavrelOptions::SetText(field, text, 255);
    return cut;
}

void ReadBoolean(CFStringRef domain, const char* key, bool& field) {
    CFRef<CFBooleanRef> b(static_cast<CFBooleanRef>(CopyPref(domain, key, CFBooleanGetTypeID())));
    if (b) {
        field = CFBooleanGetValue(b.get());
    }
}

void WriteText(CFStringRef domain, const char* key, const char* text, size_t length) {
    CFRef<CFStringRef> s(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text),
                                                 static_cast<CFIndex>(length),
                                                 kCFStringEncodingUTF8, false));
    if (s) {
        SetPref(domain, key, s.get());
    }
}

void WriteTextField(CFStringRef domain, const char* key, ConstStr255Param field) {
    WriteText(domain, key, reinterpret_cast<const char*>(field + 1), field[0]);
}

void WriteBoolean(CFStringRef domain, const char* key, bool value) {
    SetPref(domain, key, value ? kCFBooleanTrue : kCFBooleanFalse);
}

// Tells the user the message under `key` when `happened`, unless `told` says it was told already.
void TellStoredTextOnce(bool happened, CFStringRef key, bool& told) {
    if (happened && !told) {
        told = true;
        TellGuardpaneUser(key);
    }
}

} // namespace

void CTavrelOptions::GetPaneOptionsFromPrefs(SInt16 pane) {
    if (pane < 0 || pane > kTavrelAccessoriesPane) {
        return;
    }
    CFStringRef domain = mModelInfo.GetTavrelPrefName();
    const bool all = pane == kTavrelAllPanes;
    SInt64 mode = 0;
    if ((all || pane == kTavrelFilePane) &&
        ReadNumber(domain, kProcessingModeKey, std::numeric_limits<SInt32>::min(),
                   std::numeric_limits<SInt32>::max(), mode)) {
        mData.processingMode = static_cast<SInt32>(mode);
    }
    for (const TavrelShortField& f : TavrelShortFields()) {
        if ((all || f.pane == pane) && ReadShort(domain, f.key, mData.*f.field) &&
            f.field == &TavrelOptionsData::mediaType) {
            mQualityMenuBuilt = false; // the quality menu belongs to the media type
        }
    }
    if (all || pane == kTavrelInfoPane) {
        GetInfoPaneOptionsFromPrefs();
    }
    if (all || pane == kTavrelAccessoriesPane) {
        ReadBoolean(domain, kServerSyncKey, mData.serverSync);
    }
}

// A stored text is taken as it was stored. One longer than its record holds (255 bytes) is cut
// to fit; a password is taken whole or not at all (a cut one cannot be seen), and one that does
// not unscramble to at most 255 letters and digits is not taken. The user is told of each, once
// for the panel.
void CTavrelOptions::GetInfoPaneOptionsFromPrefs() {
    CFStringRef domain = mModelInfo.GetTavrelPrefName();
    bool cut = false;
    bool passwordLeft = false;
    if (!mSecureAccess) {
        cut = ReadTextField(domain, kOwnerKey, mData.owner);
        cut = ReadTextField(domain, kCommentKey, mData.comment) || cut;
        std::string stored;
        if (ReadText(domain, kPasswordKey, stored)) {
            std::string clear = stored;
            clear.resize(stored.size() + 1);
            if (DecryptUserPassword(clear.data(), clear.size())) {
                clear.resize(std::strlen(clear.c_str()));
                SetText(mData.password, clear, 255);
            } else {
                passwordLeft = true;
            }
        }
    }
    cut = ReadTextField(domain, kAccountNumberKey, mData.accountNumber) || cut;
    cut = ReadTextField(domain, kServerAddressKey, mData.serverAddress) || cut;
    ReadBoolean(domain, kInitialConnectionKey, mData.initialConnection);
    TellStoredTextOnce(cut, CFSTR("StoredTextCut"), mToldStoredTextCut);
    TellStoredTextOnce(passwordLeft, CFSTR("StoredPasswordNotTaken"), mToldStoredPasswordLeft);
}

bool CTavrelOptions::SetTavrelPreferences(SInt16 pane) {
    if (pane < 0 || pane > kTavrelAccessoriesPane) {
        return false;
    }
    CFStringRef domain = mModelInfo.GetTavrelPrefName();
    const bool all = pane == kTavrelAllPanes;
    if (all || pane == kTavrelFilePane) {
        WriteNumber(domain, kProcessingModeKey, kCFNumberSInt32Type, &mData.processingMode);
    }
    for (const TavrelShortField& f : TavrelShortFields()) {
        if (all || f.pane == pane) {
            WriteNumber(domain, f.key, kCFNumberSInt16Type, &(mData.*f.field));
        }
    }
    if (all || pane == kTavrelInfoPane) {
        SetInfoPaneOptionsInTavrelPrefs();
    }
    if (all || pane == kTavrelAccessoriesPane) {
        WriteBoolean(domain, kServerSyncKey, mData.serverSync);
    }
    return CFPreferencesAppSynchronize(domain);
}

OSStatus CTavrelOptions::SaveTavrelPreferences(SInt16 pane) {
    if (SetTavrelPreferences(pane)) {
        return noErr;
    }
    TellGuardpaneUser(CFSTR("PreferencesNotSaved"));
    return kTavrelPreferencesNotSaved;
}

void CTavrelOptions::SetInfoPaneOptionsInTavrelPrefs() {
    CFStringRef domain = mModelInfo.GetTavrelPrefName();
    if (!mSecureAccess) {
        WriteTextField(domain, kOwnerKey, mData.owner);
        WriteTextField(domain, kCommentKey, mData.comment);
        char scrambled[2 * 255 + 1] = {};
        std::memcpy(scrambled, mData.password + 1, mData.password[0]);
        if (!EncryptUserPassword(scrambled, sizeof scrambled)) {
            scrambled[0] = '\0';
        }
        WriteText(domain, kPasswordKey, scrambled, std::strlen(scrambled));
    }
    WriteTextField(domain, kAccountNumberKey, mData.accountNumber);
    WriteTextField(domain, kServerAddressKey, mData.serverAddress);
    WriteBoolean(domain, kInitialConnectionKey, mData.initialConnection);
}

void CTavrelOptions::ConfigureInfoPaneForSecureAccess() {
    if (!mSecureAccess) {
        return;
    }
    CFStringRef domain = mModelInfo.GetTavrelPrefName();
    for (const char* key : {kPasswordKey, kOwnerKey, kAccountNumberKey}) {
        SetPref(domain, key, nullptr);
    }
    CFPreferencesAppSynchronize(domain);
    mData.password[0] = 0;
    mData.owner[0] = 0;
    mData.accountNumber[0] = 0;
}

void CTavrelOptions::LoadBiDiInfo() {
    mPrinterList = std::make_unique<VYRTolvanePrinterPList>();
    CFStringRef address = mPrinterList->Find(mModelInfo.GetTavrelRawPrinterName());
    if (address != nullptr) {
        std::string text = CFStringToUTF8(address);
        TellStoredTextOnce(CutToField(text), CFSTR("StoredTextCut"), mToldStoredTextCut);
        SetText(mData.serverAddress, text, 255);
    }
}
