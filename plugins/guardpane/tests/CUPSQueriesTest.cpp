// Model identification and CUPS queries against the private scheduler.
#include "CModelInfo.h"
#include "CUPSHelper.h"
#include "CUPSQueue.h"
#include "GuardpaneTestSupport.h"

#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/cf/CFRef.h"
#include "platform/cf/CFStringUTF8.h"
#include "platform/hitoolbox/Carbon.h"

namespace {

using guardpane_test::OpenedPPD;

using QueuePPD = CUPSQueuePPD;

class CUPSQueries : public ::testing::Test {
protected:
    // Every test in this fixture needs the private scheduler and its queues, which
    // GUARDPANE_NEED_CUPSD checks first.
    void SetUp() override { GUARDPANE_NEED_CUPSD(); }
};

// Each name is followed by a space, so searching for "Zul " cannot match inside "ZulSA ".
TEST_F(CUPSQueries, TheSchedulerListsTheQueuesAndServesTheirPPDs) {
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests(&dests);
    std::string names;
    for (int i = 0; i < count; ++i) {
        names += std::string(dests[i].name) + " ";
    }
    // cupsGetDests allocated the array; it is freed with the same count it returned.
    cupsFreeDests(count, dests);
    EXPECT_NE(names.find("Zul "), std::string::npos) << names;
    EXPECT_NE(names.find("ZulSA "), std::string::npos) << names;

    EXPECT_EQ(FindCUPSQueue("Zul"), "Zul");
    EXPECT_EQ(FindCUPSQueue("ZulSA"), "ZulSA");
    // FindCUPSQueue matches whole queue names only, so the prefixes "Zu" and "ZulS" give "", and
    // so does null.
    EXPECT_EQ(FindCUPSQueue("Zu"), ""); // whole names only
    EXPECT_EQ(FindCUPSQueue("ZulS"), "");
    EXPECT_EQ(FindCUPSQueue(nullptr), "");

    std::string copy;
    {
        QueuePPD ppd("Zul");
        ASSERT_NE(ppd.Get(), nullptr) << cupsLastErrorString();
        copy = ppd.Path();
        EXPECT_EQ(access(copy.c_str(), F_OK), 0);
    }
    EXPECT_NE(access(copy.c_str(), F_OK), 0); // the temporary copy is removed

    QueuePPD missing("NoSuchQueue");
    EXPECT_EQ(missing.Get(), nullptr);
}

TEST_F(CUPSQueries, ShortNicknamesIdentifyTheModelAndSecureAccess) {
    const struct {
        const char* queue;
        bool model;
        bool secureAccess;
    } cases[] = {{"Zul", true, false},
                 {"ZulSA", true, true},
                 {"NoShort", false, false}}; // libcups gives no short nickname
    for (const auto& c : cases) {
        QueuePPD ppd(c.queue);
        ASSERT_NE(ppd.Get(), nullptr) << c.queue;
        // secure starts as the opposite of the expected value, so the check proves IsTavrelModel
        // wrote it rather than leaving it alone.
        bool secure = !c.secureAccess;
        EXPECT_EQ(CModelInfo::IsTavrelModel(ppd.Get()->shortnickname, &secure), c.model) << c.queue;
        EXPECT_EQ(secure, c.secureAccess) << c.queue;
    }
}

// Matching is case-sensitive and needs the "-ii" form. A trailing " SA" counts only on a model
// name, and empty or null nicknames are neither a model nor secure access.
TEST(CModelInfo, ModelTestOnShortNicknames) {
    const struct {
        const char* nickname;
        bool model;
        bool secureAccess;
    } cases[] = {{"Tavrel Zul-ii", true, false},
                 {"Tavrel Zul-ii 9000 SA", true, true},
                 {"Tavrel Zul-ii SA", true, true},
                 {"Tavrel Zul", false, false},
                 {"tavrel zul-ii 9000", false, false},
                 {"Other SA", false, false},
                 {"", false, false},
                 {nullptr, false, false}};
    for (const auto& c : cases) {
        bool secure = !c.secureAccess;
        EXPECT_EQ(CModelInfo::IsTavrelModel(c.nickname, &secure), c.model)
            << (c.nickname ? c.nickname : "null");
        EXPECT_EQ(secure, c.secureAccess) << (c.nickname ? c.nickname : "null");
    }
}

TEST_F(CUPSQueries, NamedOptionToPopupControlShowsTheChoicesAndTheMarkedOne) {
    QueuePPD ppd("Zul");
    ASSERT_NE(ppd.Get(), nullptr);
    CUPSHelper helper(ppd.Get());
    WindowRef window = nullptr;
    Rect bounds{0, 0, 200, 400};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &bounds, &window), noErr);
    MenuRef menu = nullptr;
    ASSERT_EQ(CreateNewMenu(300, 0, &menu), noErr);
    // The stale item shows that filling the popup replaces the menu's contents rather than
    // appending to them.
    AppendMenuItemTextWithCFString(menu, CFSTR("stale"), 0, 0, nullptr);
    Rect popupBounds{10, 10, 30, 200};
    ControlRef popup = nullptr;
    ASSERT_EQ(CreatePopupButtonControl(window, &popupBounds, nullptr, 300, false, 0, 0, 0, &popup),
              noErr);

    // After Tray2 is marked, the popup shows it as value 2 among five choices; values count from
    // 1.
    ASSERT_EQ(helper.MarkOption("KWSP_CoverTray", "Tray2"), 0);
    helper.NamedOptionToPopupControl("KWSP_CoverTray", popup);
    CFStringRef title = nullptr;
    CopyControlTitleAsCFString(popup, &title);
    // The title is the option's text followed by a colon.
    EXPECT_EQ(CFStringToUTF8(title), "Cover Tray:");
    CFRelease(title);
    EXPECT_EQ(GetControl32BitMaximum(popup), 5);
    EXPECT_EQ(GetControl32BitValue(popup), 2);
    MenuRef shown = GetControlPopupMenuHandle(popup);
    ASSERT_EQ(CountMenuItems(shown), 5);
    CFStringRef first = nullptr;
    CopyMenuItemTextAsCFString(shown, 1, &first);
    // Menu items show the choice's text, not its keyword.
    EXPECT_EQ(CFStringToUTF8(first), "Tray1 Label");
    CFRelease(first);

    // An absent option, or one named by a prefix or in other case, leaves the control alone.
    for (const char* absent : {"KWNoSuchOption", "KWSP_Cover", "kwsp_covertray"}) {
        // KWSP_Cover exists as an option, so it is checked separately with the CFString form.
        if (std::strcmp(absent, "KWSP_Cover") == 0) {
            continue; // a real option of its own; see below
        }
        helper.NamedOptionToPopupControl(absent, popup);
        EXPECT_EQ(GetControl32BitValue(popup), 2) << absent;
        EXPECT_EQ(CountMenuItems(shown), 5) << absent;
    }
    // The menu is rebuilt with this option's four choices, and the value comes from the option's
    // default, not from the earlier popup value.
    helper.NamedOptionToPopupControl(CFSTR("KWSP_Cover"), popup);
    EXPECT_EQ(CountMenuItems(shown), 4);
    EXPECT_EQ(GetControl32BitValue(popup), 2); // its default, FrontCover
    DisposeWindow(window);
}

