// The BSD-socket endpoint and the record protocol over real loopback connections, against an
// independent peer.
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <vector>

#include <gtest/gtest.h>

#include "voskan/CBSDSock.h"
#include "voskan/CCommMgr.h"
#include "voskan/CTavrelCon.h"
#include "voskan/tests/LoopbackPeer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A SCAC record holding the single field "100": a 4-byte type, the body length 5 as four
// big-endian bytes, then the field as a 2-byte length 3 and its text, 13 bytes in all. The
// explicit length keeps the embedded zero bytes.
const std::string kScacRecord("SCAC\0\0\0\x05\0\x03"
                              "100",
                              13);

// Four big-endian bytes of v; each cast keeps only the low byte of its shift, so 100 gives 00 00
// 00 64.
std::string Be32(UInt32 v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// Two big-endian length bytes, then the data: Field("200") is 00 03 followed by "200".
std::string Field(const std::string& data) {
    return std::string{static_cast<char>(data.size() >> 8), static_cast<char>(data.size())} + data;
}

// The first four characters of type, the body length as Be32, then the body, so the header is
// always 8 bytes.
std::string Record(const char* type, const std::string& body) {
    return std::string(type, 4) + Be32(static_cast<UInt32>(body.size())) + body;
}

// Counts the entries of /proc/self/fd, including "." and ".." and the descriptor opendir itself
// holds, so only the difference between two calls is meaningful; without /proc it returns 0.
int OpenDescriptors() {
    int n = 0;
    DIR* d = opendir("/proc/self/fd");
    while (d && readdir(d))
        ++n;
    if (d)
        closedir(d);
    return n;
}

// A connected endpoint of a manager, with a bounded time-out.
struct Client {
    // The endpoint is created by mgr and stays owned by it, so tests free it with mgr.Destroy. The
    // ConfigureTCP status is kept for the test to check, and opening is left to the test.
    explicit Client(unsigned short port, UInt32 seconds = 5) {
        sock = static_cast<CBSDSock*>(mgr.Create(kCommTypeBSDSock));
        sock->SetTimeToWait(seconds);
        configured = sock->ConfigureTCP("127.0.0.1", port);
    }
    CCommMgr mgr;
    CBSDSock* sock = nullptr;
    OSErr configured;
};

// Sends the request record, then checks the reply fields "200" and 0x0102.
void RoundTrip(CBSDSock* sock) {
    // WriteFld queues the field and WriteMsg sends it as one SCAC record; ReadMsg then takes one
    // whole record, and each later ReadFld takes the next field in order, first as text and then
    // as a 16-bit number.
    CTavrelCon con(sock);
    ASSERT_EQ(con.WriteFld("100", 3), noErr);
    ASSERT_EQ(con.WriteMsg(CTavrelCon::kTypeSCAC), noErr);
    UInt32 type = 0;
    ASSERT_EQ(con.ReadMsg(&type), noErr);
    EXPECT_EQ(type, 0x52504C59u); // "RPLY"
    auto text = con.ReadFld();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text.get(), "200");
    UInt16 v = 0;
    EXPECT_EQ(con.ReadFld(&v), noErr);
    // The field bytes 01 02 are read big-endian.
    EXPECT_EQ(v, 0x0102);
}

// The peer side of RoundTrip: checks the request bytes, answers in the given pieces.
std::function<void(int)> Answer(std::string* request, std::vector<size_t> cuts = {}) {
    // The cuts are captured by value so the lambda can run on the peer thread after Answer
    // returns; request must outlive that thread. Each cut is an increasing offset into reply, and
    // the 30 ms pause after each piece makes it arrive on its own.
    return [request, cuts](int fd) {
        *request = LoopbackPeer::ReadExactly(fd, kScacRecord.size());
        // 19 bytes: the 8-byte header with body length 11, then 00 03 "200", then 00 02 01 02.
        std::string reply = Record("RPLY", Field("200") + Field(std::string("\x01\x02", 2)));
        size_t at = 0;
        for (size_t cut : cuts) {
            LoopbackPeer::SendAll(fd, reply.substr(at, cut - at));
            at = cut;
            std::this_thread::sleep_for(30ms);
        }
        LoopbackPeer::SendAll(fd, reply.substr(at));
        // The peer waits for the client to close, so the connection stays up until the client has
        // read everything.
        LoopbackPeer::AwaitClose(fd);
    };
}

