// The server-address dialog.
#include "pdeutils/UI_TwoWayCommDialog.h"

#include "pdeutils/ControlUtils.h"
#include "pdeutils/PDEBundle.h"
#include "pdeutils/UI_VYRAlert.h"
#include "platform/cf/CFStringUTF8.h"

#include <algorithm>
#include <cstring>

namespace {

// ID of the address edit field (index 0): setAddress writes it, fieldText reads it, and show puts
// the keyboard focus in it.
constexpr OSType kAddressField = 0x70616564; // 'paed'
constexpr OSType kPrinterName = 0x706E616D;  // 'pnam'
// Flags for both validation alerts: the second line ("PRESS_OKAY") is drawn in the small size.
constexpr UInt32 kAlertFlags = kAlertSmallSecondLine | 0x2;

// The captions and the keys of their texts in "BidiStrings".
const struct {
    OSType signature;
    CFStringRef key;
} kCaptions[] = {
    {0x706E6370, CFSTR("PRINTER_NAME")},   // 'pncp'
    {0x70616370, CFSTR("PRINTER_ADDR")},   // 'pacp'
    {0x70646370, CFSTR("IP_OR_DNS_NAME")}, // 'pdcp'
    {0x70746974, CFSTR("ENTER_TWO_WAY")},  // 'ptit'
    {0x70726573, CFSTR("NO_IP_ADDRESS")},  // 'pres'
};

// Callers adopt the returned string into a CFRef, which releases it.
CFStringRef bidiString(CFStringRef key) {
    return PDEBundle::GetLocalizedCFStringFromFile(key, CFSTR("BidiStrings"));
}

// ASCII only, so any byte of a multi-byte UTF-8 character fails. '_' and ':' fail too, so
// "host:9100" is rejected.
bool isAddressCharacter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.';
}

// Cuts by bytes, not by characters: a 300-byte string keeps its first 255 bytes. A null pointer
// gives an empty string.
std::string capped(const char* text) {
    return text != nullptr ? std::string(text, strnlen(text, kMaxAddressLength)) : std::string();
}

} // namespace

UI_TwoWayCommDialog::UI_TwoWayCommDialog(const char* address, CFStringRef printerName,
                                         WindowRef parent, bool allowEmpty)
    : UI_DialogWait(parent), mPrinterName(CFRef<CFStringRef>::Retain(printerName)),
      mAllowEmpty(allowEmpty) {
    // If the window cannot be loaded or its handler installed, mValid stays false and
    // waitforResults returns kDialogNotShown without showing anything.
    if (loadWindow(CFSTR("BidiUI"), CFSTR("Two Way Communcations")) != noErr ||
        installEventHandler(mWindow) != noErr) {
        return;
    }
    setStandardButtonTitles();
    fillTexts();
    setAddress(address);
    mValid = true;
}

UI_TwoWayCommDialog::~UI_TwoWayCommDialog() = default;

// The window title comes from the default string table and the captions from "BidiStrings". The
// stored printer name is then put into its control.
void UI_TwoWayCommDialog::fillTexts() {
    CFRef<CFStringRef> title(PDEBundle::GetLocalizedCFString(CFSTR("TWO_WAY_TITLE")));
    if (title) {
        SetWindowTitleWithCFString(mWindow, title.get());
    }
    for (const auto& caption : kCaptions) {
        CFRef<CFStringRef> text(bidiString(caption.key));
        if (ControlRef control = getControlByID(caption.signature, 0); control && text) {
            ControlUtils::SetControlTitle(control, text.get());
        }
    }
    setPrinterName(mPrinterName.get());
}

// A null name is stored but leaves the control's text unchanged.
void UI_TwoWayCommDialog::setPrinterName(CFStringRef name) {
    mPrinterName = CFRef<CFStringRef>::Retain(name);
    if (ControlRef control = getControlByID(kPrinterName, 0); control && name) {
        ControlUtils::SetControlTitle(control, name);
    }
}

