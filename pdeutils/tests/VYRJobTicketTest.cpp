// The job ticket and its job-data file: the fixed format the vendor's filter reads, the
// exclusive creation that never writes through a planted file or link, the mode, and a failed
// save that leaves the print settings ticket as it was.
#include "TestSupport.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "AccessListText.h"
#include "PrivateRamfs.h"
#include "pdeutils/JobDataFile.h"
#include "pdeutils/JobDataFileHistory.h"
#include "pdeutils/PDEIdentity.h"
#include "pdeutils/RandomFileName.h"
#include "pdeutils/SpoolerAccess.h"
#include "pdeutils/VYRJobTicket.h"
#include "platform/cf/CFRef.h"
#include "platform/hitoolbox/Gestalt.h"
#include "ppd/PPDXControl.h"

extern char** environ;

namespace {

using namespace testsupport;
using ramfs_test::PrintFileModes;
using ramfs_test::RamfsRun;
using ramfs_test::RunWithRamfsAt;

// A control whose PostScript is exactly the bytes it was given.
class RawControl : public PPDXControl {
public:
    RawControl(const std::string& bytes)
        : PPDXControl("Raw", nullptr, mNoFlags, Copy(bytes), (SInt32)bytes.size(), true) {}
    void ResetToDefaultValue() override {}
    OSErr Restore(Settings&, const SInt32&) override { return noErr; }
    CFStringRef GetCurrentControlValueString() override { return nullptr; }
    void SetCurrentControlWithCFString(CFStringRef) override {}

private:
    static unsigned char* Copy(const std::string& bytes) {
        auto* p = new unsigned char[bytes.size()];
        std::memcpy(p, bytes.data(), bytes.size());
        return p;
    }
    static PointerList mNoFlags;
};
PointerList RawControl::mNoFlags;

// Numbers handed out by the test's own source, and how many were asked for.
std::vector<UInt32> gNumbers;
size_t gDrawn = 0;
UInt32 NextNumber() {
    UInt32 n = gDrawn < gNumbers.size() ? gNumbers[gDrawn] : (UInt32)(50000 + gDrawn);
    ++gDrawn;
    return n;
}

// The names of the old 16-bit source: the first 64 numbers it draws.
UInt32 Next16BitNumber() {
    return (UInt32)(gDrawn++ % 65536);
}

std::string NameFor(UInt32 n) {
    return std::string(kJobDataFilePrefix) + std::to_string(n);
}

// What a child process writes to the pipe `fd` until it ends (the pipe is closed), and its
// status.
std::string OutputUntilExit(int fd, pid_t child, int& status) {
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, (size_t)n);
    }
    close(fd);
    waitpid(child, &status, 0);
    return text;
}

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

class JobTicketTest : public ::testing::Test {
protected:
    void SetUp() override {
        mSession = SessionFor(Fixture("ppd/vyrtest.ppd"));
        ASSERT_NE(mSession, nullptr);
        mSettings = new PrintSettingsTicket(mSession);
        ASSERT_TRUE(mSettings->Valid());
        mKey = CreatePostscriptDataFileKey();
        mJob = new VYRJobTicket(mSettings, mKey);
        ASSERT_TRUE(mJob->Valid());
    }
    void TearDown() override {
        SetRandomFileNumberSource(nullptr);
        SetJobDataWriteHook(nullptr);
        std::string path = StoredPath();
        if (path.rfind(kJobDataFilePrefix, 0) == 0) {
            unlink(path.c_str());
        }
        for (const std::string& p : mCleanup) {
            unlink(p.c_str());
        }
        delete mJob;
        delete mSettings;
        CFRelease(mKey);
        PMRelease(mSession);
    }

    // Uses the given numbers for the next file names (fresh ones, skipping the test when a file
    // of that name is already there).
    void UseNumbers(std::vector<UInt32> numbers) {
        for (UInt32 n : numbers) {
            if (Exists(NameFor(n))) {
                GTEST_SKIP() << NameFor(n) << " exists already";
            }
        }
        gNumbers = std::move(numbers);
        gDrawn = 0;
        SetRandomFileNumberSource(NextNumber);
    }

    std::string StoredPath() {
        CFStringRef path = nullptr;
        mSettings->Get(mKey, path);
        return path ? Text(path) : std::string();
    }

