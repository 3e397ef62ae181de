// Popups added to a parsed model at run time with a server's choices, and their later rebuild.
#include <gtest/gtest.h>

#include "VYRPPDTestSupport.h"
#include "platform/cf/CFRef.h"
#include "ppd/CString.h"
#include "ppd/KeywordTo_PPDControl.h"
#include "ppd/PPDErrorCodes.h"
#include "ppd/PPDXBooleanControl.h"
#include "ppd/PPDXErrorObj.h"
#include "ppd/PPDXErrors.h"
#include "ppd/PPDXPopupControl.h"

using namespace vyrppdtest;

namespace {

// Builds a list of heap items whose keyword and local name come from the same text. The create and
// reconcile calls below empty the list, so the tests never free these items themselves.
PointerList Items(std::initializer_list<const char*> keywords) {
    PointerList items;
    for (const char* keyword : keywords) {
        auto* item = new _PopupItem;
        item->keyword = new CString(keyword);
        item->localName = CFStringCreateWithCString(nullptr, keyword, kCFStringEncodingUTF8);
        items.PushBack(item);
    }
    return items;
}

// CFRef takes over the returned string and releases it once it has been turned into std::string.
std::string Chosen(PPDXPopupControl& popup) {
    return Text(CFRef<CFStringRef>(popup.GetCurrentControlValueString()).get());
}

class ServerPopupTest : public ::testing::Test {
protected:
    // Each test gets a freshly parsed model, so a popup added in one test is never seen by
    // another.
    std::unique_ptr<VYRPPD> mPPD = ParseFixture("sample.ppd");
};

TEST_F(ServerPopupTest, CreatedInARollDownJoinsItsControlsButNotTheKeywordMap) {
    PointerList items = Items({"a1", "a2"});
    PPDXPopupControl* popup =
        mPPD->PPDCreatePopupMenu("VKTintSmith", "AlphaBidi", "Alpha", items, new CString("a2"));
    ASSERT_NE(popup, nullptr);
    // The list is emptied because the popup has taken over its items.
    EXPECT_TRUE(items.Empty());
    EXPECT_EQ(RollDownControls(*mPPD, "VKTintSmith").back(), "AlphaBidi");
    EXPECT_EQ(popup->GetParent(), GroupNamed(*mPPD, "VKTintSmith"));
    EXPECT_EQ(ControlNamed(*mPPD, "AlphaBidi"), popup);
    // The popup can be found through the control lookup but not through the keyword map.
    EXPECT_EQ(mPPD->GetKeywordMap()->Lookup("AlphaBidi"), nullptr);
    EXPECT_STREQ(popup->UserName(), "Alpha");
    EXPECT_EQ(Chosen(*popup), "a2");
    EXPECT_FALSE(popup->CanSelectMultipleItems());
}

TEST_F(ServerPopupTest, AGroupKeyWithoutGroupLeavesAnOrphanAndReportsIt) {
    const size_t errors = Errors(*mPPD).size();
    PointerList items = Items({"x"});
    // "VKNowhere" names no group: the popup is still built and listed, but it has no parent and
    // the model records one error.
    PPDXPopupControl* popup = mPPD->PPDCreatePopupMenu("VKNowhere", "XBidi", "X", items, nullptr);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetParent(), nullptr);
    EXPECT_EQ(ControlNamed(*mPPD, "XBidi"), popup);
    ASSERT_EQ(Errors(*mPPD).size(), errors + 1);
    // The error names the control key ("XBidi") and carries PPDErr_InvalidParent.
    EXPECT_EQ(Errors(*mPPD).back(), (Error{PPDErr_InvalidParent, "XBidi", false}));
}

TEST_F(ServerPopupTest, MissingGroupKeyOrDisplayNameMakesNothingAndTakesTheItems) {
    const size_t controls = AllControls(*mPPD).size();
    PointerList items = Items({"x"});
    // A null group key gives no popup, yet the item list is still emptied.
    EXPECT_EQ(mPPD->PPDCreatePopupMenu(nullptr, "XBidi", "X", items, new CString("x")), nullptr);
    EXPECT_TRUE(items.Empty());
    items = Items({"x"});
    EXPECT_EQ(mPPD->PPDCreatePopupMenu("VKTintSmith", "XBidi", nullptr, items, nullptr), nullptr);
    EXPECT_TRUE(items.Empty());
    // Neither failed call added a control, so the count is unchanged.
    EXPECT_EQ(AllControls(*mPPD).size(), controls);
}

TEST_F(ServerPopupTest, ReconcileKeepsAChoiceStillOfferedElseSelectsTheDefault) {
    struct Case {
        const char* chosen;
        const char* newDefault;
        const char* expected;
    } cases[] = {
        {"a1", "a3", "a1"}, // still offered
        {"a2", "a3", "a3"}, // gone: the default
    };
    for (const Case& c : cases) {
        PointerList items = Items({"a1", "a2"});
        PPDXPopupControl* popup =
            mPPD->PPDCreatePopupMenu("VKTintSmith", c.chosen, "Alpha", items, new CString("a1"));
        ASSERT_NE(popup, nullptr);
        popup->SetKeywordSelect(c.chosen, true);
        // The new list drops "a2" and adds "a3". In the second case the selected "a2" is therefore
        // gone and the new default "a3" must be chosen.
        items = Items({"a1", "a3"});
        EXPECT_TRUE(
            mPPD->PPDReconcilePopupMenu(c.chosen, "Alpha 2", items, new CString(c.newDefault)));
        EXPECT_EQ(Chosen(*popup), c.expected) << c.chosen;
        // The count is 2, not 3, so the new items replace the old ones instead of joining them.
        EXPECT_EQ(popup->ItemCount(), 2u);
        EXPECT_STREQ(popup->UserName(), "Alpha 2");
    }
}

TEST_F(ServerPopupTest, ReconcileOfABooleanOrAnUnknownKeywordChangesNothing) {
    auto* flag = Named<PPDXBooleanControl>(*mPPD, "*KWImageFlag");
    ASSERT_NE(flag, nullptr);
    const std::string name = flag->UserName();
    for (const char* keyword : {"*KWImageFlag", "NoSuchBidi"}) {
        PointerList items = Items({"True"});
        // Reconcile refuses both a boolean control and a key with no control, but still takes and
        // empties the list.
        EXPECT_FALSE(mPPD->PPDReconcilePopupMenu(keyword, "Renamed", items, new CString("True")));
        EXPECT_TRUE(items.Empty());
    }
    EXPECT_EQ(flag->UserName(), name);
}

} // namespace
