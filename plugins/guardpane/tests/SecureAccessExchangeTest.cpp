// The secure-access client's two exchanges with the server, byte for byte, against an
// independent loopback peer.
#include <chrono>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "CSecureAccessClient.h"
#include "TavrelServerPeer.h"
#include "TestPanel.h"

using namespace guardpane_test;

namespace {

// One second is enough for the cases whose peer never answers, and it keeps each of them short;
// cases that expect a reply get theirs at once, well inside it.
constexpr UInt32 kShortWait = 1; // seconds, for the peers that never answer

// Writes the low 16 bits of n high byte first, so 521 becomes the bytes 0x02 0x09; larger sizes
// lose their upper bits.
std::string Be16(size_t n) {
    return {static_cast<char>(n >> 8), static_cast<char>(n)};
}

// A "SCAC" record of text fields, built independently of the comm library.
std::string ScacRecord(std::initializer_list<std::string> fields) {
    // Each field is its 2-byte length followed by its text, so {"100"} makes a 5-byte body.
    std::string body;
    for (const std::string& f : fields)
        body += Be16(f.size()) + f;
    // The header is the four tag bytes, two zero bytes and the 2-byte body length; for {"100"}
    // that gives 4 + 2 + 2 + 5 = 13 bytes in all.
    return std::string("SCAC") + std::string(2, '\0') + Be16(body.size()) + body;
}

// The server's settings record: flags, then the two 256-byte texts.
std::string SettingsRecord(const std::string& flags, const std::string& message,
                           const std::string& email) {
    // Flags are padded or cut to 9 bytes and each text to 256, so a record is always 9 + 256 + 256
    // = 521 bytes, the size the "200" cases send.
    std::string r = flags;
    r.resize(9, '\0');
    std::string m = message, e = email;
    m.resize(256, '\0');
    e.resize(256, '\0');
    return r + m + e;
}

// Nine flag bytes with 1 at positions 0, 1, 4 and 5, different from the all-required pattern the
// failing cases expect.
const std::string kFlags("\x01\x01\x00\x00\x01\x01\x00\x00\x00", 9);
const std::string kSettings = SettingsRecord(kFlags, "Ask the help desk.", "help@example.com");

// Reads a length-prefixed text: the first byte is the length, so a stored text holds at most 255
// bytes.
std::string Text(const UInt8* lengthPrefixed) {
    return std::string(reinterpret_cast<const char*>(lengthPrefixed + 1), lengthPrefixed[0]);
}

// A client of a record that holds only the server address.
struct Client {
    // panel is declared before client, so it is built first and panel.get() is valid when client's
    // constructor uses it.
    explicit Client(unsigned short port) : client(panel.get(), port, kShortWait) {}
    TestPanel panel{"", "", "", "127.0.0.1"};
    CSecureAccessClient client;
};

} // namespace

