// Sessions of the print-system stand-in: session data, the current printer, and the session a
// host builds for a PPD file.
#include <gtest/gtest.h>

#include <string>

#include "platform/printcore/PrintCore.h"

namespace {

// Builds a file URL for a PPD under the directory named by VYR_TESTDATA; the URL follows the
// Create rule, so each caller releases it, and the file need not exist, which the missing-file
// test relies on.
CFURLRef fixtureURL(const char* name) {
    std::string path = std::string(VYR_TESTDATA) + "/pdeutils/ppd/" + name;
    return CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(path.data()), (CFIndex)path.size(), false);
}

// A session made by PMCreateSession has no current printer and no stored data until something is
// set.
TEST(PrintSession, EmptySessionHasNoPrinterAndNoData) {
    PMPrintSession session = nullptr;
    ASSERT_EQ(PMCreateSession(&session), 0);
    PMPrinter printer = nullptr;
    EXPECT_EQ(PMSessionGetCurrentPrinter(session, &printer), kPMInvalidPrinter);
    // Seeded with a non-null value so the check below proves that a failed lookup clears the
    // output to null instead of leaving it untouched.
    CFTypeRef data = CFSTR("stale");
    EXPECT_EQ(PMSessionGetDataFromSession(session, kPDE_PMPrintSettingsRef, &data), kPMNoSuchEntry);
    EXPECT_EQ(data, nullptr);

    ASSERT_EQ(PMSessionSetDataInSession(session, CFSTR("k"), CFSTR("v")), 0);
    ASSERT_EQ(PMSessionGetDataFromSession(session, CFSTR("k"), &data), 0);
    EXPECT_TRUE(CFEqual(data, CFSTR("v")));
    // Removal succeeds once, after which the key reads back as kPMNoSuchEntry, the same as a key
    // never set.
    EXPECT_EQ(PMSessionRemoveDataFromSession(session, CFSTR("k")), 0);
    EXPECT_EQ(PMSessionGetDataFromSession(session, CFSTR("k"), &data), kPMNoSuchEntry);
    // A null session is told apart from a missing key: it returns kPMInvalidPrintSession.
    EXPECT_EQ(PMSessionGetDataFromSession(nullptr, CFSTR("k"), &data), kPMInvalidPrintSession);
    PMRelease(session);
}

