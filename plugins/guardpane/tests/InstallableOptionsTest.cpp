// The installable options of the panel's PPD: which the pane shows, applying a choice to a queue
// of the private scheduler, and reading what the simulated print server reports.
#include "CInstallableOptions.h"
#include "QueueTestSupport.h"
#include "pdeutils/PDEIdentity.h"
#include "velmorra/Velmorra.h"

#include <gtest/gtest.h>

// The server client asks the plug-in for its bundle; these tests have none. The plug-in's own
// identity, when linked in, takes precedence.
__attribute__((weak)) CFBundleRef GetBundleRef() {
    return nullptr;
}

namespace {

using namespace guardpane_test;

// The simulated server with two of the three accessories installed (testdata/servers).
constexpr const char* kAccessoriesServer = "127.0.0.21";

TEST(InstallableOptions, ThePaneShowsAtMostTheFirstThreeOptionsOfTheGroup) {
    struct Case {
        const char* ppd;
        std::vector<std::string> keywords;
    } cases[] = {{"TavrelZulAccessories.ppd", {"KWFinisher", "KWDuplexUnit", "KWLargeTray"}},
                 {"TavrelZulTwoAccessories.ppd", {"KWFinisher", "KWDuplexUnit"}},
                 {"TavrelZul.ppd", {}}};
    CQueueOptionSetter setter;
    for (const Case& c : cases) {
        OpenedPPD ppd(c.ppd);
        CInstallableOptions options(ppd.Get(), "Zul", setter);
        std::vector<std::string> keywords;
        for (int i = 0; i < options.Count(); ++i) {
            keywords.push_back(options.Option(i)->keyword);
        }
        EXPECT_EQ(keywords, c.keywords) << c.ppd;
        EXPECT_EQ(options.Option(options.Count()), nullptr);
    }
    CInstallableOptions none(nullptr, "Zul", setter);
    EXPECT_EQ(none.Count(), 0);
}

class InstallableOptionsOnAQueue : public testing::Test {
protected:
    void SetUp() override {
        GUARDPANE_NEED_CUPSD();
        queue = std::make_unique<TestQueue>(
            scripts.realLPAdmin, testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_EQ(CQueueOptionSetter::QueueDefault(queue->Name(), "KWFinisher"), "None");
        options = std::make_unique<CInstallableOptions>(ppd.Get(), queue->Name(), setter);
    }
    TempHome home;
    Scripts scripts{home};
    CQueueOptionSetter setter{scripts.Path("lpadmin")};
    OpenedPPD ppd{"TavrelZulAccessories.ppd"};
    std::unique_ptr<TestQueue> queue;
    std::unique_ptr<CInstallableOptions> options;
};

TEST_F(InstallableOptionsOnAQueue, AnAppliedChoiceIsMarkedAfterTheQueueHasIt) {
    EXPECT_EQ(options->MarkedChoice(0), 1);
    EXPECT_EQ(options->Apply(0, 3), noErr); // Finisher2
    EXPECT_EQ(options->MarkedChoice(0), 3);
    EXPECT_EQ(CQueueOptionSetter::QueueDefault(queue->Name(), "KWFinisher"), "Finisher2");
    EXPECT_EQ(scripts.Runs(), 1);
    EXPECT_EQ(options->Apply(0, 3), noErr); // already marked: nothing runs
    EXPECT_EQ(options->Apply(1, 1), noErr); // the default, marked from the start
    EXPECT_EQ(scripts.Runs(), 1);
}

TEST_F(InstallableOptionsOnAQueue, AFailedChangeIsReportedAndNotMarked) {
    writeScript(scripts.Path("fake"), "exit 0"); // lpadmin's answer to a choice it ignores
    CQueueOptionSetter fake(scripts.Path("fake"));
    CInstallableOptions failing(ppd.Get(), queue->Name(), fake);
    EXPECT_EQ(failing.Apply(0, 4), kQueueOptionNotTaken);
    EXPECT_EQ(failing.MarkedChoice(0), 1);
    EXPECT_EQ(options->Apply(0, 5), kQueueOptionNoChoice); // past the choices
    EXPECT_EQ(options->Apply(3, 1), kQueueOptionNoChoice); // past the options
    EXPECT_EQ(scripts.Runs(), 0);
}

TEST_F(InstallableOptionsOnAQueue, WhatTheServerReportsIsReadAndAppliedOncePerChange) {
    Velmorra client(kAccessoriesServer, 0);
    std::vector<int> choices = options->ReadServerChoices(client);
    // Finisher6, True, and no large tray reported.
    ASSERT_EQ(choices, (std::vector<int>{4, 2, 0}));
    for (int i = 0; i < options->Count(); ++i) {
        if (choices[i] != 0) {
            EXPECT_EQ(options->Apply(i, choices[i]), noErr);
        }
    }
    EXPECT_EQ(CQueueOptionSetter::QueueDefault(queue->Name(), "KWFinisher"), "Finisher6");
    EXPECT_EQ(CQueueOptionSetter::QueueDefault(queue->Name(), "KWDuplexUnit"), "True");
    EXPECT_EQ(CQueueOptionSetter::QueueDefault(queue->Name(), "KWLargeTray"), "None");
    EXPECT_EQ(scripts.Runs(), 2);
}

TEST(InstallableOptions, AServerThatCannotBeReachedGivesNothing) {
    CQueueOptionSetter setter;
    OpenedPPD ppd("TavrelZulAccessories.ppd");
    CInstallableOptions options(ppd.Get(), "Zul", setter);
    Velmorra nowhere("127.0.0.99", 0);
    EXPECT_TRUE(options.ReadServerChoices(nowhere).empty());
    EXPECT_EQ(options.MarkedChoice(0), 1);
}

} // namespace
