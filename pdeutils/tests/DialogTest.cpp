// Alerts, the modal dialog base, the server-address dialog and the progress texts, with the
// library's own dialog resources and a scripted user.
#include "DialogTestSupport.h"

#include "pdeutils/PDEBundle.h"
#include "pdeutils/ProgressHandler.h"
#include "pdeutils/UI_TwoWayCommDialog.h"
#include "pdeutils/UI_VYRAlert.h"

namespace {

using namespace testsupport;

// Before every test, SetUp registers the dialog bundle again, so a test that switches PDEBundle to
// another bundle cannot leave it switched for the next test. mSheet is shown as a sheet on
// mDocument, so it can serve as a parent that is itself a sheet.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(DialogBundle(), nullptr);
        PDEBundle::InitBundle(DialogBundle());
        Rect bounds{100, 100, 500, 700};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &bounds, &mDocument), noErr);
        ASSERT_EQ(CreateNewWindow(kSheetWindowClass, 0, &bounds, &mSheet), noErr);
        ASSERT_EQ(ShowSheetWindow(mSheet, mDocument), noErr);
    }
    // The sheet is hidden and disposed before its document parent is disposed.
    void TearDown() override {
        HideSheetWindow(mSheet);
        DisposeWindow(mSheet);
        DisposeWindow(mDocument);
    }
    WindowRef mDocument = nullptr;
    WindowRef mSheet = nullptr;
};

// ---- Alerts ----

enum class Parent { none, document, sheet };

// Each row picks a parent, the one- or two-line TellUser overload and its flags, the presses the
// scripted user makes, the value TellUser must return, and whether the alert must appear as a
// sheet.
struct AlertCase {
    const char* name;
    Parent parent;
    bool twoLines;
    UInt32 flags;
    std::vector<OSType> presses;
    UInt32 result;
    bool sheet; // shown as a sheet on the document window
};

class AlertShapes : public DialogTest, public ::testing::WithParamInterface<AlertCase> {};

// Every press is queued first, and only the first window the user saw is checked. StepsLeft of 0
// shows that each press was used: in HiddenCancelOnlyOK the 'not!' press is taken but does not end
// the alert, and the following 'ok  ' press ends it.
TEST_P(AlertShapes, WindowAndResult) {
    const AlertCase& c = GetParam();
    ScriptedUser user;
    for (OSType press : c.presses) {
        user.Press(press);
    }
    WindowRef parent = c.parent == Parent::none       ? nullptr
                       : c.parent == Parent::document ? mDocument
                                                      : mSheet;
    UInt32 result = c.twoLines
                        ? UI_VYRAlert::TellUser(CFSTR("First"), CFSTR("Second"), c.flags, parent)
                        : UI_VYRAlert::TellUser(CFSTR("First"), c.flags, parent);
    EXPECT_EQ(result, c.result);
    ASSERT_FALSE(user.Seen().empty());
    const SeenWindow& seen = user.Seen().front();
    // Only a document parent gives a sheet. A null parent, or a parent that is itself a sheet,
    // gives a movable alert with no sheet parent.
    EXPECT_EQ(seen.sheetParent, c.sheet ? mDocument : nullptr);
    EXPECT_EQ(seen.windowClass, c.sheet ? WindowClass(kSheetAlertWindowClass)
                                        : WindowClass(kMovableAlertWindowClass));
    EXPECT_EQ(seen.line1, "First");
    EXPECT_EQ(seen.line2, c.twoLines ? "Second" : "(none)");
    // Size 11 counts as the small size. The flag must give exactly 11, and leaving the flag out
    // must give any other size.
    EXPECT_EQ(seen.size1 == 11, (c.flags & kAlertSmallFirstLine) != 0);
    if (c.twoLines) {
        EXPECT_EQ(seen.size2 == 11, (c.flags & kAlertSmallSecondLine) != 0);
    }
    EXPECT_EQ(seen.cancelVisible, (c.flags & kAlertHideCancel) == 0);
    EXPECT_EQ(seen.okTitle, "OK");
    EXPECT_EQ(user.StepsLeft(), 0u);
}

