/*
 * Builds the colour model in a fixed order: the constructor checks the PPD's colour page and
 * roll-down, fills the colour-mode option slots, restores the saved colour mode, loads the address
 * list for the current printer, and only then creates the expert features and applies saved server
 * choices, setting the valid flag last. Job output makes two passes over the same sources, the
 * colour-mode popup, then the pane items, then the expert features: first their keywords, then
 * their PostScript. The summary is a three-phase cursor kept in mSummaryPhase, so its lines come
 * from successive calls on one object. The expert accessors return null or 0 when the expert
 * features were never made.
 */
#include "plugins/tintpane/TintsmithData.h"

#include "pdeutils/JobTicket.h"
#include "pdeutils/MenuUtils.h"
#include "pdeutils/PDEIdentity.h"
#include "pdeutils/PrinterConnection.h"
#include "pdeutils/VYRJobTicket.h"
#include "pdeutils/VYRTolvanePrinterPList.h"
#include "platform/cf/CFStringUTF8.h"
#include "plugins/tintpane/ExpertColorFeatures.h"
#include "plugins/tintpane/TavrelProperties.h"
#include "plugins/tintpane/TintsmithItem.h"
#include "plugins/tintpane/TintsmithPPDItemList.h"
#include "plugins/tintpane/TintsmithPaneItemList.h"
#include "ppd/CString.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXGroups.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/PPDXRollDown.h"
#include "ppd/VYRPPD.h"
#include "velmorra/TextCopy.h"
#include "velmorra/TintSmithPPDManagers.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

// The scroll pane VerifyPPD requires; without it the object stays invalid.
constexpr const char* kColorPage = "KWPPVantaPrint";
// Expert PostScript up to this many bytes is built on the stack in AddExpertFeatures; larger data
// goes to the heap.
constexpr SInt32 kStackBufferSize = 1024;

// A new string from a Create call; every caller holds it in a CFRef so it is released at the end
// of scope.
CFStringRef ColorModeKey() {
    return CreateClientIdentifier(CFSTR(".ColorMode"));
}

// Null for an item without a keyword, which OptionSlot then rejects.
const char* KeywordOf(const _PopupItem* item) {
    return item->keyword != nullptr ? static_cast<const char*>(*item->keyword) : nullptr;
}

// A copy of the text, or the old one kept when there is none.
void ReplaceCopy(CFRef<CFStringRef>& slot, CFStringRef text) {
    if (text != nullptr)
        slot.reset(CFStringCreateCopy(nullptr, text));
}

} // namespace

// Each early return leaves mValid false; mPrinterInfo is made before the PPD check, so it exists
// even when that check fails.
TintsmithData::TintsmithData(PMPrintSession session, VYRPPD* ppd, bool refresh, const char* server)
    : mPPD(ppd) {
    if (ppd == nullptr)
        return;
    mPrinterInfo = std::make_unique<PrinterInfoTicket>(session);
    if (!VerifyPPD(*ppd))
        return;
    mPrinterName = CFRef<CFStringRef>::Retain(::GetCurrentPrinterName(session));
    PrintSettingsTicket settings(session);
    RestoreSettingsFromJobTicket(&settings);
    ResetTolvanePrinterList();
    mExpert = std::make_unique<ExpertColorFeatures>(ppd, refresh, server, true);
    UseSavedServerSettings();
    mValid = true;
}

// With two-way communication on for the printer, its server's choices as the saved settings hold
// them stand until a fetch brings the server's own.
void TintsmithData::UseSavedServerSettings() {
    // Starts false because GetTolvanePrinterAddress writes the flag only when the printer has an
    // address.
    bool enabled = false;
    CFStringRef address = GetTolvanePrinterAddress(nullptr, &enabled);
    if (enabled && address != nullptr)
        mExpert->useSavedServerSettings(CFStringToUTF8(address).c_str());
}

TintsmithData::~TintsmithData() = default;

// ---- The PPD's colour features ----

bool TintsmithData::VerifyPPD(VYRPPD& ppd) {
    PPDXScrollPane* pane = nullptr;
    if (!GetScrollPane(&ppd, kColorPage, &pane))
        return false;
    PPDXGroups* groups = ppd.GetGroups();
    // The group must be a PPDXRollDown; a group of another type under that name counts as missing.
    mRollDown = groups != nullptr
                    ? dynamic_cast<PPDXRollDown*>(groups->Find(kServerPopupGroup, true))
                    : nullptr;
    return mRollDown != nullptr && VerifyPPDControls(mRollDown);
}

