// The shared PPD list: one entry per manager version, reference counts, and its registration.
#include "TestSupport.h"

#include "pdeutils/SharedPPDManager.h"
#include "ppd/VYRPPD.h"

namespace {

using namespace testsupport;

TEST(SharedPPDManager, OneEntryPerVersionUntilItsLastRelease) {
    EXPECT_EQ(GetSharedPPDManager(), nullptr);
    auto* first = new VYRPPD(kParseAll);
    auto* second = new VYRPPD(kParseAll);
    ASSERT_TRUE(InstallSharedPPDManager(first));
    EXPECT_FALSE(InstallSharedPPDManager(second)); // the version has its entry
    void* list = nullptr;
    EXPECT_EQ(GetGestaltPointer(kSharedPPDSelector, &list), noErr);

    VYRPPD* shared = GetSharedPPDManager();
    EXPECT_EQ(shared, first);
    shared->Release();   // the caller's reference
    ReleasePPDManager(); // the install's reference: freed, the list goes
    EXPECT_EQ(GetSharedPPDManager(), nullptr);
    EXPECT_EQ(GetGestaltPointer(kSharedPPDSelector, &list), gestaltUndefSelectorErr);

    // A selector registered without a list is replaced by a new one.
    ASSERT_EQ(NewGestaltValue(kSharedPPDSelector, 0), noErr);
    ASSERT_TRUE(InstallSharedPPDManager(second));
    EXPECT_EQ(GetSharedPPDManager(), second);
    second->Release();
    ReleasePPDManager();
    EXPECT_EQ(GetGestaltPointer(kSharedPPDSelector, &list), gestaltUndefSelectorErr);
    EXPECT_FALSE(InstallSharedPPDManager(nullptr));
}

} // namespace
