// Tickets of the print-system stand-in: typed items with client identifier and locked flag,
// handles that never reach a freed ticket, the PPD dictionary and the property-list dump.
#include <gtest/gtest.h>

#include "platform/cf/CFRef.h"
#include "platform/printcore/PrintCore.h"

namespace {

using Ref = CFRef<CFTypeRef>;

// Gives each test its own print-settings ticket holding one reference, which TearDown drops.
class TicketTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(PMTicketCreate(nullptr, kPMPrintSettingsTicket, &mTicket), kPMNoError);
        ASSERT_NE(mTicket, kPMNoTicket);
    }
    void TearDown() override {
        // A failed SetUp assertion can leave mTicket as kPMNoTicket, and that case is skipped.
        if (mTicket != kPMNoTicket) {
            PMTicketRelease(mTicket);
        }
    }
    PMTicketRef mTicket = kPMNoTicket;
};

// Each typed setter and its getter; a getter of another type sees kPMItemWrongType.
TEST_F(TicketTest, TypedItemsRoundTripAndRefuseOtherTypes) {
    // The values built here are owned by Ref and compared with CFEqual after the round trip, so
    // equality, not identity, is what the test checks.
    SInt32 n = 7;
    Ref number(CFNumberCreate(nullptr, kCFNumberSInt32Type, &n));
    const UInt8 bytes[] = {0, 1, 2, 0xFF};
    Ref data(CFDataCreate(nullptr, bytes, sizeof bytes));
    const void* values[] = {CFSTR("a")};
    Ref array(CFArrayCreate(nullptr, values, 1, &kCFTypeArrayCallBacks));
    const void* keys[] = {CFSTR("k")};
    Ref dict(CFDictionaryCreate(nullptr, keys, values, 1, &kCFTypeDictionaryKeyCallBacks,
                                &kCFTypeDictionaryValueCallBacks));

    // Each setter takes the ticket, a client identifier, the key, the value and the locked flag;
    // every item here is unlocked under one client.
    ASSERT_EQ(PMTicketSetCFString(mTicket, CFSTR("client"), CFSTR("s"), CFSTR("text"), false), 0);
    ASSERT_EQ(PMTicketSetCFData(mTicket, CFSTR("client"), CFSTR("d"), (CFDataRef)data.get(), false),
              0);
    ASSERT_EQ(
        PMTicketSetCFArray(mTicket, CFSTR("client"), CFSTR("a"), (CFArrayRef)array.get(), false),
        0);
    ASSERT_EQ(PMTicketSetCFDictionary(mTicket, CFSTR("client"), CFSTR("y"),
                                      (CFDictionaryRef)dict.get(), false),
              0);
    ASSERT_EQ(PMTicketSetSInt32(mTicket, CFSTR("client"), CFSTR("i"), -9, false), 0);
    ASSERT_EQ(
        PMTicketSetCFNumber(mTicket, CFSTR("client"), CFSTR("n"), (CFNumberRef)number.get(), false),
        0);
    ASSERT_EQ(PMTicketSetBoolean(mTicket, CFSTR("client"), CFSTR("b"), true, false), 0);

    CFStringRef s = nullptr;
    EXPECT_EQ(PMTicketGetCFString(mTicket, CFSTR("s"), &s), 0);
    EXPECT_TRUE(CFEqual(s, CFSTR("text")));
    CFDataRef d = nullptr;
    EXPECT_EQ(PMTicketGetCFData(mTicket, CFSTR("d"), &d), 0);
    EXPECT_TRUE(CFEqual(d, data.get()));
    CFArrayRef a = nullptr;
    EXPECT_EQ(PMTicketGetCFArray(mTicket, CFSTR("a"), &a), 0);
    EXPECT_TRUE(CFEqual(a, array.get()));
    CFDictionaryRef y = nullptr;
    EXPECT_EQ(PMTicketGetCFDictionary(mTicket, CFSTR("y"), &y), 0);
    EXPECT_TRUE(CFEqual(y, dict.get()));
    SInt32 i = 0;
    EXPECT_EQ(PMTicketGetSInt32(mTicket, CFSTR("i"), &i), 0);
    EXPECT_EQ(i, -9);
    // The CFNumber stored under n through PMTicketSetCFNumber reads back through the SInt32 getter
    // as 7.
    EXPECT_EQ(PMTicketGetSInt32(mTicket, CFSTR("n"), &i), 0);
    EXPECT_EQ(i, 7);
    Boolean b = false;
    EXPECT_EQ(PMTicketGetBoolean(mTicket, CFSTR("b"), &b), 0);
    EXPECT_TRUE(b);

    // Seeded stale so the check below shows that a failed get nulls the output before returning
    // kPMItemWrongType.
    s = CFSTR("stale");
    EXPECT_EQ(PMTicketGetCFString(mTicket, CFSTR("i"), &s), kPMItemWrongType);
    EXPECT_EQ(s, nullptr); // cleared first
    EXPECT_EQ(PMTicketGetSInt32(mTicket, CFSTR("s"), &i), kPMItemWrongType);
    // A missing key gives kPMNoSuchEntry, distinct from the wrong-type result, and also leaves the
    // output null.
    EXPECT_EQ(PMTicketGetCFData(mTicket, CFSTR("missing"), &d), kPMNoSuchEntry);
    EXPECT_EQ(d, nullptr);
}