bool TintsmithData::VerifyPPDControls(PPDXRollDown* rollDown) {
    PPDXControls* controls = rollDown != nullptr ? rollDown->Controls() : nullptr;
    if (controls == nullptr)
        return false;
    CNTL_TYPE type = kPPDXNoControl;
    for (PPDXControl* control = controls->First(type); control != nullptr;
         control = controls->Next(type)) {
        // popup is null for a non-popup control: a colour-mode control must be a popup, but an
        // image-smoothing control is stored either way, so a non-popup one leaves mImageSmoothing
        // null.
        auto* popup = dynamic_cast<PPDXPopupControl*>(control);
        if (TavrelProperties::isColorMode(control) && popup != nullptr) {
            // One colour-mode popup with an unknown option fails the whole check; when several
            // pass, the last one is kept.
            if (!VerifyColorModeControl(popup))
                return false;
            mColorMode = popup;
        } else if (TavrelProperties::isImageSmoothing(control)) {
            mImageSmoothing = popup;
        }
    }
    return mColorMode != nullptr;
}

// Maps a keyword to its slot, case-sensitively; both "Grayscale" and "GRAY" fill mGrayscale, so
// when a popup has both, the later one stays.
TintsmithData::ModeOption* TintsmithData::OptionSlot(const char* keyword) {
    const struct {
        const char* keyword;
        ModeOption TintsmithData::*slot;
    } table[] = {
        {"CMYK", &TintsmithData::mStandard},          {"Grayscale", &TintsmithData::mGrayscale},
        {"GRAY", &TintsmithData::mGrayscale},         {"Expert", &TintsmithData::mExpertMode},
        {"KWColorModeDEF", &TintsmithData::mDefault},
    };
    for (const auto& entry : table)
        if (keyword != nullptr && std::strcmp(keyword, entry.keyword) == 0)
            return &(this->*entry.slot);
    return nullptr;
}

bool TintsmithData::VerifyColorModeControl(PPDXPopupControl* popup) {
    if (popup == nullptr || popup->ItemCount() < 2)
        return false;
    // Slots are not cleared first and keep what earlier calls wrote. Example: options CMYK, GRAY,
    // Expert fill standard, grayscale and expert and pass; CMYK and Expert alone pass the count
    // but leave grayscale empty and fail.
    for (_PopupItem* item = popup->FirstItem(); item != nullptr; item = popup->NextItem()) {
        ModeOption* slot = OptionSlot(KeywordOf(item));
        if (slot == nullptr)
            return false;
        const char* display = item->displayName();
        *slot = {KeywordOf(item), display != nullptr ? display : ""};
    }
    return !mStandard.keyword.empty() && !mGrayscale.keyword.empty();
}

// ---- Colour mode ----

OSStatus TintsmithData::SaveSettingsToJobTicket(PrintSettingsTicket* ticket, CFStringRef clientId) {
    // Tested before the ticket, so a value never restored or set (-1) returns noErr even for a
    // null ticket.
    if (mColorModeValue < 0)
        return noErr;
    if (ticket == nullptr)
        return paramErr;
    CFRef<CFStringRef> key(ColorModeKey());
    return ticket->Set(clientId, key.get(), mColorModeValue, false);
}

OSStatus TintsmithData::RestoreSettingsFromJobTicket(PrintSettingsTicket* ticket) {
    if (ticket == nullptr)
        return paramErr;
    CFRef<CFStringRef> key(ColorModeKey());
    SInt32 value = 0;
    // The member changes only on success, so a missing entry keeps -1 and later saves write
    // nothing.
    const OSStatus status = ticket->GetInt(key.get(), value);
    if (status == noErr)
        mColorModeValue = value;
    return status;
}

void TintsmithData::SetColorMode(int mode) {
    const char* keyword = nullptr;
    // Standard always selects the literal "CMYK"; grayscale uses whichever keyword the PPD
    // supplied, "Grayscale" or "GRAY".
    if (mode == kColorModeStandard)
        keyword = "CMYK";
    else if (mode == kColorModeGrayscale)
        keyword = mGrayscale.keyword.c_str();
    else if (mode == kColorModeExpert)
        keyword = ExpertColorDefinedInPPD() ? "Expert" : "CMYK";
    if (keyword != nullptr && mColorMode != nullptr)
        mColorMode->SetKeywordSelect(keyword, true);
}

void TintsmithData::SetColorModeValue(CFStringRef itemName, int value) {
    if (itemName == nullptr)
        return;
    // A null name returns before the value is stored, so the value and its text always change
    // together.
    ReplaceCopy(mColorModeText, itemName);
    mColorModeValue = value;
}

