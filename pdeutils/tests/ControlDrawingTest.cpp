// Drawing bundle images into controls, and the help command handler.
#include "TestSupport.h"

#include "pdeutils/ControlUtils.h"
#include "pdeutils/HelpEventHandler.h"
#include "pdeutils/PDEBundle.h"
#include "platform/quickdraw/QDDisplayList.h"

#include <string>

namespace {

using namespace testsupport;

// Fixture that points PDEBundle at the test bundle and builds a window holding one user pane at
// {30, 10, 50, 40}, so each test can read what was drawn from the window port's display list.
class ControlDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestBundles();
        // Kept so TearDown can restore it, since a test below sets the bundle to null.
        mSavedBundle = PDEBundle::GetBundle();
        CFStringRef id = Str(kTestBundleID);
        PDEBundle::InitBundle(CFBundleGetBundleWithIdentifier(id));
        // Str hands back a string the caller owns, so it is released once the bundle lookup is
        // done.
        CFRelease(id);
        ASSERT_NE(PDEBundle::GetBundle(), nullptr);
        Rect content{100, 100, 300, 500}; // a port 200 high
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &content, &mWindow), noErr);
        Rect bounds{30, 10, 50, 40};
        ASSERT_EQ(CreateUserPaneControl(mWindow, &bounds, 0, &mPane), noErr);
        mPort = GetWindowPort(mWindow);
        // Cleared here so every display-list count in a test starts from zero.
        qd::clearDisplayList(mPort);
    }
    void TearDown() override {
        DisposeWindow(mWindow);
        // The saved bundle goes back only after the window is gone, leaving later tests the bundle
        // they started with.
        PDEBundle::InitBundle(mSavedBundle);
    }
    // Runs `draw` while another port is current, and checks that the port is current again
    // afterwards and that nothing was drawn into it.
    template <typename Draw> void FromOtherPort(Draw draw) {
        // A fresh port is made current, so the drawing code can only reach the window port by
        // deriving it from the control or the port it is given.
        CGrafPtr other = CreateNewPort();
        CGrafPtr before = nullptr;
        // QDSwapPort stores the previous port in `before`, which is put back after the checks.
        QDSwapPort(other, &before);
        draw();
        GrafPtr current = nullptr;
        GetPort(&current);
        EXPECT_EQ(current, other);
        // An empty list on the current port shows the drawing went only to the window port, as the
        // callers then check.
        EXPECT_TRUE(qd::displayList(other).empty());
        SetPort(before);
        DisposePort(other);
    }

    CFBundleRef mSavedBundle = nullptr;
    WindowRef mWindow = nullptr;
    ControlRef mPane = nullptr;
    CGrafPtr mPort = nullptr;
};

bool sameRect(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

} // namespace

TEST_F(ControlDrawingTest, PNGErasesThenDrawsIntoTheControlBounds) {
    // An ASSERT inside the lambda returns only from the lambda, so FromOtherPort still restores
    // and disposes the other port.
    FromOtherPort([&] { ASSERT_EQ(ControlUtils::DrawPNG(mPort, mPane, "arrow.png"), noErr); });
    auto items = qd::displayList(mPort);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].op, qd::Op::eraseRect);
    EXPECT_TRUE(sameRect(items[0].rect, Rect{30, 10, 50, 40}));
    EXPECT_EQ(items[1].op, qd::Op::image);
    EXPECT_EQ(items[1].image, "arrow.png");
    EXPECT_TRUE(sameRect(items[1].rect, Rect{30, 10, 50, 40}));
    // Both items use the control's bounds: the area is erased first, then the image fills it.
    EXPECT_TRUE(items[1].flipped);
}

