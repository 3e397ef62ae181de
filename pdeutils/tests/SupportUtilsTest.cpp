// Support utilities: the intrusive list, the data stream, byte strings, host addresses, random
// file names and the printer's connection type.
#include "TestSupport.h"

#include <cstring>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "pdeutils/CFDataStream.h"
#include "pdeutils/HostAddress.h"
#include "pdeutils/PrinterConnection.h"
#include "pdeutils/PtrLinkList.h"
#include "pdeutils/RandomFileName.h"
#include "pdeutils/StringUtils.h"
#include "ppd/Settings.h"

namespace {

using namespace testsupport;

// Counts Node destructor runs, showing which nodes the list deletes.
int gDeleted = 0;

// The destructor overrides that of LinkElement_Dual, so deleting a node through a base pointer
// still increments gDeleted.
struct Node : LinkElement_Dual {
    explicit Node(int v) : value(v) {}
    ~Node() override { ++gDeleted; }
    int value;
};

// The list is built around its first node and add appends after it, so index(i) finds the node
// with value i. add(nullptr) is refused and the count stays 3. Leaving the inner scope destroys
// the list and all three nodes it owns.
TEST(PtrLinkList, IndexIterateAndOwn) {
    gDeleted = 0;
    {
        PtrLinkList list(new Node(0));
        ASSERT_TRUE(list.isValid());
        list.add(new Node(1));
        list.add(new Node(2));
        EXPECT_FALSE(list.add(nullptr));
        ASSERT_EQ(list.count(), 3u);
        for (UInt32 i = 0; i < 3; ++i) {
            EXPECT_EQ(static_cast<Node*>(list.index(i))->value, (int)i);
        }
        // An index at or past the count gives null rather than reading past the last node.
        EXPECT_EQ(list.index(3), nullptr);
        EXPECT_EQ(list.index(1000), nullptr);

        LinkElementDualIterator it(list);
        // Postfix ++ yields the current node and then advances; -- steps back; stepping past the
        // last node yields null.
        EXPECT_EQ(static_cast<Node*>(*it++)->value, 0);
        EXPECT_EQ(static_cast<Node*>(*it)->value, 1);
        ++it;
        EXPECT_EQ(static_cast<Node*>(*it)->value, 2);
        --it;
        EXPECT_EQ(static_cast<Node*>(*it)->value, 1);
        ++it;
        ++it;
        EXPECT_EQ(*it, nullptr);
        EXPECT_EQ(list.last()->prev(), list.index(1));
    }
    EXPECT_EQ(gDeleted, 3);
}

TEST(PtrLinkList, DeleteAllEmptiesTheListForReuse) {
    gDeleted = 0;
    PtrLinkList list(new Node(0));
    list.add(new Node(1));
    // deleteAll deletes every node but keeps the list usable: it is empty, with null ends and
    // iterator, and add works again.
    list.deleteAll();
    EXPECT_EQ(gDeleted, 2);
    EXPECT_EQ(list.count(), 0u);
    EXPECT_EQ(list.first(), nullptr);
    EXPECT_EQ(list.last(), nullptr);
    EXPECT_EQ(list.iterator().current(), nullptr);
    EXPECT_TRUE(list.add(new Node(2)));
    EXPECT_EQ(list.count(), 1u);
}

TEST(CFDataStream, SettingsRoundTripAndBoundedReads) {
    Settings saved;
    const char value[] = "value";
    // sizeof value is 6 and includes the terminator, so the restored bytes read back as a C
    // string.
    ASSERT_EQ(saved.Add(0x54455354, 1, value, sizeof value), noErr);
    CFDataStream out;
    ASSERT_TRUE(out.valid());
    ASSERT_EQ(saved.Save(&out), noErr);
    ASSERT_GT(CFDataGetLength(out.getCFData()), 0);

    CFDataStream in(out.getCFData());
    ASSERT_TRUE(in.valid());
    Settings restored;
    ASSERT_EQ(restored.Read(&in, 0), noErr);
    char buffer[16] = "";
    SInt32 size = sizeof buffer;
    ASSERT_EQ(restored.Get(0x54455354, 1, buffer, size, false), noErr);
    EXPECT_STREQ(buffer, "value");

    // in() copies all of the requested bytes or none: asking 4 of 3 fails with eofErr and sets got
    // to 0, reading all 3 succeeds, and one more byte then fails at the end.
    CFDataRef three = CFDataCreate(nullptr, (const UInt8*)"abc", 3);
    CFDataStream small(three);
    char bytes[8];
    UInt32 got = 9;
    SInt16 err = 0;
    EXPECT_FALSE(small.in(bytes, 4, &got, &err)); // beyond the end: refused, nothing copied
    EXPECT_EQ(err, eofErr);
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(small.in(bytes, 3, &got, &err));
    EXPECT_EQ(std::string(bytes, 3), "abc");
    EXPECT_FALSE(small.in(bytes, 1, &got, &err));
    CFRelease(three);

    // A stream over empty or null data is not valid.
    CFDataRef empty = CFDataCreate(nullptr, nullptr, 0);
    EXPECT_FALSE(CFDataStream(empty).valid());
    EXPECT_FALSE(CFDataStream(nullptr).valid());
    CFRelease(empty);
}

TEST(ByteStrings, DeleteRangeFindAndDigitRuns) {
    // deleteCharRangeInStr removes characters from index from up to, but not including, to, and
    // returns a pointer to the new terminator. For example, 1..3 on "abcdef" drops "bc" and leaves
    // "adef". A to past the end is clipped (4..100 gives "abcd"), and a from at or past the end
    // changes nothing.
    struct {
        const char* text;
        size_t from, to;
        const char* expected;
    } deletes[] = {
        {"abcdef", 1, 3, "adef"}, {"abcdef", 2, 2, "abcdef"}, {"abcdef", 4, 100, "abcd"},
        {"abc", 3, 5, "abc"},     {"abc", 9, 12, "abc"},      {"abcdef", 0, 6, ""},
    };
    for (const auto& d : deletes) {
        char text[16];
        std::strcpy(text, d.text);
        char* end = deleteCharRangeInStr(text, d.from, d.to);
        EXPECT_STREQ(text, d.expected) << d.text << " " << d.from << " " << d.to;
        EXPECT_EQ(end, text + std::strlen(d.expected));
    }

    // From these cases, limit bounds the digits in a single run: "12-345" needs 3 for its run
    // "345", "a1b2" needs only 1, and "123" fails with 0.
    struct {
        const char* text;
        UInt32 limit;
        bool ok;
    } runs[] = {{"12-345", 2, false},
                {"12-345", 3, true},
                {"", 0, true},
                {"a1b2", 1, true},
                {"123", 0, false}};
    for (const auto& r : runs) {
        EXPECT_EQ(validateRangeValues(r.text, r.limit), r.ok) << r.text << " " << r.limit;
    }

    char text[] = "a=b";
    EXPECT_EQ(findChar(text, '='), text + 1);
    EXPECT_EQ(findChar(text, 'z'), nullptr);
    // The result is allocated with four '.' plus a terminator and is released with free.
    char* dots = newInitalizedCString(4, '.');
    EXPECT_STREQ(dots, "....");
    free(dots);
}

TEST(ByteStrings, ConversionsRespectBufferSizes) {
    unsigned char p[8];
    // A Pascal string needs one length byte plus its characters, so "abcdefgh" needs 9 bytes. On
    // failure the length byte is set to 0. A 256-byte string fails even in a 300-byte buffer.
    EXPECT_TRUE(ctoPStr("abc", p, sizeof p));
    EXPECT_EQ(p[0], 3);
    EXPECT_FALSE(ctoPStr("abcdefgh", p, sizeof p)); // needs 9 bytes
    EXPECT_EQ(p[0], 0);
    std::string long256(256, 'x');
    unsigned char big[300];
    EXPECT_FALSE(ctoPStr(long256.c_str(), big, sizeof big));

    const unsigned char pascal[] = "\x05hello";
    char c[6];
    EXPECT_TRUE(ptoCStr(pascal, c, sizeof c));
    EXPECT_STREQ(c, "hello");
    // "hello" needs 6 bytes with its terminator, so 5 fails and leaves an empty string.
    EXPECT_FALSE(ptoCStr(pascal, c, 5));
    EXPECT_STREQ(c, "");

    char n[12];
    // The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int
    // literal. It takes 11 characters plus a terminator, exactly the 12 bytes of n.
    EXPECT_TRUE(num2String(-2147483647 - 1, n, sizeof n));
    EXPECT_STREQ(n, "-2147483648");
    EXPECT_FALSE(num2String(12345, n, 5));
    // string2Number skips leading spaces and stops at the first non-digit. It clamps an overflow
    // to 2147483647 and gives 0 when there are no digits.
    EXPECT_EQ(string2Number("  -42abc"), -42);
    EXPECT_EQ(string2Number("99999999999"), 2147483647);
    EXPECT_EQ(string2Number("x"), 0);
}

TEST(HostAddress, DottedAddressesNeedNoResolver) {
    HostAddressRecord record;
    ASSERT_EQ(LookupHostAddress("192.168.10.20", &record), noErr);
    EXPECT_EQ(record.family, 2);
    EXPECT_EQ(record.port, 0);
    EXPECT_EQ(record.addr[0], 192);
    EXPECT_EQ(record.addr[3], 20);
    char text[16];
    ASSERT_TRUE(ResolveHostToAddrString("192.168.10.20", text, sizeof text));
    EXPECT_STREQ(text, "192.168.10.20");
    char small[8];
    EXPECT_FALSE(ResolveHostToAddrString("192.168.10.20", small, sizeof small));
    EXPECT_STREQ(small, "");
    UInt32 address = 0;
    ASSERT_TRUE(ResolveHostToAddr("10.0.0.1", &address));
    // The four bytes are stored in the order written, most significant first.
    EXPECT_EQ(std::memcmp(&address, "\x0a\x00\x00\x01", 4), 0);
    EXPECT_EQ(InetToAddr("not an address"), 0xFFFFFFFFu);
    EXPECT_EQ(LookupHostAddress(nullptr, &record), kHostInvalidArgument);
    // A label longer than 63 bytes fits no name-server query: refused here, nothing is sent.
    EXPECT_EQ(LookupHostAddress((std::string(64, 'a') + ".invalid").c_str(), &record),
              kHostNotResolved);
    ASSERT_TRUE(ResolveHostToAddrString("localhost", text, sizeof text));
    EXPECT_STREQ(text, "127.0.0.1");
}

TEST(RandomFileName, FitsTheBufferAndDiffersBetweenProcesses) {
    char name[32];
    // The result matches the buffer and begins with the given prefix. A 10-byte buffer cannot hold
    // the 15-character prefix, so that call gives null and an empty buffer.
    CFStringRef made = CreateRandomFileName("/tmp/Vanta.temp", name, sizeof name);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Text(made), name);
    EXPECT_EQ(std::string(name).rfind("/tmp/Vanta.temp", 0), 0u);
    CFRelease(made);
    char tiny[10];
    EXPECT_EQ(CreateRandomFileName("/tmp/Vanta.temp", tiny, sizeof tiny), nullptr);
    EXPECT_STREQ(tiny, "");