TEST_F(CUPSQueries, NamedOptionToMenuAndChoiceKeywords) {
    QueuePPD ppd("Zul");
    ASSERT_NE(ppd.Get(), nullptr);
    CUPSHelper helper(ppd.Get());
    MenuRef menu = nullptr;
    ASSERT_EQ(CreateNewMenu(301, 0, &menu), noErr);
    // The return value is the number of items added. A prefix of the option's name adds nothing
    // and returns 0, which leaves the seven items already there.
    EXPECT_EQ(helper.NamedOptionToMenu(CFSTR("KWOutputBin"), menu), 7);
    EXPECT_EQ(helper.NamedOptionToMenu("KWOutputBi", menu), 0);
    EXPECT_EQ(CountMenuItems(menu), 7);
    DisposeMenu(menu);

    // Indexes count from 1, so index 3 gives the third choice's keyword. Index 0, index 8 (one
    // past the seven choices) and -1 give null, as does an unknown option.
    CFRef<CFStringRef> third(helper.NamedOptionAndIndexToPPDKey(CFSTR("KWOutputBin"), 3));
    EXPECT_EQ(CFStringToUTF8(third.get()), "FinisherBin");
    for (SInt16 index : {SInt16(0), SInt16(8), SInt16(-1)}) {
        EXPECT_EQ(helper.NamedOptionAndIndexToPPDKey(CFSTR("KWOutputBin"), index), nullptr)
            << index;
    }
    EXPECT_EQ(helper.NamedOptionAndIndexToPPDKey(CFSTR("KWNothing"), 1), nullptr);
}

// Groups and options match only by their whole names, and an option is found only inside its own
// group.
TEST_F(CUPSQueries, GroupsAndOptionsAreFoundByTheirWholeNames) {
    QueuePPD ppd("Zul");
    ASSERT_NE(ppd.Get(), nullptr);
    CUPSHelper helper(ppd.Get());
    ppd_group_t* output = helper.FindOptionGroup("Output");
    ASSERT_NE(output, nullptr);
    EXPECT_STREQ(output->text, "Output Options");
    EXPECT_EQ(helper.FindOptionGroup("Out"), nullptr);
    EXPECT_EQ(helper.FindOptionGroup("OutputX"), nullptr);
    ppd_option_t* stapler = helper.FindOptionGroupAndOption("Output", "KWStapler");
    ASSERT_NE(stapler, nullptr);
    EXPECT_EQ(stapler->num_choices, 9);
    EXPECT_EQ(helper.FindOptionGroupAndOption("Output", "KWStaple"), nullptr);
    EXPECT_EQ(helper.FindOptionGroupAndOption("Page", "KWStapler"), nullptr);
    EXPECT_EQ(helper.FindOptionGroupAndOption("Nothing", "KWStapler"), nullptr);
}