// Items remember the client that set them and whether they were locked, and PMTicketGetItemInfo
// reports both.
TEST_F(TicketTest, ItemsCarryClientAndLockedFlag) {
    ASSERT_EQ(PMTicketSetCFString(mTicket, CFSTR("com.vanta.a"), CFSTR("k"), CFSTR("v1"), true), 0);
    CFStringRef client = nullptr;
    Boolean locked = false;
    ASSERT_EQ(PMTicketGetItemInfo(mTicket, CFSTR("k"), &client, &locked), 0);
    EXPECT_TRUE(CFEqual(client, CFSTR("com.vanta.a")));
    EXPECT_TRUE(locked);

    // A locked item can be neither replaced nor removed.
    EXPECT_EQ(PMTicketSetCFString(mTicket, CFSTR("com.vanta.b"), CFSTR("k"), CFSTR("v2"), false),
              kPMItemIsLocked);
    // The lock holds against another client's set and against removal, and v1 remains the stored
    // value.
    EXPECT_EQ(PMTicketReleaseItem(mTicket, CFSTR("k")), kPMItemIsLocked);
    CFStringRef value = nullptr;
    PMTicketGetCFString(mTicket, CFSTR("k"), &value);
    EXPECT_TRUE(CFEqual(value, CFSTR("v1")));

    ASSERT_EQ(PMTicketSetCFString(mTicket, CFSTR("c"), CFSTR("u"), CFSTR("x"), false), 0);
    // An unlocked item is removed once; a second removal finds nothing and reports kPMNoSuchEntry.
    EXPECT_EQ(PMTicketReleaseItem(mTicket, CFSTR("u")), 0);
    EXPECT_EQ(PMTicketReleaseItem(mTicket, CFSTR("u")), kPMNoSuchEntry);
    EXPECT_EQ(PMTicketGetCFString(mTicket, CFSTR("u"), &value), kPMNoSuchEntry);
}

// A stored string is a copy: changing the caller's mutable string later changes nothing.
TEST_F(TicketTest, StoresCopiesOfMutableValues) {
    CFMutableStringRef text = CFStringCreateMutable(nullptr, 0);
    CFStringAppend(text, CFSTR("before"));
    // A null client identifier is accepted by the setter.
    ASSERT_EQ(PMTicketSetCFString(mTicket, nullptr, CFSTR("k"), text, false), 0);
    CFStringAppend(text, CFSTR(" after"));
    CFStringRef stored = nullptr;
    PMTicketGetCFString(mTicket, CFSTR("k"), &stored);
    EXPECT_TRUE(CFEqual(stored, CFSTR("before")));
    CFRelease(text);
}