TEST(ThreadedCBSDSockLoopback, RecordsWrittenAndReadBack) {
    std::string request;
    LoopbackPeer peer(Answer(&request));
    Client c(peer.Port());
    ASSERT_EQ(c.configured, noErr);
    ASSERT_EQ(c.sock->Open(), noErr);
    EXPECT_TRUE(c.sock->IsOpen());
    RoundTrip(c.sock);
    c.mgr.Destroy(c.sock);
    peer.Join();
    EXPECT_EQ(request, kScacRecord);
}

TEST(ThreadedCBSDSockLoopback, AReplySplitOverSeveralSegmentsIsReadWhole) {
    std::string request;
    // Cuts inside the header, between the header and the body, inside a field.
    LoopbackPeer peer(Answer(&request, {3, 8, 11, 14}));
    Client c(peer.Port());
    ASSERT_EQ(c.sock->Open(), noErr);
    RoundTrip(c.sock);
    c.mgr.Destroy(c.sock);
}

TEST(ThreadedCBSDSockLoopback, ALargeRecordBothWays) {
    // 8182 bytes of text plus the 2-byte field length and the 8-byte header make a record of
    // exactly 8192 bytes, which the peer reads whole before echoing it.
    const std::string big(8182, 'q');
    std::string received;
    LoopbackPeer peer([&](int fd) {
        received = LoopbackPeer::ReadExactly(fd, 8192);
        LoopbackPeer::SendAll(fd, received); // echoed as it came
        LoopbackPeer::AwaitClose(fd);
    });
    Client c(peer.Port());
    ASSERT_EQ(c.sock->Open(), noErr);
    CTavrelCon con(c.sock);
    ASSERT_EQ(con.WriteFld(big.c_str(), static_cast<SInt32>(big.size())), noErr);
    ASSERT_EQ(con.WriteMsg(CTavrelCon::kTypeSCAC), noErr);
    UInt32 type = 0;
    ASSERT_EQ(con.ReadMsg(&type), noErr);
    auto echoed = con.ReadFld();
    ASSERT_NE(echoed, nullptr);
    EXPECT_EQ(std::string(echoed.get()), big);
    c.mgr.Destroy(c.sock);
    peer.Join();
    EXPECT_EQ(received, Record("SCAC", Field(big)));
}

TEST(ThreadedCBSDSockLoopback, APeerClosingMidRecordIsAnError) {
    LoopbackPeer peer([](int fd) {
        // The header promises a 100-byte body, but only 10 body bytes follow it.
        LoopbackPeer::SendAll(fd, std::string("RPLY", 4) + Be32(100) + "only ten b");
    });
    Client c(peer.Port());
    ASSERT_EQ(c.sock->Open(), noErr);
    CTavrelCon con(c.sock);
    UInt32 type = 0;
    EXPECT_EQ(con.ReadMsg(&type), kVoskanCommErr);
    // 18 is the 8-byte header plus the 10 body bytes that did arrive; a data length below 100
    // shows the record was not taken as complete.
    EXPECT_EQ(con.GetInRecvLen(), 18);
    EXPECT_LT(con.GetInDataLen(), 100u);

    // The connection is over: further reads fail at once with nothing received.
    char buf[8];
    // got starts at 99, so the check below proves that a failed Read sets it to 0.
    SInt32 got = 99;
    EXPECT_EQ(c.sock->Read(buf, sizeof buf, &got), kVoskanCommErr);
    EXPECT_EQ(got, 0);
    // A second Close must be harmless, and after it reads and writes must still fail with
    // kVoskanCommErr.
    c.sock->Close();
    c.sock->Close();
    EXPECT_FALSE(c.sock->IsOpen());
    EXPECT_EQ(c.sock->Read(buf, sizeof buf, &got), kVoskanCommErr);
    EXPECT_EQ(c.sock->Write("x", 1), kVoskanCommErr);
}

