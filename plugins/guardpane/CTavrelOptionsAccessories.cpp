// The Accessories pane: the print server that drives the queue (typed, or chosen from the servers
// found on the network), synchronisation with it, and the queue's installable options.
#include <algorithm>
#include <cstdio>

#include "CInstallableOptions.h"
#include "CQueueOptionSetter.h"
#include "CServerList.h"
#include "CTavrelOptions.h"
#include "GuardpaneAlert.h"
#include "TavrelControls.h"
#include "pdeutils/VYRTolvanePrinterPList.h"
#include "platform/cf/CFStringUTF8.h"
#include "velmorra/Velmorra.h"

namespace {

// Control numbers under the Accessories signature. Installable-option popups run from 100 upward,
// one per option slot.
enum : SInt32 {
    kServerListControl = 3,
    kAddressField = 4,
    kSyncBox = 6,
    kFirstInstallablePopup = 100,
};

constexpr int32_t kServerTimeout = 0; // the interface's own

// Builds a std::string from a Pascal string's length byte and bytes, keeping any embedded zero
// bytes.
std::string fieldText(const Str255 text) {
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// The address field has been edited once it loses the keyboard focus: the synchronisation box
// then follows whether an address is left.
OSStatus AddressFieldFocusHandler(EventHandlerCallRef, EventRef event, void* userData) {
    // Defaults to no part, so a missing event parameter is treated as losing focus.
    ControlPartCode part = kControlFocusNoPart;
    GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof part,
                      nullptr, &part);
    if (part == kControlFocusNoPart) {
        static_cast<CTavrelOptions*>(userData)->SetAccessoriesPaneUIConstraints();
    }
    // Returning "not handled" lets the standard focus handling still run.
    return eventNotHandledErr;
}

} // namespace

void CTavrelOptions::ConfigureAccessoriesPaneControls() {
    // A stored address for the raw printer name fills the field and creates the Velmorra client
    // early. Without a stored address, both stay empty until one is grabbed.
    if (CFStringRef address = mPrinterList->Find(mModelInfo.GetTavrelRawPrinterName())) {
        std::string text = CFStringToUTF8(address);
        mVelmorra = std::make_unique<Velmorra>(text.c_str(), kServerTimeout);
        SetTavrelTextEditField(kAccessoriesSig, kAddressField, text, false);
    }
    SetTavrelControlValue(kAccessoriesSig, kSyncBox, mData.serverSync ? 1 : 0);
    if (ControlRef field = Control(kAccessoriesSig, kAddressField)) {
        const EventTypeSpec focus{kEventClassControl, kEventControlSetFocusPart};
        // Passes this as userData, which is how the handler reaches the pane to rerun its rules.
        InstallControlEventHandler(field, AddressFieldFocusHandler, 1, &focus, this, nullptr);
    }
    mServers = std::make_unique<CServerList>();
    if (ControlRef browser = Control(kAccessoriesSig, kServerListControl)) {
        // Browsing starts only after the rows and the selection callback are attached. Without the
        // list control, the search still runs but nothing shows.
        mServers->AttachBrowser(browser, [this](CFStringRef address) { ServerSelected(address); });
    }
    mServers->StartBrowsing();
    ConfigureInstallablePopups();
}

void CTavrelOptions::ConfigureInstallablePopups() {
    std::string queue = CFStringToUTF8(mModelInfo.GetTavrelPrinterName());
    // Built over the current PPD, the queue name and the setter, which is created on first use.
    mInstallable = std::make_unique<CInstallableOptions>(mCupsPPD, queue, QueueOptionSetter());
    for (int i = 0; i < CInstallableOptions::kMaxOptions; ++i) {
        ControlRef popup = Control(kAccessoriesSig, kFirstInstallablePopup + i);
        ppd_option_t* option = mInstallable->Option(i);
        // A slot with both a popup and an option is filled from the PPD. A popup with no option
        // behind it is hidden.
        if (popup != nullptr && option != nullptr) {
            mHelper->NamedOptionToPopupControl(option->keyword, popup);
        } else if (popup != nullptr) {
            SetControlVisibility(popup, false, false);
        }
    }
}

const CQueueOptionSetter& CTavrelOptions::QueueOptionSetter() {
    // Created lazily; SetQueueOptionSetter replaces it.
    if (!mQueueOptionSetter) {
        mQueueOptionSetter = std::make_unique<CQueueOptionSetter>();
    }
    return *mQueueOptionSetter;
}

void CTavrelOptions::SetQueueOptionSetter(std::unique_ptr<CQueueOptionSetter> setter) {
    mQueueOptionSetter = std::move(setter);
    // Rebuilds the installable options and their popups over the new setter.
    ConfigureInstallablePopups();
}

void CTavrelOptions::SetAccessoriesPaneOptionsInUI() {
    SetTavrelControlValue(kAccessoriesSig, kSyncBox, mData.serverSync ? 1 : 0);
    CFStringRef address = mPrinterList->Find(mModelInfo.GetTavrelRawPrinterName());
    if (address != nullptr) {
        SetTavrelTextEditField(kAccessoriesSig, kAddressField, CFStringToUTF8(address), false);
    }
    ControlRef browser = Control(kAccessoriesSig, kServerListControl);
    // Selects every row whose address matches the stored one, ignoring case, so a server found
    // under several names selects several rows. An empty result clears the selection.
    if (browser != nullptr && mServers && address != nullptr) {
        auto items = mServers->ItemsWithAddress(address);
        SetDataBrowserSelectedItems(browser, items.size(), items.data(), kDataBrowserItemsAssign);
    }
    for (int i = 0; mInstallable && i < mInstallable->Count(); ++i) {
        // A marked choice below 1 is shown as item 1, since popup values start at 1.
        SetTavrelControlValue(kAccessoriesSig, kFirstInstallablePopup + i,
                              std::max(1, mInstallable->MarkedChoice(i)));
    }
    SetAccessoriesPaneUIConstraints();
}