    CFArrayRef ReadRecords(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        CFDataRef data = CFDataCreate(nullptr, (const UInt8*)bytes.data(), (CFIndex)bytes.size());
        CFPropertyListRef plist = CFPropertyListCreateWithData(nullptr, data, 0, nullptr, nullptr);
        CFRelease(data);
        if (plist == nullptr || CFGetTypeID(plist) != CFArrayGetTypeID()) {
            return nullptr;
        }
        return (CFArrayRef)plist;
    }

    PMPrintSession mSession = nullptr;
    PrintSettingsTicket* mSettings = nullptr;
    VYRJobTicket* mJob = nullptr;
    CFStringRef mKey = nullptr;
    std::vector<std::string> mCleanup;
};

TEST_F(JobTicketTest, ThreeRecordsGiveSixEntriesInOrder) {
    ASSERT_TRUE(mJob->Add(-9, "KWColorMode", 11));
    ASSERT_TRUE(mJob->Add(-9, "KWImageSmooth", 13));
    ASSERT_TRUE(mJob->Add(70, "%%BeginFeature: *KWColorMode CMYK\n", 34));
    ASSERT_TRUE(mJob->Save(GetBundleID()));
    EXPECT_FALSE(mJob->Dirty());

    std::string path = StoredPath();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(path, m, std::regex("/tmp/Vanta\\.temp(0|[1-9][0-9]*)"))) << path;
    EXPECT_LE(std::stoull(m[1]), 4294967295ull);
    CFStringRef client = nullptr;
    Boolean locked = true;
    PMTicketGetItemInfo(mSettings->GetTicket(), mKey, &client, &locked);
    EXPECT_TRUE(CFEqual(client, GetBundleID()));
    EXPECT_FALSE(locked);

    CFArrayRef records = ReadRecords(path);
    ASSERT_NE(records, nullptr);
    ASSERT_EQ(CFArrayGetCount(records), 6);
    const SInt32 sites[] = {-9, -9, 70};
    const char* bytes[] = {"KWColorMode", "KWImageSmooth", "%%BeginFeature: *KWColorMode CMYK\n"};
    for (int k = 0; k < 3; ++k) {
        auto site = (CFNumberRef)CFArrayGetValueAtIndex(records, 2 * k);
        auto data = (CFDataRef)CFArrayGetValueAtIndex(records, 2 * k + 1);
        ASSERT_EQ(CFGetTypeID(site), CFNumberGetTypeID());
        EXPECT_FALSE(CFNumberIsFloatType(site));
        SInt32 value = 0;
        CFNumberGetValue(site, kCFNumberSInt32Type, &value);
        EXPECT_EQ(value, sites[k]);
        ASSERT_EQ(CFGetTypeID(data), CFDataGetTypeID());
        EXPECT_EQ(std::string((const char*)CFDataGetBytePtr(data), CFDataGetLength(data)),
                  bytes[k]);
    }
    CFRelease(records);
}

// An independent reader (Python's plistlib) sees the same array.
TEST_F(JobTicketTest, IndependentReaderParsesTheFile) {
    ASSERT_TRUE(mJob->Add(-9, "A", 1));
    ASSERT_TRUE(mJob->Add(-9, "BB", 2));
    ASSERT_TRUE(mJob->Add(70, "C\nC", 3));
    ASSERT_TRUE(mJob->Save(GetBundleID()));
    std::string path = StoredPath();

    const char* script = "import plistlib, sys\n"
                         "a = plistlib.load(open(sys.argv[1], 'rb'))\n"
                         "print(repr(a))\n";
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {(char*)"python3", (char*)"-c", (char*)script, (char*)path.c_str(), nullptr};
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, "python3", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        GTEST_SKIP() << "python3 is not available";
    }
    int status = 0;
    const std::string text = OutputUntilExit(out[0], pid, status);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
        GTEST_SKIP() << "python3 is not available";
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    EXPECT_EQ(text, "[-9, b'A', -9, b'BB', 70, b'C\\nC']\n");
}

// Nothing added, or only an empty record: no file, no name drawn, the key left as it was.
TEST_F(JobTicketTest, NothingToHandOverWritesNothing) {
    UseNumbers({});
    ASSERT_EQ(mSettings->Set(GetBundleID(), mKey, CFSTR("/tmp/earlier"), false), noErr);
    EXPECT_TRUE(mJob->Save(GetBundleID()));
    EXPECT_TRUE(mJob->Add(81, "ignored", 0));
    EXPECT_EQ(mJob->RecordCount(), 0u);
    EXPECT_TRUE(mJob->Save(GetBundleID()));
    EXPECT_EQ(gDrawn, 0u);
    EXPECT_EQ(StoredPath(), "/tmp/earlier");
}

