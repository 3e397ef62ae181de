// The option record's defaults and its per-queue preferences.
#include "CTavrelOptions.h"
#include "GuardpaneTestSupport.h"
#include "TavrelOptionFields.h"

#include <sys/stat.h>

#include <map>
#include <memory>
#include <string>

#include "platform/cf/CFRef.h"
#include "platform/cf/CFStringUTF8.h"

namespace {

using guardpane_test::TempHome;

// Pascal string: byte 0 holds the length and the text follows, with no terminator.
std::string Text(ConstStr255Param field) {
    return std::string(reinterpret_cast<const char*>(field + 1), field[0]);
}

// One dialog's panel object for a queue.
std::unique_ptr<CTavrelOptions> Panel(const char* queue, bool secure = false) {
    // The queue name must be set before CreateInstance, since the panel takes its queue, and so
    // its preference domain, from it.
    CModelInfo::SetTavrelPrinterName(nullptr, queue);
    return std::unique_ptr<CTavrelOptions>(CTavrelOptions::CreateInstance(nullptr, secure));
}

// The domain's plist under the temporary home's Library/Preferences, named after the panel's
// preference domain.
std::string DomainFile(const TempHome& home, const CTavrelOptions& panel) {
    return home.Path() + "/Library/Preferences/" +
           CFStringToUTF8(panel.ModelInfo().GetTavrelPrefName()) + ".plist";
}

// The caller owns the copied value, which is null when the key is absent.
CFPropertyListRef CopyStored(const CTavrelOptions& panel, const char* key) {
    CFRef<CFStringRef> k(CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8));
    return CFPreferencesCopyAppValue(k.get(), panel.ModelInfo().GetTavrelPrefName());
}

class TavrelPreferences : public ::testing::Test {
protected:
    // Each test gets its own temporary home, so stored preferences start empty and do not carry
    // between tests.
    TempHome mHome;
};

TEST_F(TavrelPreferences, AFreshHomeGivesTheDefaults) {
    auto panel = Panel("Zul");
    // With nothing stored every field keeps its default.
    panel->GetPaneOptionsFromPrefs(kTavrelAllPanes);
    const TavrelOptionsData& d = panel->Data();
    // key -> default, as the option table lists them.
    const std::map<std::string, SInt16> expected = {
        {"KWSeparations", 1},   {"KWPrintOwnColor", 0},
        {"KWProgressives", 0},  {"KWColorPostflt", 0},
        {"KWSP_SaveAs", 0},     {"KWSP_TIFFDPI", 1},
        {"KWSP_OutputSlug", 0}, {"KWSP_AutoBlack", 1},
        {"KWSP_Mirror", 0},     {"KWSP_Invert", 0},
        {"KWDuplex", 1},        {"KWFaceDown", 0},
        {"KWCollate", 1},       {"KWOutputOrder", 0},
        {"KWUserRotate180", 0}, {"TavrelTray_Imposition", 0},
        {"KWSP_Imposition", 1}, {"KWSP_SS_SecSize", 4},
        {"KWSP_ImpPgSize", 1},  {"KWSP_ImpCrpMrk", 3},
        {"KWSP_ImpSc2Fit", 0},  {"KWSP_ImpOrient", 1},
        {"KWSP_SS_SRRows", 1},  {"KWSP_SS_SRCols", 1},
        {"KWMediaType", 1},     {"KWMediaQuality", 1},
        {"KWOutputBin", 1},     {"KWSP_FinishingType", 1},
        {"KWStapler", 1},       {"KWOrientationOvr", 0},
        {"KWOffsetJobs", 1},    {"KWPunchHoleType", 1},
        {"KWPunchEdge", 1},     {"KWFold", 1},
        {"KWCopierBooklet", 1}, {"KWSP_FoldSize", 4},
        {"KWSP_Cover", 2},      {"KWSP_CoverMedia", 2},
        {"KWSP_CoverTray", 4},  {"KWSP_BookletImpose", 1},
        {"KWImageSmooth", 0},   {"KWSP_EdgeSmooth", 1},
        {"KWTrapping", 0},      {"KWSP_SplProof", 0},
        {"KWSP_CMYKOvPrnt", 0}, {"KWSP_GradSmooth", 0},
        {"KWTextGfxQual", 1},   {"KWSP_PDFX3Compliant", 0},
        {"KWSP_GlossPrint", 1},
    };
    // Every table field must be listed above, and the count check makes list and table match one
    // to one, so a field added to the table needs its default here.
    size_t seen = 0;
    for (const TavrelShortField& f : TavrelShortFields()) {
        ASSERT_TRUE(expected.count(f.key)) << f.key;
        EXPECT_EQ(d.*f.field, expected.at(f.key)) << f.key;
        ++seen;
    }
    EXPECT_EQ(seen, expected.size());
    // Processing mode is not in the short-field table and is checked by itself.
    EXPECT_EQ(d.processingMode, 10);
    EXPECT_STREQ(CTavrelOptions::ProcessingModeName(d.processingMode), "PrintDelete");
    EXPECT_EQ(d.printTime, 0u);
    for (ConstStr255Param text :
         {d.owner, d.password, d.comment, d.accountNumber, d.serverAddress, d.securePassword}) {
        EXPECT_EQ(text[0], 0);
    }
    EXPECT_TRUE(d.initialConnection);
    EXPECT_FALSE(d.serverSync);
}

