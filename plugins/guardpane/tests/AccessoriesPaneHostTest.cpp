// The Accessories pane through the host, on a queue of its own of the private scheduler: the
// installable-option popups and synchronisation with the simulated print server. The tests' build
// of the bundle runs a counting script in front of the real lpadmin (VYR_GUARDPANE_LPADMIN); the
// shipped bundle has no such hook, which the last test checks.
#include "CQueueOptionSetter.h"
#include "QueueTestSupport.h"
#include "pdeutils/VYRTolvanePrinterPList.h"
#include "pdeutils/tests/UnsavableAddressList.h"
#include "tools/pdehost/PrintDialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace guardpane_test;

class AccessoriesPaneHostTest : public testing::Test {
protected:
    void SetUp() override {
        GUARDPANE_NEED_CUPSD();
        setenv("VYR_GUARDPANE_LPADMIN", scripts.Path("lpadmin").c_str(), 1);
    }
    void TearDown() override { unsetenv("VYR_GUARDPANE_LPADMIN"); }

    // Runs the dialog on `queue` with the Accessories tab selected and `steps`, then calls
    // `look` with the dialog's window before the dialog ends.
    pdehost::DialogResult Run(const char* queue, std::vector<std::string> steps,
                              const std::function<void(WindowRef)>& look) {
        std::vector<std::string> args = {"--printer", queue,
                                         "--home",    home.Path(),
                                         "--ppd",     DataPath("TavrelZulAccessories.ppd"),
                                         "--set",     "tvrh:128=7"};
        args.insert(args.end(), steps.begin(), steps.end());
        args.push_back(VYR_GUARDPANE_RECORDING_BUNDLE);
        pdehost::HostOptions options;
        std::string error;
        EXPECT_TRUE(pdehost::ParseArguments(args, options, error)) << error;
        pdehost::PrintDialog dialog(options);
        EXPECT_TRUE(dialog.Setup(error)) << error;
        EXPECT_TRUE(dialog.Load(VYR_GUARDPANE_RECORDING_BUNDLE, error)) << error;
        dialog.Start();
        EXPECT_TRUE(dialog.ApplyActions(error)) << error;
        look(dialog.Window());
        dialog.Finish();
        EXPECT_TRUE(dialog.Collect(error)) << error;
        pdehost::RemoveJobDataFiles(dialog.Result());
        return dialog.Result();
    }

    static ControlRef Accessory(WindowRef window, SInt32 number) {
        const ControlID id{0x61636373, number}; // 'accs'
        ControlRef control = nullptr;
        GetControlByID(window, &id, &control);
        return control;
    }

    TempHome home;
    Scripts scripts{home};
};

TEST_F(AccessoriesPaneHostTest, TwoOptionsHideTheThirdPopupAndAChoiceIsAppliedOnce) {
    TestQueue queue(scripts.realLPAdmin, "AccsTwo", "TavrelZulTwoAccessories.ppd");
    Run(queue.Name(), {"--set", "accs:100=3"}, [](WindowRef w) {
        ASSERT_NE(Accessory(w, 100), nullptr);
        EXPECT_TRUE(IsControlVisible(Accessory(w, 100)));
        EXPECT_TRUE(IsControlVisible(Accessory(w, 101)));
        EXPECT_FALSE(IsControlVisible(Accessory(w, 102)));
    });
    EXPECT_EQ(CQueueOptionSetter::QueueDefault(queue.Name(), "KWFinisher"), "Finisher2");
    EXPECT_EQ(scripts.Runs(), 1);
    EXPECT_EQ(scripts.Arguments(), "-p\nAccsTwo\n-o\nKWFinisher=Finisher2\n");
    // The next dialog shows the queue's choice; choosing it again runs nothing.
    Run(queue.Name(), {"--set", "accs:100=3"},
        [](WindowRef w) { EXPECT_EQ(GetControl32BitValue(Accessory(w, 100)), 3); });
    EXPECT_EQ(scripts.Runs(), 1);
}

