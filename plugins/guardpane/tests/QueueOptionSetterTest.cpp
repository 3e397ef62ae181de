// Installable options applied to a queue of the private scheduler with lpadmin, and the command
// runner under it. Each test adds a queue of its own (the tests run in parallel on one
// scheduler) and removes it; lpadmin is reached through a script that counts its runs.
#include "CQueueOptionSetter.h"
#include "ExternalCommand.h"
#include "GuardpaneTestSupport.h"
#include "QueueTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace std::chrono_literals;
using namespace guardpane_test;

// Members are built in declaration order: the home folder, then the scripts inside it, then a
// setter aimed at the counting lpadmin, so every run the setter makes is counted.
class QueueOptionSetter : public testing::Test {
protected:
    void SetUp() override {
        GUARDPANE_NEED_CUPSD();
        ASSERT_FALSE(scripts.realLPAdmin.empty());
        // The queue is named after the running test and is removed when the fixture's pointer is
        // destroyed.
        queue = std::make_unique<TestQueue>(
            scripts.realLPAdmin, testing::UnitTest::GetInstance()->current_test_info()->name());
        // Later tests rely on KWFinisher starting at None: choosing None must run nothing, and
        // refused choices must leave None in place.
        ASSERT_EQ(CQueueOptionSetter::QueueDefault(queue->Name(), "KWFinisher"), "None");
    }
    TempHome home;
    Scripts scripts{home};
    CQueueOptionSetter setter{scripts.Path("lpadmin")};
    std::unique_ptr<TestQueue> queue;
};

TEST_F(QueueOptionSetter, AnAppliedChoiceBecomesTheQueuesDefaultWithOneRun) {
    EXPECT_EQ(setter.SetServerOption(queue->Name(), "KWFinisher", "Finisher2"), noErr);
    EXPECT_EQ(CQueueOptionSetter::QueueDefault(queue->Name(), "KWFinisher"), "Finisher2");
    // Another option of the same PPD keeps its value after KWFinisher changes.
    EXPECT_EQ(CQueueOptionSetter::QueueDefault(queue->Name(), "KWDuplexUnit"), "False");
    EXPECT_EQ(scripts.Runs(), 1);
}

TEST_F(QueueOptionSetter, TheChoiceTheQueueAlreadyHoldsRunsNothing) {
    EXPECT_EQ(setter.SetServerOption(queue->Name(), "KWFinisher", "None"), noErr);
    EXPECT_EQ(scripts.Runs(), 0);
}

TEST_F(QueueOptionSetter, WhatThePPDDoesNotOfferIsReportedAndLeavesTheQueue) {
    struct Case {
        const char* keyword;
        const char* choice;
    } cases[] = {{"KWFinisher", "Finisher9"},
                 {"KWFinisher", "finisher2"},
                 {"KWNoSuchOption", "On"},
                 {"KWFinisher", "Finisher2;touch marker"},
                 {"KWFinisher", ""}};
    // A choice the PPD does not offer, one that differs only in case, an unknown keyword, shell
    // text and the empty choice all come back as kQueueOptionNoChoice before lpadmin is ever run.
    for (const Case& c : cases) {
        EXPECT_EQ(setter.SetServerOption(queue->Name(), c.keyword, c.choice), kQueueOptionNoChoice)
            << c.keyword << "=" << c.choice;
    }
    EXPECT_EQ(CQueueOptionSetter::QueueDefault(queue->Name(), "KWFinisher"), "None");
    EXPECT_EQ(scripts.Runs(), 0);
}

TEST_F(QueueOptionSetter, AQueueNameWithShellCharactersRunsNoShell) {
    std::string marker = scripts.Path("marker");
    std::string names[] = {"Zul; touch " + marker, "$(touch " + marker + ")",
                           "`touch " + marker + "`", "Zul && touch " + marker, "NoSuchQueue"};
    for (const std::string& name : names) {
        // Each name, shell text included, is reported as no queue with no lpadmin run and no
        // marker file created.
        EXPECT_EQ(setter.SetServerOption(name.c_str(), "KWFinisher", "Finisher2"),
                  kQueueOptionNoQueue)
            << name;
    }
    EXPECT_FALSE(scripts.MarkerExists());
    EXPECT_EQ(scripts.Runs(), 0);
}

