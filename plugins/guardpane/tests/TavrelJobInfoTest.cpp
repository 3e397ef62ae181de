// The job-information records and their job-data file.
#include "CDateInfo.h"
#include "CTavrelOptions.h"
#include "GuardpaneTestSupport.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pdeutils/JobDataFile.h"
#include "pdeutils/tests/AccessListText.h"
#include "platform/cf/CFRef.h"
#include "platform/cf/CFStringUTF8.h"
#include "platform/hitoolbox/HeadlessHost.h"

namespace {

using guardpane_test::TempHome;
using Record = std::pair<SInt32, std::string>;

// Reads the whole file as bytes; a path that cannot be opened yields an empty string, so a later
// find on it simply fails.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The record array alternates a site number and its data, so element i is the site and i + 1 its
// bytes; the i + 1 bound skips an odd trailing element, and an array of fewer than two elements
// gives an empty vector.
std::vector<Record> Decode(CFArrayRef records) {
    std::vector<Record> out;
    for (CFIndex i = 0; i + 1 < CFArrayGetCount(records); i += 2) {
        SInt32 site = 0;
        CFNumberGetValue(static_cast<CFNumberRef>(CFArrayGetValueAtIndex(records, i)),
                         kCFNumberSInt32Type, &site);
        auto data = static_cast<CFDataRef>(CFArrayGetValueAtIndex(records, i + 1));
        // The bytes are copied by length, so the trailing newline and any zero bytes reach the
        // comparison intact.
        out.emplace_back(site, std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                                           CFDataGetLength(data)));
    }
    return out;
}

class TavrelJobInfo : public ::testing::Test {
protected:
    void SetUp() override {
        // The printer name is set before CreateInstance because the new panel takes its queue, and
        // with it its preference domain, from there; every panel here is for queue Zul.
        CModelInfo::SetTavrelPrinterName(nullptr, "Zul");
        mPanel.reset(CTavrelOptions::CreateInstance(nullptr, false));
        // A fatal assertion in SetUp keeps the test body from running when no ticket could be
        // made.
        ASSERT_EQ(PMTicketCreate(nullptr, kPMPrintSettingsTicket, &mTicket), noErr);
        // SetInfoPaneOptionsInPPDDict stores the job-data path in this ticket, and StoredPath
        // reads it back from the same ticket.
        mPanel->SetPrintSettingsTicket(mTicket);
    }
    void TearDown() override {
        // Every path StoredPath returned is deleted, including a file another panel wrote into the
        // same ticket; a path listed twice only makes the second remove fail.
        for (const std::string& path : mWritten) {
            std::remove(path.c_str());
        }
        PMTicketRelease(mTicket);
        // Clearing the hook keeps a failing hook set by one test from making later tests' writes
        // fail.
        SetJobDataWriteHook(nullptr);
    }

    std::vector<Record> Records() {
        // The returned array is owned here and released by CFRef; a null result reads as no
        // records.
        CFRef<CFArrayRef> records(mPanel->CreateJobInfoRecords());
        return records ? Decode(records.get()) : std::vector<Record>{};
    }

    // The path stored in the ticket, "" when none.
    std::string StoredPath() {
        CFStringRef path = nullptr;
        // When the ticket has no job-data entry, "" is returned and nothing is queued for
        // deletion.
        if (PMTicketGetCFString(mTicket, CFSTR("VYR.PSData.Tavrel"), &path) != noErr) {
            return "";
        }
        // Recording the path lets TearDown remove the file even when an assertion ends the test
        // early.
        mWritten.push_back(CFStringToUTF8(path));
        return mWritten.back();
    }

    // The cap of 255 is the full text capacity of a Str255, whose byte 0 holds the length.
    bool Set(Str255 field, const char* text) { return CTavrelOptions::SetText(field, text, 255); }

    TempHome mHome;
    std::unique_ptr<CTavrelOptions> mPanel;
    PMTicketRef mTicket = kPMNoTicket;
    std::vector<std::string> mWritten;
};

// With no texts, each line is the keyword, one blank and the newline, all at site 30; with no
// print time there is no sixth record, unlike the site 81 case below.
TEST_F(TavrelJobInfo, EmptyTextsGiveFiveBareLinesAtSite30) {
    const std::vector<Record> expected = {
        {30, "%%TAVREL: DocOwner \n"},       {30, "%%TAVREL: Password \n"},
        {30, "%%TAVREL: DocComment \n"},     {30, "%%TAVREL: AccountNumber \n"},
        {30, "%%TAVREL: SecurePassword \n"},
    };
    EXPECT_EQ(Records(), expected);
}

