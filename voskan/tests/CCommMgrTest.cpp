// The connection manager and the endpoint stubs.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "voskan/CBSDSock.h"
#include "voskan/CCommMgr.h"
#include "voskan/VoskanPlatform.h"

namespace {

// Type 2 is refused and nothing is counted. Once eleven endpoints exist, both Create and Clone
// return null, and destroying any one of them frees a place.
TEST(CCommMgr, CreatesOnlyBsdSocketsAndAtMostElevenOfThem) {
    CCommMgr mgr;
    EXPECT_EQ(mgr.Create(2), nullptr);
    EXPECT_EQ(mgr.Count(), 0);
    std::vector<CComm*> made;
    for (int i = 0; i < 11; ++i) {
        CComm* c = mgr.Create(kCommTypeBSDSock);
        ASSERT_NE(dynamic_cast<CBSDSock*>(c), nullptr) << i;
        EXPECT_EQ(c->GetCommMgr(), &mgr);
        EXPECT_EQ(c->GetType(), 0);
        made.push_back(c);
    }
    EXPECT_FALSE(mgr.OkayToAllocate());
    EXPECT_EQ(mgr.Create(kCommTypeBSDSock), nullptr);
    EXPECT_EQ(mgr.Clone(made[0]), nullptr);
    mgr.Destroy(made[3]);
    EXPECT_EQ(mgr.Count(), 10);
    EXPECT_NE(mgr.Create(kCommTypeBSDSock), nullptr);
}

TEST(CCommMgr, CloneTakesDefaultSettings) {
    CCommMgr mgr;
    auto* original = static_cast<CBSDSock*>(mgr.Create(kCommTypeBSDSock));
    ASSERT_EQ(original->ConfigureTCP("192.0.2.7", 8163), noErr);
    auto* copy = dynamic_cast<CBSDSock*>(mgr.Clone(original));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    // The copy is a fresh endpoint of the same kind; it does not take the original's address or
    // port.
    EXPECT_EQ(copy->GetIPAddress(), 0u);
    EXPECT_EQ(copy->GetIPPort(), 0);
    EXPECT_EQ(copy->GetCommMgr(), &mgr);
    EXPECT_EQ(mgr.Count(), 2);
    EXPECT_EQ(mgr.Clone(nullptr), nullptr);
}

TEST(CCommMgr, DestroyTouchesOnlyItsOwnEndpoints) {
    CCommMgr mine, theirs;
    CComm* other = theirs.Create(kCommTypeBSDSock);
    mine.Destroy(nullptr);
    // Destroy ignores null and endpoints created by another manager; the other manager's count
    // stays 1.
    mine.Destroy(other); // not ours: left alone
    EXPECT_EQ(theirs.Count(), 1);
    theirs.Destroy(other);
    EXPECT_EQ(theirs.Count(), 0);
}

TEST(CCommMgr, DestroyAllEndsCreation) {
    CCommMgr mgr;
    mgr.Create(kCommTypeBSDSock);
    mgr.Create(kCommTypeBSDSock);
    // DestroyAll(true) leaves these two endpoints in place yet still stops further creation;
    // DestroyAll(false) then removes them all.
    mgr.DestroyAll(true); // none is passive
    EXPECT_EQ(mgr.Count(), 2);
    EXPECT_EQ(mgr.Create(kCommTypeBSDSock), nullptr);
    mgr.DestroyAll(false);
    EXPECT_EQ(mgr.Count(), 0);
    EXPECT_EQ(mgr.Create(kCommTypeBSDSock), nullptr);
    EXPECT_TRUE(mgr.GetCloseDriver());
    EXPECT_EQ(mgr.MaxConnections(), 10);
}

// Records the debugger messages of the stubs.
class Debugger : public VoskanPlatform {
public:
    // m[0] is the length byte, and the text follows it without a terminator.
    void DebugStr(ConstStr255Param m) override {
        messages.emplace_back(reinterpret_cast<const char*>(m + 1), m[0]);
    }
    std::vector<std::string> messages;
};

TEST(CComm, ListenSideStubsAnswerAndTellTheDebugger) {
    Debugger debugger;
    // The platform is installed for the whole process, so it is removed again before debugger goes
    // out of scope.
    SetVoskanPlatform(&debugger);
    CBSDSock sock(nullptr);
    EXPECT_FALSE(sock.Passive());
    EXPECT_EQ(sock.Listen(), kVoskanOpenErr);
    EXPECT_EQ(sock.Accept(nullptr), kVoskanOpenErr);
    EXPECT_EQ(sock.CreateListenPt(), -1);
    EXPECT_EQ(sock.ConfigureMsgPort("port"), noErr);
    EXPECT_EQ(sock.Configure("127.0.0.1", 1), noErr);
    EXPECT_STREQ(sock.Status(), "CTCP::Status is stubbed at this time");
    SetVoskanPlatform(nullptr);
    // Status adds no message; each of the other six calls adds exactly one, in the order it was
    // made.
    EXPECT_EQ(debugger.messages,
              (std::vector<std::string>{"CTCP::Passive, Subclass not implemented.",
                                        "CTCP::Listen, Subclass not implemented.",
                                        "CTCP::Accept, Subclass not implemented.",
                                        "CTCP::CreateListenPt, Subclass not implemented.",
                                        "CComm::Configure(char*), Subclass not implemented.",
                                        "CTCP::Configure, Subclass not implemented."}));
}

} // namespace