TEST(PrintSession, BuiltFromAPPDFile) {
    CFURLRef ppd = fixtureURL("vyrtest.ppd");
    PMPrintSession session = nullptr;
    // PCSessionCreateWithPPD takes the printer name, the PPD URL and a device URI, and makes a
    // session whose current printer carries all three.
    ASSERT_EQ(PCSessionCreateWithPPD(CFSTR("Office_Vanta"), ppd,
                                     CFSTR("ipp://printserver/printers/office"), &session),
              0);

    PMPrinter printer = nullptr;
    ASSERT_EQ(PMSessionGetCurrentPrinter(session, &printer), 0);
    EXPECT_TRUE(CFEqual(PMPrinterGetName(printer), CFSTR("Office_Vanta")));
    CFURLRef url = nullptr;
    ASSERT_EQ(PMPrinterGetDescriptionURL(printer, kPMPPDDescriptionType, &url), 0);
    EXPECT_TRUE(CFEqual(url, ppd));
    // Only the PPD description type resolves; any other type string is refused with
    // kPMInvalidPrinter.
    EXPECT_EQ(PMPrinterGetDescriptionURL(printer, CFSTR("OtherType"), &url), kPMInvalidPrinter);
    CFURLRef uri = nullptr;
    // The Copy call hands over a URL the caller must release, while the Get calls above are not
    // released.
    ASSERT_EQ(PMPrinterCopyDeviceURI(printer, &uri), 0);
    CFStringRef scheme = CFURLCopyScheme(uri);
    EXPECT_TRUE(CFEqual(scheme, CFSTR("ipp")));
    CFRelease(scheme);
    CFRelease(uri);

    // The tickets sit in the session data as 32-bit numbers naming them.
    CFTypeRef data = nullptr;
    // The settings entry is a CFNumber of type SInt32 holding a ticket handle, which is why
    // handles must fit in a signed 32-bit value; PCSessionGetTicket turns the entry back into the
    // ticket.
    ASSERT_EQ(PMSessionGetDataFromSession(session, kPDE_PMPrintSettingsRef, &data), 0);
    ASSERT_EQ(CFGetTypeID(data), CFNumberGetTypeID());
    EXPECT_EQ(CFNumberGetType((CFNumberRef)data), kCFNumberSInt32Type);
    PMTicketRef settings = PCSessionGetTicket(session, kPDE_PMPrintSettingsRef);
    PMTicketRef info = PCSessionGetTicket(session, kPDE_PMPrinterInfoRef);
    ASSERT_TRUE(PMTicketIsValid(settings));
    ASSERT_TRUE(PMTicketIsValid(info));
    CFStringRef type = nullptr;
    PMTicketGetType(settings, &type);
    EXPECT_TRUE(CFEqual(type, kPMPrintSettingsTicket));

    CFDictionaryRef compiled = nullptr;
    // The printer-info ticket carries the compiled PPD and header values read from the file; the
    // expected strings and numbers are those in the vyrtest.ppd fixture.
    ASSERT_EQ(PMTicketGetCFDictionary(info, kPMCompiledPPDKey, &compiled), 0);
    EXPECT_TRUE(CFEqual(CFDictionaryGetValue(compiled, CFSTR("PCFileName")), CFSTR("VYRTEST.PPD")));
    CFStringRef text = nullptr;
    PMTicketGetCFString(info, kPMPrinterLongNameKey, &text);
    EXPECT_TRUE(CFEqual(text, CFSTR("Vanta Test Printer PS")));
    PMTicketGetCFString(info, kPMPSVersionKey, &text);
    EXPECT_TRUE(CFEqual(text, CFSTR("3010.106")));
    SInt32 n = 0;
    PMTicketGetSInt32(info, kPMPSRevisionKey, &n);
    EXPECT_EQ(n, 5);
    PMTicketGetSInt32(info, kPMPostScriptLevelKey, &n);
    EXPECT_EQ(n, 3);
    Boolean color = false;
    PMTicketGetBoolean(info, kPMSupportsColorKey, &color);
    EXPECT_TRUE(color);

    // The session keeps its tickets alive until it goes.
    PMRelease(session);
    // Releasing the session drops its ticket references, so handles fetched from it without a
    // retain become invalid.
    EXPECT_FALSE(PMTicketIsValid(settings));
    EXPECT_FALSE(PMTicketIsValid(info));
    CFRelease(ppd);
}

TEST(PrintSession, MissingPPDFileIsReported) {
    CFURLRef ppd = fixtureURL("no-such.ppd");
    PMPrintSession session = nullptr;
    // A PPD that cannot be read fails with fnfErr and leaves the output session null, so there is
    // nothing to release.
    EXPECT_EQ(PCSessionCreateWithPPD(CFSTR("p"), ppd, nullptr, &session), fnfErr);
    EXPECT_EQ(session, nullptr);
    CFRelease(ppd);
}

TEST(PrintSession, ReplacingATicketLetsTheOldOneGo) {
    PMPrintSession session = nullptr;
    ASSERT_EQ(PMCreateSession(&session), 0);
    PMTicketRef a = kPMNoTicket, b = kPMNoTicket;
    PMTicketCreate(nullptr, kPMPrintSettingsTicket, &a);
    PMTicketCreate(nullptr, kPMPrintSettingsTicket, &b);
    // PCSessionSetTicket takes its own reference on the ticket it stores.
    ASSERT_EQ(PCSessionSetTicket(session, kPDE_PMPrintSettingsRef, a), 0);
    PMTicketRelease(a); // the session's reference remains
    EXPECT_TRUE(PMTicketIsValid(a));
    ASSERT_EQ(PCSessionSetTicket(session, kPDE_PMPrintSettingsRef, b), 0);
    // Storing b in the same slot releases the session's reference to a, which was its last one.
    EXPECT_FALSE(PMTicketIsValid(a));
    EXPECT_EQ(PCSessionGetTicket(session, kPDE_PMPrintSettingsRef), b);
    PMTicketRelease(b);
    PMRelease(session);
    // b outlived the test's release only through the session's reference, so it goes with the
    // session.
    EXPECT_FALSE(PMTicketIsValid(b));
}

} // namespace
