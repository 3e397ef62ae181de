// The panel object: creation, ownership and the defaults of the option record.
#include "CTavrelOptions.h"

#include "EditControlFilters.h"
#include "velmorra/Velmorra.h"

#include "CDateInfo.h"
#include "TavrelOptionFields.h"
#include "pdeutils/VYRTolvanePrinterPList.h"
#include "voskan/CUtil.h"

#include <cstring>

namespace {

// Choice names are indexed by the processing-mode code minus kFirstProcessingMode, so code 10 is
// "PrintDelete" and code 16 is "SendAndHold".
constexpr const char* kProcessingModes[] = {"PrintDelete",   "SaveAll",        "ProcessHold",
                                            "PreflightHold", "PostflightHold", "PostflightReport",
                                            "SendAndHold"};
constexpr SInt32 kFirstProcessingMode = 10;

// Copies the default of each listed short field whose pane and x3 flag both match into the record,
// through the field's member pointer. Fields of other panes are left as they are.
void ApplyDefaults(TavrelOptionsData& data, TavrelOptions pane, bool x3) {
    for (const TavrelShortField& f : TavrelShortFields()) {
        if (f.pane == pane && f.x3 == x3) {
            data.*f.field = f.defaultValue;
        }
    }
}

} // namespace

CTavrelOptions* CTavrelOptions::CreateInstance(ControlRef userPane, bool secureAccess) {
    return new CTavrelOptions(userPane, secureAccess);
}

CTavrelOptions::CTavrelOptions(ControlRef userPane, bool secureAccess)
    : mSecureAccess(secureAccess), mUserPane(userPane),
      mWindow(userPane != nullptr ? GetControlOwner(userPane) : nullptr),
      mHelper(std::make_unique<CUPSHelper>(nullptr)),
      mPrinterList(std::make_unique<VYRTolvanePrinterPList>()) {
    // Every pane's defaults are loaded at construction, so the record holds defined values before
    // any preference or UI call.
    GetPaneDefaults(kTavrelAllPanes);
}

CTavrelOptions::~CTavrelOptions() {
    RemoveDefaultButtonHandler();
    for (MenuRef menu : mMenus) {
        if (menu != nullptr) {
            DisposeMenu(menu);
        }
    }
    // The helper is released before the PPD it was built over is closed.
    mHelper.reset();
    if (mCupsPPD != nullptr) {
        ppdClose(mCupsPPD);
    }
}

void CTavrelOptions::SetCUPSPPD(ppd_file_t* ppd) {
    // Passing the PPD already held does nothing. Otherwise the old PPD is closed and the helper is
    // rebuilt over the new one, which this object now owns.
    if (ppd == mCupsPPD) {
        return;
    }
    if (mCupsPPD != nullptr) {
        ppdClose(mCupsPPD);
    }
    mCupsPPD = ppd;
    mHelper = std::make_unique<CUPSHelper>(ppd);
}

void CTavrelOptions::SetMediaTypes(CFDictionaryRef mediaTypes) {
    mMediaTypes = CFRef<CFDictionaryRef>::Retain(mediaTypes);
}

const char* CTavrelOptions::ProcessingModeName(SInt32 mode) {
    // Widened to 64 bits so that subtracting 10 cannot overflow for very negative codes. For
    // example, mode 12 gives index 2, "ProcessHold".
    const SInt64 index = static_cast<SInt64>(mode) - kFirstProcessingMode;
    if (index < 0 || index >= static_cast<SInt64>(std::size(kProcessingModes))) {
        return nullptr;
    }
    return kProcessingModes[index];
}

void CTavrelOptions::GetPaneDefaults(SInt16 pane) {
    if (pane == kTavrelAllPanes) {
        for (TavrelOptions p : kTavrelPaneOrder) {
            GetOnePaneDefaults(p);
        }
    } else if (pane > 0 && pane <= kTavrelAccessoriesPane) {
        GetOnePaneDefaults(static_cast<TavrelOptions>(pane));
    }
}