class ControlPostScript : public JobTicketTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(ControlPostScript, IsStoredWhole) {
    std::string bytes(GetParam(), 'x');
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = (char)('a' + i % 26);
    }
    RawControl control(bytes);
    ASSERT_TRUE(mJob->Add(81, &control));
    ASSERT_EQ(mJob->RecordCount(), 1u);
    auto data = (CFDataRef)CFArrayGetValueAtIndex(mJob->Records(), 1);
    EXPECT_EQ(std::string((const char*)CFDataGetBytePtr(data), CFDataGetLength(data)), bytes);
    EXPECT_FALSE(mJob->Add(81, (PPDXControl*)nullptr));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ControlPostScript, ::testing::Values(1, 1023, 1024, 1025, 70000));

TEST_F(JobTicketTest, PlantedLinkOrFileIsNeverWrittenThrough) {
    UseNumbers({61201, 61202, 61203});
    TempDir dir;
    std::string target = dir.Path() + "/victim";
    std::ofstream(target) << "original";
    ASSERT_EQ(symlink(target.c_str(), NameFor(61201).c_str()), 0);
    mCleanup.push_back(NameFor(61201));
    std::ofstream(NameFor(61202)) << "someone else's";
    mCleanup.push_back(NameFor(61202));

    ASSERT_TRUE(mJob->Add(70, "payload", 7));
    ASSERT_TRUE(mJob->Save(GetBundleID()));
    EXPECT_EQ(StoredPath(), NameFor(61203));
    std::ifstream victim(target);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(victim)), {}), "original");
    std::ifstream other(NameFor(61202));
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(other)), {}), "someone else's");
    struct stat st;
    ASSERT_EQ(lstat(NameFor(61201).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// The records hold passwords: owner read-write, the spooler's user (from the installation's
// cups-files.conf, "lp" when it names none) read, nobody else anything, whatever the umask.
class JobDataAccess : public JobTicketTest, public ::testing::WithParamInterface<mode_t> {};

TEST_P(JobDataAccess, OwnerAndSpoolerUserOnlyWhateverTheUmask) {
    struct Case {
        const char* conf; // null: no cups-files.conf
        const char* user;
    };
    const Case cases[] = {
        {nullptr, "lp"},
        {"# User root\nGroup lp\n", "lp"},
        {"LogLevel warn\nuser daemon\n", "daemon"},
        {"User 1\n", "daemon"}, // an id
    };
    TempDir root;
    setenv("CUPS_SERVERROOT", root.Path().c_str(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conf ? c.conf : "(none)");
        unlink((root.Path() + "/cups-files.conf").c_str());
        if (c.conf != nullptr) {
            std::ofstream(root.Path() + "/cups-files.conf") << c.conf;
        }
        VYRJobTicket job(mSettings, mKey);
        mode_t old = umask(GetParam());
        ASSERT_TRUE(job.Add(70, "x", 1));
        bool saved = job.Save(GetBundleID());
        umask(old);
        ASSERT_TRUE(saved);
        const std::string path = StoredPath();
        mCleanup.push_back(path);
        EXPECT_EQ(AccessListText(path), "user::rw-\nuser:" + std::string(c.user) +
                                            ":r--\ngroup::---\nmask::r--\nother::---\n");
    }
    unsetenv("CUPS_SERVERROOT");
}

INSTANTIATE_TEST_SUITE_P(Umasks, JobDataAccess, ::testing::Values(0000, 0022, 0077, 0777));

// The access list is in place before the first byte of the records reaches the file: nobody can
// open the file in between and read what follows.
std::string gJobDataDir;
std::vector<std::string> gListsAtWrite;

bool RecordAccessList(size_t, int*) {
    for (const auto& entry : std::filesystem::directory_iterator(gJobDataDir)) {
        gListsAtWrite.push_back(AccessListText(entry.path()));
    }
    return true;
}

TEST(JobDataAccessOrder, TheAccessListIsSetBeforeAnyRecordIsWritten) {
    TempDir root; // no cups-files.conf: the spooler's user is "lp"
    setenv("CUPS_SERVERROOT", root.Path().c_str(), 1);
    TempDir dir;
    gJobDataDir = dir.Path();
    gListsAtWrite.clear();
    SetJobDataWriteHook(RecordAccessList);
    CFRef<CFDataRef> data(CFDataCreate(nullptr, (const UInt8*)"records", 7));
    CFStringRef path = nullptr;
    const OSStatus status = WriteJobDataFile((dir.Path() + "/Vanta.temp").c_str(), data.get(),
                                             JobDataContent::kCarriesPassword, &path);
    SetJobDataWriteHook(nullptr);
    unsetenv("CUPS_SERVERROOT");
    ASSERT_EQ(status, noErr);
    CFRelease(path);
    EXPECT_EQ(gListsAtWrite, std::vector<std::string>{"user::rw-\nuser:lp:r--\ngroup::---\n"
                                                      "mask::r--\nother::---\n"});
}

// The installation names a spooler's user that does not exist: a file without password falls
// back to mode 0644 and says why; one that carries a password is not written.
TEST(JobDataAccessFallback, WithoutTheSpoolerUserOnlyAFileWithoutPasswordIsWritten) {
    TempDir root;
    std::ofstream(root.Path() + "/cups-files.conf") << "User vyr-no-such-spooler\n";
    setenv("CUPS_SERVERROOT", root.Path().c_str(), 1);
    TempDir dir;
    const std::string prefix = dir.Path() + "/Vanta.temp";
    CFRef<CFDataRef> data(CFDataCreate(nullptr, (const UInt8*)"x", 1));
    struct Case {
        JobDataContent content;
        OSStatus status;
        bool written;
    } const cases[] = {
        {JobDataContent::kPlain, noErr, true},
        {JobDataContent::kCarriesPassword, kJobDataNotPrivateErr, false},
    };
    for (const Case& c : cases) {
        CFStringRef path = nullptr;
        const char* why = nullptr;
        EXPECT_EQ(WriteJobDataFile(prefix.c_str(), data.get(), c.content, &path, &why), c.status);
        EXPECT_STREQ(why, "the print spooler's user does not exist");
        ASSERT_EQ(path != nullptr, c.written);
        if (path != nullptr) {
            struct stat st;
            ASSERT_EQ(stat(Text(path).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0644u);
            CFRelease(path);
        }
    }
    unsetenv("CUPS_SERVERROOT");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

// A user look-up that behaves as getpwnam_r over one entry of a given size.
size_t gEntryBytes = 0;
int gLookupError = 0; // the name service's failure, or 0
std::vector<size_t> gBuffersOffered;

int SizedLookup(const char*, struct passwd* entry, char*, size_t size, struct passwd** result) {
    gBuffersOffered.push_back(size);
    *result = nullptr;
    if (gLookupError != 0) {
        return gLookupError;
    }
    if (gEntryBytes == 0) {
        return 0; // no such user
    }
    if (size < gEntryBytes) {
        return ERANGE;
    }
    entry->pw_uid = 4242;
    *result = entry;
    return 0;
}

// A large entry is looked up again with a larger buffer; "no such user" and a failure of the name
// service are told apart, and only the first is ESRCH's old "does not exist".
TEST(SpoolerUserLookup, LargeEntriesAreFoundAndFailuresAreNotNoSuchUser) {
    struct Case {
        const char* name;
        size_t entryBytes;
        int error;
        SpoolerLookup lookup;
        int reported;
        size_t lookups;
    } const cases[] = {
        {"small entry", 100, 0, SpoolerLookup::kFound, 0, 1},
        {"entry past 4096 bytes", 5000, 0, SpoolerLookup::kFound, 0, 2},
        {"entry past 64 KiB", 70000, 0, SpoolerLookup::kFound, 0, 6},
        {"entry past every buffer", 4u << 20, 0, SpoolerLookup::kFailed, ERANGE, 9},
        {"no such user", 0, 0, SpoolerLookup::kNotFound, 0, 1},
        {"not found as ENOENT", 0, ENOENT, SpoolerLookup::kNotFound, 0, 1},
        {"name service down", 100, EIO, SpoolerLookup::kFailed, EIO, 1},
        {"name service busy", 100, EAGAIN, SpoolerLookup::kFailed, EAGAIN, 1},
        {"out of descriptors", 100, EMFILE, SpoolerLookup::kFailed, EMFILE, 1},
    };
    TempDir root;
    std::ofstream(root.Path() + "/cups-files.conf") << "User spooler\n";
    setenv("CUPS_SERVERROOT", root.Path().c_str(), 1);
    SetPasswordLookup(SizedLookup);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gEntryBytes = c.entryBytes;
        gLookupError = c.error;
        gBuffersOffered.clear();
        uid_t uid = 0;
        int error = -1;
        EXPECT_EQ(SpoolerUserID(uid, error), c.lookup);
        EXPECT_EQ(error, c.reported);
        EXPECT_EQ(gBuffersOffered.size(), c.lookups);
        EXPECT_GE(gBuffersOffered.front(), 4096u);
        if (c.lookup == SpoolerLookup::kFound) {
            EXPECT_EQ(uid, 4242u);
        }
    }
    SetPasswordLookup(nullptr);
    unsetenv("CUPS_SERVERROOT");
}

// The same through the system's own look-up: a passwd file (bound over /etc/passwd in a private
// mount name space) whose spooler entry is larger than 4096 bytes.
TEST(SpoolerUserLookup, ARealEntryLargerThanTheFirstBufferIsFound) {
    TempDir dir;
    const RamfsRun run = RunWithRamfsAt(dir.Path(), [&dir] {
        const std::string passwd = dir.Path() + "/passwd";
        {
            std::ofstream out(passwd);
            out << "root:x:0:0:root:/root:/bin/sh\nvyrspool:x:4321:4321:" << std::string(6000, 'g')
                << ":/nonexistent:/usr/sbin/nologin\n";
            std::ofstream(dir.Path() + "/cups-files.conf") << "User vyrspool\n";
        }
        if (mount(passwd.c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0) {
            return 77;
        }
        setenv("CUPS_SERVERROOT", dir.Path().c_str(), 1);
        uid_t uid = 0;
        int error = 0;
        const SpoolerLookup lookup = SpoolerUserID(uid, error);
        std::printf("%s %u %d\n", lookup == SpoolerLookup::kFound ? "found" : "not found",
                    unsigned(uid), error);
        return 0;
    });
    if (run.skipped) {
        GTEST_SKIP() << "no private mount name space here";
    }
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "found 4321 0\n");
}

// A passing failure of the name service keeps a file that carries a password from being written
// and is named as such: it is not taken for a missing user.
TEST(SpoolerUserLookup, ANameServiceFailureIsSaidAsSuch) {
    TempDir root;
    std::ofstream(root.Path() + "/cups-files.conf") << "User spooler\n";
    setenv("CUPS_SERVERROOT", root.Path().c_str(), 1);
    SetPasswordLookup(SizedLookup);
    gLookupError = EAGAIN;
    TempDir dir;
    CFRef<CFDataRef> data(CFDataCreate(nullptr, (const UInt8*)"x", 1));
    CFStringRef path = nullptr;
    const char* why = nullptr;
    EXPECT_EQ(WriteJobDataFile((dir.Path() + "/Vanta.temp").c_str(), data.get(),
                               JobDataContent::kCarriesPassword, &path, &why),
              kJobDataNotPrivateErr);
    EXPECT_STREQ(why, "the print spooler's user could not be looked up");
    EXPECT_EQ(path, nullptr);
    gLookupError = 0;
    SetPasswordLookup(nullptr);
    unsetenv("CUPS_SERVERROOT");
}

TEST(SpoolerUser, IsTheLastUserDirectiveOrLp) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "lp"},
        {"#User root\n  # User x\n", "lp"},
        {"User cupsys\n", "cupsys"},
        {"  USER\tprint  \r\n", "print"},
        {"User a\nUser b\n", "b"},
        {"User\n", "lp"},
        {"UserGroup x\nSystemGroup lpadmin\n", "lp"},
    };
    for (const auto& [conf, user] : cases) {
        EXPECT_EQ(SpoolerUserName(conf), user) << conf;
    }
}

