// The server-address pane and the chasing arrows, in a window, with a scripted user.
#include "DialogTestSupport.h"

#include "pdeutils/PDEBundle.h"
#include "pdeutils/UI_ChasingArrows.h"
#include "pdeutils/UI_IPAddressPanel.h"

namespace {

using namespace testsupport;

constexpr OSType kBidi = 0x62696469; // 'bidi'
constexpr OSType kConf = 0x636F6E66; // 'conf'
constexpr OSType kIPcm = 0x49506370; // 'IPcm'
constexpr OSType kIPcb = 0x49506362; // 'IPcb'

class AddressPane : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(DialogBundle(), nullptr);
        PDEBundle::InitBundle(DialogBundle());
        Rect bounds{100, 100, 500, 700};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &bounds, &mWindow), noErr);
        ShowWindow(mWindow);
        // Installed before the pane's own handler, so it sees what the pane passes on.
        static const EventTypeSpec kCommand = {kEventClassCommand, kEventCommandProcess};
        ASSERT_EQ(InstallWindowEventHandler(mWindow, Record, 1, &kCommand, this, nullptr), noErr);
    }
    void TearDown() override {
        mPane.reset();
        FlushEventQueue(GetMainEventQueue());
        DisposeWindow(mWindow);
    }
    static OSStatus Record(EventHandlerCallRef, EventRef event, void* data) {
        HICommand command{};
        GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command,
                          nullptr, &command);
        static_cast<AddressPane*>(data)->mCommands.push_back(command.commandID);
        return noErr;
    }
    UI_IPAddressPanel& Make(const char* address, bool bidi, bool showCheckBox = true) {
        Rect bounds{20, 20, 100, 420};
        mPane = std::make_unique<UI_IPAddressPanel>(
            mWindow, nullptr, bounds, address, CFSTR("Office_Vanta"), bidi, true, showCheckBox);
        mPane->show();
        return *mPane;
    }
    ControlRef Control(OSType signature) { return ControlByID(mWindow, signature, 0); }
    void Click(OSType signature) {
        ASSERT_EQ(_ClickControl(Control(signature), kControlButtonPart, 0), noErr);
        _PumpEvents();
    }
    void PostCommand(UInt32 commandID) {
        HICommand command{0, commandID, {nullptr, 0}};
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, 0, &event);
        SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
        EventTargetRef target = GetWindowEventTarget(mWindow);
        SetEventParameter(event, kEventParamPostTarget, typeEventTargetRef, sizeof target, &target);
        PostEventToQueue(GetMainEventQueue(), event, kEventPriorityHigh);
        ReleaseEvent(event);
        _PumpEvents();
    }

    WindowRef mWindow = nullptr;
    std::unique_ptr<UI_IPAddressPanel> mPane;
    std::vector<UInt32> mCommands;
};

struct SizeCase {
    SInt16 width, height;
    bool built;
};

TEST_F(AddressPane, TooSmallBuildsNothing) {
    const SizeCase cases[] = {{249, 100, false}, {400, 49, false}, {250, 50, true}};
    for (const SizeCase& c : cases) {
        Rect bounds{10, 10, SInt16(10 + c.height), SInt16(10 + c.width)};
        UI_IPAddressPanel pane(mWindow, nullptr, bounds, "srv", CFSTR("Q"), true, true, true);
        EXPECT_EQ(pane.isValid(), c.built) << c.width << "x" << c.height;
        EXPECT_EQ(pane.getControlRef() != nullptr, c.built);
        EXPECT_EQ(Control(kBidi) != nullptr, c.built);
        EXPECT_EQ(Control(kConf) != nullptr, c.built);
    }
    ControlRef root = nullptr;
    UInt16 count = 99;
    GetRootControl(mWindow, &root);
    CountSubControls(root, &count);
    EXPECT_EQ(count, 0); // the built pane went with its object
}

TEST_F(AddressPane, BuildsItsControlsHiddenWithTheAddress) {
    Rect bounds{20, 20, 100, 420};
    UI_IPAddressPanel pane(mWindow, nullptr, bounds, "10.1.1.1", CFSTR("Q"), true, true, true);
    ASSERT_TRUE(pane.isValid());
    EXPECT_FALSE(pane.isVisible());
    Rect inset;
    GetControlBounds(pane.getControlRef(), &inset);
    EXPECT_EQ(inset.left, 22);
    EXPECT_EQ(inset.bottom, 98);
    EXPECT_TRUE(pane.isBidiMode());
    EXPECT_EQ(GetControl32BitValue(Control(kBidi)), 1);
    EXPECT_EQ(ControlText(Control(kBidi)), "Use two-way communication");
    EXPECT_EQ(ControlText(Control(kConf)), "Configure...");
    UInt32 command = 0;
    GetControlCommandID(Control(kConf), &command);
    EXPECT_EQ(command, kConf);
    EXPECT_STREQ(pane.getIPAddress(), "10.1.1.1");
    pane.show();
    EXPECT_TRUE(pane.isVisible());
    // Two-way without an address is cleared.
    UI_IPAddressPanel noAddress(mWindow, nullptr, bounds, nullptr, CFSTR("Q"), true, true, true);
    EXPECT_FALSE(noAddress.isBidiMode());
}

