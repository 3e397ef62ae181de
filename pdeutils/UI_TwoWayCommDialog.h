// The dialog in which the user types the print server's address for two-way communication:
// window "Two Way Communcations" of the "BidiUI" interface-builder file. Main thread only.
#pragma once

#include "pdeutils/UI_DialogWait.h"
#include "platform/cf/CFRef.h"

#include <string>

// Addresses are kept as at most this many bytes.
constexpr size_t kMaxAddressLength = 255;

class UI_TwoWayCommDialog : public UI_DialogWait {
public:
    // `address` (UTF-8, may be null) fills the address field; `printerName` the printer's.
    UI_TwoWayCommDialog(const char* address, CFStringRef printerName, WindowRef parent,
                        bool allowEmpty);
    ~UI_TwoWayCommDialog() override;

    bool isValid() const { return mValid; }
    // Accepts the field's address (or an empty field when allowed); otherwise beeps for an empty
    // field and shows the matching alert: after it, Cancel closes the dialog as cancelled, OK
    // keeps it open.
    SInt32 validateInput() override;
    void onCancel() override;
    void onOK() override;
    // Shows the dialog with the keyboard focus in the address field.
    void show() override;

    // Puts `address` into the field.
    void setAddress(const char* address);
    void setPrinterName(CFStringRef name);
    // Shows the dialog and waits for the user: 'ok  ' or 'not!'.
    UInt32 waitforResults();
    // The address entered at OK.
    const std::string& address() const { return mAddress; }

    // True when every character is an ASCII letter, a digit, '-' or '.'; false for null.
    static bool validateAddress(const char* address);

    // Shows a dialog and on OK copies the entered address into `buffer` (size bytes, terminator
    // included, cut to whole bytes). Returns the result, 'canc' when the dialog could not be
    // built.
    static UInt32 ShowTwoWayCommDialog(const char* address, CFStringRef printerName, char* buffer,
                                       size_t size, WindowRef parent, bool allowEmpty);

private:
    std::string fieldText() const;
    void fillTexts();
    SInt32 alertUser(CFStringRef messageKey);

    std::string mAddress;
    CFRef<CFStringRef> mPrinterName;
    bool mValid = false;
    bool mAllowEmpty;
};