TEST(ThreadedCBSDSockLoopback, ARefusedConnectionLeavesNothingOpen) {
    // A port nobody listens on: bound, then released.
    int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len), 0);
    close(probe);

    Client c(ntohs(a.sin_port));
    // Counted after Client is built, so the comparison below covers only what Open leaves behind.
    int before = OpenDescriptors();
    auto start = Clock::now();
    EXPECT_EQ(c.sock->Open(), kVoskanCommErr);
    // The refusal has to come back well before the 5-second time-out that Client sets.
    EXPECT_LT(Clock::now() - start, 5s);
    EXPECT_EQ(c.sock->GetSocket(), -1);
    EXPECT_FALSE(c.sock->IsOpen());
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST(ThreadedCBSDSockLoopback, ASilentPeerMakesReadFailWithinTheTimeOut) {
    LoopbackPeer peer([](int fd) { LoopbackPeer::AwaitClose(fd); });
    Client c(peer.Port());
    // The bounds below, at least 150 ms and under 3 s, check that Read waits out this shorter
    // time-out and not the 5-second one set by Client.
    c.sock->SetTimeToWait(0, 200000);
    ASSERT_EQ(c.sock->Open(), noErr);
    char buf[8];
    SInt32 got = 99;
    auto start = Clock::now();
    EXPECT_EQ(c.sock->Read(buf, sizeof buf, &got), kVoskanCommErr);
    auto waited = Clock::now() - start;
    EXPECT_EQ(got, 0);
    EXPECT_GE(waited, 150ms);
    EXPECT_LT(waited, 3s);
    c.mgr.Destroy(c.sock);
}

TEST(ThreadedCBSDSockLoopback, WritingToAVanishedPeerFailsWithoutSigpipe) {
    // SIGPIPE keeps its default action (ending the process): the endpoint must not raise it, and
    // must not change it for the process either.
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGPIPE, nullptr, &before), 0);
    ASSERT_EQ(before.sa_handler, SIG_DFL);

    LoopbackPeer peer([](int fd) {
        // Reading the one byte the client writes proves the connection is established before the
        // reset.
        LoopbackPeer::ReadExactly(fd, 1); // the client is connected
        // SO_LINGER with l_onoff 1 and l_linger 0 makes closing this descriptor send a reset
        // instead of an orderly close.
        struct linger reset = {1, 0};     // close with a reset
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    });
    Client c(peer.Port());
    ASSERT_EQ(c.sock->Open(), noErr);
    ASSERT_EQ(c.sock->Write("x", 1), noErr);
    peer.Join();

    // The first writes after the reset may still land in the send buffer, so up to 50 writes of 64
    // KiB, 10 ms apart, give the reset time to register; a later write must then fail with
    // kVoskanCommErr instead of raising SIGPIPE.
    const std::string chunk(65536, 'w');
    OSErr status = noErr;
    for (int i = 0; i < 50 && status == noErr; ++i) {
        status = c.sock->Write(chunk.data(), static_cast<SInt32>(chunk.size()));
        if (status == noErr)
            std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(status, kVoskanCommErr);

    struct sigaction after {};
    ASSERT_EQ(sigaction(SIGPIPE, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, SIG_DFL);
    c.mgr.Destroy(c.sock);
}

TEST(ThreadedCBSDSockLoopback, DescriptorZeroIsAValidSocket) {
    std::string request;
    LoopbackPeer peer(Answer(&request));
    Client c(peer.Port());

    // Freeing descriptor 0 gives the endpoint's socket the lowest free number, 0, which checks
    // that 0 is not taken to mean "no socket". The results are only recorded until stdin is
    // restored, and checked afterwards.
    int savedStdin = dup(0);
    ASSERT_GE(savedStdin, 0);
    close(0);
    OSErr opened = c.sock->Open();
    int fd = c.sock->GetSocket();
    if (opened == noErr)
        RoundTrip(c.sock);
    c.mgr.Destroy(c.sock);
    dup2(savedStdin, 0);
    close(savedStdin);

    EXPECT_EQ(opened, noErr);
    EXPECT_EQ(fd, 0);
    peer.Join();
    EXPECT_EQ(request, kScacRecord);
}

TEST(ThreadedCBSDSockLoopback, DescriptorsAbove1024Work) {
    struct rlimit limit {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // The soft limit is raised to 1200 when the hard limit allows it; otherwise the test is
    // skipped.
    if (limit.rlim_cur < 1200) {
        limit.rlim_cur = std::min<rlim_t>(1200, limit.rlim_max);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur < 1200)
        GTEST_SKIP() << "descriptor limit too low";

    std::string request;
    LoopbackPeer peer(Answer(&request));
    Client c(peer.Port());

    // Occupy every descriptor up to 1100.
    std::vector<int> fillers;
    int last;
    // dup returns the lowest free descriptor, so this fills every gap up to 1100, and the last one
    // at or above 1100 is kept so it is closed as well. 1024 is the usual FD_SETSIZE, the largest
    // descriptor count a select set holds.
    while ((last = dup(2)) >= 0 && last < 1100)
        fillers.push_back(last);
    if (last >= 0)
        fillers.push_back(last);
    OSErr opened = c.sock->Open();
    int fd = c.sock->GetSocket();
    // The fillers are released right after Open, so only the endpoint's descriptor stays high.
    for (int f : fillers)
        close(f);

    ASSERT_EQ(opened, noErr);
    EXPECT_GE(fd, 1024);
    RoundTrip(c.sock);
    c.mgr.Destroy(c.sock);
    peer.Join();
    EXPECT_EQ(request, kScacRecord);
}

TEST(ThreadedCBSDSockLoopback, OpeningTwiceDoesNotLeak) {
    // A listener that never accepts: connections complete in its backlog, so the only new
    // descriptors in this process are the endpoint's own.
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len), 0);

    Client c(ntohs(a.sin_port));
    int before = OpenDescriptors();
    ASSERT_EQ(c.sock->Open(), noErr);
    // Opening an open endpoint again must leave exactly one descriptor of its own, whether it
    // keeps the old socket or replaces it.
    ASSERT_EQ(c.sock->Open(), noErr);
    EXPECT_EQ(OpenDescriptors(), before + 1);
    c.sock->Close();
    EXPECT_EQ(OpenDescriptors(), before);
    close(listener);
}