// Every name the old 16-bit numbers could give is taken, by files and by links: the 32-bit
// numbers still find a free one.
TEST(JobDataFileNames, AFullSixteenBitNameSpaceLeavesRoom) {
    TempDir dir;
    const std::string prefix = dir.Path() + "/Vanta.temp";
    const std::string target = dir.Path() + "/target";
    for (UInt32 n = 0; n < 65536; ++n) {
        const std::string name = prefix + std::to_string(n);
        ASSERT_EQ(n % 2 ? symlink(target.c_str(), name.c_str()) : close(creat(name.c_str(), 0600)),
                  0);
    }
    CFDataRef data = CFDataCreate(nullptr, (const UInt8*)"x", 1);
    CFStringRef path = nullptr;
    ASSERT_EQ(WriteJobDataFile(prefix.c_str(), data, JobDataContent::kPlain, &path), noErr);
    EXPECT_GT(std::stoull(Text(path).substr(prefix.size())), 65535ull);
    EXPECT_FALSE(Exists(target)); // no link was followed
    CFRelease(path);

    gDrawn = 0;
    SetRandomFileNumberSource(Next16BitNumber); // as names were drawn before
    EXPECT_EQ(WriteJobDataFile(prefix.c_str(), data, JobDataContent::kPlain, &path), dupFNErr);
    SetRandomFileNumberSource(nullptr);
    CFRelease(data);
}

