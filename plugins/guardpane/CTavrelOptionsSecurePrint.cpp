// The Info pane's protections: the secure-print password dialog and its mismatch sheet, the
// secure-access check on the default button and the server-address dialog.
#include "CSecureAccessClient.h"
#include "CTavrelOptions.h"
#include "EditControlFilters.h"
#include "EventCommand.h"
#include "GuardpaneAlert.h"
#include "TavrelControls.h"
#include "voskan/CUtilsPB.h"

#include <cstring>

namespace {

// Four-character codes for the dialog's control signature and its command IDs.
constexpr OSType kSecurePrintSig = 0x73656370;     // 'secp'
constexpr UInt32 kSecurePrintOK = 0x73704F4B;      // 'spOK'
constexpr UInt32 kSecurePrintCancel = 0x7370434C;  // 'spCL'
constexpr UInt32 kSecurePrintErrorOK = 0x65724F4B; // 'erOK'

// Passed as handler user data. It lives on the stack of DoSecurePrintPasswordDlg, whose modal loop
// and DisposeWindow both finish before that call returns.
struct SecurePrintDialog {
    CTavrelOptions* panel;
    WindowRef window;
};

// The user data is the sheet itself. Hiding the sheet and quitting its loop lets
// DoDezazSecurePrintErrorDlg dispose of it.
OSStatus DezazSecurePrintErrorDlgEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
    if (CommandOf(event) != kSecurePrintErrorOK) {
        return eventNotHandledErr;
    }
    auto sheet = static_cast<WindowRef>(userData);
    HideSheetWindow(sheet);
    QuitAppModalLoopForWindow(sheet);
    return noErr;
}

// If the sheet cannot be loaded from the nib, nothing is shown, but the caller still clears the
// password.
void DoDezazSecurePrintErrorDlg(const SecurePrintDialog& dialog) {
    WindowRef sheet = nullptr;
    if (CTavrelOptions::GetWindowFromNIB(CFSTR("SecurePrintErrorWindow"), &sheet) != noErr) {
        return;
    }
    const EventTypeSpec spec{kEventClassCommand, kEventCommandProcess};
    InstallWindowEventHandler(sheet, DezazSecurePrintErrorDlgEventHandler, 1, &spec, sheet,
                              nullptr);
    SysBeep(10);
    ShowSheetWindow(sheet, dialog.window);
    RunAppModalLoopForWindow(sheet);
    DisposeWindow(sheet);
}

// Two matching entries set the password and end the dialog; different ones show the mismatch
// sheet and clear the password; a password the scrambler cannot carry is refused with a message.
// The dialog stays open unless the password was taken.
void AcceptSecurePrintPassword(const SecurePrintDialog& dialog) {
    Str255 first = {0};
    Str255 second = {0};
    CUtilsPB::GetTextEditFieldValue(kSecurePrintSig, 10, dialog.window, first, true);
    CUtilsPB::GetTextEditFieldValue(kSecurePrintSig, 11, dialog.window, second, true);
    // Str255 is a Pascal string: byte 0 holds the length and the text follows it.
    const std::string_view a(reinterpret_cast<const char*>(first + 1), first[0]);
    const std::string_view b(reinterpret_cast<const char*>(second + 1), second[0]);
    if (a != b) {
        DoDezazSecurePrintErrorDlg(dialog);
        dialog.panel->SetSecurePrintPassword("");
    } else if (!dialog.panel->SetSecurePrintPassword(a)) {
        TellGuardpaneUser(a.size() > kSecurePasswordTextMax
                              ? CFSTR("TextTooLong")
                              : CFSTR("PasswordLettersAndDigitsOnly"));
    } else {
        QuitAppModalLoopForWindow(dialog.window);
    }
}

// Cancel ends the loop and leaves the password as it was. Commands other than these three are left
// to the default handlers.
OSStatus DezazSecurePrintingEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
    auto& dialog = *static_cast<SecurePrintDialog*>(userData);
    switch (CommandOf(event)) {
    case kSecurePrintCancel:
        QuitAppModalLoopForWindow(dialog.window);
        return noErr;
    case kSecurePrintOK:
        AcceptSecurePrintPassword(dialog);
        return noErr;
    case kHICommandPaste:
        return HandleFieldPaste(dialog.window);
    default:
        return eventNotHandledErr;
    }
}

