// Typed ticket access: which tickets an object finds and owns, the -30891 guard, and the printer
// information queries.
#include "TestSupport.h"

#include "pdeutils/JobTicket.h"
#include "ppd/CString.h"

namespace {

using namespace testsupport;

// A new session has no print-settings data. The typed ticket then reports kJobTicketNoSessionData,
// and every accessor answers kJobTicketNoTicket and clears its output value (s to null, n to 0)
// instead of leaving the value passed in.
TEST(JobTicketAccess, WithoutTicketEveryCallIsRefused) {
    PMPrintSession empty = nullptr;
    ASSERT_EQ(PMCreateSession(&empty), noErr);
    PrintSettingsTicket settings(empty);
    EXPECT_FALSE(settings.Valid());
    EXPECT_EQ(settings.Status(), kJobTicketNoSessionData);
    JobTicket base(empty);
    EXPECT_FALSE(base.Valid()); // valid only when it found a ticket

    CFStringRef s = CFSTR("stale");
    EXPECT_EQ(settings.Get(CFSTR("k"), s), kJobTicketNoTicket);
    EXPECT_EQ(s, nullptr);
    SInt32 n = 5;
    EXPECT_EQ(settings.GetInt(CFSTR("k"), n), kJobTicketNoTicket);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(settings.Set(CFSTR("c"), CFSTR("k"), CFSTR("v"), false), kJobTicketNoTicket);
    EXPECT_EQ(settings.Set(CFSTR("c"), CFSTR("k"), (SInt32)1, false), kJobTicketNoTicket);
    EXPECT_EQ(settings.Release(CFSTR("k")), kJobTicketNoTicket);
    PMRelease(empty);
}

struct SessionDataCase {
    const char* name;
    CFTypeRef data; // null: none
    OSStatus expected;
};

// Missing data and a zero number give kJobTicketNoSessionData. A string or a fractional number
// gives kJobTicketDataNotANumber. In every case the output ticket is set to kPMNoTicket, and the
// object built from the session is invalid.
TEST(JobTicketAccess, SessionDataMustBeANonZeroNumber) {
    SInt32 zero = 0;
    double fraction = 1.5;
    CFNumberRef zeroNumber = CFNumberCreate(nullptr, kCFNumberSInt32Type, &zero);
    CFNumberRef fractionNumber = CFNumberCreate(nullptr, kCFNumberDoubleType, &fraction);
    const SessionDataCase cases[] = {
        {"none", nullptr, kJobTicketNoSessionData},
        {"zero", zeroNumber, kJobTicketNoSessionData},
        {"string", CFSTR("12"), kJobTicketDataNotANumber},
        {"fraction", fractionNumber, kJobTicketDataNotANumber},
    };
    for (const auto& c : cases) {
        PMPrintSession session = nullptr;
        PMCreateSession(&session);
        if (c.data != nullptr) {
            PMSessionSetDataInSession(session, kPDE_PMPrintSettingsRef, c.data);
        }
        // 99 is set first so the test can see MyGetTicket overwrite it.
        PMTicketRef ticket = 99;
        EXPECT_EQ(MyGetTicket(session, kPDE_PMPrintSettingsRef, &ticket), c.expected) << c.name;
        EXPECT_EQ(ticket, kPMNoTicket) << c.name;
        EXPECT_FALSE(PrintSettingsTicket(session).Valid()) << c.name;
        PMRelease(session);
    }
    PMTicketRef ticket = 0;
    // A null session is refused with kPMInvalidPrintSession before any data is read.
    EXPECT_EQ(MyGetTicket(nullptr, kPDE_PMPrintSettingsRef, &ticket), kPMInvalidPrintSession);
    CFRelease(zeroNumber);
    CFRelease(fractionNumber);
}

// An object built from a session borrows that session's ticket, which stays valid after the object
// is gone. An object built from a ticket type makes its own ticket and frees it at the end of its
// scope.
TEST(JobTicketAccess, OnlyAnObjectThatMadeItsTicketReleasesIt) {
    PMPrintSession session = SessionFor(Fixture("ppd/vyrtest.ppd"));
    PMTicketRef lent = PCSessionGetTicket(session, kPDE_PMPrintSettingsRef);
    {
        JobTicket borrowed(session);
        ASSERT_TRUE(borrowed.Valid());
        EXPECT_EQ(borrowed.GetTicket(), lent);
        EXPECT_EQ(borrowed.Set(CFSTR("c"), CFSTR("k"), CFSTR("v"), false), noErr);
    }
    EXPECT_TRUE(PMTicketIsValid(lent));
    PMTicketRef made = kPMNoTicket;
    {
        JobTicket own(kPMPrintSettingsTicket);
        ASSERT_TRUE(own.Valid());
        made = own.GetTicket();
        EXPECT_TRUE(PMTicketIsValid(made));
    }
    EXPECT_FALSE(PMTicketIsValid(made));
    PMRelease(session);
}

// Each value comes from the fixture PPD and the device URI. SupportCopies is false because the
// ticket has no such entry.
TEST(PrinterInfo, QueriesReadTheInformationTicket) {
    PMPrintSession session = SessionFor(Fixture("ppd/vyrtest.ppd"), "usb://Vanta/Test");
    PrinterInfoTicket info(session);
    ASSERT_TRUE(info.Valid());
    EXPECT_TRUE(info.PPDKeyExists());
    EXPECT_TRUE(info.SupportColor());
    EXPECT_FALSE(info.SupportCopies()); // not in the ticket
    EXPECT_EQ(info.MemoryInstalled(), 8388608);
    EXPECT_EQ(info.TrueTypeFontRasterizer(), 1);
    CString name;
    EXPECT_TRUE(info.GetFullPrinterTypeName(name));
    EXPECT_STREQ((const char*)name, "Vanta Test Printer PS");
    CString file;
    EXPECT_TRUE(info.PPDFile(file));
    EXPECT_EQ(std::string((const char*)file), Fixture("ppd/vyrtest.ppd"));
    SInt32 level = 0, revision = 0;
    CString version;
    EXPECT_TRUE(info.PostscriptVersion(&level, &version, &revision));
    EXPECT_EQ(level, 3);
    EXPECT_STREQ((const char*)version, "3010.106");
    EXPECT_EQ(revision, 5);

    // A level that is not a whole number converts to -1.
    PMTicketSetCFString(info.GetTicket(), nullptr, kPMPostScriptLevelKey, CFSTR("three"), false);
    // Null version and revision pointers are allowed when only the level is wanted.
    EXPECT_TRUE(info.PostscriptVersion(&level, nullptr, nullptr));
    EXPECT_EQ(level, -1);

    // When both the description-file key and the compiled-PPD key are removed, PPDFile fails and
    // empties the CString it was given, and PPDKeyExists turns false.
    PMTicketReleaseItem(info.GetTicket(), kPMDescriptionFileKey);
    PMTicketReleaseItem(info.GetTicket(), kPMCompiledPPDKey);
    CString emptied("left over");
    EXPECT_FALSE(info.PPDFile(emptied));
    EXPECT_TRUE(emptied.Empty());
    EXPECT_FALSE(info.PPDKeyExists());
    // Every slot starts non-null, so the test can see which ones the failing CFTypeRef overload
    // clears once the version key is removed.
    CFTypeRef raw[3] = {CFSTR("x"), CFSTR("x"), CFSTR("x")};
    PMTicketReleaseItem(info.GetTicket(), kPMPSVersionKey);
    EXPECT_NE(info.PostscriptVersion(&raw[0], &raw[1], &raw[2]), noErr);
    EXPECT_NE(raw[0], nullptr);
    EXPECT_EQ(raw[1], nullptr); // cleared when its read fails
    PMRelease(session);
}

} // namespace