void TintsmithData::SetPrintModeTitle(CFStringRef title) {
    ReplaceCopy(mPrintModeTitle, title);
}

SInt32 TintsmithData::GetColorModeValueKeyword(char* buffer, size_t size) {
    const SInt32 value = mColorMode != nullptr ? mColorMode->GetValue() : 0;
    _PopupItem* current = mColorMode != nullptr ? mColorMode->CurrentItem() : nullptr;
    // The value is 1-based; a null popup gives 0, which fails the first test before ItemCount is
    // reached. Example: three options and value 2 copy the current keyword and return 2; value 0
    // or 4 copy nothing and return 0.
    if (value < 1 || UInt32(value) > mColorMode->ItemCount() || current == nullptr)
        return 0;
    CopyText(buffer, size, KeywordOf(current));
    return value;
}

SInt32 TintsmithData::GetImageSmoothing() const {
    return mImageSmoothing != nullptr ? mImageSmoothing->GetValue() : 0;
}

// ---- Job records ----

bool TintsmithData::AddKeyword(VYRJobTicket& jobTicket, PPDXControl* control) {
    // A missing control or keyword counts as success and records nothing; only a failed Add
    // returns false.
    const char* keyword = control != nullptr ? control->Keyword() : nullptr;
    return keyword == nullptr ||
           jobTicket.Add(kColorKeywordSite, keyword, UInt32(std::strlen(keyword)));
}

OSStatus TintsmithData::SupressApplePostscript(VYRJobTicket& jobTicket) {
    // The first failed addition skips the rest, yet the status is noErr either way.
    if (!AddKeyword(jobTicket, mColorMode))
        return noErr;
    TintsmithPaneItemList* pane = GetTintsmithPaneItemList();
    for (TintsmithItem* item = pane != nullptr ? pane->first() : nullptr; item != nullptr;
         item = TintsmithItemList::next(item))
        if (!AddKeyword(jobTicket, item->getPPDXControl()))
            return noErr;
    TintsmithPPDItemList* expert = GetExpertColorFeaturesList();
    for (TintsmithItem* item = expert != nullptr ? expert->first() : nullptr; item != nullptr;
         item = TintsmithItemList::next(item)) {
        // Unlike a pane item, an expert feature without a keyword ends the records here.
        const char* keyword = item->getFeatureKeyword();
        if (keyword == nullptr ||
            !jobTicket.Add(kColorKeywordSite, keyword, UInt32(std::strlen(keyword))))
            return noErr;
    }
    return noErr;
}

OSStatus TintsmithData::OutPostscriptData(VYRJobTicket& jobTicket) {
    // Its result is ignored, so PostScript is still written when the keyword records stop early.
    SupressApplePostscript(jobTicket);
    if (!jobTicket.Add(kColorPostScriptSite, mColorMode))
        return noErr;
    TintsmithPaneItemList* pane = GetTintsmithPaneItemList();
    for (TintsmithItem* item = pane != nullptr ? pane->first() : nullptr; item != nullptr;
         item = TintsmithItemList::next(item))
        if (!jobTicket.Add(kColorPostScriptSite, item->getPPDXControl()))
            return noErr;
    // Its result is ignored; an allocation or Add failure there only ends the expert records.
    AddExpertFeatures(jobTicket);
    return noErr;
}

// Every enabled expert feature with PostScript, from the first: a feature without PostScript is
// passed over, not taken for the end of the list.
bool TintsmithData::AddExpertFeatures(VYRJobTicket& jobTicket) {
    if (mExpert == nullptr)
        return true;
    mExpert->applyFlowRules(); // whoever set the values, the same values send the same features
    mExpert->rewindExpertColorItems();
    // peek leaves the cursor in place; a disabled item is consumed by getCurrentExpertColorItem so
    // the loop moves on.
    while (TintsmithItem* item = mExpert->peekExpertColorItem()) {
        if (!item->isEnabled()) {
            mExpert->getCurrentExpertColorItem(); // passed over
            continue;
        }
        // The size; the cursor stays on the item unless it has no PostScript.
        const SInt32 size = std::abs(mExpert->getPostscriptFeatureData(nullptr, 0, false));
        if (size == 0)
            continue;
        unsigned char fixed[kStackBufferSize];
        std::unique_ptr<unsigned char[]> allocated;
        unsigned char* buffer = fixed;
        // Example: 800 bytes use the stack array; 1500 bytes allocate 1500 without throwing, and a
        // failed allocation ends the loop with false.
        if (size > kStackBufferSize) {
            allocated.reset(new (std::nothrow) unsigned char[size_t(size)]);
            if (!allocated)
                return false;
            buffer = allocated.get();
        }
        // This call has to move the cursor past the item, since the loop only peeks; a result of
        // zero or less adds nothing.
        const SInt32 written = mExpert->getPostscriptFeatureData(buffer, size, true);
        if (written > 0 && !jobTicket.Add(kColorPostScriptSite, buffer, UInt32(written)))
            return false;
    }
    return true;
}