// A file system without access lists (ramfs, in a mount name space of a child process): a file
// without password is made readable by everyone so that the job still prints, the caller gets
// the reason and stderr says so once; a file that carries a password is not written at all.
TEST(JobDataFileNames, WithoutAccessListsOnlyAFileWithoutPasswordIsWrittenReadableByAll) {
    TempDir dir;
    const RamfsRun run = RunWithRamfsAt(dir.Path(), [&dir] {
        // The child starts as a process that has said nothing yet, whatever this one said.
        DeleteGestaltValue(kJobDataReadableWarnedSelector);
        const std::string prefix = dir.Path() + "/Vanta.temp";
        CFDataRef data = CFDataCreate(nullptr, (const UInt8*)"x", 1);
        for (int i = 0; i < 2; ++i) {
            CFStringRef path = nullptr;
            const char* why = nullptr;
            OSStatus status =
                WriteJobDataFile(prefix.c_str(), data, JobDataContent::kPlain, &path, &why);
            std::printf("plain %d %s\n", int(status), why ? why : "(none)");
        }
        CFStringRef path = nullptr;
        const char* why = nullptr;
        OSStatus status =
            WriteJobDataFile(prefix.c_str(), data, JobDataContent::kCarriesPassword, &path, &why);
        std::printf("password %d %s %s\n", int(status), why ? why : "(none)",
                    path ? "path" : "no path");
        PrintFileModes(dir.Path(), "Vanta.temp");
        return 0;
    });
    if (run.skipped) {
        GTEST_SKIP() << "no private mount name space here";
    }
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string none = "the file system takes no access lists";
    std::istringstream lines(run.output);
    std::vector<std::string> said;
    std::vector<std::string> modes;
    int warnings = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line == "Vanta: job-data files are readable by every local user: " + none) {
            ++warnings;
            continue;
        }
        (line.rfind("file ", 0) == 0 ? modes : said).push_back(line);
    }
    EXPECT_EQ(warnings, 1) << run.output; // once in the process, not at each file
    EXPECT_EQ(said, (std::vector<std::string>{"plain 0 " + none, "plain 0 " + none,
                                              "password " + std::to_string(kJobDataNotPrivateErr) +
                                                  " " + none + " no path"}));
    ASSERT_EQ(modes.size(), 2u) << run.output; // nothing left of the refused file
    for (const std::string& line : modes) {
        EXPECT_TRUE(line.ends_with(" mode 644")) << line;
    }
}