// The name lambda turns each row's name field into the test name, so a failure reports the case by
// name.
INSTANTIATE_TEST_SUITE_P(
    Alerts, AlertShapes,
    ::testing::Values(
        AlertCase{"NullParentFreeWindow", Parent::none, false, 0, {kFourCCok}, kFourCCok, false},
        AlertCase{
            "DocumentParentSheet", Parent::document, false, 0, {kFourCCnot}, kFourCCnot, true},
        AlertCase{"SheetParentFreeWindow", Parent::sheet, false, 0, {kFourCCok}, kFourCCok, false},
        AlertCase{
            "TwoLineSheetSmallLines", Parent::document, true, 0x300, {kFourCCok}, kFourCCok, true},
        AlertCase{"TwoLineSmallSecond", Parent::none, true, 0x202, {kFourCCnot}, kFourCCnot, false},
        // Without Cancel, the cancel command does nothing: only OK ends the alert.
        AlertCase{"HiddenCancelOnlyOK",
                  Parent::none,
                  false,
                  kAlertHideCancel,
                  {kFourCCnot, kFourCCok},
                  kFourCCok,
                  false}),
    [](const ::testing::TestParamInfo<AlertCase>& info) { return info.param.name; });

// The char* overload takes the message and both button titles as byte strings. It must show them
// byte for byte, including the non-ASCII bytes.
TEST_F(DialogTest, AlertTakesGivenTitlesAndByteStrings) {
    ScriptedUser user;
    user.Press(kFourCCok);
    EXPECT_EQ(UI_VYRAlert::TellUser("Caf\xC3\xA9 closed", 0, nullptr, "Retry", "Give up"),
              kFourCCok);
    ASSERT_EQ(user.Seen().size(), 1u);
    EXPECT_EQ(user.Seen()[0].line1, "Caf\xC3\xA9 closed");
    EXPECT_EQ(user.Seen()[0].okTitle, "Retry");
    EXPECT_EQ(user.Seen()[0].cancelTitle, "Give up");

    // The alert is built but never shown, so its controls can be enabled, disabled and read
    // without a user step.
    UI_VYRAlert alert("Hello", nullptr, 0, nullptr);
    alert.enableOK(false);
    alert.enableCancel(false);
    EXPECT_FALSE(IsControlEnabled(alert.getControlByID(kFourCCok, 0)));
    EXPECT_FALSE(IsControlEnabled(alert.getControlByID(kFourCCcanc, 0)));
    alert.enableOK(true);
    EXPECT_TRUE(IsControlEnabled(alert.getControlByID(kFourCCok, 0)));
}

// The alert is built while the dialog bundle is registered, and setStandardButtonTitles runs only
// after the switch to the fixture bundle. The titles it sets therefore come from the fixture's
// table.
TEST_F(DialogTest, StandardButtonTitlesComeFromDialogsTable) {
    CFURLRef url = FileURL(Fixture("TestPDE.plugin"), true);
    CFBundleRef bundle = CFBundleCreate(nullptr, url);
    CFRelease(url);
    ASSERT_NE(bundle, nullptr);
    UI_VYRAlert alert("Hello", nullptr, 0, nullptr);
    ASSERT_TRUE(alert.isInitialized());
    PDEBundle::InitBundle(bundle); // its "Dialogs" table
    alert.setStandardButtonTitles();
    EXPECT_EQ(ControlText(alert.getControlByID(kFourCCok, 0)), "Fine");
    EXPECT_EQ(ControlText(alert.getControlByID(kFourCCcanc, 0)), "Stop \xE2\x80\x94 now");
    CFRelease(bundle);
}