// ---- Summary ----

bool TintsmithData::PrintModeLine(CFMutableStringRef title, CFMutableStringRef value) {
    // Each text replaces its target only when present, but a line counts only when both are, so a
    // lone title can change `title` while false is returned.
    if (mPrintModeTitle)
        CFStringReplaceAll(title, mPrintModeTitle.get());
    if (mColorModeText)
        CFStringReplaceAll(value, mColorModeText.get());
    return mPrintModeTitle && mColorModeText;
}

int TintsmithData::GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value, bool& more) {
    bool line = false;
    // Phases: 0 start, 1 pane features, 2 expert features; a phase that yields nothing falls
    // through to the next one in the same call. Example: a print mode line, two pane features and
    // one expert feature give four calls returning 1, then a fifth returning 0 and resetting to
    // phase 0.
    if (mSummaryPhase == 0) {
        if (mExpert != nullptr)
            mExpert->restartSummary();
        mSummaryPhase = 1;
        line = PrintModeLine(title, value);
    }
    // Without expert features phase 1 stays set, and the next call ends the summary with 0.
    if (!line && mSummaryPhase == 1 && mExpert != nullptr) {
        line = mExpert->getTintsmithPaneFeatureInfo(title, value, more);
        if (!line)
            mSummaryPhase = 2;
    }
    if (!line && mSummaryPhase == 2 && mExpert != nullptr)
        line = mExpert->getExpertColorFeatureInfo(title, value, more);
    if (!line)
        mSummaryPhase = 0;
    return line ? 1 : 0;
}

// ---- Expert features ----

TintsmithPPDItemList* TintsmithData::UpdateSettings(VYRPPD* ppd, bool refresh, const char* server) {
    if (mExpert == nullptr)
        return nullptr;
    mExpert->updateTintsmithSettings(ppd, refresh, server, true);
    return mExpert->getExpertColorFeatures();
}

TintsmithPPDItemList* TintsmithData::GetExpertColorFeaturesList() const {
    return mExpert != nullptr ? mExpert->getExpertColorFeatures() : nullptr;
}

TintsmithPaneItemList* TintsmithData::GetTintsmithPaneItemList() const {
    return mExpert != nullptr ? mExpert->getTintsmithPaneItemList() : nullptr;
}

UInt32 TintsmithData::GetTintsmithErr() const {
    return mExpert != nullptr ? mExpert->getTintsmithErr() : 0;
}

// ---- Printer addresses ----

void TintsmithData::ResetTolvanePrinterList() {
    // Replaces any earlier list and looks up mPrinterName, so the name has to be set first; the
    // address is retained, so mServerAddress still holds it after this list is replaced.
    mAddresses = std::make_unique<VYRTolvanePrinterPList>();
    mServerAddress = CFRef<CFStringRef>::Retain(mAddresses->Find(mPrinterName.get()));
}

CFStringRef TintsmithData::GetTolvanePrinterAddress(CFStringRef name, bool* enabled) const {
    if (name == nullptr)
        name = mPrinterName.get();
    CFStringRef address = mAddresses != nullptr ? mAddresses->Find(name) : nullptr;
    // The flag is written only for a printer with an address; otherwise *enabled keeps the
    // caller's value.
    if (address != nullptr && enabled != nullptr)
        *enabled = mAddresses->getIPEnabled(name);
    return address;
}

bool TintsmithData::SetTolvanePrinterAddress(CFStringRef name, CFStringRef address, bool enabled) {
    if (name == nullptr)
        name = mPrinterName.get();
    return mAddresses != nullptr && mAddresses->Store(name, address, enabled);
}

bool TintsmithData::SetIPAddressEnabled(bool enabled) {
    // The list is saved only after the flag was set; false if either step fails.
    return mAddresses != nullptr && mAddresses->setIPEnabled(mPrinterName.get(), enabled) &&
           mAddresses->Save();
}