TEST_F(TavrelJobInfo, TheFileHoldsTheRecordsAndItsPathGoesIntoTheTicket) {
    // The dictionary argument is null, yet the call still writes the job-data file and puts its
    // path into the ticket.
    ASSERT_EQ(mPanel->SetInfoPaneOptionsInPPDDict(nullptr), noErr);
    const std::string path = StoredPath();
    // rfind starting at position 0 can only match at the start, so this checks that the path
    // begins with the prefix.
    ASSERT_EQ(path.rfind(kJobDataFilePrefix, 0), 0u) << path;
    const std::string xml = ReadFile(path);
    // "%%TAVREL: DocOwner \n" in base64, as the property list holds it.
    EXPECT_NE(xml.find("JSVUQVZSRUw6IERvY093bmVyIAo="), std::string::npos);
    // The owner may read and write, the lp user may only read, and group and others get nothing.
    EXPECT_EQ(AccessListText(path), "user::rw-\nuser:lp:r--\ngroup::---\nmask::r--\nother::---\n");
    CFStringRef client = nullptr;
    // The client string is the ticket item's info, read apart from the stored path value.
    ASSERT_EQ(PMTicketGetItemInfo(mTicket, CFSTR("VYR.PSData.Tavrel"), &client, nullptr), noErr);
    EXPECT_EQ(CFStringToUTF8(client), kTavrelJobDataClient);
}

// Owner, comment and account number alike: apostrophes and commas reach the filter encoded.
TEST_F(TavrelJobInfo, FilledTextsScrambledPasswordsAndEncodedTexts) {
    // Letters and blanks pass through; each comma becomes <2C> and each apostrophe <27>, in every
    // text field.
    ASSERT_TRUE(Set(mPanel->Data().owner, "O'Neil, Ann"));
    ASSERT_TRUE(Set(mPanel->Data().password, "abc"));
    ASSERT_TRUE(Set(mPanel->Data().comment, "a,b'c"));
    ASSERT_TRUE(Set(mPanel->Data().accountNumber, "47,11'"));
    // The secure-print password line is scrambled like the password line, two characters out for
    // each one in: abc gives six, secret twelve.
    ASSERT_TRUE(mPanel->SetSecurePrintPassword("secret"));
    const std::vector<Record> expected = {
        {30, "%%TAVREL: DocOwner O<27>Neil<2C> Ann\n"},
        {30, "%%TAVREL: Password 7D8J96\n"},
        {30, "%%TAVREL: DocComment a<2C>b<27>c\n"},
        {30, "%%TAVREL: AccountNumber 47<2C>11<27>\n"},
        {30, "%%TAVREL: SecurePassword 888M96A28E89\n"},
    };
    // The five lines always come in this order: owner, password, comment, account number, secure
    // password.
    EXPECT_EQ(Records(), expected);
    // The record's own password stays in clear.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mPanel->Data().password + 1), 3), "abc");
}

TEST_F(TavrelJobInfo, LineBreaksInUserTextBecomeBlanks) {
    // With the newline made a blank, the injected %%TAVREL text stays inside the owner line
    // instead of starting a line of its own.
    ASSERT_TRUE(Set(mPanel->Data().owner, "Ann\n%%TAVREL: Password x"));
    ASSERT_TRUE(Set(mPanel->Data().comment, "one\r\ntwo"));
    ASSERT_TRUE(Set(mPanel->Data().accountNumber, "12\r34"));
    const std::vector<Record> records = Records();
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].second, "%%TAVREL: DocOwner Ann %%TAVREL: Password x\n");
    // Carriage return and newline each become their own blank, so a CRLF pair leaves two blanks.
    EXPECT_EQ(records[2].second, "%%TAVREL: DocComment one  two\n");
    EXPECT_EQ(records[3].second, "%%TAVREL: AccountNumber 12 34\n");
}

TEST_F(TavrelJobInfo, TheLongestCommentOfProblemCharactersIsEncodedWhole) {
    // 255 commas fill the field to its cap; each grows to a four-character code, so the line must
    // carry 1020 characters without being cut to the field size.
    ASSERT_TRUE(Set(mPanel->Data().comment, std::string(255, ',').c_str()));
    std::string encoded;
    for (int i = 0; i < 255; ++i) {
        encoded += "<2C>";
    }
    EXPECT_EQ(Records()[2].second, "%%TAVREL: DocComment " + encoded + "\n");
}