// Callers take only 'ok  ' as acceptance: an alert that cannot be built answers 'canc'.
TEST_F(DialogTest, AlertWithoutAlertUIAnswersCanc) {
    // The fixture bundle has no alert resources. TellUser returns 'canc' without showing any
    // window, even though an OK press is waiting.
    CFURLRef url = FileURL(Fixture("OtherPDE.plugin"), true);
    CFBundleRef bundle = CFBundleCreate(nullptr, url);
    CFRelease(url);
    ASSERT_NE(bundle, nullptr);
    PDEBundle::InitBundle(bundle);
    ScriptedUser user;
    user.Press(kFourCCok);
    EXPECT_EQ(UI_VYRAlert::TellUser(CFSTR("Nothing"), 0, mDocument), kFourCCcanc);
    EXPECT_TRUE(user.Seen().empty());
    CFRelease(bundle);
    PDEBundle::InitBundle(DialogBundle());
    // A null message makes construction fail without throwing: isInitialized is false and there is
    // no window.
    UI_VYRAlert noMessage(static_cast<CFStringRef>(nullptr), nullptr, 0, nullptr);
    EXPECT_FALSE(noMessage.isInitialized());
    EXPECT_EQ(noMessage.window(), nullptr);
}

// The base dialog: a validateInput of 0 keeps the dialog open after OK.
class PickyDialog : public UI_VYRAlert {
public:
    // validateInput returns the entries of mVerdicts in order and counts its calls in mAsked. Only
    // three verdicts exist, so the dialog must ask at most three times.
    PickyDialog() : UI_VYRAlert("Sure?", nullptr, 0, nullptr) {}
    SInt32 validateInput() override { return mVerdicts[mAsked++]; }
    SInt32 mVerdicts[3] = {0, 0, 1};
    int mAsked = 0;
};

// Traced: a first verdict of 0 keeps the dialog open, the second 0 does too, and the third (1)
// closes it with 'ok  ' after 3 asks. A verdict of -1 closes it at once with 'not!' after 1 ask. A
// verdict of 1 closes it with 'ok  ' after 1 ask.
TEST_F(DialogTest, ValidateInputDecidesWhatOKDoes) {
    struct Case {
        SInt32 first;
        UInt32 result;
        int asked;
    } cases[] = {{0, kFourCCok, 3}, {-1, kFourCCnot, 1}, {1, kFourCCok, 1}};
    for (const Case& c : cases) {
        ScriptedUser user;
        // Three presses let the first case reach its third verdict. The other cases leave two
        // presses unused.
        user.Press(kFourCCok).Press(kFourCCok).Press(kFourCCok);
        PickyDialog dialog;
        dialog.mVerdicts[0] = c.first;
        // show followed by waitForUser runs the modal loop. result is read only after the loop
        // ends, and the window must be hidden by then.
        dialog.show();
        dialog.waitForUser();
        EXPECT_EQ(dialog.result(), c.result) << c.first;
        EXPECT_EQ(dialog.mAsked, c.asked) << c.first;
        EXPECT_FALSE(IsWindowVisible(dialog.window()));
    }
}

// ---- The server-address dialog ----

struct AddressCase {
    const char* name;
    const char* address;
    bool accepted;
};

class AddressRules : public DialogTest, public ::testing::WithParamInterface<AddressCase> {};

// A refused address shows the invalid-address alert; its Cancel closes the dialog as cancelled.
TEST_P(AddressRules, AcceptedOrRefusedWithAlert) {
    const AddressCase& c = GetParam();
    // The address is checked directly and then through the dialog, so the rule and the dialog's
    // behaviour must agree.
    EXPECT_EQ(UI_TwoWayCommDialog::validateAddress(c.address), c.accepted);
    ScriptedUser user;
    // An accepted address uses the type step and the OK press: the dialog is seen twice and 'not!'
    // is left over. A refused address brings up the invalid-address alert as a third window, and
    // its 'not!' (Cancel) closes the dialog as cancelled.
    user.Type(c.address).Press(kFourCCok).Press(kFourCCnot);
    // The buffer is filled in advance to show that a cancelled dialog never writes to it.
    char buffer[256] = "unchanged";
    UInt32 result = UI_TwoWayCommDialog::ShowTwoWayCommDialog("old", CFSTR("Office_Vanta"), buffer,
                                                              sizeof buffer, mDocument, false);
    if (c.accepted) {
        EXPECT_EQ(result, kFourCCok);
        EXPECT_STREQ(buffer, c.address);
        EXPECT_EQ(user.Seen().size(), 2u); // the dialog, twice
        return;
    }
    EXPECT_EQ(result, kFourCCnot);
    EXPECT_STREQ(buffer, "unchanged");
    ASSERT_EQ(user.Seen().size(), 3u);
    const SeenWindow& alert = user.Seen()[2];
    EXPECT_EQ(alert.line1, "The address is not valid. Use letters, digits, hyphens and dots only.");
    EXPECT_EQ(alert.line2, "Press OK to enter an address, or Cancel to go on without one.");
    EXPECT_EQ(alert.size2, 11);
    EXPECT_TRUE(alert.cancelVisible);
}

