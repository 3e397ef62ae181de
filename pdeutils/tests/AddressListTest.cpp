// The per-user printer address list and the supported-printer list: lookups, replacing adds,
// saves that survive a crash, damaged files.
#include "TestSupport.h"

#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "pdeutils/PrinterListFile.h"
#include "pdeutils/VYRTolvanePrinterPList.h"
#include "platform/hitoolbox/HeadlessHost.h"

namespace {

using namespace testsupport;

std::string ListPath(const ScopedHome& home) {
    return home.Path() + kTolvanePrinterListPath;
}

void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

std::string PlistArray(const std::string& entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>" + entries +
           "</array></plist>\n";
}

// The folders made for the list are the user's alone, whatever the umask.
TEST(AddressList, FirstAddCreatesFolderAndFile) {
    ScopedHome home;
    VYRTolvanePrinterPList list;
    ASSERT_TRUE(list.Valid());
    EXPECT_EQ(list.Find(CFSTR("Office")), nullptr);
    ASSERT_TRUE(list.Add(CFSTR("Office"), CFSTR("10.0.0.5"), true));
    EXPECT_FALSE(list.Add(CFSTR("Office"), CFSTR("10.0.0.5\x01"), true)); // the file cannot hold it
    mode_t old = umask(0);
    ASSERT_TRUE(list.Save());
    umask(old);
    for (const char* folder : {"/Library", "/Library/Preferences"}) {
        struct stat st;
        ASSERT_EQ(stat((home.Path() + folder).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
    }

    VYRTolvanePrinterPList reread;
    EXPECT_EQ(CFArrayGetCount(reread.Working()), 3);
    EXPECT_EQ(Text(reread.Find(CFSTR("office"))), "10.0.0.5");
    EXPECT_TRUE(reread.getIPEnabled(CFSTR("OFFICE")));
}

TEST(AddressList, CaseInsensitiveFindAndReplacingAdd) {
    ScopedHome home;
    VYRTolvanePrinterPList list;
    list.Add(CFSTR("Office_Vanta"), CFSTR("srv1"), true);
    list.Add(CFSTR("Lab"), CFSTR("srv2"), false);
    ASSERT_TRUE(list.Add(CFSTR("OFFICE_vanta"), CFSTR("srv3"), false));
    ASSERT_EQ(CFArrayGetCount(list.Working()), 6); // replaced in place, not appended
    EXPECT_EQ(Text((CFStringRef)CFArrayGetValueAtIndex(list.Working(), 0)), "Office_Vanta");
    EXPECT_EQ(Text(list.Find(CFSTR("office_VANTA"))), "srv3");
    EXPECT_FALSE(list.getIPEnabled(CFSTR("Office_Vanta")));
    bool found = false;
    EXPECT_EQ(list.Exists(CFSTR("lab"), found), 3);
    EXPECT_TRUE(found);
    EXPECT_TRUE(list.setIPEnabled(CFSTR("LAB"), true));
    EXPECT_TRUE(list.getIPEnabled(CFSTR("Lab")));
    EXPECT_FALSE(list.setIPEnabled(CFSTR("Nowhere"), true));
    EXPECT_FALSE(list.getIPEnabled(CFSTR("Nowhere")));
}

struct DamagedCase {
    const char* name;
    std::string file;
    const char* address; // Find("P1")
    bool enabled;        // getIPEnabled("P1")
    CFIndex kept;        // entries kept in the working array
    bool keptAside;      // not read whole: the next save keeps the file under another name
};

class DamagedList : public ::testing::TestWithParam<DamagedCase> {};

// Read without harm; the next save stores the new printer and the ones read, and keeps a file
// it could not read whole under another name, with an alert that says where.
TEST_P(DamagedList, IsReadWithoutHarmAndKeptOnSave) {
    const DamagedCase& c = GetParam();
    ScopedHome home;
    WriteFile(ListPath(home), c.file);
    VYRTolvanePrinterPList list;
    ASSERT_TRUE(list.Valid());
    EXPECT_EQ(list.Find(CFSTR("P1")) ? Text(list.Find(CFSTR("P1"))) : std::string("(none)"),
              c.address);
    EXPECT_EQ(list.getIPEnabled(CFSTR("P1")), c.enabled);
    EXPECT_EQ(CFArrayGetCount(list.Working()), c.kept);
    // A later add still lands on a whole triple.
    ASSERT_TRUE(list.Add(CFSTR("P9"), CFSTR("x"), true));
    EXPECT_EQ(CFArrayGetCount(list.Working()) % 3, 0);

    _ClearAlertRecords();
    ASSERT_TRUE(list.Save());
    VYRTolvanePrinterPList after;
    EXPECT_EQ(Text(after.Find(CFSTR("P9"))), "x");
    EXPECT_EQ(CFArrayGetCount(after.Working()), c.kept + 3);
    const std::string kept = ListPath(home) + ".unreadable";
    EXPECT_EQ(list.KeptAs(), c.keptAside ? kept : "");
    ASSERT_EQ(_CountAlerts(), c.keptAside ? 1u : 0u);
    if (c.keptAside) {
        std::ifstream in(kept, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.file);
        CFStringRef explanation = nullptr;
        ASSERT_EQ(_CopyAlertRecord(0, nullptr, nullptr, &explanation, nullptr), noErr);
        EXPECT_EQ(Text(explanation), kept);
        CFRelease(explanation);
    }
}

// A second unreadable list is kept beside the first, never over it.
TEST(AddressList, KeptListsAreNeverReplaced) {
    ScopedHome home;
    for (const char* garbage : {"first", "second"}) {
        WriteFile(ListPath(home), garbage);
        VYRTolvanePrinterPList list;
        list.Add(CFSTR("P"), CFSTR("p"), true);
        ASSERT_TRUE(list.Save());
    }
    std::ifstream first(ListPath(home) + ".unreadable"), second(ListPath(home) + ".unreadable-2");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(first), {}), "first");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(second), {}), "second");
    _ClearAlertRecords();
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedList,
    ::testing::Values(
        DamagedCase{"StrayName",
                    PlistArray("<string>P1</string><string>a</string><true/><string>P2</string>"),
                    "a", true, 3, true},
        DamagedCase{"TwoStray", PlistArray("<string>P1</string><string>a</string>"), "(none)",
                    false, 0, true},
        DamagedCase{"WrongTypes",
                    PlistArray("<integer>1</integer><string>a</string><true/>"
                               "<string>P1</string><integer>7</integer><string>yes</string>"),
                    "(none)", false, 6, false},
        DamagedCase{"ControlCharacter",
                    PlistArray("<string>P1</string><string>a\x01b</string><true/>"
                               "<string>P2</string><string>b</string><false/>"),
                    "(none)", false, 3, true},
        DamagedCase{"NotAnArray", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>",
                    "(none)", false, 0, true},
        DamagedCase{"NotAPlist", "garbage", "(none)", false, 0, true}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

// A process that dies in the middle of writing leaves the old list whole.
TEST(AddressList, CrashDuringSaveLeavesOldOrNewList) {
    ScopedHome home;
    {
        VYRTolvanePrinterPList list;
        list.Add(CFSTR("Old"), CFSTR("old-server"), true);
        ASSERT_TRUE(list.Save());
    }
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PropertyListFile::SetWriteObserver([](size_t written, size_t) {
            if (written > 0) {
                _exit(3); // dies with part of the new list written
            }
        });
        VYRTolvanePrinterPList list;
        for (int i = 0; i < 300; ++i) { // several write blocks
            std::string name = "Printer" + std::to_string(i);
            CFStringRef s = Str(name.c_str());
            list.Add(s, CFSTR("new-server"), false);
            CFRelease(s);
        }
        list.Save();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 3);

    VYRTolvanePrinterPList after;
    ASSERT_NE(after.GetAsArray(), nullptr); // the file still parses
    EXPECT_EQ(Text(after.Find(CFSTR("Old"))), "old-server");
    EXPECT_EQ(CFArrayGetCount(after.Working()), 3);

    // The next save from this process replaces it whole.
    after.Add(CFSTR("New"), CFSTR("new-server"), true);
    ASSERT_TRUE(after.Save());
    VYRTolvanePrinterPList latest;
    EXPECT_EQ(CFArrayGetCount(latest.Working()), 6);
}

