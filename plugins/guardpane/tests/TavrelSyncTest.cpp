// Sync through the context operation: the panes are read into the preferences and the PPD
// dictionary only when the print settings ticket's PPD dictionary could be had.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "CTavrelOptions.h"
#include "DialogTestSupport.h"
#include "GuardpaneTestSupport.h"
#include "TavrelOptionsEntry.h"
#include "platform/cf/CFRef.h"
#include "platform/cf/CFStringUTF8.h"

namespace {

using guardpane_test::OpenedPPD;
using guardpane_test::TempHome;

// A panel with its panes installed in a window, as Initialize leaves it.
class GuardpaneSync : public guardpane_test::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        Rect bounds{0, 0, 700, 700};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &bounds, &mWindow), noErr);
        ControlRef pane = nullptr;
        ASSERT_EQ(CreateUserPaneControl(mWindow, &bounds, kControlSupportsEmbedding, &pane), noErr);
        CModelInfo::SetTavrelPrinterName(nullptr, "Zul");
        mPanel.reset(CTavrelOptions::CreateInstance(pane, false));
        OpenedPPD ppd("TavrelZul.ppd");
        ASSERT_NE(ppd.Get(), nullptr);
        mPanel->SetCUPSPPD(ppd.Take());
        ASSERT_EQ(mPanel->InstallTavrelControlsInUI(), noErr);
        mContext.options = mPanel.get();
        ASSERT_EQ(PMCreateSession(&mSession), noErr);
    }
    void TearDown() override {
        PMRelease(mSession);
        mPanel.reset();
        DisposeWindow(mWindow);
        DialogTest::TearDown();
    }

    PMPDEContext Context() { return reinterpret_cast<PMPDEContext>(&mContext); }
    std::string PreferencesFile() const {
        return mHome.Path() + "/Library/Preferences/" +
               CFStringToUTF8(mPanel->ModelInfo().GetTavrelPrefName()) + ".plist";
    }

    TempHome mHome;
    WindowRef mWindow = nullptr;
    std::unique_ptr<CTavrelOptions> mPanel;
    TavrelContext mContext;
    PMPrintSession mSession = nullptr;
};

TEST_F(GuardpaneSync, AReadableTicketGetsTheDictionaryAndThePreferences) {
    PMTicketRef ticket = kPMNoTicket;
    ASSERT_EQ(PMTicketCreate(nullptr, kPMPrintSettingsTicket, &ticket), noErr);
    ASSERT_EQ(PCSessionSetTicket(mSession, kPDE_PMPrintSettingsRef, ticket), noErr);
    PMTicketRelease(ticket);

    EXPECT_EQ(TavrelSync(Context(), mSession, false), noErr);
    CFMutableDictionaryRef dict = nullptr;
    ASSERT_EQ(PMTicketGetPPDDict(ticket, &dict), noErr);
    EXPECT_NE(CFDictionaryGetValue(dict, CFSTR("KWDuplex")), nullptr);
    EXPECT_TRUE(std::filesystem::exists(PreferencesFile()));
    CFStringRef jobData = nullptr; // the Sync's job-data file
    ASSERT_EQ(PMTicketGetCFString(ticket, CFSTR("VYR.PSData.Tavrel"), &jobData), noErr);
    std::filesystem::remove(CFStringToUTF8(jobData));
}

// The session names a ticket the print system does not know: its PPD dictionary cannot be
// fetched, the failure is returned, and neither the preferences nor anything else is written.
TEST_F(GuardpaneSync, AFailedDictionaryFetchWritesNothing) {
    SInt32 stale = 0x7EADBEEF;
    CFRef<CFNumberRef> handle(CFNumberCreate(nullptr, kCFNumberSInt32Type, &stale));
    ASSERT_EQ(PMSessionSetDataInSession(mSession, kPDE_PMPrintSettingsRef, handle.get()), noErr);

    EXPECT_EQ(TavrelSync(Context(), mSession, false), kPMInvalidTicket);
    EXPECT_FALSE(std::filesystem::exists(PreferencesFile()));
    EXPECT_EQ(CFPreferencesCopyAppValue(CFSTR("KWDuplex"), mPanel->ModelInfo().GetTavrelPrefName()),
              nullptr);
}

} // namespace
