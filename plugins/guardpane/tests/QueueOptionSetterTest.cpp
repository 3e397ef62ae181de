// Installable options applied to a queue of the private scheduler with lpadmin, and the command
// runner under it. Each test adds a queue of its own (the tests run in parallel on one
// scheduler) and removes it; lpadmin is reached through a script that counts its runs.
#include "CQueueOptionSetter.h"
#include "ExternalCommand.h"
#include "GuardpaneTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace std::chrono_literals;
using guardpane_test::DataPath;
using guardpane_test::TempHome;

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeScript(const std::string& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
}

// A folder with a counting lpadmin in front of the real one, and a marker path that injected
// shell text would create.
class Scripts {
public:
    explicit Scripts(const TempHome& home) : dir(home.Path()) {
        realLPAdmin = FindProgramOnPath("lpadmin", "/usr/sbin:/sbin");
        writeScript(Path("lpadmin"),
                    "echo run >>'" + Path("runs") + "'\nexec '" + realLPAdmin + "' \"$@\"");
    }
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    int Runs() const {
        std::string runs = readFile(Path("runs"));
        return static_cast<int>(std::count(runs.begin(), runs.end(), '\n'));
    }
    bool MarkerExists() const { return std::filesystem::exists(Path("marker")); }

    std::string dir;
    std::string realLPAdmin;
};

// A queue with the three installable options, for one test.
class TestQueue {
public:
    explicit TestQueue(const std::string& lpadmin, const char* name)
        : mLPAdmin(lpadmin), mName(name) {
        RunExternalCommand(mLPAdmin,
                           {"lpadmin", "-p", mName, "-v", "file:///dev/null", "-P",
                            DataPath("TavrelZulAccessories.ppd"), "-E"},
                           20s);
    }
    ~TestQueue() { RunExternalCommand(mLPAdmin, {"lpadmin", "-x", mName}, 20s); }
    const char* Name() const { return mName.c_str(); }

private:
    std::string mLPAdmin, mName;
};

class QueueOptionSetter : public testing::Test {
protected:
    void SetUp() override {
        GUARDPANE_NEED_CUPSD();
        ASSERT_FALSE(scripts.realLPAdmin.empty());
        queue = std::make_unique<TestQueue>(
            scripts.realLPAdmin, testing::UnitTest::GetInstance()->current_test_info()->name());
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
        EXPECT_EQ(setter.SetServerOption(name.c_str(), "KWFinisher", "Finisher2"),
                  kQueueOptionNoQueue)
            << name;
    }
    EXPECT_FALSE(scripts.MarkerExists());
    EXPECT_EQ(scripts.Runs(), 0);
}

TEST_F(QueueOptionSetter, AnLPAdminThatChangesNothingIsNotSuccess) {
    struct Case {
        const char* script;
        OSStatus expected;
    } cases[] = {{"exit 0", kQueueOptionNotTaken},
                 {"exit 1", kQueueOptionCommandFailed},
                 {"exec sleep 30", kQueueOptionCommandFailed}};
    for (const Case& c : cases) {
        writeScript(scripts.Path("fake"), c.script);
        CQueueOptionSetter fake(scripts.Path("fake"), 300ms);
        EXPECT_EQ(fake.SetServerOption(queue->Name(), "KWFinisher", "Finisher6"), c.expected)
            << c.script;
    }
    CQueueOptionSetter missing(scripts.Path("no-such-lpadmin"));
    EXPECT_EQ(missing.SetServerOption(queue->Name(), "KWFinisher", "Finisher6"),
              kQueueOptionNoCommand);
    EXPECT_EQ(CQueueOptionSetter::QueueDefault(queue->Name(), "KWFinisher"), "None");
}

TEST(ExternalCommand, ArgumentsArriveWholeWithoutShellTerminalOrInput) {
    TempHome home;
    std::string dir = home.Path();
    std::string marker = dir + "/marker";
    writeScript(dir + "/show", "printf '%s\\n' \"$@\" >'" + dir + "/args'\ncat >'" + dir +
                                   "/input'\ncut -d' ' -f6 /proc/$$/stat >'" + dir +
                                   "/session'\necho $$ >'" + dir + "/pid'");
    std::vector<std::string> args = {"show", "a b", "$(touch " + marker + ")", "x;touch " + marker,
                                     "`touch " + marker + "`"};
    CommandResult result = RunExternalCommand(dir + "/show", args, 20s);
    EXPECT_TRUE(result.Succeeded());
    EXPECT_EQ(readFile(dir + "/args"),
              args[1] + "\n" + args[2] + "\n" + args[3] + "\n" + args[4] + "\n");
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_EQ(readFile(dir + "/input"), "");
    EXPECT_EQ(readFile(dir + "/session"), readFile(dir + "/pid")); // a session leader
}

TEST(ExternalCommand, ProgramsAreFoundOnPathThenInTheFallbackFolders) {
    TempHome home;
    writeScript(home.Path() + "/tool", "exit 0");
    std::string fallback = "/nonexistent:" + home.Path();
    EXPECT_EQ(FindProgramOnPath("tool", fallback), home.Path() + "/tool");
    EXPECT_EQ(FindProgramOnPath("no-such-tool-here", fallback), "");
    EXPECT_FALSE(RunExternalCommand(home.Path() + "/missing", {"missing"}, 1s).started);
}

} // namespace