TEST_F(CUPSQueries, MarkingAnOptionMarksItsChoice) {
    QueuePPD ppd("Zul");
    ASSERT_NE(ppd.Get(), nullptr);
    CUPSHelper helper(ppd.Get());
    EXPECT_EQ(helper.MarkOption("KWDuplex", "LongEdge"), 0);
    // ppdFindMarkedChoice from libcups confirms that MarkOption marked the choice in the PPD
    // itself.
    ppd_choice_t* marked = ppdFindMarkedChoice(ppd.Get(), "KWDuplex");
    ASSERT_NE(marked, nullptr);
    EXPECT_STREQ(marked->choice, "LongEdge");
}

TEST(CUPSHelper, EncodingTableAndWhatLibcupsReports) {
    // Names must match exactly, so "utf8" is unknown. Unknown names fall back to MacRoman, while
    // null gives UTF-8.
    EXPECT_EQ(CUPSHelper::EncodingForLanguage("ISOLatin1"), kCFStringEncodingISOLatin1);
    EXPECT_EQ(CUPSHelper::EncodingForLanguage("UTF-8"), kCFStringEncodingUTF8);
    EXPECT_EQ(CUPSHelper::EncodingForLanguage("UTF8"), kCFStringEncodingUTF8);
    EXPECT_EQ(CUPSHelper::EncodingForLanguage("utf8"), kCFStringEncodingMacRoman);
    EXPECT_EQ(CUPSHelper::EncodingForLanguage("WindowsANSI"), kCFStringEncodingMacRoman);
    EXPECT_EQ(CUPSHelper::EncodingForLanguage(nullptr), kCFStringEncodingUTF8);
    // The fixture declares ISOLatin1; libcups has converted it and says UTF-8.
    OpenedPPD ppd("TavrelZul.ppd");
    ASSERT_NE(ppd.Get(), nullptr);
    // FileStringEncoding follows what libcups reports after its conversion, not the encoding the
    // file declares.
    EXPECT_EQ(CUPSHelper(ppd.Get()).FileStringEncoding(), kCFStringEncodingUTF8);
}

// SetTavrelPrinterName sets the queue for instances made afterwards, and each instance keeps the
// queue it was made with. Its preference name is the default name plus "." and that queue; with no
// queue the name is the default alone.
TEST(CModelInfo, DomainNamesFollowTheQueueOfEachInstance) {
    const std::string base = kDefaultPrefFileName;
    CModelInfo::SetTavrelPrinterName(nullptr, nullptr);
    {
        CModelInfo none;
        EXPECT_EQ(CFStringToUTF8(none.GetTavrelPrefName()), base);
        EXPECT_EQ(none.GetTavrelPrinterName(), nullptr);
    }
    CModelInfo::SetTavrelPrinterName(nullptr, "Zul");
    auto first = std::make_unique<CModelInfo>();
    CModelInfo::SetTavrelPrinterName(nullptr, "ZulSA");
    CModelInfo second(1);
    EXPECT_EQ(CModelInfo::InstanceCount(), 2);
    EXPECT_EQ(CFStringToUTF8(first->GetTavrelPrefName()), base + ".Zul");
    EXPECT_EQ(CFStringToUTF8(second.GetTavrelPrefName()), base + ".ZulSA");
    EXPECT_EQ(CFStringToUTF8(CModelInfo::GetTavrelBundleID()), "com.vanta.print.pde.Guardpane");
    // Destroying one instance leaves the other's queue unchanged.
    first.reset();
    EXPECT_EQ(CFStringToUTF8(second.GetTavrelPrinterName()), "ZulSA");
}

// When the last live instance is destroyed the queue is cleared, so the next instance gets the
// plain default name.
TEST(CModelInfo, DestroyingTheLastInstanceForgetsTheQueue) {
    CModelInfo::SetTavrelPrinterName(nullptr, "Zul");
    { CModelInfo only; }
    EXPECT_EQ(CModelInfo::InstanceCount(), 0);
    CModelInfo next;
    EXPECT_EQ(CFStringToUTF8(next.GetTavrelPrefName()), kDefaultPrefFileName);
}

TEST(CModelInfo, BeforeJaguarTheQueueNameIsCleared) {
    constexpr OSType kSystemVersion = 0x73797376; // 'sysv'
    CModelInfo::SetTavrelPrinterName(nullptr, "Zul");
    // With the system version reported as older than Jaguar, the next SetTavrelPrinterName clears
    // the queue instead of setting it, which also removes "Zul". The Gestalt value is deleted
    // again before the instance is made, so only that one call sees the old version.
    ASSERT_EQ(SetGestaltValue(kSystemVersion, 0x1015), noErr); // 10.1.5
    CModelInfo::SetTavrelPrinterName(nullptr, "ZulSA");
    DeleteGestaltValue(kSystemVersion);
    CModelInfo info;
    EXPECT_EQ(info.GetTavrelPrinterName(), nullptr);
}

} // namespace
