// Each action's line says how many beeps the action caused, so that a refused key or paste can be
// seen in the report; the count ends the line, after the status and its note.
#include <gtest/gtest.h>

#include "platform/hitoolbox/Carbon.h"
#include "platform/hitoolbox/Sound.h"
#include "tools/pdehost/HostOptions.h"
#include "tools/pdehost/PrintDialog.h"

#include <string>
#include <vector>

namespace {

constexpr UInt32 kTwoBeeps = 0x62657032; // 'bep2': beeps twice and is handled
constexpr UInt32 kOneBeep = 0x62657031;  // 'bep1': beeps once and is left to the system

OSStatus Beeping(EventHandlerCallRef, EventRef event, void*) {
    HICommand command{};
    GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command,
                      nullptr, &command);
    if (command.commandID == kTwoBeeps) {
        SysBeep(10);
        SysBeep(10);
        return noErr;
    }
    if (command.commandID == kOneBeep) {
        SysBeep(10);
    }
    return eventNotHandledErr;
}

TEST(ActionBeeps, EachActionLineEndsWithItsBeeps) {
    pdehost::HostOptions options;
    std::string error;
    ASSERT_TRUE(pdehost::ParseArguments(
        {"--press", "bep2", "--press", "none", "--press", "bep1", "none.plugin"}, options, error));
    pdehost::PrintDialog dialog(options);
    ASSERT_TRUE(dialog.Setup(error)) << error;
    static const EventTypeSpec kCommand = {kEventClassCommand, kEventCommandProcess};
    InstallWindowEventHandler(dialog.Window(), Beeping, 1, &kCommand, nullptr, nullptr);
    ASSERT_TRUE(dialog.ApplyActions(error)) << error;

    const std::vector<UInt32> beeps = {2, 0, 1};
    ASSERT_EQ(dialog.Result().actions.size(), beeps.size());
    for (size_t i = 0; i < beeps.size(); ++i) {
        EXPECT_EQ(dialog.Result().actions[i].beeps, beeps[i]) << i;
    }
    const std::string report = pdehost::FormatReport(options, dialog.Result());
    for (const char* line :
         {"  --press bep2 -> 0; beeps: 2\n", "  --press none -> -9874 (not handled); beeps: 0\n",
          "  --press bep1 -> -9874 (not handled); beeps: 1\n"}) {
        EXPECT_NE(report.find(line), std::string::npos) << line << report;
    }
}

} // namespace