    // Four processes draw their first number; a fixed seed would give them all the same.
    std::set<std::string> firsts;
    for (int i = 0; i < 4; ++i) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        // Each child draws its first name right after fork and writes it to the pipe. The parent
        // reads at most 15 bytes so n stays terminated, and at least two of the four names must
        // differ.
        if (child == 0) {
            char n[16] = "";
            CFStringRef s = CreateRandomFileName(nullptr, n, sizeof n);
            (void)s;
            ssize_t ignored = write(fds[1], n, strlen(n));
            (void)ignored;
            _exit(0);
        }
        close(fds[1]);
        char n[16] = "";
        ssize_t got = read(fds[0], n, sizeof n - 1);
        close(fds[0]);
        waitpid(child, nullptr, 0);
        ASSERT_GT(got, 0);
        firsts.insert(n);
    }
    EXPECT_GT(firsts.size(), 1u);
}

TEST(PrinterConnection, SchemeOfTheDeviceURI) {
    struct {
        const char* uri;
        const char* scheme;
        bool usb, pap, ipp;
    } cases[] = {
        {"usb://Vanta/Test", "usb", true, false, false},
        {"pap://zone/printer", "pap", false, true, false},
        {"ipp://host/printers/q", "ipp", false, false, true},
        {"ipps://host/printers/q", "ipps", false, false, false},
        {"socket://10.0.0.1:9100", "socket", false, false, false},
        {nullptr, nullptr, false, false, false},
    };
    for (const auto& c : cases) {
        PMPrintSession session = SessionFor(Fixture("ppd/vyrtest.ppd"), c.uri);
        // The scheme is the device URI's prefix, released by the caller, or null when there is no
        // URI. Only the exact "ipp" scheme counts as an IP connection here; "ipps" and "socket" do
        // not.
        CFStringRef scheme = GetPrinterConnectionType(session);
        EXPECT_EQ(scheme ? Text(scheme) : std::string("(none)"), c.scheme ? c.scheme : "(none)");
        if (scheme != nullptr) {
            CFRelease(scheme);
        }
        EXPECT_EQ(isUSBPrinterConnection(session), c.usb);
        EXPECT_EQ(isAppleTalkPrinterConnection(session), c.pap);
        EXPECT_EQ(isIPPrinterConnection(session), c.ipp);
        EXPECT_EQ(Text(GetCurrentPrinterName(session)), "Office_Vanta");
        PMRelease(session);
    }
    // A null session gives no printer name.
    EXPECT_EQ(GetCurrentPrinterName(nullptr), nullptr);
}

} // namespace