TEST(ThreadedSecureAccessExchange, SettingsRequestAndReplies) {
    enum Flags { kUnchanged, kAllRequired, kFromServer };
    struct Case {
        const char* name;
        PeerAnswer answer;
        bool expected;
        Flags flags;
    };
    // Each answer lists the pieces the peer sends in order; the second value in the last case
    // makes the peer stay silent.
    const Case cases[] = {
        {"200 with its 521 bytes", {{"200", kSettings}}, true, kFromServer},
        {"200 in several segments",
         {{"2", "00", kSettings.substr(0, 100), kSettings.substr(100)}},
         true,
         kFromServer},
        {"200 with fewer bytes", {{"200", kSettings.substr(0, 520)}}, false, kUnchanged},
        {"300", {{"300"}}, false, kAllRequired},
        {"something else", {{"201"}}, false, kUnchanged},
        {"a status cut short", {{"20"}}, false, kAllRequired},
        {"the peer drops the connection", {{}}, false, kAllRequired},
        {"the peer never answers", {{}, true}, false, kAllRequired},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TavrelServerPeer peer({c.answer});
        TestPanel panel("", "", "", "127.0.0.1");
        CSecureAccessClient client(panel.get(), peer.Port(), kShortWait);
        EXPECT_EQ(client.GetSecureAccessSettings(), c.expected);
        // Whatever the reply, the client sends exactly one request, the "100" record, and nothing
        // more.
        EXPECT_EQ(peer.Requests(), std::vector<std::string>{ScacRecord({"100"})});
        const SSecureAccessOptions& o = client.GetSecureAccessOptions();
        // The options struct begins with its nine flag bytes, so these are compared as raw bytes.
        std::string flags(reinterpret_cast<const char*>(&o), 9);
        if (c.flags == kFromServer) {
            EXPECT_EQ(flags, kFlags);
            EXPECT_EQ(Text(o.strClientErrorMsg), "Ask the help desk.");
            EXPECT_EQ(Text(o.strEmailAddress), "help@example.com");
        } else {
            // A short 200 reply and an unknown status leave every flag zero, while 300, a cut
            // status, a dropped connection or silence set bytes 1, 2, 4 and 5.
            std::string all(9, '\0');
            if (c.flags == kAllRequired)
                all[1] = all[2] = all[4] = all[5] = 1;
            EXPECT_EQ(flags, all);
        }
        // The client closes its connection after every outcome, success or failure.
        EXPECT_FALSE(client.GetConnection().IsConnected());
    }
}

TEST(ThreadedSecureAccessExchange, SettingsRequestIsTheThirteenBytesOnTheWire) {
    // 13 bytes: four tag bytes, two zero bytes, body length 5, field length 3 and the three status
    // characters, the same layout ScacRecord builds.
    const std::string expected("\x53\x43\x41\x43\x00\x00\x00\x05\x00\x03\x31\x30\x30", 13);
    TavrelServerPeer peer({{{"300"}}});
    Client c(peer.Port());
    c.client.GetSecureAccessSettings();
    EXPECT_EQ(peer.Requests(), std::vector<std::string>{expected});
}

std::string Repeated(const std::string& text, size_t times) {
    std::string result;
    for (size_t i = 0; i < times; ++i)
        result += text;
    return result;
}

// Server texts that fill their 256 bytes without a terminator keep 255 of them. A UTF-8 text
// keeps whole characters only, so that it still reads as UTF-8; a legacy (Mac Roman) text, which
// is shown in its own encoding, keeps its 255 bytes.
TEST(ThreadedSecureAccessExchange, UnterminatedServerTextsAreBounded) {
    const std::string e = "\xC3\xA9";             // é
    const std::string smile = "\xF0\x9F\x98\x80"; // U+1F600
    struct Case {
        const char* name;
        std::string message, email; // 256 bytes each
        std::string keptMessage, keptEmail;
    } const cases[] = {
        {"ASCII", std::string(256, 'm'), std::string(256, 'e'), std::string(255, 'm'),
         std::string(255, 'e')},
        {"two-byte characters across the cut", Repeated(e, 128), "ab" + Repeated(e, 127),
         Repeated(e, 127), "ab" + Repeated(e, 126)},
        {"four-byte characters across the cut", Repeated(smile, 64),
         "a" + Repeated(smile, 63) + smile.substr(0, 3), Repeated(smile, 63),
         "a" + Repeated(smile, 63)},
        {"UTF-8 that ends at the cut", "a" + Repeated(e, 127) + "b", "a" + Repeated(e, 127) + "b",
         "a" + Repeated(e, 127), "a" + Repeated(e, 127)},
        {"Mac Roman", std::string(256, '\x8E'), "Caf" + std::string(253, '\x8E'),
         std::string(255, '\x8E'), "Caf" + std::string(252, '\x8E')},
    };
    // Worked cuts: 128 two-byte characters fill 256 bytes, and byte 255 would split the last one,
    // so 127 remain (254 bytes); 64 four-byte characters keep 63 (252 bytes); "a", 127 two-byte
    // characters and "b" cut at 255 ends on a whole character, so "a" and all 127 remain.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These checks keep the case table honest: only a text of exactly 256 bytes has no
        // terminator.
        ASSERT_EQ(c.message.size(), 256u);
        ASSERT_EQ(c.email.size(), 256u);
        TavrelServerPeer peer({{{"200", kFlags + c.message + c.email}}});
        Client client(peer.Port());
        ASSERT_TRUE(client.client.GetSecureAccessSettings());
        const SSecureAccessOptions& o = client.client.GetSecureAccessOptions();
        EXPECT_EQ(Text(o.strClientErrorMsg), c.keptMessage);
        EXPECT_EQ(Text(o.strEmailAddress), c.keptEmail);
    }
}

