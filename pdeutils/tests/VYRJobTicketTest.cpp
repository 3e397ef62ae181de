// The job ticket and its job-data file: the fixed format the vendor's filter reads, the
// exclusive creation that never writes through a planted file or link, the mode, and a failed
// save that leaves the print settings ticket as it was.
#include "TestSupport.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <regex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "pdeutils/JobDataFile.h"
#include "pdeutils/PDEIdentity.h"
#include "pdeutils/RandomFileName.h"
#include "pdeutils/VYRJobTicket.h"
#include "ppd/PPDXControl.h"

extern char** environ;

namespace {

using namespace testsupport;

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
std::vector<UInt16> gNumbers;
size_t gDrawn = 0;
UInt16 NextNumber() {
    UInt16 n = gDrawn < gNumbers.size() ? gNumbers[gDrawn] : (UInt16)(50000 + gDrawn);
    ++gDrawn;
    return n;
}

std::string NameFor(UInt16 n) {
    return std::string(kJobDataFilePrefix) + std::to_string(n);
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
    void UseNumbers(std::vector<UInt16> numbers) {
        for (UInt16 n : numbers) {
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
    EXPECT_LE(std::stoul(m[1]), 65535u);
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
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, (size_t)n);
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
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

class JobDataMode : public JobTicketTest, public ::testing::WithParamInterface<mode_t> {};

TEST_P(JobDataMode, Is0644WhateverTheUmask) {
    mode_t old = umask(GetParam());
    ASSERT_TRUE(mJob->Add(70, "x", 1));
    bool saved = mJob->Save(GetBundleID());
    umask(old);
    ASSERT_TRUE(saved);
    struct stat st;
    ASSERT_EQ(stat(StoredPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

INSTANTIATE_TEST_SUITE_P(Umasks, JobDataMode, ::testing::Values(0000, 0022, 0077, 0777));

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