// A choice the PPD offers with shell characters reaches lpadmin whole, as one argument; a quote or
// a backslash, which lpadmin would write into the queue's PPD as they stand, is refused first.
TEST_F(QueueOptionSetter, PPDChoicesWithShellCharactersReachLPAdminWholeOrAreRefused) {
    // A second queue on its own PPD, removed by its destructor when the test ends.
    TestQueue shell(scripts.realLPAdmin, "ShellChoices", "TavrelZulShellChoices.ppd");
    const char* unsafe[] = {"Fin\"Quote", "Fin\\Backslash"};
    for (const char* choice : unsafe) {
        EXPECT_EQ(setter.SetServerOption(shell.Name(), "KWFinisher", choice),
                  kQueueOptionUnsafeChoice)
            << choice;
    }
    EXPECT_EQ(scripts.Runs(), 0);
    const char* shellChoice = "Fin;touch$(echo_marker)|x&y";
    EXPECT_EQ(setter.SetServerOption(shell.Name(), "KWFinisher", shellChoice), noErr);
    // The counting script writes one argument per line, so shellChoice showing up on a single line
    // after KWFinisher= proves it was passed as one argument.
    EXPECT_EQ(scripts.Arguments(),
              std::string("-p\nShellChoices\n-o\nKWFinisher=") + shellChoice + "\n");
    EXPECT_EQ(CQueueOptionSetter::QueueDefault(shell.Name(), "KWFinisher"), shellChoice);
}

TEST_F(QueueOptionSetter, AnLPAdminThatChangesNothingIsNotSuccess) {
    struct Case {
        const char* script;
        OSStatus expected;
    } cases[] = {{"exit 0", kQueueOptionNotTaken},
                 {"exit 1", kQueueOptionCommandFailed},
                 {"exec sleep 30", kQueueOptionCommandFailed}};
    for (const Case& c : cases) {
        // Each fake overwrites the previous one at the same path before a new setter runs it.
        writeScript(scripts.Path("fake"), c.script);
        CQueueOptionSetter fake(scripts.Path("fake"), 300ms);
        // Exit 0 with nothing changed gives kQueueOptionNotTaken, so the exit status alone is not
        // success; the sleeping script outlasts the 300 ms given to this setter and counts as
        // failed, as exit 1 does.
        EXPECT_EQ(fake.SetServerOption(queue->Name(), "KWFinisher", "Finisher6"), c.expected)
            << c.script;
    }
    // A path with no program behind it gives kQueueOptionNoCommand, which differs from a command
    // that ran and failed.
    CQueueOptionSetter missing(scripts.Path("no-such-lpadmin"));
    EXPECT_EQ(missing.SetServerOption(queue->Name(), "KWFinisher", "Finisher6"),
              kQueueOptionNoCommand);
    EXPECT_EQ(CQueueOptionSetter::QueueDefault(queue->Name(), "KWFinisher"), "None");
}

// lpadmin runs by an absolute path only: a relative one would be found from whatever folder the
// printing application works in, so it runs nothing even where that folder holds such a program.
TEST_F(QueueOptionSetter, ARelativeLPAdminPathRunsNothing) {
    const std::filesystem::path before = std::filesystem::current_path();
    // The working directory is shared by the whole process and holds the counting lpadmin, so a
    // lookup relative to it would find a program; it is restored straight after the call so later
    // tests start from the old folder.
    std::filesystem::current_path(scripts.dir);
    CQueueOptionSetter relative("lpadmin");
    const OSStatus status = relative.SetServerOption(queue->Name(), "KWFinisher", "Finisher2");
    std::filesystem::current_path(before);
    EXPECT_EQ(status, kQueueOptionNoCommand);
    EXPECT_EQ(scripts.Runs(), 0);
    EXPECT_EQ(CQueueOptionSetter::QueueDefault(queue->Name(), "KWFinisher"), "None");
}

TEST(ExternalCommand, ArgumentsArriveWholeWithoutShellTerminalOrInput) {
    TempHome home;
    std::string dir = home.Path();
    std::string marker = dir + "/marker";
    // The script records its arguments, its standard input, field 6 of /proc/$$/stat (the session
    // ID) and its own PID.
    writeScript(dir + "/show", "printf '%s\\n' \"$@\" >'" + dir + "/args'\ncat >'" + dir +
                                   "/input'\ncut -d' ' -f6 /proc/$$/stat >'" + dir +
                                   "/session'\necho $$ >'" + dir + "/pid'");
    // args[0] is the program name and is not part of "$@", so only args[1] to args[4] are expected
    // in the file.
    std::vector<std::string> args = {"show", "a b", "$(touch " + marker + ")", "x;touch " + marker,
                                     "`touch " + marker + "`"};
    CommandResult result = RunExternalCommand(dir + "/show", args, 20s);
    EXPECT_TRUE(result.Succeeded());
    EXPECT_EQ(readFile(dir + "/args"),
              args[1] + "\n" + args[2] + "\n" + args[3] + "\n" + args[4] + "\n");
    EXPECT_FALSE(std::filesystem::exists(marker));
    // An empty file shows that standard input gave the command nothing to read.
    EXPECT_EQ(readFile(dir + "/input"), "");
    EXPECT_EQ(readFile(dir + "/session"), readFile(dir + "/pid")); // a session leader
}

TEST(ExternalCommand, AProgramThatIsNotThereIsNotStarted) {
    TempHome home;
    // started reports whether the program was launched at all, apart from whether it succeeded.
    EXPECT_FALSE(RunExternalCommand(home.Path() + "/missing", {"missing"}, 1s).started);
}

} // namespace
