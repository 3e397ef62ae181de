// Each action's and each dialog answer's line says how many beeps it caused, so that a refused
// key or paste can be seen in the report; the count ends the line, after the status and its
// note, also when the action's text holds a line break.
#include <gtest/gtest.h>

#include "platform/hitoolbox/Carbon.h"
#include "platform/hitoolbox/Sound.h"
#include "tools/pdehost/HostOptions.h"
#include "tools/pdehost/PrintDialog.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr UInt32 kTwoBeeps = 0x62657032;   // 'bep2': beeps twice and is handled
constexpr UInt32 kOneBeep = 0x62657031;    // 'bep1': beeps once and is left to the system
constexpr UInt32 kOpenDialog = 0x646C6F67; // 'dlog': runs the window "Beeper" as a modal dialog
constexpr UInt32 kOK = 0x6F6B2020;         // 'ok  ': ends the modal dialog
constexpr OSType kField = 0x65646974;      // 'edit': the edit field of either window, id 1
constexpr OSType kCheckBox = 0x63686B62;   // 'chkb': the check box of "Beeper", id 1

// The window's handler of the commands above and its edit field; `beeper` is the window when it
// is "Beeper", null for the dialog window.
void AddBeeping(WindowRef window, WindowRef beeper);

OSStatus Beeping(EventHandlerCallRef, EventRef event, void* userData) {
    HICommand command{};
    GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command,
                      nullptr, &command);
    auto* beeper = static_cast<WindowRef>(userData); // null in the dialog window
    if (command.commandID == kTwoBeeps) {
        SysBeep(10);
        SysBeep(10);
        return noErr;
    }
    if (command.commandID == kOneBeep) {
        SysBeep(10);
    }
    if (command.commandID == kOpenDialog && beeper == nullptr) {
        Rect bounds{100, 100, 200, 300};
        WindowRef window = nullptr;
        CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &bounds, &window);
        SetWindowTitleWithCFString(window, CFSTR("Beeper"));
        AddBeeping(window, window);
        Rect boxBounds{40, 10, 60, 150};
        ControlRef box = nullptr;
        CreateCheckBoxControl(window, &boxBounds, CFSTR("Box"), 0, true, &box);
        const ControlID boxID{kCheckBox, 1};
        SetControlID(box, &boxID);
        ShowWindow(window);
        RunAppModalLoopForWindow(window);
        DisposeWindow(window);
        return noErr;
    }
    if (command.commandID == kOK && beeper != nullptr) {
        QuitAppModalLoopForWindow(beeper);
        return noErr;
    }
    return eventNotHandledErr;
}

void AddBeeping(WindowRef window, WindowRef beeper) {
    static const EventTypeSpec kCommand = {kEventClassCommand, kEventCommandProcess};
    InstallWindowEventHandler(window, Beeping, 1, &kCommand, beeper, nullptr);
    Rect bounds{10, 10, 30, 150};
    ControlRef field = nullptr;
    CreateEditUnicodeTextControl(window, &bounds, nullptr, false, nullptr, &field);
    const ControlID id{kField, 1};
    SetControlID(field, &id);
}

// A dialog (no bundle loaded) with the beeping commands and an edit field, whose actions are
// applied; the report's lines are looked for.
class ActionBeeps : public ::testing::Test {
protected:
    void Apply(std::vector<std::string> args) {
        args.push_back("none.plugin");
        std::string error;
        ASSERT_TRUE(pdehost::ParseArguments(args, mOptions, error)) << error;
        mDialog = std::make_unique<pdehost::PrintDialog>(mOptions);
        ASSERT_TRUE(mDialog->Setup(error)) << error;
        AddBeeping(mDialog->Window(), nullptr);
        ASSERT_TRUE(mDialog->ApplyActions(error)) << error;
    }
    const pdehost::DialogResult& Result() const { return mDialog->Result(); }
    void ExpectLines(const std::vector<std::string>& lines) const {
        const std::string report = pdehost::FormatReport(mOptions, mDialog->Result());
        for (const std::string& line : lines) {
            EXPECT_NE(report.find("\n" + line + "\n"), std::string::npos) << line << "\n" << report;
        }
    }

    pdehost::HostOptions mOptions;
    std::unique_ptr<pdehost::PrintDialog> mDialog;
};

TEST_F(ActionBeeps, EachActionLineEndsWithItsBeeps) {
    Apply({"--press", "bep2", "--press", "none", "--press", "bep1"});
    ASSERT_FALSE(HasFatalFailure());

    const std::vector<UInt32> beeps = {2, 0, 1};
    ASSERT_EQ(Result().actions.size(), beeps.size());
    for (size_t i = 0; i < beeps.size(); ++i) {
        EXPECT_EQ(Result().actions[i].beeps, beeps[i]) << i;
    }
    ExpectLines({"  --press bep2 -> 0; beeps: 2", "  --press none -> -9874 (not handled); beeps: 0",
                 "  --press bep1 -> -9874 (not handled); beeps: 1"});
}

// The answers to a dialog that waits are counted one by one; the action that opened the dialog
// caused them all.
TEST_F(ActionBeeps, EachAnswerLineEndsWithItsBeeps) {
    Apply({"--press", "dlog", "--answer", "bep2", "--answer", "none", "--answer", "bep1",
           "--answer", "ok"});
    ASSERT_FALSE(HasFatalFailure());

    const std::vector<UInt32> beeps = {2, 0, 1, 0};
    ASSERT_EQ(Result().dialogs.size(), beeps.size());
    for (size_t i = 0; i < beeps.size(); ++i) {
        EXPECT_EQ(Result().dialogs[i].beeps, beeps[i]) << i;
    }
    ExpectLines({"  --press dlog -> 0; beeps: 3", "  \"Beeper\": --press bep2 -> 0; beeps: 2",
                 "  \"Beeper\": --press none -> -9874; beeps: 0",
                 "  \"Beeper\": --press bep1 -> -9874; beeps: 1",
                 "  \"Beeper\": --press ok -> 0; beeps: 0"});
}

// A text that holds a line break is quoted, in an action's line and in an answer's; other texts
// stand as they are.
TEST_F(ActionBeeps, ATextWithALineBreakIsQuotedOnItsLine) {
    Apply({"--set",    "edit:1=two\nlines",
           "--set",    "edit:1=one line",
           "--click",  "edit:1",
           "--type",   "two\nlines",
           "--scrap",  "two\r\nlines",
           "--press",  "dlog",
           "--answer", "edit:1=two\nlines",
           "--answer", "edit:9=two\nlines",
           "--answer", "chkb:1=1\n0",
           "--answer", "bep1",
           "--answer", "ok"});
    ASSERT_FALSE(HasFatalFailure());

    ExpectLines(
        {"  --set \"edit:1=two\\nlines\" -> 0; beeps: 0", "  --set edit:1=one line -> 0; beeps: 0",
         "  --type \"two\\nlines\" -> 0; beeps: 0", "  --scrap \"two\\r\\nlines\" -> 0; beeps: 0",
         "  \"Beeper\": --set \"edit:1=two\\nlines\" -> 0; beeps: 0",
         "  \"Beeper\": --answer \"edit:9=two\\nlines\": no control edit:9 in the dialog (action "
         "\"edit:9=two\\nlines\") -> -50; beeps: 0",
         "  \"Beeper\": --answer \"chkb:1=1\\n0\": the control chkb:1 takes a number, not "
         "\"1\\n0\" -> -50; beeps: 0",
         "  \"Beeper\": --press bep1 -> -9874; beeps: 1"});
}

} // namespace