// Both entry fields accept at most kSecurePasswordTextMax letters and digits. Focus starts on the
// first field.
void SetUpPasswordFields(WindowRef window) {
    for (SInt32 number : {10, 11}) {
        if (ControlRef field = CUtilsPB::GetControlRef(kSecurePrintSig, number, window, nullptr)) {
            InstallEditControlLimits(field, kSecurePasswordTextMax,
                                     EditControlAlphaNumericMaxLengthKeyFilter);
        }
    }
    SetKeyboardFocus(window, CUtilsPB::GetControlRef(kSecurePrintSig, 10, window, nullptr),
                     kControlFocusNextPart);
}

} // namespace

// Acts as a toggle. An existing password is cleared without opening the dialog, and the button
// title is refreshed on both paths.
OSStatus CTavrelOptions::DoSecurePrintPasswordDlg() {
    if (mData.securePassword[0] != 0) {
        SetSecurePrintPassword("");
        SetSecurePrintButtonTitle();
        return noErr;
    }
    WindowRef window = nullptr;
    OSStatus status = GetWindowFromNIB(CFSTR("SecurePrintWindow"), &window);
    if (status != noErr) {
        return status;
    }
    SetUpPasswordFields(window);
    SecurePrintDialog dialog{this, window};
    const EventTypeSpec spec{kEventClassCommand, kEventCommandProcess};
    InstallWindowEventHandler(window, DezazSecurePrintingEventHandler, 1, &spec, &dialog, nullptr);
    ShowWindow(window);
    RunAppModalLoopForWindow(window);
    DisposeWindow(window);
    SetSecurePrintButtonTitle();
    return noErr;
}

// A port of 0 means the client's default port is used.
UInt16 CTavrelOptions::SecureAccessPort() const {
    return mSecureAccessPort != 0 ? mSecureAccessPort : CSecureAccessClient::kSecureAccessPort;
}

bool CTavrelOptions::DoSecureAccess() {
    // The Info pane is read into mData first, so a failed check can put the record's server
    // address back into its field.
    ReadPaneFromUI(kTavrelInfoPane);
    CSecureAccessClient client(this, SecureAccessPort());
    if (!client.DoSecureAccessValidation()) {
        const Str255& address = mData.serverAddress;
        SetTavrelTextEditField(
            kInfoSig, kServerAddressField,
            std::string_view(reinterpret_cast<const char*>(address + 1), address[0]), false);
        return false;
    }
    TakeUserInfo(client);
    SetSecureAccessInfo();
    return true;
}

// The dialog's entries go into the record under the Info pane's rules.
void CTavrelOptions::TakeUserInfo(const CSecureAccessClient& client) {
    // The server address goes straight into the record. Owner, password and account each pass
    // through TakeInfoText with their own control.
    Str255 owner, password, account;
    client.GetUserInfo(owner, password, account, mData.serverAddress);
    TakeInfoText(owner, FindTavrelTextControl(kOwnerField));
    TakeInfoText(password, FindTavrelTextControl(kPasswordField));
    TakeInfoText(account, FindTavrelTextControl(kAccountNumberField));
}

// The user info is taken and saved however the address dialog ended. The Accessories pane is then
// refreshed as well.
void CTavrelOptions::DoBiDiAddressDialog() {
    CSecureAccessClient client(this, SecureAccessPort());
    client.DoIPAddressDialog(mWindow);
    TakeUserInfo(client);
    SetSecureAccessInfo();
    SetTavrelOptionsInUI(kTavrelAccessoriesPane, kOptionTypeCurrent);
}

// Refreshes and redraws the Info pane, then saves its preferences; SaveTavrelPreferences tells the
// user if that fails. The PPD dictionary is updated only when one is present.
void CTavrelOptions::SetSecureAccessInfo() {
    SetTavrelOptionsInUI(kTavrelInfoPane, kOptionTypeCurrent);
    if (ControlRef infoPane = Control(kTavrelTabSignature, 134)) {
        Draw1Control(infoPane);
    }
    SaveTavrelPreferences(kTavrelInfoPane);
    if (mPPDDict != nullptr) {
        SetInfoPaneOptionsInPPDDict(mPPDDict);
    }
}