TEST_F(TavrelJobInfo, SwitchCUPSProblemCharsStopsAtTheBufferAndSaysSo) {
    // 2 + 4 x 4 = 18 characters do not fit 16 bytes: the text ends before the first code that
    // did not fit whole.
    char small[16] = "ab,'\r\n";
    // What is kept, ab and three codes, is 14 characters plus the terminator, 15 bytes; the false
    // result reports the dropped rest, while 32 bytes hold all 18 and the terminator.
    EXPECT_FALSE(CTavrelOptions::SwitchCUPSProblemChars(small, sizeof small));
    EXPECT_STREQ(small, "ab<2C><27><0D>");
    char fits[32] = "ab,'\r\n";
    EXPECT_TRUE(CTavrelOptions::SwitchCUPSProblemChars(fits, sizeof fits));
    EXPECT_STREQ(fits, "ab<2C><27><0D><0A>");
    char empty[4] = "";
    // An empty text needs only its terminator and counts as success.
    EXPECT_TRUE(CTavrelOptions::SwitchCUPSProblemChars(empty, sizeof empty));
    EXPECT_STREQ(empty, "");
}

// The print time line in two zones: 15 January 2008 12:00 local time.
class PrintTimeZones : public TavrelJobInfo,
                       public ::testing::WithParamInterface<std::pair<const char*, UInt32>> {
protected:
    // TZ is unset and the zone cache reset so later tests run in the default zone, then the base
    // fixture's cleanup runs.
    void TearDown() override {
        unsetenv("TZ");
        CFTimeZoneResetSystem();
        TavrelJobInfo::TearDown();
    }
};

TEST_P(PrintTimeZones, ASixthRecordAtSite81CarriesGMTSeconds) {
    // CoreFoundation caches the system zone, so it is reset after setenv to make the conversion
    // below see the new TZ.
    setenv("TZ", GetParam().first, 1);
    CFTimeZoneResetSystem();
    DateTimeRec noon{2008, 1, 15, 12, 0, 0, 0};
    ASSERT_TRUE(mPanel->SetPrintTime(CDateInfo(&noon)));
    const std::vector<Record> records = Records();
    ASSERT_EQ(records.size(), 6u);
    // Noon in Berlin in January is 11:00 GMT, so its value is 3600 seconds less: 1200398400 - 3600
    // = 1200394800.
    EXPECT_EQ(records[5],
              Record(81, "%%VYRPrintTime: " + std::to_string(GetParam().second) + "\n"));
}

INSTANTIATE_TEST_SUITE_P(Zones, PrintTimeZones,
                         ::testing::Values(std::make_pair("UTC", 1200398400u),
                                           std::make_pair("Europe/Berlin", 1200394800u)),
                         [](const auto& info) {
                             // gtest parameter names may hold only letters, digits and
                             // underscores, so Europe/Berlin becomes Europe_Berlin.
                             std::string name = info.param.first;
                             std::replace(name.begin(), name.end(), '/', '_');
                             return name;
                         });

TEST_F(TavrelJobInfo, APrintTimePastThe32BitSecondsIsRefused) {
    DateTimeRec late{2040, 3, 1, 9, 0, 0, 0};
    // A refused time leaves printTime as it was, here 0, which stands for no print time.
    EXPECT_FALSE(mPanel->SetPrintTime(CDateInfo(&late)));
    EXPECT_EQ(mPanel->Data().printTime, 0u);
    DateTimeRec fine{2039, 12, 1, 9, 0, 0, 0};
    EXPECT_TRUE(mPanel->SetPrintTime(CDateInfo(&fine)));
    EXPECT_FALSE(mPanel->SetPrintTime(CDateInfo(&late)));
    EXPECT_EQ(CDateInfo(mPanel->Data().printTime).Year(), 2039); // kept, not wrapped
}

