// The client's per-bundle options, read from the bundle's Info.plist.
#include "velmorra/VelmorraOptions.h"
#include "velmorra/tests/VelmorraTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(ClientOptions, TheBundleNamesTheOptionsItTurnsOn) {
    const struct {
        const char* bundle; // under testdata/velmorra; null: no bundle
        bool negativeTrayLevelIsZero, retryBadLocaleInEnglish, readMixedMediaKey;
    } cases[] = {
        {"OptionsPane", true, false, true},      // unknown names and a number are passed over
        {"BadOptionsPane", false, false, false}, // a string where the list belongs
        {"PlainPane", false, false, false},
        {nullptr, false, false, false},
    };
    for (const auto& c : cases) {
        VelmorraOptions o = ClientOptionsOfBundle(c.bundle ? TestBundle(c.bundle) : nullptr);
        const char* name = c.bundle ? c.bundle : "(none)";
        EXPECT_EQ(o.negativeTrayLevelIsZero, c.negativeTrayLevelIsZero) << name;
        EXPECT_EQ(o.retryBadLocaleInEnglish, c.retryBadLocaleInEnglish) << name;
        EXPECT_EQ(o.readMixedMediaKey, c.readMixedMediaKey) << name;
    }
}

} // namespace