TEST_F(TavrelPreferences, WrittenValuesReadBackInANewDialogAndTheFileIsPrivate) {
    {
        auto panel = Panel("Zul");
        TavrelOptionsData& d = panel->Data();
        d.processingMode = 14;
        d.duplex = 3;
        d.stapler = 7;
        d.glossPrint = 2;
        d.serverSync = true;
        d.initialConnection = false;
        ASSERT_TRUE(CTavrelOptions::SetText(d.owner, "Ann", kOwnerTextMax));
        ASSERT_TRUE(CTavrelOptions::SetText(d.password, "abc", kPasswordTextMax));
        ASSERT_TRUE(CTavrelOptions::SetText(d.comment, "a,b'c", kCommentTextMax));
        ASSERT_TRUE(CTavrelOptions::SetText(d.accountNumber, "4711", kAccountNumberTextMax));
        ASSERT_TRUE(CTavrelOptions::SetText(d.serverAddress, "10.0.0.9", kServerAddressTextMax));
        ASSERT_TRUE(panel->SetSecurePrintPassword("s3cret"));
        ASSERT_TRUE(panel->SetTavrelPreferences(kTavrelAllPanes));

        struct stat st {};
        ASSERT_EQ(stat(DomainFile(mHome, *panel).c_str(), &st), 0);
        // Only the permission bits are compared: 0600 is owner read-write, nothing for group or
        // others.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        // The password is stored scrambled; the secure-print password not at all.
        CFRef<CFPropertyListRef> stored(CopyStored(*panel, "TavrelInfo_PasswordText"));
        // The same scrambled form the job-information password line carries for abc.
        EXPECT_EQ(CFStringToUTF8(static_cast<CFStringRef>(stored.get())), "7D8J96");
    }
    auto again = Panel("Zul");
    again->GetPaneOptionsFromPrefs(kTavrelAllPanes);
    const TavrelOptionsData& d = again->Data();
    EXPECT_EQ(d.processingMode, 14);
    EXPECT_EQ(d.duplex, 3);
    EXPECT_EQ(d.stapler, 7);
    EXPECT_EQ(d.glossPrint, 2);
    EXPECT_TRUE(d.serverSync);
    EXPECT_FALSE(d.initialConnection);
    EXPECT_EQ(Text(d.owner), "Ann");
    EXPECT_EQ(Text(d.password), "abc");
    EXPECT_EQ(Text(d.comment), "a,b'c");
    EXPECT_EQ(Text(d.accountNumber), "4711");
    EXPECT_EQ(Text(d.serverAddress), "10.0.0.9");
    // The secure-print password is never stored, so a new dialog starts with it empty.
    EXPECT_EQ(Text(d.securePassword), "");
}

TEST_F(TavrelPreferences, AStoredZeroReplacesADefaultOfOneAndOnlyThatPaneIsRead) {
    {
        auto panel = Panel("Zul");
        // Both fields default to 1; a stored 0 must win over the default when read back.
        panel->Data().collate = 0;
        panel->Data().offsetJobs = 0;
        ASSERT_TRUE(panel->SetTavrelPreferences(kTavrelAllPanes));
    }
    auto again = Panel("Zul");
    // Set by hand to see which pane's read clears it.
    again->SetQualityMenuBuilt(true);
    again->GetPaneOptionsFromPrefs(kTavrelOutputPane);
    EXPECT_TRUE(again->QualityMenuBuilt());
    EXPECT_EQ(again->Data().offsetJobs, 0);
    // Collate belongs to the Page pane, which this read skips, so it keeps its default 1.
    EXPECT_EQ(again->Data().collate, 1); // the Page pane not read yet
    again->GetPaneOptionsFromPrefs(kTavrelPagePane);
    // Reading the Page pane, which holds KWMediaType, clears the flag so the quality menu is built
    // again.
    EXPECT_FALSE(again->QualityMenuBuilt()); // "KWMediaType" was read
    EXPECT_EQ(again->Data().collate, 0);
}