// Handles count references: one from create plus one retain needs two releases before the ticket
// goes, after which the dead handle is refused by every call tried here.
TEST(TicketHandles, AReleasedTicketsHandleIsRefusedAndNeverReused) {
    PMTicketRef first = kPMNoTicket;
    ASSERT_EQ(PMTicketCreate(nullptr, kPMPrintSettingsTicket, &first), 0);
    ASSERT_EQ(PMTicketRetain(first), 0);
    ASSERT_EQ(PMTicketRelease(first), 0);
    EXPECT_TRUE(PMTicketIsValid(first)); // one reference left
    ASSERT_EQ(PMTicketRelease(first), 0);
    EXPECT_FALSE(PMTicketIsValid(first));

    PMTicketRef second = kPMNoTicket;
    ASSERT_EQ(PMTicketCreate(nullptr, kPMPrintSettingsTicket, &second), 0);
    // The next ticket gets a different handle from the freed one, so a stale handle does not reach
    // the new ticket.
    EXPECT_NE(second, first);
    EXPECT_LE(second, 0x7FFFFFFFu); // fits a signed 32-bit session-data number
    CFStringRef value = nullptr;
    EXPECT_EQ(PMTicketGetCFString(first, CFSTR("k"), &value), kPMInvalidTicket);
    EXPECT_EQ(PMTicketSetCFString(first, nullptr, CFSTR("k"), CFSTR("v"), false), kPMInvalidTicket);
    // Even releasing the dead handle again fails with kPMInvalidTicket.
    EXPECT_EQ(PMTicketRelease(first), kPMInvalidTicket);
    PMTicketRelease(second);
}

// The PPD dictionary is a mutable dictionary held by the ticket: both calls return the same
// object, so edits made through it take effect without a setter and appear in the dump.
TEST_F(TicketTest, DumpHoldsItemsAndThePPDDictionary) {
    PMTicketSetCFString(mTicket, CFSTR("c"), CFSTR("VYR.PSData.x"), CFSTR("/tmp/Vanta.temp1"),
                        false);
    PMTicketSetSInt32(mTicket, CFSTR("c"), kPMCopiesKey, 3, false);
    CFMutableDictionaryRef ppd = nullptr;
    ASSERT_EQ(PMTicketGetPPDDict(mTicket, &ppd), 0);
    CFDictionarySetValue(ppd, CFSTR("KWDuplex"), CFSTR("True"));
    CFMutableDictionaryRef again = nullptr;
    PMTicketGetPPDDict(mTicket, &again);
    EXPECT_EQ(again, ppd);

    // PCTicketCreateXMLData returns new data owned by Ref; parsed back, it is one dictionary with
    // each item under its own key and the PPD dictionary nested under kPMTicketPPDDictKey.
    Ref xml(PCTicketCreateXMLData(mTicket));
    ASSERT_NE(xml.get(), nullptr);
    Ref parsed(CFPropertyListCreateWithData(nullptr, (CFDataRef)xml.get(), 0, nullptr, nullptr));
    ASSERT_NE(parsed.get(), nullptr);
    auto dict = (CFDictionaryRef)parsed.get();
    EXPECT_TRUE(
        CFEqual(CFDictionaryGetValue(dict, CFSTR("VYR.PSData.x")), CFSTR("/tmp/Vanta.temp1")));
    SInt32 copies = 0;
    // Integer items come back from the property list as CFNumbers, read here as SInt32.
    CFNumberGetValue((CFNumberRef)CFDictionaryGetValue(dict, kPMCopiesKey), kCFNumberSInt32Type,
                     &copies);
    EXPECT_EQ(copies, 3);
    auto dumped = (CFDictionaryRef)CFDictionaryGetValue(dict, kPMTicketPPDDictKey);
    ASSERT_NE(dumped, nullptr);
    EXPECT_TRUE(CFEqual(CFDictionaryGetValue(dumped, CFSTR("KWDuplex")), CFSTR("True")));
}

TEST_F(TicketTest, RefusesBadArguments) {
    // A null key gives kPMInvalidKey and a null value gives paramErr.
    EXPECT_EQ(PMTicketSetCFString(mTicket, nullptr, nullptr, CFSTR("v"), false), kPMInvalidKey);
    EXPECT_EQ(PMTicketSetCFString(mTicket, nullptr, CFSTR("k"), nullptr, false), paramErr);
    // Values must be property-list objects, so that the ticket can always be written out.
    Ref url(CFURLCreateWithString(nullptr, CFSTR("file:///tmp/x"), nullptr));
    // PMTicketSetItem is the untyped setter; a CFURL is not a property-list type, so it is refused
    // with paramErr.
    EXPECT_EQ(PMTicketSetItem(mTicket, nullptr, CFSTR("k"), url.get(), false), paramErr);
    PMTicketRef none = kPMNoTicket;
    // Creating with no ticket type fails with kPMInvalidKey and leaves the output at kPMNoTicket.
    EXPECT_EQ(PMTicketCreate(nullptr, nullptr, &none), kPMInvalidKey);
    EXPECT_EQ(none, kPMNoTicket);
}

} // namespace
