// The secure-access client's windows: the secure-access dialog, the error and validation
// messages and the 'IPad' server-address dialog, all loaded from the bundle's "Tavrel" file.
#include "CSecureAccessClient.h"
#include "EventCommand.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "EditControlFilters.h"
#include "platform/cf/CFRef.h"
#include "voskan/CUtilsPB.h"

namespace {

constexpr OSType kSecureAccessSig = 0x53656341;    // 'SecA'
constexpr OSType kErrorSig = 0x41657272;           // 'Aerr'
constexpr OSType kValidationSig = 0x76616C64;      // 'vald'
constexpr OSType kAddressSig = 0x49506164;         // 'IPad'
constexpr UInt32 kErrorOK = 0x61654F4B;            // 'aeOK'
constexpr UInt32 kValidationOK = 0x76614F4B;       // 'vaOK'
constexpr UInt32 kSecureAccessOK = 0x73614F4B;     // 'saOK'
constexpr UInt32 kSecureAccessCancel = 0x7361434C; // 'saCL'
constexpr UInt32 kAddressOK = 0x69704F4B;          // 'ipOK'
constexpr UInt32 kAddressCancel = 0x6970434C;      // 'ipCL'
// Cap on the wrong-field message built in ShowValidationErrMsg, so it fits the 255 bytes a Str255
// length byte can count.
constexpr size_t kMaxMessage = 254;

const EventTypeSpec kCommandEvents[] = {{kEventClassCommand, kEventCommandProcess}};

// The dialog's fields: control number, maximum length, key filter and whether it is the
// password field.
struct Field {
    SInt32 id;
    SInt32 maximum;
    ControlKeyFilterUPP filter;
    bool password;
};
// The rows follow the entry order user name, password, account number, with controls 10 to 12.
// Their key filters hold the fields to 24, 8 and 32 characters, and the password field takes only
// letters and digits.
const Field kFields[] = {
    {10, 24, EditControlMaxLengthKeyFilter, false},
    {11, 8, EditControlAlphaNumericMaxLengthKeyFilter, true},
    {12, 32, EditControlMaxLengthKeyFilter, false},
};

// A length-prefixed text as a string: UTF-8, or Mac Roman when it is not UTF-8.
CFRef<CFStringRef> StringOf(ConstStr255Param text) {
    // Bytes that are not valid UTF-8 make the first call return null. The Mac Roman fallback then
    // reads each byte as one character, and a zero-length text gives an empty string.
    CFRef<CFStringRef> s(
        CFStringCreateWithBytes(nullptr, text + 1, text[0], kCFStringEncodingUTF8, false));
    if (!s)
        s.reset(
            CFStringCreateWithBytes(nullptr, text + 1, text[0], kCFStringEncodingMacRoman, false));
    return s;
}

void SetStaticText(WindowRef window, OSType signature, SInt32 id, ConstStr255Param text) {
    ControlRef control = CUtilsPB::GetControlRef(signature, id, window, nullptr);
    CFRef<CFStringRef> s = StringOf(text);
    CFStringRef value = s.get();
    // A missing control or a text that could not be converted is skipped silently. SetControlData
    // is given the address of the CFStringRef, not the string itself.
    if (control && value)
        SetControlData(control, kControlEntireControl, kControlStaticTextCFStringTag, sizeof value,
                       &value);
}

// Hides a message window the way it was shown and ends its loop.
OSStatus CloseMessage(const CSecureAccessClient::DialogState* state) {
    // This must mirror how RunMessage showed the window. RunMessage clears parent when the sheet
    // could not be shown, so a non-null parent here means a sheet is up.
    if (state->parent)
        HideSheetWindow(state->window);
    else
        HideWindow(state->window);
    QuitAppModalLoopForWindow(state->window);
    return noErr;
}

// Shows a loaded message window (as a sheet on parent when one is given) with a beep, runs its
// modal loop and disposes of it.
void RunMessage(WindowRef window, WindowRef parent, EventHandlerProcPtr handler) {
    // The state lives in this frame and the handler gets its address. This holds because the modal
    // loop runs and the window is disposed of before the call returns.
    CSecureAccessClient::DialogState state{nullptr, window, parent, false};
    InstallWindowEventHandler(window, handler, 1, kCommandEvents, &state, nullptr);
    SysBeep(10);
    // With no parent, or a sheet that fails to show, the window is shown on its own. Parent is
    // cleared so CloseMessage hides it with HideWindow.
    if (!parent || ShowSheetWindow(window, parent) != noErr) {
        state.parent = nullptr;
        ShowWindow(window);
    }
    RunAppModalLoopForWindow(window);
    DisposeWindow(window);
}

} // namespace

void CSecureAccessClient::GetIndStringSafely(Str255 dest, SInt16 id, SInt16 index) {
    // The length is cleared first, so dest starts out empty whatever GetIndString does with a
    // missing list or item.
    dest[0] = 0;
    GetIndString(dest, id, index);
}