TEST_F(TavrelPreferences, ValuesOfTheWrongTypeOrOutOfRangeAreIgnored) {
    auto panel = Panel("Zul");
    CFStringRef domain = panel->ModelInfo().GetTavrelPrefName();
    // 70000 is past SInt16's 32767; it is ignored, not cut, so duplex stays 1.
    SInt32 huge = 70000;
    CFRef<CFNumberRef> big(CFNumberCreate(nullptr, kCFNumberSInt32Type, &huge));
    CFPreferencesSetAppValue(CFSTR("KWDuplex"), big.get(), domain);
    CFPreferencesSetAppValue(CFSTR("KWStapler"), CFSTR("3"), domain);
    CFPreferencesSetAppValue(CFSTR("TavrelInfo_OwnerText"), kCFBooleanTrue, domain);
    // A password value that does not unscramble is dropped, not taken as clear text.
    CFPreferencesSetAppValue(CFSTR("TavrelInfo_PasswordText"), CFSTR("not scrambled"), domain);
    panel->GetPaneOptionsFromPrefs(kTavrelAllPanes);
    // Each bad value leaves its field at the default: duplex and stapler 1, owner and password
    // empty.
    EXPECT_EQ(panel->Data().duplex, 1);
    EXPECT_EQ(panel->Data().stapler, 1);
    EXPECT_EQ(panel->Data().owner[0], 0);
    EXPECT_EQ(panel->Data().password[0], 0);
}

TEST_F(TavrelPreferences, ALongTextPreferenceIsCutToAFieldOnACharacterBoundary) {
    auto panel = Panel("Zul");
    std::string comment(254, 'x');
    // 254 + 4 = 258 bytes; a 255-byte cut would end inside the first é, so it falls back to 254
    // and no half character is kept.
    comment += "\xc3\xa9\xc3\xa9"; // 258 bytes; byte 255 is inside the first é
    CFRef<CFStringRef> value(
        CFStringCreateWithCString(nullptr, comment.c_str(), kCFStringEncodingUTF8));
    CFPreferencesSetAppValue(CFSTR("TavrelInfo_CommentText"), value.get(),
                             panel->ModelInfo().GetTavrelPrefName());
    panel->GetPaneOptionsFromPrefs(kTavrelInfoPane);
    EXPECT_EQ(Text(panel->Data().comment), std::string(254, 'x'));
}

// The stored password is twice as long as the clear one: a long one comes back whole.
TEST_F(TavrelPreferences, ALongPasswordComesBackWhole) {
    std::string password;
    // 200 letters cycling a to z fit in clear, but stored scrambled they take 400 characters.
    for (int i = 0; i < 200; ++i) {
        password += static_cast<char>('a' + i % 26);
    }
    {
        auto panel = Panel("Zul");
        ASSERT_TRUE(CTavrelOptions::SetText(panel->Data().password, password, 255));
        ASSERT_TRUE(panel->SetTavrelPreferences(kTavrelInfoPane));
    }
    auto again = Panel("Zul");
    again->GetPaneOptionsFromPrefs(kTavrelInfoPane);
    // The stored text must not be cut to a field's 255 before it is unscrambled.
    EXPECT_EQ(Text(again->Data().password), password);
}

