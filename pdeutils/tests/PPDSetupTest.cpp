// Finding the printer's PPD, parsing it against the supported-printer list, and keeping its
// state in the print settings ticket.
#include "TestSupport.h"

#include <fstream>
#include <memory>
#include <utility>

#include "pdeutils/PDEIdentity.h"
#include "pdeutils/PPDSetup.h"
#include "pdeutils/VYRJobTicket.h"
#include "ppd/PPDXBooleanControl.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/VYRPPD.h"

namespace {

using namespace testsupport;

class PPDSetupTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterTestBundles(); }
};

TEST_F(PPDSetupTest, GetPPDFileFindsTheFileOrReportsItMissing) {
    TempDir dir;
    std::string copy = dir.Path() + "/printer.ppd";
    std::filesystem::copy_file(Fixture("ppd/vyrtest.ppd"), copy);
    PMPrintSession session = SessionFor(copy);
    CFURLRef url = nullptr;
    FSRef file;
    ASSERT_EQ(GetPPDFile(session, url, file), noErr);
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(std::string(file.path), std::filesystem::canonical(copy).string());

    std::filesystem::remove(copy);
    EXPECT_EQ(GetPPDFile(session, url, file), fnfErr);
    EXPECT_EQ(url, nullptr);
    PMRelease(session);

    PMPrintSession empty = nullptr;
    PMCreateSession(&empty);
    EXPECT_EQ(GetPPDFile(empty, url, file), kPMInvalidPrinter);
    PMRelease(empty);
}

TEST_F(PPDSetupTest, SetupPPDChecksTheSupportedPrinterList) {
    struct {
        const char* ppd;
        const char* bundle;
        bool parsed;
        bool accepted;
    } cases[] = {
        {"ppd/vyrtest.ppd", kTestBundleID, true, true},
        {"ppd/notours.ppd", kTestBundleID, true, false},
        {"ppd/vyrtest.ppd", kOtherBundleID, true, false},
        {"ppd/vyrtest.ppd", "com.vanta.nobody", false, false},
    };
    for (const auto& c : cases) {
        PMPrintSession session = SessionFor(Fixture(c.ppd));
        CFStringRef id = Str(c.bundle);
        VYRPPD* ppd = SetupPPD(session, id);
        EXPECT_EQ(ppd != nullptr, c.parsed) << c.ppd << " " << c.bundle;
        if (ppd != nullptr) {
            EXPECT_EQ(ppd->IsValidPrinterName() && ppd->IsValidPPD(), c.accepted)
                << c.ppd << " " << c.bundle;
            delete ppd;
        }
        CFRelease(id);
        PMRelease(session);
    }
}

// The control values a panel set survive SavePPD and RestorePPD.
TEST_F(PPDSetupTest, SaveThenRestoreGivesTheSameValues) {
    PMPrintSession session = SessionFor(Fixture("ppd/vyrtest.ppd"));
    PrintSettingsTicket settings(session);
    CFStringRef key = CreatePostscriptDataFileKey();
    VYRJobTicket job(&settings, key);
    ASSERT_TRUE(job.Valid());
    CFURLRef url = nullptr;
    FSRef file;
    ASSERT_EQ(GetPPDFile(session, url, file), noErr);

    // No saved state yet: nothing to restore.
    EXPECT_EQ(job.RestorePPD(GetBundleID(), url), nullptr);

    VYRPPD* parsed = SetupPPD(session, GetBundleID());
    ASSERT_NE(parsed, nullptr);
    ASSERT_TRUE(parsed->IsValidPPD());
    auto* media = parsed->GetControls()->FindPopup("MediaType", false);
    auto* collate = parsed->GetControls()->FindBoolean("Collate", false);
    ASSERT_NE(media, nullptr);
    ASSERT_NE(collate, nullptr);
    EXPECT_EQ(media->GetValue(), 1);
    media->SetValue(3);
    collate->SetValue(true);
    ASSERT_TRUE(job.SavePPD(parsed, GetBundleID(), url));
    delete parsed;

    CFStringRef client = nullptr;
    PMTicketGetItemInfo(settings.GetTicket(), GetBundleID(), &client, nullptr);
    EXPECT_TRUE(CFEqual(client, GetBundleID()));

    VYRPPD* restored = job.RestorePPD(GetBundleID(), url);
    ASSERT_NE(restored, nullptr);
    auto* media2 = restored->GetControls()->FindPopup("MediaType", false);
    auto* collate2 = restored->GetControls()->FindBoolean("Collate", false);
    ASSERT_NE(media2, nullptr);
    ASSERT_NE(collate2, nullptr);
    EXPECT_EQ(media2->GetValue(), 3);
    EXPECT_TRUE(collate2->IsTrue());
    delete restored;

    EXPECT_FALSE(job.SavePPD(nullptr, GetBundleID(), url));
    CFRelease(key);
    PMRelease(session);
}