void CSecureAccessClient::ShowErrorText(SInt16 index, WindowRef parent) {
    Str255 text;
    GetIndStringSafely(text, kErrorStrings, index);
    ShowErrMsgDlg(text, parent);
}

void CSecureAccessClient::ShowErrMsgDlg(ConstStr255Param text, WindowRef parent) {
    WindowRef window = nullptr;
    // The sheet and the free-standing window are separate windows in the file. If loading fails,
    // no message is shown at all.
    CFStringRef name = parent ? CFSTR("SAErrMsgDlgSheet") : CFSTR("SAErrMsgDlgModal");
    if (CUtilsPB::GetWindowFromNIB(name, &window, TavrelBundleID(), CFSTR("Tavrel")) != noErr)
        return;
    SetStaticText(window, kErrorSig, 10, text);
    RunMessage(window, parent, SecureAccessErrorDlgEventHandler);
}

void CSecureAccessClient::ShowValidationErrMsg(const char* wrongFields, WindowRef parent) {
    WindowRef window = nullptr;
    if (CUtilsPB::GetWindowFromNIB(CFSTR("SAValidationMsgDlg"), &window, TavrelBundleID(),
                                   CFSTR("Tavrel")) != noErr)
        return;
    // The two texts come from the server's settings, so they are empty until
    // GetSecureAccessSettings has filled them.
    SetStaticText(window, kValidationSig, 11, mSecureAccessOpts.strClientErrorMsg);
    SetStaticText(window, kValidationSig, 12, mSecureAccessOpts.strEmailAddress);
    // One line for each marked field, in the order user name, password, account number.
    std::string lines;
    // Flags are counted up to the terminator, at most six, and each field's flag sits at an even
    // position. For example, "100010" has '1' at 0 and 4, giving the user-name and account-number
    // lines; a short "10" checks only the user name.
    size_t flags = strnlen(wrongFields, kWrongFieldsSize - 1);
    for (SInt16 field = 0; field < 3; ++field) {
        if (size_t at = 2 * static_cast<size_t>(field); at >= flags || wrongFields[at] != '1')
            continue;
        Str255 line;
        GetIndStringSafely(line, kWrongFieldStrings, static_cast<SInt16>(field + 1));
        if (!lines.empty())
            lines += '\r';
        // Lines are joined with CR, and an empty string from the list still adds a separator.
        lines.append(reinterpret_cast<const char*>(line + 1), line[0]);
    }
    // At most kMaxMessage bytes, cut between characters.
    size_t n = std::min(lines.size(), kMaxMessage);
    // When the cut lands on a UTF-8 continuation byte (10xxxxxx), n backs up to the lead byte so
    // the whole character is dropped. For example, with a 3-byte character at 253 to 255, n goes
    // from 254 to 253 and 253 bytes are kept.
    while (n < lines.size() && n > 0 && (static_cast<UInt8>(lines[n]) & 0xC0) == 0x80)
        --n;
    Str255 message;
    message[0] = static_cast<UInt8>(n);
    memcpy(message + 1, lines.data(), n);
    SetStaticText(window, kValidationSig, 10, message);
    RunMessage(window, parent, SecureAccessValidationErrDlgEventHandler);
}

// Only the OK command is taken; anything else goes on to the other handlers.
OSStatus CSecureAccessClient::SecureAccessErrorDlgEventHandler(EventHandlerCallRef, EventRef event,
                                                               void* userData) {
    if (CommandOf(event) != kErrorOK)
        return eventNotHandledErr;
    return CloseMessage(static_cast<DialogState*>(userData));
}

OSStatus CSecureAccessClient::SecureAccessValidationErrDlgEventHandler(EventHandlerCallRef,
                                                                       EventRef event,
                                                                       void* userData) {
    if (CommandOf(event) != kValidationOK)
        return eventNotHandledErr;
    return CloseMessage(static_cast<DialogState*>(userData));
}

void CSecureAccessClient::SetSecureAccessReqOptCtrls(WindowRef window) {
    // The order matches label controls 13, 14 and 15. A nonzero flag picks string 1 (required) and
    // zero picks string 2 (optional).
    const UInt8 required[] = {mSecureAccessOpts.bUserID, mSecureAccessOpts.bPassword,
                              mSecureAccessOpts.bAcctNumber};
    for (SInt32 i = 0; i < 3; ++i) {
        Str255 label;
        GetIndStringSafely(label, kRequiredStrings, required[i] ? 1 : 2);
        SetStaticText(window, kSecureAccessSig, 13 + i, label);
    }
}