// The refusal says "before 6 February 2040": the last day the 32-bit seconds reach (they end at
// 06:28:15 on 6 February) is refused whole, so that the check and the message agree.
TEST_F(TavrelJobInfo, APrintTimeIsTakenOnlyOnADayBefore6February2040) {
    // All of 5 February 2040 is taken up to its last second, every time on 6 February is refused
    // even before 06:28:15, and the lower limit falls between the last 1903 hour and the first
    // minute of 1904.
    const struct {
        DateTimeRec when;
        bool taken;
    } cases[] = {
        {{2040, 2, 5, 23, 59, 59, 0}, true}, {{2040, 2, 6, 0, 0, 0, 0}, false},
        {{2040, 2, 6, 6, 28, 0, 0}, false},  {{2040, 2, 6, 6, 29, 0, 0}, false},
        {{1904, 1, 1, 0, 1, 0, 0}, true},    {{1903, 12, 31, 23, 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.when.year << "-" << c.when.month << "-" << c.when.day
                                        << " " << c.when.hour << ":" << c.when.minute);
        // Resetting to 0 for each case keeps a value left by an earlier taken case from passing
        // the printTime check.
        mPanel->ClearPrintTime();
        EXPECT_EQ(mPanel->SetPrintTime(CDateInfo(&c.when)), c.taken);
        EXPECT_EQ(mPanel->Data().printTime != 0, c.taken);
    }
}

TEST_F(TavrelJobInfo, TheSecurePrintPasswordTakesUpTo32LettersOrDigits) {
    // Thirty-two letters is the most; a 33rd character, a blank or a non-ASCII letter, here a
    // UTF-8 ä, each makes the call fail.
    EXPECT_TRUE(mPanel->SetSecurePrintPassword(std::string(32, 'a')));
    EXPECT_FALSE(mPanel->SetSecurePrintPassword(std::string(33, 'a')));
    EXPECT_FALSE(mPanel->SetSecurePrintPassword("pass word"));
    EXPECT_FALSE(mPanel->SetSecurePrintPassword("p\xc3\xa4ss"));
    // Byte 0 is the Pascal length, still 32 from the one accepted call.
    EXPECT_EQ(mPanel->Data().securePassword[0], 32); // unchanged by the refused ones
    const std::string line = Records()[4].second;
    // Two output characters per password character: 32 in give 64 after the bare line.
    EXPECT_EQ(line.size(), std::string("%%TAVREL: SecurePassword \n").size() + 64);
}

// Every call writes a new file; the one it replaces in the ticket was this panel's and goes.
// A file the ticket named before (saved settings), or that another dialog's panel wrote, stays.
TEST_F(TavrelJobInfo, ALaterCallRemovesOnlyThePanelsOwnEarlierFile) {
    // A second panel on the same ticket acts as another dialog; it writes first, so its file is
    // the ticket's entry before mPanel's first call.
    std::unique_ptr<CTavrelOptions> other(CTavrelOptions::CreateInstance(nullptr, false));
    other->SetPrintSettingsTicket(mTicket);
    ASSERT_EQ(other->SetInfoPaneOptionsInPPDDict(nullptr), noErr);
    const std::string otherDialogs = StoredPath();
    std::vector<std::string> paths;
    for (int sync = 0; sync < 3; ++sync) {
        ASSERT_EQ(mPanel->SetInfoPaneOptionsInPPDDict(nullptr), noErr);
        paths.push_back(StoredPath());
    }
    std::vector<bool> exist;
    for (const std::string& path : {otherDialogs, paths[0], paths[1], paths[2]}) {
        exist.push_back(std::filesystem::exists(path));
    }
    // The other dialog's file stays, mPanel's first two go once replaced, and its latest stays as
    // the ticket's current path.
    EXPECT_EQ(exist, (std::vector<bool>{true, false, false, true}));
}

// The user is told, with the error.
TEST_F(TavrelJobInfo, AFailedWriteStoresNoPath) {
    // The hook makes every job-data write fail with ENOSPC, whatever the size.
    SetJobDataWriteHook([](size_t, int* error) {
        *error = ENOSPC;
        return false;
    });
    // Clearing first makes the count below see only this call's alert.
    _ClearAlertRecords();
    // ENOSPC comes back as the Carbon disk-full code dskFulErr.
    EXPECT_EQ(mPanel->SetInfoPaneOptionsInPPDDict(nullptr), dskFulErr);
    EXPECT_EQ(StoredPath(), "");
    ASSERT_EQ(_CountAlerts(), 1u);
    CFStringRef message = nullptr;
    CFStringRef explanation = nullptr;
    // The copied message and explanation are owned here and released below.
    ASSERT_EQ(_CopyAlertRecord(0, nullptr, &message, &explanation, nullptr), noErr);
    EXPECT_EQ(CFStringToUTF8(message),
              "The job was not sent: its job information could not be written.");
    EXPECT_EQ(CFStringToUTF8(explanation), "error " + std::to_string(dskFulErr));
    CFRelease(message);
    CFRelease(explanation);
    // Cleared again so later tests start with no recorded alerts.
    _ClearAlertRecords();
}

TEST_F(TavrelJobInfo, WithoutATicketNothingIsWritten) {
    // Without a ticket the call fails with paramErr before writing anything, and shows no alert.
    mPanel->SetPrintSettingsTicket(kPMNoTicket);
    _ClearAlertRecords();
    EXPECT_EQ(mPanel->SetInfoPaneOptionsInPPDDict(nullptr), paramErr);
    EXPECT_EQ(_CountAlerts(), 0u);
}

} // namespace