// A null address puts an empty string in the field. If the 255-byte cut splits a UTF-8 character,
// the conversion fails and the field is left unchanged.
void UI_TwoWayCommDialog::setAddress(const char* address) {
    ControlRef field = getControlByID(kAddressField, 0);
    CFRef<CFStringRef> text(
        CFStringCreateWithCString(nullptr, capped(address).c_str(), kCFStringEncodingUTF8));
    if (field != nullptr && text) {
        // The edit-text tag takes a pointer to a CFStringRef, so the size is that of the
        // reference, not of the text.
        CFStringRef value = text.get();
        SetControlData(field, kControlEntireControl, kControlEditTextCFStringTag, sizeof value,
                       &value);
    }
}

// Returns an empty string when the field is missing or cannot be read. validateInput treats that
// the same as an empty field.
std::string UI_TwoWayCommDialog::fieldText() const {
    CFStringRef value = nullptr;
    ControlRef field = getControlByID(kAddressField, 0);
    if (field == nullptr ||
        GetControlData(field, kControlEntireControl, kControlEditTextCFStringTag, sizeof value,
                       &value, nullptr) != noErr) {
        return {};
    }
    // Adopts the string GetControlData hands back, so it is released when the method returns.
    CFRef<CFStringRef> held(value);
    return capped(CFStringToUTF8(value).c_str());
}

bool UI_TwoWayCommDialog::validateAddress(const char* address) {
    if (address == nullptr) {
        return false;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(address);
    return std::all_of(bytes, bytes + std::strlen(address), isAddressCharacter);
}

SInt32 UI_TwoWayCommDialog::alertUser(CFStringRef messageKey) {
    CFRef<CFStringRef> message(bidiString(messageKey));
    CFRef<CFStringRef> second(bidiString(CFSTR("PRESS_OKAY")));
    UInt32 answer = UI_VYRAlert::TellUser(message.get(), second.get(), kAlertFlags, mWindow);
    // OK on the alert keeps the dialog open so the user can correct the address. Any other answer,
    // including kDialogNotShown when the alert could not be built, cancels the dialog.
    return answer == kDialogOK ? kInputKeepOpen : kInputCancel;
}

// An empty field is accepted only when the dialog was built with allowEmpty. Otherwise the dialog
// beeps and shows the "IP_NOT_CONFIG" alert.
SInt32 UI_TwoWayCommDialog::validateInput() {
    std::string text = fieldText();
    if (text.empty()) {
        if (mAllowEmpty) {
            return kInputAccepted;
        }
        SysBeep(1);
        return alertUser(CFSTR("IP_NOT_CONFIG"));
    }
    return validateAddress(text.c_str()) ? kInputAccepted : alertUser(CFSTR("INVALID_IP_ADDRESS"));
}

void UI_TwoWayCommDialog::onOK() {
    // Stores the address before the dialog ends, because ShowTwoWayCommDialog reads address()
    // after waitforResults returns.
    mAddress = fieldText();
    endDialog(kDialogOK);
}

void UI_TwoWayCommDialog::onCancel() {
    endDialog(kDialogCancelled);
}

void UI_TwoWayCommDialog::show() {
    UI_DialogWait::show();
    // The focus is set after the base show.
    SetKeyboardFocus(mWindow, getControlByID(kAddressField, 0), kControlEditTextPart);
}

UInt32 UI_TwoWayCommDialog::waitforResults() {
    if (!mValid) {
        return kDialogNotShown;
    }
    // mResult is cleared first, so a wait that ends without OK or Cancel still leaves 0, and that
    // is reported as kDialogCancelled.
    mResult = 0;
    show();
    waitForUser();
    return mResult != 0 ? mResult : UInt32(kDialogCancelled);
}

UInt32 UI_TwoWayCommDialog::ShowTwoWayCommDialog(const char* address, CFStringRef printerName,
                                                 char* buffer, size_t size, WindowRef parent,
                                                 bool allowEmpty) {
    UI_TwoWayCommDialog dialog(address, printerName, parent, allowEmpty);
    UInt32 result = dialog.waitforResults();
    // The buffer is untouched unless the result is OK and there is at least one byte of room.
    if (result == kDialogOK && buffer != nullptr && size > 0) {
        // Keeps one byte for the terminator. For example, with size 8 and "printer.local" (13
        // bytes), 7 bytes are copied as "printer", then '\0'.
        size_t length = std::min(dialog.address().size(), size - 1);
        std::memcpy(buffer, dialog.address().data(), length);
        buffer[length] = '\0';
    }
    return result;
}
