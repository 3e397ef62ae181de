// Server features and the colour-settings feature.
#include "velmorra/ServerFeatures.h"
#include "velmorra/AsyncTicket.h"
#include "velmorra/Velmorra.h"
#include "velmorra/tests/VelmorraTestSupport.h"

#include <memory>

// Each test builds its own client, so the fixture adds nothing beyond the base class.
class ServerFeaturesTest : public TolvTest {};

// TintSmith counts as supported only when its value is exactly "1". "0", "10", an empty feature
// list or no entry at all each give false.
TEST_F(ServerFeaturesTest, TintSmithOnlyWithValueExactlyOne) {
    struct Case {
        const char* address;
        const char* what;
        bool supported;
    } cases[] = {
        {"127.0.0.2", "\"1\"", true},    {"127.0.0.3", "\"0\"", false},
        {"127.0.0.4", "\"10\"", false},  {"127.0.0.5", "empty list", false},
        {"127.0.0.6", "missing", false},
    };
    for (const Case& c : cases) {
        Velmorra v(c.address, 0);
        ASSERT_TRUE(v.ConnectToServer(false)) << c.address;
        EXPECT_EQ(v.GetFeaturesObject()->SupportsTintSmith(), c.supported) << c.what;
    }
}

TEST_F(ServerFeaturesTest, PairsByIndexAndOneFetch) {
    Velmorra v("127.0.0.2", 0);
    ASSERT_TRUE(v.ConnectToServer(false));
    ServerFeatures* f = v.GetFeaturesObject();
    EXPECT_EQ(f->OpenSession(), 0);
    ASSERT_EQ(f->GetFeatureCount(), 2);
    const char* name = nullptr;
    const char* value = nullptr;
    // Names and values are paired by index; any index outside 0..count−1 sets both outputs to
    // null.
    f->GetFeatureNameAndValue(1, &name, &value);
    EXPECT_STREQ(name, "Staple");
    EXPECT_STREQ(value, "0");
    for (int32_t outside : {-1, 2}) {
        f->GetFeatureNameAndValue(outside, &name, &value);
        EXPECT_EQ(name, nullptr);
        EXPECT_EQ(value, nullptr);
    }
    EXPECT_TRUE(f->SupportsNamedFeature("TintSmith"));
    // Names are matched whole, so the prefix "Tint" does not match TintSmith.
    EXPECT_FALSE(f->SupportsNamedFeature("Tint"));
    // Every query above is answered from a single fetch of the list.
    EXPECT_EQ(tolvsim::CallsNamed("FEAT_getFeatureList").size(), 1u);
}

TEST_F(ServerFeaturesTest, FailedFetchIsTheLastErrorAndIsRetried) {
    Velmorra v("127.0.0.2", 0);
    ASSERT_TRUE(v.ConnectToServer(false));
    // Only the first fetch fails. GetFeaturesList reports it through GetLastError, and the next
    // query fetches again and succeeds.
    tolvsim::InjectFault({"FEAT_getFeatureList", -8, 1});
    ServerFeatures* f = v.GetFeaturesObject();
    EXPECT_FALSE(f->GetFeaturesList());
    EXPECT_EQ(f->GetLastError(), -8);
    EXPECT_TRUE(f->SupportsTintSmith());
}

TEST_F(ServerFeaturesTest, AsynchronousOpenStartsNothing) {
    Velmorra v("127.0.0.2", 0);
    ASSERT_TRUE(v.ConnectToServer(false));
    tolvsim::ClearCallLog();
    // An asynchronous open returns a ticket but makes no server call yet.
    std::unique_ptr<AsyncTicket> ticket(v.GetFeaturesObject()->OpenSessionAsync());
    ASSERT_NE(ticket, nullptr);
    EXPECT_TRUE(tolvsim::CallLog().empty());
}