TEST_F(AccessoriesPaneHostTest, SynchronisationReadsTheServersOptionsAndLocksThePopups) {
    TestQueue queue(scripts.realLPAdmin, "AccsSync");
    {
        VYRTolvanePrinterPList addresses; // the printer's stored server address
        ASSERT_TRUE(addresses.Add(CFSTR("AccsSync"), CFSTR("127.0.0.21"), true));
        ASSERT_TRUE(addresses.Save());
    }
    Run(queue.Name(), {"--set", "accs:6=1"}, [](WindowRef w) {
        EXPECT_EQ(GetControl32BitValue(Accessory(w, 6)), 1);
        EXPECT_EQ(GetControl32BitValue(Accessory(w, 100)), 4); // Finisher6
        EXPECT_EQ(GetControl32BitValue(Accessory(w, 101)), 2); // True
        EXPECT_FALSE(IsControlEnabled(Accessory(w, 100)));
    });
    EXPECT_EQ(CQueueOptionSetter::QueueDefault(queue.Name(), "KWFinisher"), "Finisher6");
    EXPECT_EQ(CQueueOptionSetter::QueueDefault(queue.Name(), "KWDuplexUnit"), "True");
    EXPECT_EQ(scripts.Runs(), 2);
}

TEST_F(AccessoriesPaneHostTest, TheSynchronisationBoxFollowsTheAddressField) {
    TestQueue queue(scripts.realLPAdmin, "AccsAddress");
    // No stored address: the box starts disabled; an address put into the field enables it.
    Run(queue.Name(), {}, [](WindowRef w) { EXPECT_FALSE(IsControlEnabled(Accessory(w, 6))); });
    Run(queue.Name(), {"--set", "accs:4=127.0.0.21"},
        [](WindowRef w) { EXPECT_TRUE(IsControlEnabled(Accessory(w, 6))); });
    {
        VYRTolvanePrinterPList addresses;
        ASSERT_TRUE(addresses.Add(CFSTR("AccsAddress"), CFSTR("127.0.0.21"), true));
        ASSERT_TRUE(addresses.Save());
    }
    // Synchronising, then clearing the address: synchronisation goes off, the box is disabled
    // and the popups are the user's again.
    Run(queue.Name(), {"--set", "accs:6=1", "--set", "accs:4="}, [](WindowRef w) {
        EXPECT_EQ(GetControl32BitValue(Accessory(w, 6)), 0);
        EXPECT_FALSE(IsControlEnabled(Accessory(w, 6)));
        EXPECT_TRUE(IsControlEnabled(Accessory(w, 100)));
    });
}

// A queue that does not take the choice: the user is told, and the popup shows the queue's
// choice again.
TEST_F(AccessoriesPaneHostTest, AChoiceTheQueueDoesNotTakeIsReported) {
    TestQueue queue(scripts.realLPAdmin, "AccsRefused");
    writeScript(scripts.Path("failing"), "exit 1");
    setenv("VYR_GUARDPANE_LPADMIN", scripts.Path("failing").c_str(), 1);
    pdehost::DialogResult result = Run(queue.Name(), {"--set", "accs:100=3"}, [](WindowRef w) {
        EXPECT_EQ(GetControl32BitValue(Accessory(w, 100)), 1);
    });
    EXPECT_EQ(result.alerts,
              std::vector<std::string>{"The print queue did not take the accessory "
                                       "setting. The menu shows what the queue has."});
    EXPECT_EQ(CQueueOptionSetter::QueueDefault(queue.Name(), "KWFinisher"), "None");
}

// The program the shipped bundle runs as lpadmin cannot be chosen from outside: its library does
// not even hold the variable's name, which the tests' build (that the tests above record with)
// does.
TEST(GuardpaneBundles, OnlyTheTestsBuildLetsTheEnvironmentChooseLPAdmin) {
    const struct {
        const char* bundle;
        bool hook;
    } cases[] = {{VYR_GUARDPANE_TEST_BUNDLE, false}, {VYR_GUARDPANE_RECORDING_BUNDLE, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bundle);
        std::ifstream in(std::string(c.bundle) + "/Contents/MacOS/Guardpane.so", std::ios::binary);
        ASSERT_TRUE(in);
        const std::string library((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
        EXPECT_EQ(library.find("VYR_GUARDPANE_LPADMIN") != std::string::npos, c.hook);
    }
}

// Synchronising stores the typed address in the per-user list; a list that cannot be saved is
// told to the user.
TEST_F(AccessoriesPaneHostTest, AnAddressThatCannotBeStoredIsToldToTheUser) {
    TestQueue queue(scripts.realLPAdmin, "AccsUnsaved");
    address_list_test::MakeUnsavableList(home.Path());
    const pdehost::DialogResult result =
        Run(queue.Name(), {"--set", "accs:4=127.0.0.21", "--set", "accs:6=1"}, [](WindowRef) {});
    EXPECT_EQ(
        std::count(result.alerts.begin(), result.alerts.end(),
                   std::string(address_list_test::kAddressNotStored)
                       .substr(0, std::string(address_list_test::kAddressNotStored).size() - 1)),
        1);
    _ClearAlertRecords();
}

} // namespace