// State saved for one printer is not restored for another; the caller then parses afresh.
TEST_F(PPDSetupTest, SavedStateOfAnotherPrinterIsNotRestored) {
    PMPrintSession first = SessionFor(Fixture("ppd/vyrother.ppd"));
    CFStringRef otherID = Str(kOtherBundleID);
    PrintSettingsTicket settings(first);
    VYRJobTicket job(&settings, CFSTR("VYR.PSData.other"));
    VYRPPD* other = SetupPPD(first, otherID);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(other->IsValidPPD());
    CFURLRef firstURL = nullptr;
    FSRef firstFile;
    ASSERT_EQ(GetPPDFile(first, firstURL, firstFile), noErr);
    EXPECT_FALSE(job.SavePPD(other, otherID, nullptr)); // no PPD file to record
    ASSERT_TRUE(job.SavePPD(other, otherID, firstURL));
    delete other;

    // The same saved bytes offered for this plug-in's printer.
    CFURLRef testURL = FileURL(Fixture("ppd/vyrtest.ppd"));
    EXPECT_EQ(job.RestorePPD(otherID, testURL), nullptr);
    // And to a plug-in whose list does not hold that printer.
    CFDataRef saved = nullptr;
    settings.Get(otherID, saved);
    ASSERT_NE(saved, nullptr);
    settings.Set(GetBundleID(), GetBundleID(), saved, false);
    CFURLRef otherURL = FileURL(Fixture("ppd/vyrother.ppd"));
    VYRPPD* restoredHere = job.RestorePPD(GetBundleID(), otherURL);
    EXPECT_NE(restoredHere, nullptr); // the test plug-in serves VYROTHER.PPD too
    delete restoredHere;
    CFStringRef testOnly = Str("com.vanta.nobody");
    settings.Set(testOnly, testOnly, saved, false);
    EXPECT_EQ(job.RestorePPD(testOnly, otherURL), nullptr); // no bundle, no list

    // Bytes that are not a saved state.
    CFDataRef junk = CFDataCreate(nullptr, (const UInt8*)"junk", 4);
    settings.Set(GetBundleID(), GetBundleID(), junk, false);
    EXPECT_EQ(job.RestorePPD(GetBundleID(), otherURL), nullptr);
    CFRelease(junk);
    CFRelease(testOnly);
    CFRelease(testURL);
    CFRelease(otherURL);
    CFRelease(otherID);
    PMRelease(first);
}

// The sample PPD as a printer of the test plug-in; `twoSizes` keeps two of its page sizes and
// adds a tray it does not have.
std::string SamplePPDText(bool twoSizes) {
    std::ifstream in(std::string(VYR_TESTDATA) + "/ppd/sample.ppd");
    std::string text, line;
    while (std::getline(in, line)) {
        if (line.rfind("*PCFileName:", 0) == 0)
            line = "*PCFileName: \"VYRTEST.PPD\"";
        const bool otherSize = line.rfind("*PageSize ", 0) == 0 &&
                               line.rfind("*PageSize Letter/", 0) != 0 &&
                               line.rfind("*PageSize A4/", 0) != 0;
        if (twoSizes && otherSize)
            continue;
        text += line + "\n";
        if (twoSizes && line.rfind("*InputSlot Tray2/", 0) == 0)
            text += "*InputSlot Tray9/Tray 9: \"<</MediaPosition 8>> setpagedevice\"\n";
    }
    return text;
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::trunc) << text;
}

// Page sizes and trays the model offers.
std::pair<UInt32, UInt32> SizesAndTrays(VYRPPD& ppd) {
    PPDXPopupControl* sizes = ppd.GetControls()->FindPopup("*PageSize", true);
    PPDXPopupControl* trays = ppd.GetControls()->FindPopup("*InputSlot", true);
    return {sizes ? sizes->ItemCount() : 0, trays ? trays->ItemCount() : 0};
}

// A saved state is restored only for the PPD it was made from: the same file with the same
// bytes. Settings saved on a printer whose PPD offered two page sizes, opened on the same-named
// printer with the sample PPD, give the sample's page sizes and trays: the PPD is parsed.
TEST_F(PPDSetupTest, SavedStateIsRestoredOnlyForThePPDItWasMadeFrom) {
    struct {
        const char* what;
        bool twoSizesAtRestore; // else the sample
        bool restored;
    } cases[] = {
        {"the same PPD", true, true},
        {"its PPD replaced by the sample", false, false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.Path() + "/Office_Vanta.ppd";
        WriteFile(path, SamplePPDText(true));
        PMPrintSession saving = SessionFor(path);
        PrintSettingsTicket settings(saving);
        CFStringRef key = CreatePostscriptDataFileKey();
        VYRJobTicket job(&settings, key);
        CFURLRef url = nullptr;
        FSRef file;
        ASSERT_EQ(GetPPDFile(saving, url, file), noErr);
        std::unique_ptr<VYRPPD> parsed(SetupPPD(saving, GetBundleID()));
        ASSERT_TRUE(parsed && parsed->IsValidPPD());
        EXPECT_EQ(SizesAndTrays(*parsed).first, 2u);
        ASSERT_TRUE(job.SavePPD(parsed.get(), GetBundleID(), url));

        WriteFile(path, SamplePPDText(c.twoSizesAtRestore));
        PMPrintSession opening = SessionFor(path);
        ASSERT_EQ(GetPPDFile(opening, url, file), noErr);
        std::unique_ptr<VYRPPD> restored(job.RestorePPD(GetBundleID(), url));
        EXPECT_EQ(restored != nullptr, c.restored) << c.what;
        std::unique_ptr<VYRPPD> fresh(SetupPPD(opening, GetBundleID()));
        ASSERT_TRUE(fresh && fresh->IsValidPPD());
        EXPECT_EQ(SizesAndTrays(restored ? *restored : *fresh), SizesAndTrays(*fresh)) << c.what;
        CFRelease(key);
        PMRelease(opening);
        PMRelease(saving);
    }
}

} // namespace