// If the window cannot be loaded, the method returns true, which the caller reads as cancelled.
bool CSecureAccessClient::DoSecureAccessDlg() {
    WindowRef window = nullptr;
    if (CUtilsPB::GetWindowFromNIB(CFSTR("SecureAccessWindow"), &window, TavrelBundleID(),
                                   CFSTR("Tavrel")) != noErr)
        return true;
    const unsigned char* entries[] = {mUserID, mUserPassword, mUserAcctNumber};
    for (size_t i = 0; i < 3; ++i) {
        const Field& f = kFields[i];
        ControlRef control = CUtilsPB::GetControlRef(kSecureAccessSig, f.id, window, nullptr);
        if (!control)
            continue;
        // The limits are installed before the text is set, and the password field is filled in its
        // hidden form.
        InstallEditControlLimits(control, f.maximum, f.filter);
        CFRef<CFStringRef> text = StringOf(entries[i]);
        CUtilsPB::SetTextEditFieldValue(kSecureAccessSig, f.id, window, text.get(), f.password);
    }
    SetSecureAccessReqOptCtrls(window);
    // Focus starts in the user-name field, control 10.
    SetKeyboardFocus(window, CUtilsPB::GetControlRef(kSecureAccessSig, 10, window, nullptr),
                     kControlFocusNextPart);
    DialogState state{this, window, nullptr, false};
    InstallWindowEventHandler(window, SecureAccessDlgEventHandler, 1, kCommandEvents, &state,
                              nullptr);
    ShowWindow(window);
    RunAppModalLoopForWindow(window);
    DisposeWindow(window);
    // Inverted on purpose: true means the loop ended without a valid OK, whether by cancel or by a
    // communication failure.
    return !state.accepted;
}

OSStatus CSecureAccessClient::SecureAccessDlgEventHandler(EventHandlerCallRef, EventRef event,
                                                          void* userData) {
    auto* state = static_cast<DialogState*>(userData);
    switch (CommandOf(event)) {
    case kSecureAccessOK: {
        state->client->GetSecureAccessInfo(state->window);
        bool commError = false;
        // After a refusal the window stays open so the fields can be corrected. A communication
        // failure closes it with accepted false, so it reads as cancelled.
        state->accepted = state->client->ValidateSecureAccessInfo(state->window, &commError);
        if (state->accepted || commError)
            QuitAppModalLoopForWindow(state->window);
        return noErr;
    }
    case kSecureAccessCancel:
        QuitAppModalLoopForWindow(state->window);
        return noErr;
    case kHICommandPaste:
        return HandleFieldPaste(state->window);
    default:
        return eventNotHandledErr;
    }
}

void CSecureAccessClient::GetSecureAccessInfo(WindowRef window) {
    unsigned char* entries[] = {mUserID, mUserPassword, mUserAcctNumber};
    for (size_t i = 0; i < 3; ++i) {
        Str255 text;
        CUtilsPB::GetTextEditFieldValue(kSecureAccessSig, kFields[i].id, window, text,
                                        kFields[i].password);
        // The length byte and the text are copied together, at most 256 bytes, which fits the
        // Str255 entry.
        memcpy(entries[i], text, 1 + text[0]);
    }
}

bool CSecureAccessClient::ValidateSecureAccessInfo(WindowRef window, bool* commError) {
    char wrongFields[kWrongFieldsSize];
    bool valid = DoValidateSecureAccessInfo(wrongFields, commError);
    // A communication failure takes precedence and shows error string 3 over the window. The
    // wrong-field flags are used only for a refusal.
    if (*commError)
        ShowErrorText(3, window);
    else if (!valid)
        ShowValidationErrMsg(wrongFields, window);
    return valid;
}

bool CSecureAccessClient::ValidateIPAddress(WindowRef window) {
    Str255 text;
    CUtilsPB::GetTextEditFieldValue(kAddressSig, 10, window, text, false);
    char address[256];
    // The Str255 is turned into a C string; 255 characters plus the terminator fit the 256-byte
    // buffer.
    memcpy(address, text + 1, text[0]);
    address[text[0]] = '\0';
    // The address is stored in the record and the connection before the probe, so it stays there
    // even when the server cannot be reached. In that case the first-connection mark is left
    // unchanged.
    SetRecordServerAddress(address);
    mTCPIPConnection->SetIPAddress(address);
    if (!mTCPIPConnection->OpenConnection()) {
        ShowErrorText(7, window);
        return false;
    }
    SetRecordFirstConnection(false);
    mTCPIPConnection->CloseConnection();
    return true;
}

OSStatus CSecureAccessClient::IPAddressDlgEventHandler(EventHandlerCallRef, EventRef event,
                                                       void* userData) {
    auto* state = static_cast<DialogState*>(userData);
    switch (CommandOf(event)) {
    case kAddressOK:
        // A failed address leaves the dialog open for another try; ValidateIPAddress has already
        // shown error string 7.
        state->accepted = state->client->ValidateIPAddress(state->window);
        if (state->accepted)
            QuitAppModalLoopForWindow(state->window);
        return noErr;
    case kAddressCancel:
        QuitAppModalLoopForWindow(state->window);
        return noErr;
    default:
        return eventNotHandledErr;
    }
}