// Only ASCII letters, digits, hyphens and dots pass, in either case. An underscore, a blank, a
// port after a colon, a slash and non-ASCII bytes are each refused.
INSTANTIATE_TEST_SUITE_P(
    Addresses, AddressRules,
    ::testing::Values(AddressCase{"HostName", "printserver", true},
                      AddressCase{"DottedName", "print-01.Example.COM", true},
                      AddressCase{"DottedAddress", "10.0.0.5", true},
                      AddressCase{"Underscore", "print_server", false},
                      AddressCase{"Blank", "print server", false},
                      AddressCase{"Port", "10.0.0.5:631", false},
                      AddressCase{"Slash", "host/queue", false},
                      AddressCase{"NonASCIILetter", "imprimante-\xC3\xA9t\xC3\xA9", false}),
    [](const ::testing::TestParamInfo<AddressCase>& info) { return info.param.name; });

TEST_F(DialogTest, NullAddressIsRefused) {
    EXPECT_FALSE(UI_TwoWayCommDialog::validateAddress(nullptr));
}

// After the invalid-address alert, OK keeps the dialog open for a better address.
TEST_F(DialogTest, OKAfterInvalidAddressAlertKeepsDialogOpen) {
    ScriptedUser user;
    // Traced: "bad_name" and OK bring up the alert, OK on the alert returns to the dialog,
    // "good-name" is typed, and OK accepts it. All five steps are used.
    user.Type("bad_name").Press(kFourCCok).Press(kFourCCok).Type("good-name").Press(kFourCCok);
    // A null old address is allowed and starts the field empty.
    char buffer[256] = "";
    EXPECT_EQ(UI_TwoWayCommDialog::ShowTwoWayCommDialog(nullptr, CFSTR("Q"), buffer, sizeof buffer,
                                                        mDocument, false),
              kFourCCok);
    EXPECT_STREQ(buffer, "good-name");
    EXPECT_EQ(user.StepsLeft(), 0u);
}

// An alert that cannot be built ('canc') is no OK: the dialog closes as cancelled instead of
// keeping a refused address open without telling why.
TEST_F(DialogTest, UnbuildableAlertAfterRefusedAddressCancelsTheDialog) {
    // The dialog is built while its own bundle is registered. The bundle without alerts is
    // registered only before waiting, so only the alert fails to build.
    UI_TwoWayCommDialog dialog("old", CFSTR("Q"), nullptr, false);
    ASSERT_TRUE(dialog.isValid());
    CFURLRef url = FileURL(Fixture("OtherPDE.plugin"), true);
    CFBundleRef withoutAlerts = CFBundleCreate(nullptr, url);
    CFRelease(url);
    PDEBundle::InitBundle(withoutAlerts);
    ScriptedUser user;
    user.Type("bad_name").Press(kFourCCok).Press(kFourCCok);
    // The result is 'not!' and one OK press is never used, because no alert window asked for it.
    EXPECT_EQ(dialog.waitforResults(), kFourCCnot);
    EXPECT_EQ(user.Seen().size(), 2u); // the dialog only: no alert was shown
    EXPECT_EQ(user.StepsLeft(), 1u);
    // The dialog bundle is registered again before the other bundle is released.
    PDEBundle::InitBundle(DialogBundle());
    CFRelease(withoutAlerts);
}