TEST(ThreadedSecureAccessExchange, RefusedConnection) {
    Client settings(RefusingPort());
    EXPECT_FALSE(settings.client.GetSecureAccessSettings());
    // A refused connection leaves this flag at 1.
    EXPECT_EQ(settings.client.GetSecureAccessOptions().bEnableSecureAccess, 1);

    Client validation(RefusingPort());
    char wrongFields[CSecureAccessClient::kWrongFieldsSize];
    bool commError = false;
    EXPECT_FALSE(validation.client.DoValidateSecureAccessInfo(wrongFields, &commError));
    EXPECT_TRUE(commError);
}

TEST(ThreadedSecureAccessExchange, ValidationRequestAndReplies) {
    struct Case {
        const char* name;
        const char *user, *password, *account;
        PeerAnswer answer;
        std::string request; // the second field
        bool valid;
        bool commError;
        std::string wrongFields;
    };
    const Case cases[] = {
        {"201", "anna", "pw12", "4711", {{"201"}}, "anna\tpw12\t4711\r", true, false, ""},
        {"three empty entries", "", "", "", {{"201"}}, "\t\t\r", true, false, ""},
        {"an empty password", "anna", "", "4711", {{"201"}}, "anna\t\t4711\r", true, false, ""},
        {"TAB and CR inside entries become blanks",
         "a\tb",
         "c\rd",
         "e",
         {{"201"}},
         "a b\tc d\te\r",
         true,
         false,
         ""},
        {"301 with its six flags",
         "anna",
         "pw12",
         "4711",
         {{"301", "101000"}},
         "anna\tpw12\t4711\r",
         false,
         false,
         "101000"},
        {"301 in several segments",
         "anna",
         "pw12",
         "4711",
         {{"3", "01", "10", "1000"}},
         "anna\tpw12\t4711\r",
         false,
         false,
         "101000"},
        {"301 with fewer flags", "u", "p", "a", {{"301", "10"}}, "u\tp\ta\r", false, true, ""},
        {"300", "u", "p", "a", {{"300"}}, "u\tp\ta\r", false, true, ""},
        {"something else", "u", "p", "a", {{"200"}}, "u\tp\ta\r", false, false, ""},
        {"a status cut short", "u", "p", "a", {{"2"}}, "u\tp\ta\r", false, true, ""},
        {"the peer never answers", "u", "p", "a", {{}, true}, "u\tp\ta\r", false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TavrelServerPeer peer({c.answer});
        TestPanel panel(c.user, c.password, c.account, "127.0.0.1");
        CSecureAccessClient client(panel.get(), peer.Port(), kShortWait);
        char wrongFields[CSecureAccessClient::kWrongFieldsSize];
        // Filling the buffer with 'x' shows whether the client writes it; every case but a full
        // 301 expects it emptied to "".
        memset(wrongFields, 'x', sizeof wrongFields);
        // commError starts opposite to the expected value, so the check proves the client sets it
        // in both directions.
        bool commError = !c.commError;
        EXPECT_EQ(client.DoValidateSecureAccessInfo(wrongFields, &commError), c.valid);
        // An unknown status such as 200 is invalid without a comm error; 300, a short 301, a cut
        // status or silence set it.
        EXPECT_EQ(commError, c.commError);
        EXPECT_EQ(std::string(wrongFields), c.wrongFields);
        EXPECT_EQ(peer.Requests(), std::vector<std::string>{ScacRecord({"101", c.request})});
        EXPECT_FALSE(client.GetConnection().IsConnected());
    }
}

TEST(ThreadedSecureAccessExchange, ValidationRequestBytes) {
    // 0x17 = 23 bytes of body: 2 + 3 for "101", then 2 + 16 for the entries (4 + 1 + 5 + 1 + 4 +
    // 1); with the 8-byte header the request is 31 bytes.
    const std::string expected("SCAC\x00\x00\x00\x17"
                               "\x00\x03"
                               "101"
                               "\x00\x10"
                               "anna\tpw123\t4711\r",
                               31);
    TavrelServerPeer peer({{{"201"}}});
    TestPanel panel("anna", "pw123", "4711", "127.0.0.1");
    // No wait is passed here, so the client's default applies.
    CSecureAccessClient client(panel.get(), peer.Port());
    char wrongFields[CSecureAccessClient::kWrongFieldsSize];
    bool commError = false;
    EXPECT_TRUE(client.DoValidateSecureAccessInfo(wrongFields, &commError));
    EXPECT_EQ(peer.Requests(), std::vector<std::string>{expected});
}

// One deadline for the whole exchange: a peer that drips its reply, each piece in time for a
// deadline of its own, is cut off when the exchange's time is up.
TEST(ThreadedSecureAccessExchange, ADrippingPeerGetsOneDeadlineForTheExchange) {
    using namespace std::chrono;
    // A 2 s wait per piece would let each 1.2 s gap through, but one 2 s wait for the whole
    // exchange ends before the last piece at 2.4 s; the 2300 ms bound checks that.
    constexpr UInt32 kWait = 2; // seconds; the pieces come 1.2 s apart, the last after 2.4 s
    const milliseconds gap(1200);
    {
        TavrelServerPeer peer({{{"2", "00", kSettings}, false, gap}});
        TestPanel panel("", "", "", "127.0.0.1");
        CSecureAccessClient client(panel.get(), peer.Port(), kWait);
        const auto start = steady_clock::now();
        EXPECT_FALSE(client.GetSecureAccessSettings());
        EXPECT_LT(steady_clock::now() - start, milliseconds(2300));
        peer.Requests();
    }
    {
        TavrelServerPeer peer({{{"3", "01", "101000"}, false, gap}});
        TestPanel panel("u", "p", "a", "127.0.0.1");
        CSecureAccessClient client(panel.get(), peer.Port(), kWait);
        char wrongFields[CSecureAccessClient::kWrongFieldsSize];
        bool commError = false;
        const auto start = steady_clock::now();
        EXPECT_FALSE(client.DoValidateSecureAccessInfo(wrongFields, &commError));
        EXPECT_TRUE(commError);
        EXPECT_LT(steady_clock::now() - start, milliseconds(2300));
        peer.Requests();
    }
}

// A reply longer than expected is not refused: the client takes the bytes it expects and
// closes the connection with the rest unread.
TEST(ThreadedSecureAccessExchange, AnOverlongReplyIsReadToWhatIsExpected) {
    const std::string extra(1000, 'z');
    // Here 1000 extra bytes follow the 521-byte settings record.
    TavrelServerPeer settingsPeer({{{"200", kSettings + extra}}});
    Client settings(settingsPeer.Port());
    ASSERT_TRUE(settings.client.GetSecureAccessSettings());
    EXPECT_EQ(Text(settings.client.GetSecureAccessOptions().strEmailAddress), "help@example.com");

    TavrelServerPeer validationPeer({{{"301", "101000" + extra}}});
    Client validation(validationPeer.Port());
    char wrongFields[CSecureAccessClient::kWrongFieldsSize];
    // commError starts true so the check proves a complete 301 clears it even with bytes left
    // over.
    bool commError = true;
    EXPECT_FALSE(validation.client.DoValidateSecureAccessInfo(wrongFields, &commError));
    EXPECT_FALSE(commError);
    EXPECT_STREQ(wrongFields, "101000");
}