// Switching two-way on without an address asks for one; Cancel leaves the box off, and as the
// mode did not change nothing is posted.
TEST_F(AddressPane, SwitchOnWithoutAddressCancelledLeavesBoxOff) {
    UI_IPAddressPanel& pane = Make(nullptr, false);
    ScriptedUser user;
    user.Press(kFourCCnot);
    Click(kBidi);
    ASSERT_EQ(user.Seen().size(), 1u);
    EXPECT_EQ(user.Seen()[0].title, "Two-Way Setup");
    EXPECT_EQ(GetControl32BitValue(Control(kBidi)), 0);
    EXPECT_FALSE(pane.isBidiMode());
    EXPECT_TRUE(mCommands.empty());
    EXPECT_EQ(pane.ChangedState(), 0u);
    EXPECT_FALSE(IsControlEnabled(Control(kConf)));
}

TEST_F(AddressPane, SwitchOnWithoutAddressEnteredTurnsItOn) {
    UI_IPAddressPanel& pane = Make(nullptr, false);
    ScriptedUser user;
    user.Type("10.2.3.4").Press(kFourCCok);
    Click(kBidi);
    EXPECT_EQ(GetControl32BitValue(Control(kBidi)), 1);
    EXPECT_TRUE(pane.isBidiMode());
    EXPECT_EQ(mCommands, std::vector<UInt32>{kIPcm});
    EXPECT_EQ(pane.ChangedState(), UInt32(kAddressChanged | kBidiChanged));
    char buffer[8];
    EXPECT_TRUE(pane.IPAddressHasChanged(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "10.2.3."); // cut to the buffer
    EXPECT_EQ(pane.ChangedState(), 0u);
    EXPECT_FALSE(pane.IPAddressHasChanged(buffer, sizeof buffer));
    EXPECT_TRUE(IsControlEnabled(Control(kConf)));
}

// Switching with an address changes the mode at once and tells the owner.
TEST_F(AddressPane, SwitchWithAddressPostsSwitchChange) {
    UI_IPAddressPanel& pane = Make("srv", true);
    ScriptedUser user;
    Click(kBidi);
    EXPECT_FALSE(pane.isBidiMode());
    EXPECT_EQ(pane.ChangedState(), UInt32(kBidiChanged));
    EXPECT_FALSE(IsControlEnabled(Control(kConf)));
    pane.ResetState();
    pane.setCheckBoxState(true);
    _PumpEvents();
    EXPECT_TRUE(pane.isBidiMode());
    EXPECT_EQ(pane.ChangedState(), UInt32(kBidiChanged));
    EXPECT_EQ(mCommands, (std::vector<UInt32>{kIPcb, kIPcb}));
    EXPECT_TRUE(user.Seen().empty()); // no dialog was needed
    // Setting the box to the mode it has changes nothing and posts nothing.
    pane.ResetState();
    pane.setCheckBoxState(true);
    _PumpEvents();
    EXPECT_EQ(pane.ChangedState(), 0u);
    EXPECT_EQ(mCommands.size(), 2u);
}

// The configure button and the 'conf' command a panel posts both open the dialog, while the pane
// is shown.
TEST_F(AddressPane, ConfigureButtonAndPostedConfCommandOpenTheDialog) {
    UI_IPAddressPanel& pane = Make("old", true);
    ScriptedUser user;
    user.Type("new-server").Press(kFourCCok).Type("third").Press(kFourCCok);
    Click(kConf);
    EXPECT_STREQ(pane.getIPAddress(), "new-server");
    PostCommand(kConf);
    EXPECT_STREQ(pane.getIPAddress(), "third");
    ASSERT_EQ(user.Seen().size(), 4u);
    EXPECT_EQ(user.Seen()[0].field, "old");
    EXPECT_EQ(user.Seen()[2].field, "new-server");
    EXPECT_EQ(mCommands, (std::vector<UInt32>{kIPcm, kIPcm}));
    EXPECT_EQ(pane.ChangedState(), UInt32(kAddressChanged));

    pane.hide();
    mCommands.clear();
    PostCommand(kConf);
    EXPECT_EQ(user.Seen().size(), 4u); // a hidden pane answers nothing
    EXPECT_EQ(mCommands, std::vector<UInt32>{kConf});
}

// A request for the address while the dialog is open (the 'conf' an alert's OK posts, run by the
// dialog's own modal loop) joins that dialog: it is answered once and never freed while it is
// waited in.
TEST_F(AddressPane, ARequestWhileTheDialogIsOpenJoinsIt) {
    UI_IPAddressPanel& pane = Make("old", true);
    ScriptedUser user;
    user.Meanwhile([this] { UI_IPAddressPanel::RequestAddress(mWindow); })
        .Type("new-server")
        .Press(kFourCCok);
    Click(kConf);
    EXPECT_EQ(user.StepsLeft(), 0u);
    EXPECT_EQ(user.Seen().size(), 3u);
    EXPECT_STREQ(pane.getIPAddress(), "new-server");
    EXPECT_EQ(mCommands, std::vector<UInt32>{kIPcm});
    // Switching on without an address while the dialog is open leaves the switch to its answer:
    // a pane that is on, its address cleared (a printer list that names none), stays on.
    UI_IPAddressPanel& bare = Make("old", true);
    bare.setIPAddress("");
    mCommands.clear();
    ScriptedUser second;
    second.Meanwhile([&bare] { bare.switchBidiMode(true); }).Type("srv").Press(kFourCCok);
    PostCommand(kConf); // as a panel asks
    EXPECT_STREQ(bare.getIPAddress(), "srv");
    EXPECT_TRUE(bare.isBidiMode());
    EXPECT_EQ(GetControl32BitValue(Control(kBidi)), 1);
    EXPECT_EQ(mCommands, std::vector<UInt32>{kIPcm});
}

TEST_F(AddressPane, WithoutCheckBoxTheSwitchIsAlwaysOn) {
    UI_IPAddressPanel& pane = Make("srv", false, false);
    EXPECT_EQ(Control(kBidi), nullptr);
    pane.handleBiDi();
    EXPECT_TRUE(pane.isBidiMode());
    pane.setCheckBoxState(false); // no box: nothing happens
    EXPECT_TRUE(pane.isBidiMode());
}

// ---- Chasing arrows ----

TEST_F(AddressPane, ChasingArrowsNeedMoreThan15Pixels) {
    Rect low{10, 10, 25, 200};
    UI_ChasingArrows none(mWindow, low, true, nullptr, true, CFSTR("x"));
    EXPECT_EQ(none.arrows(), nullptr);
    EXPECT_EQ(none.captionControl(), nullptr);
    none.show();
    none.setCaption(CFSTR("y"), true);

    ControlRef parent = nullptr;
    Rect area{0, 0, 300, 400};
    ASSERT_EQ(CreateUserPaneControl(mWindow, &area, kControlSupportsEmbedding, &parent), noErr);
    Rect bounds{10, 10, 26, 200};
    UI_ChasingArrows arrows(mWindow, bounds, false, parent, true, nullptr);
    ASSERT_NE(arrows.arrows(), nullptr);
    ASSERT_NE(arrows.captionControl(), nullptr);
    Rect r;
    GetControlBounds(arrows.arrows(), &r);
    EXPECT_EQ(r.bottom - r.top, 16);
    EXPECT_EQ(r.left, 10);
    ControlRef super = nullptr;
    GetSuperControl(arrows.captionControl(), &super);
    EXPECT_EQ(super, parent);
    EXPECT_EQ(FontSize(arrows.captionControl()), 10);
    EXPECT_EQ(ControlText(arrows.captionControl()), "");
    EXPECT_FALSE(IsControlVisible(arrows.arrows()));
    arrows.show();
    EXPECT_TRUE(IsControlVisible(arrows.arrows()));
    EXPECT_TRUE(IsControlVisible(arrows.captionControl()));
    arrows.setCaption(CFSTR("Getting features..."), true);
    EXPECT_EQ(ControlText(arrows.captionControl()), "Getting features...");
    arrows.setCaption(nullptr, false);
    EXPECT_EQ(ControlText(arrows.captionControl()), "");
    arrows.hide();
    EXPECT_FALSE(IsControlVisible(arrows.captionControl()));

    UI_ChasingArrows bare(mWindow, bounds, true, nullptr, false, nullptr);
    EXPECT_NE(bare.arrows(), nullptr);
    EXPECT_EQ(bare.captionControl(), nullptr);
}

} // namespace