bool FailWithDiskFull(size_t, int* error) {
    *error = ENOSPC;
    return false;
}

TEST_F(JobTicketTest, FailedWriteLeavesTicketAndRecords) {
    UseNumbers({61301, 61302});
    ASSERT_EQ(mSettings->Set(GetBundleID(), mKey, CFSTR("/tmp/earlier"), false), noErr);
    ASSERT_TRUE(mJob->Add(70, "x", 1));
    SetJobDataWriteHook(FailWithDiskFull);
    EXPECT_FALSE(mJob->Save(GetBundleID()));
    EXPECT_EQ(mJob->Status(), dskFulErr);
    EXPECT_TRUE(mJob->Dirty());
    EXPECT_EQ(StoredPath(), "/tmp/earlier");
    EXPECT_FALSE(Exists(NameFor(61301))); // the file begun is removed

    SetJobDataWriteHook(nullptr);
    EXPECT_TRUE(mJob->Save(GetBundleID()));
    EXPECT_EQ(StoredPath(), NameFor(61302));
    EXPECT_FALSE(mJob->Dirty());
}

// Each Sync saves a new ticket object; the panel's history spans the dialog. The file of an
// earlier Sync goes when a later one replaces it; the file the dialog's settings named, and one
// another dialog (another history) wrote, stay.
TEST_F(JobTicketTest, ALaterSaveRemovesOnlyThePanelsOwnEarlierFile) {
    const std::string preset = NameFor(4000000001u);
    std::ofstream(preset) << "saved settings";
    mCleanup.push_back(preset);
    CFRef<CFStringRef> presetPath(Str(preset.c_str()));
    ASSERT_EQ(mSettings->Set(GetBundleID(), mKey, presetPath.get(), false), noErr);

    JobDataFileHistory dialog;
    std::vector<std::string> saved;
    for (int sync = 0; sync < 3; ++sync) {
        VYRJobTicket job(mSettings, mKey, &dialog);
        ASSERT_TRUE(job.Add(70, "x", 1));
        ASSERT_TRUE(job.Save(GetBundleID()));
        saved.push_back(StoredPath());
        mCleanup.push_back(saved.back());
    }
    EXPECT_TRUE(Exists(preset));
    EXPECT_FALSE(Exists(saved[0]));
    EXPECT_FALSE(Exists(saved[1]));
    EXPECT_TRUE(Exists(saved[2]));
    EXPECT_EQ(dialog.Files(), std::vector<std::string>{saved[2]});

    JobDataFileHistory another;
    VYRJobTicket job(mSettings, mKey, &another);
    ASSERT_TRUE(job.Add(70, "y", 1));
    ASSERT_TRUE(job.Save(GetBundleID()));
    mCleanup.push_back(StoredPath());
    EXPECT_TRUE(Exists(saved[2]));
}