void CTavrelOptions::GetOnePaneDefaults(TavrelOptions pane) {
    switch (pane) {
    case kTavrelFilePane:
        return GetFilePaneDefaults();
    case kTavrelExtrasPane:
        return GetExtrasPaneDefaults();
    case kTavrelPagePane:
        return GetPagePaneDefaults();
    case kTavrelInfoPane:
        return GetInfoPaneDefaults();
    case kTavrelOutputPane:
        return GetOutputPaneDefaults();
    case kTavrelQualityPane:
        return GetQualityPaneDefaults();
    // Any pane value not matched above takes the Accessories defaults, not only
    // kTavrelAccessoriesPane.
    default:
        return GetAccessoriesPaneDefaults();
    }
}

void CTavrelOptions::GetFilePaneDefaults() {
    mData.processingMode = kDefaultProcessingMode;
    // A printTime of 0 means no scheduled time; ClearPrintTime uses the same value.
    mData.printTime = 0;
}

void CTavrelOptions::GetExtrasPaneDefaults() {
    ApplyDefaults(mData, kTavrelExtrasPane, false);
}

void CTavrelOptions::GetPagePaneDefaults() {
    ApplyDefaults(mData, kTavrelPagePane, false);
}

void CTavrelOptions::GetOutputPaneDefaults() {
    ApplyDefaults(mData, kTavrelOutputPane, false);
}

void CTavrelOptions::GetQualityPaneDefaults() {
    ApplyDefaults(mData, kTavrelQualityPane, false);
    // The Quality defaults include the x3 fields, which are loaded in a second pass.
    GetQualityX3Defaults();
}

void CTavrelOptions::GetQualityX3Defaults() {
    ApplyDefaults(mData, kTavrelQualityPane, true);
}

void CTavrelOptions::GetInfoPaneDefaults() {
    for (unsigned char* text : {mData.owner, mData.password, mData.comment, mData.accountNumber,
                                mData.serverAddress, mData.securePassword}) {
        // Setting the length byte to zero empties each Pascal string; the old bytes stay behind
        // it.
        text[0] = 0;
    }
    mData.initialConnection = true;
}

void CTavrelOptions::GetAccessoriesPaneDefaults() {
    mData.serverSync = false;
}

bool CTavrelOptions::SetText(Str255 field, std::string_view text, SInt16 max) {
    // Refuses a null field, a limit outside 0..255, or a text longer than the limit. For example,
    // a 33-byte text with max 32 returns false and leaves the field untouched.
    if (field == nullptr || max < 0 || max > 255 || text.size() > static_cast<size_t>(max)) {
        return false;
    }
    // The result is a Pascal string: a length byte, then the bytes, with no terminator.
    field[0] = static_cast<unsigned char>(text.size());
    std::memcpy(field + 1, text.data(), text.size());
    return true;
}

CFStringRef CTavrelOptions::InfoTextRefusal(ConstStr255Param text, bool password, SInt16 limit) {
    // Length is checked first, so an over-long text is reported as too long even when it also
    // breaks the other rules.
    if (text[0] > limit) {
        return CFSTR("TextTooLong");
    }
    CFRef<CFStringRef> s(
        CFStringCreateWithBytes(nullptr, text + 1, text[0], kCFStringEncodingUTF8, false));
    if (password && !IsLettersAndDigits(s.get())) {
        return CFSTR("PasswordLettersAndDigitsOnly");
    }
    return IsStorableText(s.get()) ? nullptr : CFSTR("TextNotStorable");
}

bool CTavrelOptions::SetSecurePrintPassword(std::string_view password) {
    Str255 candidate;
    // The candidate goes into a scratch string first, so a refused password leaves
    // mData.securePassword unchanged.
    if (!SetText(candidate, password, kSecurePasswordTextMax) ||
        !CUtil::PStrIsAlphaNumeric(candidate)) {
        return false;
    }
    CUtil::CpyPStr(mData.securePassword, candidate, kSecurePasswordTextMax);
    return true;
}

bool CTavrelOptions::SetPrintTime(const CDateInfo& when) {
    // A zero result is refused as well, since 0 is the record's value for "no print time".
    if (!when.DayInRange() || when.DateAsSeconds() == 0) {
        return false;
    }
    mData.printTime = when.DateAsSeconds();
    return true;
}