// With empty addresses not allowed, an empty address beeps once and shows the unreachable-server
// alert, whose Cancel gives 'not!'. With empty addresses allowed, OK accepts the empty field and
// writes "" over the buffer.
TEST_F(DialogTest, EmptyAddressBeepsAndAlertsUnlessAllowed) {
    {
        ScriptedUser user;
        user.Type("").Press(kFourCCok).Press(kFourCCnot);
        // The beep count is compared with its value before the dialog, not with zero.
        UInt32 beeps = _SysBeepCount();
        char buffer[16] = "";
        // A null name and a null parent are both accepted, and the dialog comes up as a free
        // window.
        EXPECT_EQ(UI_TwoWayCommDialog::ShowTwoWayCommDialog("x", nullptr, buffer, sizeof buffer,
                                                            nullptr, false),
                  kFourCCnot);
        EXPECT_EQ(_SysBeepCount(), beeps + 1);
        ASSERT_EQ(user.Seen().size(), 3u);
        EXPECT_EQ(user.Seen()[2].line1,
                  "The print server cannot be reached. Two-way communication needs the address "
                  "of a server that answers.");
    }
    ScriptedUser user;
    user.Type("").Press(kFourCCok);
    char buffer[16] = "stale";
    EXPECT_EQ(UI_TwoWayCommDialog::ShowTwoWayCommDialog("x", nullptr, buffer, sizeof buffer,
                                                        nullptr, true),
              kFourCCok);
    EXPECT_STREQ(buffer, "");
}

// A 5-byte buffer takes 4 characters and the terminator, so "printserver" becomes "prin". OK
// without typing keeps the old address, which fills the field and has keyboard focus.
TEST_F(DialogTest, DialogShowsItsTextsAndCopiesIntoTheBufferSize) {
    ScriptedUser user;
    user.Press(kFourCCok);
    char buffer[5] = "";
    EXPECT_EQ(UI_TwoWayCommDialog::ShowTwoWayCommDialog("printserver", CFSTR("Office_Vanta"),
                                                        buffer, sizeof buffer, mDocument, false),
              kFourCCok);
    EXPECT_STREQ(buffer, "prin");
    ASSERT_EQ(user.Seen().size(), 1u);
    const SeenWindow& seen = user.Seen()[0];
    EXPECT_EQ(seen.title, "Two-Way Setup");
    EXPECT_EQ(seen.field, "printserver");
    EXPECT_TRUE(seen.fieldFocused);
    // mDocument is passed as the parent, yet the dialog is not a sheet on it.
    EXPECT_EQ(seen.sheetParent, nullptr);
    // A 400-character old address is shortened in the field to kMaxAddressLength characters.
    UI_TwoWayCommDialog dialog(std::string(400, 'a').c_str(), CFSTR("Office_Vanta"), nullptr,
                               false);
    ASSERT_TRUE(dialog.isValid());
    EXPECT_EQ(ControlText(dialog.getControlByID(0x706E616D /* 'pnam' */, 0)), "Office_Vanta");
    EXPECT_EQ(ControlText(dialog.getControlByID(kFourCCpaed, 0)).size(), kMaxAddressLength);
}

// ---- Progress texts ----

TEST_F(DialogTest, ProgressStringsForTheKnownSteps) {
    // Steps 1 to 4 and 6 to 8 have texts. Step 5, 0 and 1001 give null. Every non-null string
    // belongs to the caller, who must release it.
    struct Case {
        UInt32 step;
        const char* text;
    } cases[] = {{1, "Connecting to the server..."},
                 {2, "Initializing..."},
                 {3, "Getting features..."},
                 {4, "Processing data..."},
                 {5, nullptr},
                 {6, "Aborting..."},
                 {7, "Cleaning up..."},
                 {8, "Processing status..."},
                 {0, nullptr},
                 {1001, nullptr}};
    for (const Case& c : cases) {
        CFStringRef text = ProgressHandler::getProgressString(c.step);
        if (c.text == nullptr) {
            EXPECT_EQ(text, nullptr) << c.step;
        } else {
            EXPECT_EQ(Text(text), c.text) << c.step;
        }
        if (text != nullptr) {
            CFRelease(text);
        }
    }
}

} // namespace