TEST_F(TavrelPreferences, SecureAccessNeitherReadsNorWritesOwnerPasswordAndComment) {
    {
        auto open = Panel("ZulSA");
        ASSERT_TRUE(CTavrelOptions::SetText(open->Data().owner, "Ann", kOwnerTextMax));
        ASSERT_TRUE(CTavrelOptions::SetText(open->Data().comment, "hi", kCommentTextMax));
        ASSERT_TRUE(CTavrelOptions::SetText(open->Data().password, "pw1", kPasswordTextMax));
        // The account number is the one Info text a secure-access panel still reads.
        ASSERT_TRUE(CTavrelOptions::SetText(open->Data().accountNumber, "77", 32));
        ASSERT_TRUE(open->SetTavrelPreferences(kTavrelInfoPane));
    }
    // The same queue in secure mode reads the same domain.
    auto secure = Panel("ZulSA", true);
    secure->GetPaneOptionsFromPrefs(kTavrelInfoPane);
    EXPECT_EQ(Text(secure->Data().owner), "");
    EXPECT_EQ(Text(secure->Data().comment), "");
    EXPECT_EQ(Text(secure->Data().password), "");
    EXPECT_EQ(Text(secure->Data().accountNumber), "77");

    ASSERT_TRUE(CTavrelOptions::SetText(secure->Data().comment, "new", kCommentTextMax));
    // A secure-access write leaves owner, password and comment untouched in storage, so the stored
    // comment stays hi.
    ASSERT_TRUE(secure->SetTavrelPreferences(kTavrelInfoPane));
    CFRef<CFPropertyListRef> comment(CopyStored(*secure, "TavrelInfo_CommentText"));
    EXPECT_EQ(CFStringToUTF8(static_cast<CFStringRef>(comment.get())), "hi");

    // Removes the stored password, owner and account-number keys and clears owner and account
    // number in the record.
    secure->ConfigureInfoPaneForSecureAccess();
    for (const char* key :
         {"TavrelInfo_PasswordText", "TavrelInfo_OwnerText", "TavrelInfo_AccountNumberText"}) {
        CFRef<CFPropertyListRef> gone(CopyStored(*secure, key));
        EXPECT_FALSE(gone) << key;
    }
    EXPECT_EQ(Text(secure->Data().accountNumber), "");
    EXPECT_EQ(Text(secure->Data().owner), "");
}

TEST_F(TavrelPreferences, TwoDialogsForDifferentQueuesKeepTheirOwnDomains) {
    auto first = Panel("Zul");
    auto second = Panel("ZulSA");
    // Each domain is kDefaultPrefFileName, a dot and the queue name.
    EXPECT_EQ(CFStringToUTF8(first->ModelInfo().GetTavrelPrefName()),
              std::string(kDefaultPrefFileName) + ".Zul");
    EXPECT_EQ(CFStringToUTF8(second->ModelInfo().GetTavrelPrefName()),
              std::string(kDefaultPrefFileName) + ".ZulSA");
    first->Data().duplex = 2;
    second->Data().duplex = 3;
    ASSERT_TRUE(first->SetTavrelPreferences(kTavrelPagePane));
    // Each panel writes its own domain, so ZulSA's 3 does not overwrite Zul's 2.
    ASSERT_TRUE(second->SetTavrelPreferences(kTavrelPagePane));
    auto again = Panel("Zul");
    again->GetPaneOptionsFromPrefs(kTavrelPagePane);
    EXPECT_EQ(again->Data().duplex, 2);
}

TEST_F(TavrelPreferences, TheServerAddressComesFromThePrinterAddressList) {
    const std::string folder = mHome.Path() + "/Library/Preferences";
    std::filesystem::create_directories(folder);
    // Writes the printer address list into the temporary home: an array holding a printer name,
    // its address and true.
    std::ofstream(folder + "/VYR.TolvanePrinter.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>"
           "<string>Front Desk</string><string>192.168.7.7</string><true/>"
           "</array></plist>\n";
    PMPrinter printer = nullptr;
    // The printer's name has a blank, while the queue name set below has an underscore.
    ASSERT_EQ(PCPrinterCreate(CFSTR("Front Desk"), nullptr, nullptr, &printer), noErr);
    PMPrintSession session = nullptr;
    ASSERT_EQ(PMCreateSession(&session), noErr);
    ASSERT_EQ(PMSessionSetCurrentPMPrinter(session, printer), noErr);
    // The session is passed so the panel's raw printer name comes from the session's current
    // printer.
    CModelInfo::SetTavrelPrinterName(session, "Front_Desk");
    std::unique_ptr<CTavrelOptions> panel(CTavrelOptions::CreateInstance(nullptr, false));
    // The raw name keeps the blank, and it matches the list entry's name.
    EXPECT_EQ(CFStringToUTF8(panel->ModelInfo().GetTavrelRawPrinterName()), "Front Desk");
    // LoadBiDiInfo fills serverAddress from the list entry with the raw printer name.
    panel->LoadBiDiInfo();
    EXPECT_EQ(Text(panel->Data().serverAddress), "192.168.7.7");
    PMRelease(session);
    PMRelease(printer);
}

} // namespace