// Only full four-part dotted-decimal addresses are accepted; short forms such as "127.1", parts
// above 255, leading spaces, null and port 0 give paramErr. The stored port and address are in
// network byte order, hence htons and inet_pton in the checks.
TEST(CBSDSock, ConfigureTakesDottedAddressesOnly) {
    struct {
        const char* address;
        UInt16 port;
        OSErr status;
    } const cases[] = {
        {"127.0.0.1", 8163, noErr},          {"10.20.30.40", 65535, noErr},
        {"printer.example", 8163, paramErr}, // no host-name lookup
        {"127.1", 8163, paramErr},           {"256.1.1.1", 8163, paramErr},
        {" 127.0.0.1", 8163, paramErr},      {nullptr, 8163, paramErr},
        {"127.0.0.1", 0, paramErr},
    };
    for (const auto& c : cases) {
        CBSDSock sock(nullptr);
        EXPECT_EQ(sock.ConfigureTCP(c.address, c.port), c.status)
            << (c.address ? c.address : "null") << ":" << c.port;
        if (c.status == noErr) {
            EXPECT_EQ(sock.GetIPPort(), htons(c.port));
            in_addr a{};
            inet_pton(AF_INET, c.address, &a);
            EXPECT_EQ(sock.GetIPAddress(), a.s_addr);
        } else {
            // A failed configure must make Open fail without creating any socket.
            int before = OpenDescriptors();
            EXPECT_EQ(sock.Open(), kVoskanCommErr);
            EXPECT_EQ(OpenDescriptors(), before);
        }
    }
    CBSDSock sock(nullptr);
    // The port-only form rejects port 0 the same way.
    EXPECT_EQ(sock.ConfigureTCP(UInt16{0}), paramErr);
    EXPECT_EQ(sock.ConfigureTCP(UInt16{8163}), noErr);
    EXPECT_EQ(sock.GetIPPort(), htons(8163));
}

} // namespace