TEST_F(JobTicketTest, SaveWithoutClientKeepsDirtyFlag) {
    ASSERT_TRUE(mJob->Add(70, "x", 1));
    EXPECT_FALSE(mJob->Save(nullptr));
    EXPECT_TRUE(mJob->Dirty());
    EXPECT_EQ(StoredPath(), "");
}

TEST_F(JobTicketTest, InvalidateRemovesTheKey) {
    ASSERT_TRUE(mJob->Add(70, "x", 1));
    ASSERT_TRUE(mJob->Save(GetBundleID()));
    ASSERT_NE(StoredPath(), "");
    unlink(StoredPath().c_str());
    EXPECT_TRUE(mJob->Invalidate(nullptr));
    EXPECT_EQ(StoredPath(), "");
}

TEST_F(JobTicketTest, StartsFromAWellFormedArrayInTheSession) {
    SInt32 site = 81;
    CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &site);
    CFDataRef data = CFDataCreate(nullptr, (const UInt8*)"abc", 3);
    const void* good[] = {number, data};
    CFArrayRef array = CFArrayCreate(nullptr, good, 2, &kCFTypeArrayCallBacks);
    PMSessionSetDataInSession(mSession, mKey, array);
    {
        VYRJobTicket job(mSettings, mKey);
        ASSERT_TRUE(job.Valid());
        EXPECT_EQ(job.RecordCount(), 1u);
    }
    const void* odd[] = {number};
    CFArrayRef broken = CFArrayCreate(nullptr, odd, 1, &kCFTypeArrayCallBacks);
    PMSessionSetDataInSession(mSession, mKey, broken);
    {
        VYRJobTicket job(mSettings, mKey);
        ASSERT_TRUE(job.Valid());
        EXPECT_EQ(job.RecordCount(), 0u);
    }
    for (CFTypeRef r : {(CFTypeRef)number, (CFTypeRef)data, (CFTypeRef)array, (CFTypeRef)broken}) {
        CFRelease(r);
    }
}

TEST(VYRJobTicketConstruction, NeedsATicketAndAKey) {
    PrintSettingsTicket none(nullptr);
    VYRJobTicket noTicket(&none, CFSTR("VYR.PSData.x"));
    EXPECT_FALSE(noTicket.Valid());
    EXPECT_FALSE(noTicket.Save(CFSTR("client")));
    VYRJobTicket nullTicket(nullptr, CFSTR("VYR.PSData.x"));
    EXPECT_FALSE(nullTicket.Valid());
    PMPrintSession session = SessionFor(Fixture("ppd/vyrtest.ppd"));
    PrintSettingsTicket settings(session);
    VYRJobTicket noKey(&settings, nullptr);
    EXPECT_FALSE(noKey.Valid());
    PMRelease(session);
}

} // namespace