// Two dialogs in two processes read the list, then each adds its own printer and saves: the
// second save finds the first one's printer under the lock and keeps it.
TEST(AddressList, ConcurrentAddsFromTwoProcessesKeepBothEntries) {
    ScopedHome home;
    {
        VYRTolvanePrinterPList list;
        list.Add(CFSTR("Existing"), CFSTR("srv0"), false);
        ASSERT_TRUE(list.Save());
    }
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    const char* const printers[] = {"Office", "Lab"};
    std::vector<pid_t> children;
    for (const char* printer : printers) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            VYRTolvanePrinterPList list; // both read before either writes
            char byte = 1;
            bool ok = write(ready[1], &byte, 1) == 1 && read(go[0], &byte, 1) == 1;
            CFStringRef name = Str(printer);
            ok = ok && list.Add(name, CFSTR("10.0.0.9"), true) && list.Save();
            _exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    char bytes[2];
    ASSERT_EQ(read(ready[0], bytes, 1), 1);
    ASSERT_EQ(read(ready[0], bytes + 1, 1), 1);
    ASSERT_EQ(write(go[1], "gg", 2), 2);
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int fd : {ready[0], ready[1], go[0], go[1]}) {
        close(fd);
    }
    VYRTolvanePrinterPList after;
    EXPECT_EQ(CFArrayGetCount(after.Working()), 9);
    EXPECT_EQ(Text(after.Find(CFSTR("Existing"))), "srv0");
    EXPECT_EQ(Text(after.Find(CFSTR("Office"))), "10.0.0.9");
    EXPECT_EQ(Text(after.Find(CFSTR("Lab"))), "10.0.0.9");
}

