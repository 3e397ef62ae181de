// A panel object for the secure-access tests, in a fresh home folder, with the Info fields the
// client reads set.
#pragma once

#include <cstring>
#include <memory>
#include <string>

#include "CSecureAccessClient.h"
#include "CTavrelOptions.h"
#include "GuardpaneTestSupport.h"

namespace guardpane_test {

// Names the print dialog's current printer for the panels made from now on (null: none).
inline void SetRawPrinterName(const char* name) {
    PMPrintSession session = nullptr;
    PMPrinter printer = nullptr;
    PMCreateSession(&session);
    if (name) {
        CFRef<CFStringRef> n(CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8));
        PCPrinterCreate(n.get(), nullptr, nullptr, &printer);
        PMSessionSetCurrentPMPrinter(session, printer);
        PMRelease(printer);
    }
    CModelInfo::SetTavrelPrinterName(session, "ZulSA");
    PMRelease(session);
}

class TestPanel {
public:
    // printer: the print dialog's current printer, when the test needs one.
    TestPanel(const char* owner, const char* password, const char* account, const char* address,
              WindowRef window = nullptr, const char* printer = nullptr)
        : mPanel(Create(window, printer)) {
        Set(Data().owner, owner);
        Set(Data().password, password);
        Set(Data().accountNumber, account);
        Set(Data().serverAddress, address);
        Data().initialConnection = false;
    }
    CTavrelOptions* get() { return mPanel.get(); }
    TavrelOptionsData& Data() { return mPanel->Data(); }
    std::string ServerAddress() {
        return std::string(reinterpret_cast<const char*>(Data().serverAddress + 1),
                           Data().serverAddress[0]);
    }

private:
    static void Set(Str255 field, const char* text) {
        field[0] = static_cast<UInt8>(strnlen(text, 255));
        memcpy(field + 1, text, field[0]);
    }
    // The printer's name is taken by the panel at its creation (and forgotten when the last
    // panel goes).
    static CTavrelOptions* Create(WindowRef window, const char* printer) {
        SetRawPrinterName(printer);
        return CTavrelOptions::CreateInstance(UserPane(window), true);
    }
    // A user pane in the window, as the print dialog gives the panel.
    static ControlRef UserPane(WindowRef window) {
        Rect bounds{0, 0, 100, 100};
        ControlRef pane = nullptr;
        if (window)
            CreateUserPaneControl(window, &bounds, kControlSupportsEmbedding, &pane);
        return pane;
    }
    TempHome mHome;
    std::unique_ptr<CTavrelOptions> mPanel;
};

} // namespace guardpane_test
