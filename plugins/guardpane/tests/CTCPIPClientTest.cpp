// The TCP client: connecting, reconnecting after a close, and refusing to send or receive
// while disconnected.
#include <string>

#include <gtest/gtest.h>

#include "CTCPIPClient.h"
#include "TavrelServerPeer.h"

// The port refuses connections, so OpenConnection fails. After that both Write and Read return -1,
// and Read sets got to 0; got starts at 7 only so the test can show it was written.
TEST(ThreadedCTCPIPClient, NothingGoesOutOrComesInWhileDisconnected) {
    CTCPIPClient client("127.0.0.1", RefusingPort());
    EXPECT_FALSE(client.OpenConnection());
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(client.Write("100", 3, true), -1);
    char buf[3];
    SInt32 got = 7;
    EXPECT_EQ(client.Read(buf, 3, &got), -1);
    EXPECT_EQ(got, 0);
}

// Each exchange runs on its own connection of the same client.
TEST(ThreadedCTCPIPClient, ConnectsAgainAfterClosing) {
    // The peer gives one answer per connection: "201" to the first and "300" to the second.
    TavrelServerPeer peer({{{"201"}}, {{"300"}}});
    CTCPIPClient client("127.0.0.1", peer.Port());
    for (const char* expected : {"201", "300"}) {
        ASSERT_TRUE(client.OpenConnection());
        // The last argument marks the final piece. The two pieces go out as one request, as the
        // recorded requests below show.
        EXPECT_EQ(client.Write("1", 1, false), 0);
        EXPECT_EQ(client.Write("00", 2, true), 0);
        char reply[3];
        SInt32 got = 0;
        EXPECT_EQ(client.Read(reply, 3, &got), 0);
        EXPECT_EQ(std::string(reply, static_cast<size_t>(got)), expected);
        client.CloseConnection();
        EXPECT_FALSE(client.IsConnected());
    }
    // The length of 15 is given explicitly because the literal contains NUL bytes, at which a
    // plain literal-to-string conversion would stop.
    const std::string request("SCAC\0\0\0\x07\0\x01"
                              "1\0\x02"
                              "00",
                              15);
    EXPECT_EQ(peer.Requests(), (std::vector<std::string>{request, request}));
}

TEST(ThreadedCTCPIPClient, AddressIsKeptToItsLimit) {
    // A 300-character address is cut to 255 characters; the cut string is not a usable address, so
    // the connection fails. A null address is stored as an empty string.
    CTCPIPClient client(std::string(300, '1').c_str(), 8163);
    EXPECT_EQ(std::string(client.GetIPAddress()), std::string(255, '1'));
    EXPECT_FALSE(client.OpenConnection());
    client.SetIPAddress(nullptr);
    EXPECT_STREQ(client.GetIPAddress(), "");
}
