// Gestalt: the system version the toolkit reports, and tests that set another one.
#include <gtest/gtest.h>

#include "platform/hitoolbox/Carbon.h"

namespace {

struct VersionCase {
    OSType selector;
    SInt32 value;
};

TEST(GestaltTest, SystemVersionIsTenFourUntilATestSetsAnother) {
    const VersionCase defaults[] = {
        {gestaltSystemVersion, 0x1040},
        {gestaltSystemVersionMajor, 10},
        {gestaltSystemVersionMinor, 4},
    };
    for (const VersionCase& c : defaults) {
        SInt32 value = -1;
        EXPECT_EQ(Gestalt(c.selector, &value), noErr);
        EXPECT_EQ(value, c.value);
    }
    EXPECT_EQ(SetGestaltValue(gestaltSystemVersion, 0x1028), noErr);
    SInt32 value = 0;
    EXPECT_EQ(Gestalt(gestaltSystemVersion, &value), noErr);
    EXPECT_EQ(value, 0x1028);
    EXPECT_EQ(SetGestaltValue(gestaltSystemVersion, 0x1040), noErr);
    // A selector nobody registered stays unknown.
    EXPECT_EQ(Gestalt(0x73797333 /* 'sys3' */, &value), gestaltUndefSelectorErr);
}

} // namespace