void CTavrelOptions::SetAccessoriesPaneUIConstraints() {
    Str255 address{};
    GetTavrelTextEditField(kAccessoriesSig, kAddressField, address, false);
    // An emptied address switches synchronisation off in both the record and the checkbox. The box
    // stays disabled until an address is present.
    if (address[0] == 0 && mData.serverSync) {
        mData.serverSync = false;
        SetTavrelControlValue(kAccessoriesSig, kSyncBox, 0);
    }
    SetControlAble(kAccessoriesSig, kSyncBox, address[0] != 0);
    for (int i = 0; i < CInstallableOptions::kMaxOptions; ++i) {
        // The popups are disabled while synchronisation is on, and enabled again when it is off.
        SetControlAble(kAccessoriesSig, kFirstInstallablePopup + i, !mData.serverSync);
    }
}

void CTavrelOptions::ServerSelected(CFStringRef address) {
    // Choosing a row types its address into the field, then stores it as if the user had entered
    // it.
    SetTavrelTextEditField(kAccessoriesSig, kAddressField, CFStringToUTF8(address), false);
    GrabIPAddressFromEntryField();
    SetAccessoriesPaneUIConstraints();
}

void CTavrelOptions::GrabIPAddressFromEntryField() {
    Str255 address{};
    GetTavrelTextEditField(kAccessoriesSig, kAddressField, address, false);
    std::string text = fieldText(address);
    CFRef<CFStringRef> cf(
        CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8));
    // The field's text is stored for the raw printer name even when it is empty.
    mPrinterList->Store(mModelInfo.GetTavrelRawPrinterName(), cf.get(), true);
    // The server is queried only when synchronisation is on and the field holds text.
    if (mData.serverSync && !text.empty()) {
        GetInstallableOptionsFromServer(text.c_str());
    }
}

void CTavrelOptions::ToggleSynchServerOptions() {
    // Turning synchronisation on reads the server at once; turning it off only re-enables the
    // popups.
    mData.serverSync = !mData.serverSync;
    if (mData.serverSync) {
        GrabIPAddressFromEntryField();
    }
    SetAccessoriesPaneUIConstraints();
}

OSStatus CTavrelOptions::ChangeInstalledOptions(SInt32 control) {
    // Popup 101 gives index 1. A number outside the installable range applies nothing and returns
    // noErr, but the Output rules still run.
    const int index = control - kFirstInstallablePopup;
    OSStatus status = noErr;
    if (mInstallable && index >= 0 && index < mInstallable->Count()) {
        status =
            mInstallable->Apply(index, GetTavrelControlValue(kAccessoriesSig, control, nullptr));
        if (status != noErr) {
            ReportInstallFailure(index, status);
        }
    }
    // The Output pane rules are rerun whether or not an option was applied.
    SetOutputPaneUIConstraints();
    return status;
}

// The popup goes back to what the queue has; the user is told, and the reason is written to the
// standard error stream.
void CTavrelOptions::ReportInstallFailure(int index, OSStatus status) {
    // Kept for LastInstallStatus.
    mLastInstallStatus = status;
    SetTavrelControlValue(kAccessoriesSig, kFirstInstallablePopup + index,
                          std::max(1, mInstallable->MarkedChoice(index)));
    std::fprintf(stderr, "Guardpane: the queue did not take installable option %s (status %d)\n",
                 mInstallable->Option(index)->keyword, static_cast<int>(status));
    TellGuardpaneUser(CFSTR("InstallableOptionNotTaken"));
}

void CTavrelOptions::GetInstallableOptionsFromServer(const char* address) {
    // One Velmorra client is reused and retargeted at each new address.
    if (!mVelmorra) {
        mVelmorra = std::make_unique<Velmorra>(address, kServerTimeout);
    } else {
        mVelmorra->SetTargetServer(address);
    }
    std::vector<int> choices;
    if (mInstallable) {
        choices = mInstallable->ReadServerChoices(*mVelmorra);
    }
    for (size_t i = 0; i < choices.size(); ++i) {
        const SInt32 popup = kFirstInstallablePopup + static_cast<SInt32>(i);
        // A choice of 0 leaves its popup alone. Each other choice is shown and then applied as if
        // picked by hand, so each failure is reported on its own.
        if (choices[i] != 0) {
            SetTavrelControlValue(kAccessoriesSig, popup, choices[i]);
            ChangeInstalledOptions(popup);
        }
    }
    SetOutputPaneUIConstraints();
}

// The address argument is ignored; the option is set on the local queue by its name.
OSStatus CTavrelOptions::SetServerOption(const char*, const char* keyword, const char* choice) {
    std::string queue = CFStringToUTF8(mModelInfo.GetTavrelPrinterName());
    return QueueOptionSetter().SetServerOption(queue.c_str(), keyword, choice);
}
