// --set on a radio button that acts through its command, as the colour panel's print-mode radios
// do: its handler does the work and leaves the command to the system (-9874). The action is
// reported as handled; a hit that nobody takes and that sends no command is not.
#include <gtest/gtest.h>

#include "platform/hitoolbox/Carbon.h"
#include "tools/pdehost/HostOptions.h"
#include "tools/pdehost/PrintDialog.h"

#include <string>
#include <vector>

namespace {

constexpr UInt32 kModeCommand = 0x74526477; // 'tRdw'
constexpr OSType kSignature = 0x7452646F;   // 'tRdo'

OSStatus ModeCommand(EventHandlerCallRef, EventRef event, void* userData) {
    HICommand command{};
    GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command,
                      nullptr, &command);
    if (command.commandID == kModeCommand) {
        ++*static_cast<int*>(userData);
    }
    return eventNotHandledErr; // acted, and left to the system
}

TEST(RadioButtonAction, ActingThroughItsCommandIsHandled) {
    const struct {
        const char* set;
        UInt32 command; // of the radio button
        OSStatus status;
        int commands;
    } cases[] = {
        {"tRdo:1=1", kModeCommand, noErr, 1},
        {"tRdo:1=1", 0, eventNotHandledErr, 0},
    };
    for (const auto& c : cases) {
        pdehost::HostOptions options;
        std::string error;
        ASSERT_TRUE(pdehost::ParseArguments({"--set", c.set, "none.plugin"}, options, error));
        pdehost::PrintDialog dialog(options);
        ASSERT_TRUE(dialog.Setup(error)) << error;
        Rect bounds{10, 10, 30, 100};
        ControlRef radio = nullptr;
        ASSERT_EQ(
            CreateRadioButtonControl(dialog.Window(), &bounds, CFSTR("Mode"), 0, true, &radio),
            noErr);
        const ControlID id{kSignature, 1};
        SetControlID(radio, &id);
        SetControlCommandID(radio, c.command);
        int commands = 0;
        static const EventTypeSpec kCommand = {kEventClassCommand, kEventCommandProcess};
        InstallWindowEventHandler(dialog.Window(), ModeCommand, 1, &kCommand, &commands, nullptr);

        ASSERT_TRUE(dialog.ApplyActions(error)) << error;
        ASSERT_EQ(dialog.Result().actions.size(), 1u);
        EXPECT_EQ(dialog.Result().actions[0].status, c.status) << c.command;
        EXPECT_EQ(commands, c.commands) << c.command;
        EXPECT_EQ(GetControl32BitValue(radio), 1);
    }
}

} // namespace