TEST_F(ControlDrawingTest, ImagesThatCannotBeDrawnDrawNothing) {
    // A name of exactly kImagePathSize characters is already rejected with paramErr.
    const std::string tooLong(ControlUtils::kImagePathSize, 'x');
    struct Case {
        const char* what;
        const char* name;
        OSStatus status;
    };
    const Case cases[] = {
        {"missing file", "absent.png", fnfErr},
        {"not a PNG", "notes.png", fnfErr},
        {"path too long", tooLong.c_str(), paramErr},
        {"no name", nullptr, paramErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A file that is not a PNG reports fnfErr, the same as a missing one, and no case erases
        // anything before failing.
        EXPECT_EQ(ControlUtils::DrawPNG(mPort, mPane, c.name), c.status);
        EXPECT_TRUE(qd::displayList(mPort).empty());
    }
    // With no bundle set, even an image that exists elsewhere fails with paramErr.
    PDEBundle::InitBundle(nullptr);
    EXPECT_EQ(ControlUtils::DrawPNG(mPort, mPane, "arrow.png"), paramErr);
    EXPECT_TRUE(qd::displayList(mPort).empty());
}

// Picture resources: the PNG the bundle's picture table names, drawn at the control's bounds in
// its window's port, whatever port is current.
TEST_F(ControlDrawingTest, ResourcePictureDrawsAtTheControlBounds) {
    // Opening the bundle's resource map puts its picture table on the resource chain; the map is
    // closed again further down.
    SInt16 map = CFBundleOpenBundleResourceMap(PDEBundle::GetBundle());
    FromOtherPort([&] { ASSERT_EQ(ControlUtils::DrawResourcePicture(mPane, 128), noErr); });
    auto items = qd::displayList(mPort);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].op, qd::Op::image);
    EXPECT_EQ(items[0].image, "arrow.png");
    EXPECT_TRUE(sameRect(items[0].rect, Rect{30, 10, 50, 40}));
    qd::clearDisplayList(mPort);

    // Ids no table names, files that are missing or no PNG, names outside Resources.
    for (SInt16 id : {127, 129, 130, 131, 132}) {
        EXPECT_EQ(ControlUtils::DrawResourcePicture(mPane, id), resNotFound) << id;
    }
    // A null control is a paramErr, and no failing id in this test drew anything.
    EXPECT_EQ(ControlUtils::DrawResourcePicture(nullptr, 128), paramErr);
    EXPECT_TRUE(qd::displayList(mPort).empty());
    CFBundleCloseBundleResourceMap(PDEBundle::GetBundle(), map);
    // With the map closed the picture is not on the chain.
    EXPECT_EQ(ControlUtils::DrawResourcePicture(mPane, 128), resNotFound);
}

namespace {

constexpr UInt32 kHelpCommand = 0x68656C70; // 'help'

// Counts how many commands reached the counting handler and keeps the id of the latest one.
struct Seen {
    int commands = 0;
    UInt32 lastID = 0;
};

// Returns noErr, so the counter is the last handler in the window's chain to see a command.
OSStatus countCommand(EventHandlerCallRef, EventRef event, void* data) {
    auto* seen = static_cast<Seen*>(data);
    HICommand command{};
    GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command,
                      nullptr, &command);
    ++seen->commands;
    seen->lastID = command.commandID;
    return noErr;
}

// Sends the event synchronously, so the whole handler chain has run when this returns and its
// status is the chain's result.
OSStatus sendCommand(WindowRef window, UInt32 id) {
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, 0, &event);
    HICommand command{};
    command.commandID = id;
    SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
    OSStatus err = SendEventToEventTarget(event, GetWindowEventTarget(window));
    ReleaseEvent(event);
    return err;
}

} // namespace

// The help handler sits first in the window's chain and passes every command on.
TEST_F(ControlDrawingTest, HelpHandlerPassesCommandsOnAndComesOff) {
    Seen seen;
    static const EventTypeSpec kCommand[] = {{kEventClassCommand, kEventCommandProcess}};
    EventHandlerRef counter = nullptr;
    ASSERT_EQ(InstallWindowEventHandler(mWindow, countCommand, 1, kCommand, &seen, &counter),
              noErr);

    EventHandlerRef handler = nullptr;
    EventHandlerUPP routine = nullptr;
    // Installed after the counter, the help handler is called first, so the counter seeing the
    // command proves it was passed on.
    ASSERT_EQ(MyInstallHelpEventHandler(mWindow, &handler, &routine), noErr);
    EXPECT_NE(handler, nullptr);
    EXPECT_NE(routine, nullptr);
    EXPECT_EQ(sendCommand(mWindow, kHelpCommand), noErr);
    EXPECT_EQ(seen.commands, 1);
    EXPECT_EQ(seen.lastID, kHelpCommand);

    // Removal clears both the handler and the routine, which makes a second removal a no-op.
    EXPECT_EQ(MyRemoveHelpEventHandler(&handler, &routine), noErr);
    EXPECT_EQ(handler, nullptr);
    EXPECT_EQ(routine, nullptr);
    EXPECT_EQ(MyRemoveHelpEventHandler(&handler, &routine), noErr); // already removed: no-op
    // With the help handler gone, commands still reach the counter directly.
    EXPECT_EQ(sendCommand(mWindow, kHICommandOK), noErr);
    EXPECT_EQ(seen.commands, 2);
    RemoveEventHandler(counter);

    // Without a window nothing is installed.
    handler = reinterpret_cast<EventHandlerRef>(&seen);
    // `handler` was preset to a non-null value to show that a failed install clears it.
    EXPECT_EQ(MyInstallHelpEventHandler(nullptr, &handler, &routine), paramErr);
    EXPECT_EQ(handler, nullptr);
    EXPECT_EQ(routine, nullptr);
}