// A dialog's change of the flag is replayed on the list as saved meanwhile by another one.
TEST(AddressList, SaveReplaysChangesOnTheNewerList) {
    ScopedHome home;
    {
        VYRTolvanePrinterPList list;
        list.Add(CFSTR("A"), CFSTR("a"), false);
        ASSERT_TRUE(list.Save());
    }
    VYRTolvanePrinterPList first;
    VYRTolvanePrinterPList second;
    ASSERT_TRUE(first.setIPEnabled(CFSTR("a"), true));
    second.Add(CFSTR("A"), CFSTR("a2"), false);
    second.Add(CFSTR("B"), CFSTR("b"), true);
    ASSERT_TRUE(second.Save());
    ASSERT_TRUE(first.Save());
    VYRTolvanePrinterPList after;
    EXPECT_EQ(CFArrayGetCount(after.Working()), 6);
    EXPECT_EQ(Text(after.Find(CFSTR("A"))), "a2");
    EXPECT_TRUE(after.getIPEnabled(CFSTR("A")));
    EXPECT_EQ(Text(after.Find(CFSTR("B"))), "b");
    EXPECT_EQ(Text(first.Find(CFSTR("B"))), "b"); // the saver sees the merged list
}

// The list can lead to a password: it is the user's alone, whatever the umask, also when an
// earlier list was readable by others.
TEST(AddressList, TheFileIsTheUsersAloneWhateverTheUmask) {
    for (mode_t mask : {0000, 0022, 0077}) {
        SCOPED_TRACE(mask);
        ScopedHome home;
        const mode_t old = umask(mask);
        for (mode_t before : {mode_t(0), mode_t(0644)}) { // a new file, then a rewritten one
            if (before != 0) {
                ASSERT_EQ(chmod(ListPath(home).c_str(), before), 0);
            }
            VYRTolvanePrinterPList list;
            list.Add(CFSTR("A"), CFSTR("a"), true);
            ASSERT_TRUE(list.Save());
            struct stat st;
            ASSERT_EQ(stat(ListPath(home).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0600u) << "before: " << before;
        }
        umask(old);
    }
}

// What a save that fails tells the user (the alert's explanation), and that there was one alert.
std::string TheOneAlert() {
    EXPECT_EQ(_CountAlerts(), 1u);
    CFStringRef message = nullptr;
    CFStringRef explanation = nullptr;
    if (_CountAlerts() != 1 ||
        _CopyAlertRecord(0, nullptr, &message, &explanation, nullptr) != noErr) {
        return "(no alert)";
    }
    const std::string text = Text(message) + " | " + Text(explanation);
    CFRelease(message);
    CFRelease(explanation);
    _ClearAlertRecords();
    return text;
}

// 99 kept copies and an unreadable list: the list cannot be kept aside once more, so nothing is
// written, the user is told why, and every file stays as it was; once a name is free again, the
// next save keeps the list there and stores the address.
TEST(AddressList, WithEveryKeptNameTakenTheUserIsToldAndNothingIsLost) {
    ScopedHome home;
    const std::string path = ListPath(home);
    WriteFile(path, "unreadable");
    std::vector<std::string> kept{path + ".unreadable"};
    for (int n = 2; n <= 99; ++n) {
        kept.push_back(path + ".unreadable-" + std::to_string(n));
    }
    for (const std::string& file : kept) {
        WriteFile(file, "kept " + file);
    }
    _ClearAlertRecords();
    VYRTolvanePrinterPList list;
    ASSERT_TRUE(list.Add(CFSTR("P"), CFSTR("10.0.0.7"), false));
    EXPECT_FALSE(list.Save());
    EXPECT_EQ(TheOneAlert(),
              "The printer address could not be stored. The list of printer addresses was left "
              "as it was. | the list could not be read whole and every name to keep it under is "
              "taken (up to \".unreadable-99\"): " +
                  path);
    const auto contents = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(contents(path), "unreadable");
    for (const std::string& file : kept) {
        EXPECT_EQ(contents(file), "kept " + file);
    }
    EXPECT_EQ(std::distance(
                  std::filesystem::directory_iterator(home.Path() + "/Library/Preferences"), {}),
              101); // the list, its lock file and the kept copies: no new file

    ASSERT_EQ(unlink(kept[49].c_str()), 0);
    EXPECT_TRUE(list.Save());
    EXPECT_EQ(list.KeptAs(), kept[49]);
    EXPECT_EQ(contents(kept[49]), "unreadable");
    VYRTolvanePrinterPList after;
    EXPECT_EQ(Text(after.Find(CFSTR("P"))), "10.0.0.7");
    _ClearAlertRecords();
}

// Store: an address the list cannot hold is refused aloud, like a failed save.
TEST(AddressList, AnAddressTheListCannotHoldIsRefusedAloud) {
    ScopedHome home;
    _ClearAlertRecords();
    VYRTolvanePrinterPList list;
    EXPECT_FALSE(list.Store(CFSTR("P"), CFSTR("10.0.0.7\x01"), true));
    EXPECT_EQ(TheOneAlert(), "The printer address could not be stored. The list of printer "
                             "addresses was left as it was. | the address cannot be kept in the "
                             "list");
    EXPECT_TRUE(list.Store(CFSTR("P"), CFSTR("10.0.0.7"), true));
    EXPECT_EQ(_CountAlerts(), 0u);
}

TEST(AddressList, WithoutHomeNothingIsWritten) {
    ScopedHome home;
    unsetenv("HOME");
    VYRTolvanePrinterPList list;
    EXPECT_TRUE(list.Valid()); // an empty working list
    EXPECT_TRUE(list.Add(CFSTR("A"), CFSTR("a"), true));
    _ClearAlertRecords();
    EXPECT_FALSE(list.Save());
    EXPECT_EQ(TheOneAlert(), "The printer address could not be stored. The list of printer "
                             "addresses was left as it was. | no home folder is set");
}

TEST(SupportedPrinters, ListNeedsPCFileNameArray) {
    TempDir dir;
    CFURLRef folder = FileURL(dir.Path(), true);
    {
        PrinterListFile missing(folder, kCFPropertyListImmutable);
        EXPECT_FALSE(missing.Valid());
    }
    WriteFile(dir.Path() + "/PrinterList.plist",
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Other</key>"
              "<array/></dict></plist>");
    {
        PrinterListFile noKey(folder, kCFPropertyListImmutable);
        EXPECT_FALSE(noKey.Valid());
    }
    WriteFile(dir.Path() + "/PrinterList.plist",
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>PCFILENAME</key>"
              "<string>VYRTEST.PPD</string></dict></plist>");
    {
        PrinterListFile notArray(folder, kCFPropertyListImmutable);
        EXPECT_FALSE(notArray.Valid());
    }
    CFRelease(folder);

    CFURLRef contents = FileURL(Fixture("TestPDE.plugin/Contents"), true);
    PrinterListFile list(contents, kCFPropertyListImmutable);
    ASSERT_TRUE(list.Valid());
    ASSERT_EQ(CFArrayGetCount(list.Get()), 2);
    EXPECT_EQ(Text((CFStringRef)CFArrayGetValueAtIndex(list.Get(), 0)), "VYRTEST.PPD");
    CFRelease(contents);
}

} // namespace
