// File Manager over POSIX: locations (FSSpec, FSRef), reads and positions, and the results
// callers act on (eofErr with the bytes read, fnfErr for an unknown directory id).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/hitoolbox/Carbon.h"

namespace {

constexpr OSType kCreator = 0x56595263; // 'VYRc'
constexpr OSType kType = 0x54455854;    // 'TEXT'

// Each test gets its own mkdtemp directory holding data.bin with the ten bytes 0123456789.
// TearDown removes it through the error_code overload, so a failed removal does not throw.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "hifiles-XXXXXX").string();
        // mkdtemp rewrites the trailing XXXXXX in place, which is why the string's own buffer is
        // passed.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mDir = pattern;
        Write("data.bin", "0123456789");
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(mDir, ec);
    }

    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = mDir + "/" + name;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // when the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // A length-prefixed copy of text (at most 255 bytes).
    static std::basic_string<unsigned char> Pascal(const std::string& text) {
        std::basic_string<unsigned char> p(1, static_cast<unsigned char>(text.size()));
        p.append(text.begin(), text.end());
        return p;
    }

    OSErr Spec(const std::string& name, FSSpec& spec) {
        // Volume 0 and directory 0 with a full path: the path alone locates the file.
        return FSMakeFSSpec(0, 0, Pascal(mDir + "/" + name).c_str(), &spec);
    }

    SInt16 Open(const std::string& name, SInt8 permission) {
        FSSpec spec;
        EXPECT_EQ(Spec(name, spec), noErr);
        SInt16 ref = 0;
        // EXPECT rather than ASSERT because the helper returns a value; on failure the caller gets
        // ref 0.
        EXPECT_EQ(FSpOpenDF(&spec, permission, &ref), noErr);
        return ref;
    }

    std::string mDir;
};

TEST_F(FilesTest, SpecSurvivesSeventyStoredBytesAndOpensTheFile) {
    FSSpec spec;
    ASSERT_EQ(Spec("data.bin", spec), noErr);
    // The spec is copied out to raw bytes and back. Opening through the copy shows that the bytes
    // alone locate the file.
    ASSERT_EQ(sizeof(FSSpec), 70u);
    unsigned char stored[70];
    std::memcpy(stored, &spec, sizeof stored);
    FSSpec restored;
    std::memcpy(&restored, stored, sizeof restored);

    SInt16 ref = 0;
    ASSERT_EQ(FSpOpenDF(&restored, fsRdPerm, &ref), noErr);
    char buffer[10];
    SInt32 count = sizeof buffer;
    EXPECT_EQ(FSRead(ref, &count, buffer), noErr);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    EXPECT_EQ(FSClose(ref), noErr);

    // The same directory named another way gets the same id.
    FSSpec again;
    // memcmp covers all 70 bytes, so the name bytes past its length must match as well.
    ASSERT_EQ(FSMakeFSSpec(0, spec.parID, Pascal("data.bin").c_str(), &again), noErr);
    EXPECT_EQ(std::memcmp(&again, &spec, sizeof spec), 0);
    // A missing folder on the way is a missing directory, not a missing file.
    ASSERT_EQ(FSMakeFSSpec(0, 0, Pascal(mDir + "/./sub/../data.bin").c_str(), &again), dirNFErr);
    std::filesystem::create_directory(mDir + "/sub");
    ASSERT_EQ(FSMakeFSSpec(0, 0, Pascal(mDir + "/./sub/../data.bin").c_str(), &again), noErr);
    EXPECT_EQ(SInt32{again.parID}, SInt32{spec.parID}); // copies: the fields are packed
}

// The child touches three other directories before target. Equal ids therefore show that an id
// comes from the directory itself, not from the order of first use.
TEST_F(FilesTest, DirectoryIdIsTheSameInAnotherProcess) {
    for (const char* name : {"a", "b", "c", "target"}) {
        std::filesystem::create_directory(mDir + "/" + name);
    }
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child meets other directories first, so an id handed out in order of first use
        // would differ from the parent's.
        FSSpec there;
        for (const char* name : {"a/x", "b/x", "c/x"}) {
            FSMakeFSSpec(0, 0, Pascal(mDir + "/" + name).c_str(), &there);
        }
        // x does not exist, so fnfErr is expected, with the spec and its parID still filled. Any
        // other result sends 0, which the parent rejects.
        OSErr err = FSMakeFSSpec(0, 0, Pascal(mDir + "/target/x").c_str(), &there);
        SInt32 id = err == fnfErr ? there.parID : 0;
        ssize_t ignored = write(fds[1], &id, sizeof id);
        (void)ignored;
        // _exit skips the atexit handlers and stdio flushing the child shares with the test
        // runner.
        _exit(0);
    }
    // Closing the parent's write end lets read return 0 instead of blocking if the child dies
    // without writing.
    close(fds[1]);
    SInt32 childId = 0;
    ASSERT_EQ(read(fds[0], &childId, sizeof childId), static_cast<ssize_t>(sizeof childId));
    close(fds[0]);
    waitpid(child, nullptr, 0);
    FSSpec here;
    ASSERT_EQ(FSMakeFSSpec(0, 0, Pascal(mDir + "/target/x").c_str(), &here), fnfErr);
    EXPECT_NE(childId, 0);
    EXPECT_EQ(childId, SInt32{here.parID});
}

TEST_F(FilesTest, UnknownDirectoryIdIsFileNotFound) {
    FSSpec spec;
    ASSERT_EQ(Spec("data.bin", spec), noErr);
    spec.parID ^= 0x5A5A5A5A; // an id this process has never handed out
    SInt16 ref = 0;
    FInfo info;
    FSRef ref2;
    // Calls taking a spec report the unknown directory as fnfErr, while FSMakeFSSpec given that id
    // reports dirNFErr.
    EXPECT_EQ(FSpOpenDF(&spec, fsRdPerm, &ref), fnfErr);
    EXPECT_EQ(FSpGetFInfo(&spec, &info), fnfErr);
    EXPECT_EQ(FSpMakeFSRef(&spec, &ref2), fnfErr);
    EXPECT_EQ(FSMakeFSSpec(0, spec.parID, Pascal("data.bin").c_str(), &spec), dirNFErr);
}

TEST_F(FilesTest, ReadPastTheEndDeliversWhatIsThereWithEofErr) {
    SInt16 ref = Open("data.bin", fsRdPerm);
    char buffer[32];
    SInt32 count = 4;
    EXPECT_EQ(FSRead(ref, &count, buffer), noErr);
    EXPECT_EQ(count, 4);
    count = sizeof buffer;
    // The mark is at 4, so only 6 of the 32 asked bytes exist: they are delivered together with
    // eofErr, and count is cut down to 6.
    EXPECT_EQ(FSRead(ref, &count, buffer), eofErr);
    ASSERT_EQ(count, 6);
    EXPECT_EQ(std::string(buffer, 6), "456789");
    count = sizeof buffer;
    EXPECT_EQ(FSRead(ref, &count, buffer), eofErr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(FSClose(ref), noErr);

    count = 1;
    // Once closed, the ref number is stale: reads fail with fnOpnErr and zero the count, and a
    // second close fails the same way.
    EXPECT_EQ(FSRead(ref, &count, buffer), fnOpnErr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(FSClose(ref), fnOpnErr);
}

// Traced on a 10-byte file: start+3 gives 3, mark+2 gives 5, fsAtMark ignores its offset, LEOF-1
// gives 9. A negative target (-1, or 9-10) is posErr and leaves the mark at 9. Start+20 is eofErr
// with the mark clamped to 10; exactly 10 is allowed.
TEST_F(FilesTest, PositionModes) {
    SInt16 ref = Open("data.bin", fsRdPerm);
    struct Case {
        SInt16 mode;
        SInt32 offset;
        OSErr result;
        SInt32 mark;
    } cases[] = {
        {fsFromStart, 3, noErr, 3},    {fsFromMark, 2, noErr, 5},    {fsAtMark, 99, noErr, 5},
        {fsFromLEOF, -1, noErr, 9},    {fsFromStart, -1, posErr, 9}, {fsFromMark, -10, posErr, 9},
        {fsFromStart, 20, eofErr, 10}, {fsFromStart, 10, noErr, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " offset " << c.offset);
        EXPECT_EQ(SetFPos(ref, c.mode, c.offset), c.result);
        SInt32 mark = -1;
        EXPECT_EQ(GetFPos(ref, &mark), noErr);
        EXPECT_EQ(mark, c.mark);
    }
    SInt32 eof = 0;
    EXPECT_EQ(GetEOF(ref, &eof), noErr);
    EXPECT_EQ(eof, 10);
    FSClose(ref);
}

TEST_F(FilesTest, CreateWriteTruncateDelete) {
    FSSpec spec;
    // The missing file's spec is what FSpCreate uses next.
    ASSERT_EQ(Spec("new.txt", spec), fnfErr); // the spec is filled all the same
    FInfo info;
    EXPECT_EQ(FSpGetFInfo(&spec, &info), fnfErr);
    ASSERT_EQ(FSpCreate(&spec, kCreator, kType, smSystemScript), noErr);
    EXPECT_EQ(FSpCreate(&spec, kCreator, kType, smSystemScript), dupFNErr);
    EXPECT_EQ(FSpGetFInfo(&spec, &info), noErr);

    SInt16 ref = 0;
    ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
    SInt32 count = 5;
    EXPECT_EQ(FSWrite(ref, &count, "hello"), noErr);
    EXPECT_EQ(count, 5);
    // Truncates the 5 written bytes to 2.
    EXPECT_EQ(SetEOF(ref, 2), noErr);
    SInt32 eof = 0;
    EXPECT_EQ(GetEOF(ref, &eof), noErr);
    EXPECT_EQ(eof, 2);
    FSClose(ref);

    ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &ref), noErr);
    count = 1;
    // A read-only ref refuses both writing, zeroing the count, and SetEOF.
    EXPECT_EQ(FSWrite(ref, &count, "x"), wrPermErr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(SetEOF(ref, 0), wrPermErr);
    FSClose(ref);

    EXPECT_EQ(FSpDelete(&spec), noErr);
    EXPECT_EQ(FSpDelete(&spec), fnfErr);
}

TEST_F(FilesTest, NamesLongerThan63BytesAreRefused) {
    FSSpec spec;
    // 63 bytes is the longest name a spec holds; the file is absent, hence fnfErr, but name[0]
    // records all 63.
    EXPECT_EQ(Spec(std::string(63, 'n'), spec), fnfErr);
    EXPECT_EQ(spec.name[0], 63);
    EXPECT_EQ(Spec(std::string(64, 'n'), spec), bdNamErr);

    // A file that exists with such a name has an FSRef but no FSSpec.
    std::string path = Write(std::string(64, 'n'), "x");
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    // The path gives an FSRef, but making a spec from it fails on the name length.
    EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr), bdNamErr);
}

TEST_F(FilesTest, RefCatalogInfoAndUrlBridges) {
    std::string path = mDir + "/data.bin";
    FSRef ref;
    // Starts true so that false proves the flag was written.
    Boolean isDirectory = true;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, &isDirectory),
              noErr);
    EXPECT_FALSE(isDirectory);

    FSCatalogInfo info;
    FSSpec fromRef;
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoDataSizes, &info, nullptr, &fromRef, nullptr),
              noErr);
    EXPECT_EQ(info.dataLogicalSize, 10u);
    FSSpec direct;
    ASSERT_EQ(Spec("data.bin", direct), noErr);
    EXPECT_EQ(std::memcmp(&fromRef, &direct, sizeof direct), 0);

    FSRef back;
    ASSERT_EQ(FSpMakeFSRef(&direct, &back), noErr);
    UInt8 out[PATH_MAX];
    ASSERT_EQ(FSRefMakePath(&back, out, sizeof out), noErr);
    // canonical resolves any symlink in the temp path; FSRefMakePath is expected to return the
    // resolved form.
    std::string real = std::filesystem::canonical(path).string();
    EXPECT_EQ(reinterpret_cast<char*>(out), real);
    // A buffer exactly the path's length has no room for the terminating NUL.
    EXPECT_EQ(FSRefMakePath(&back, out, static_cast<UInt32>(real.size())), errFSPathTooLong);

    // The URL comes from a Create function and is released below.
    CFURLRef url = CFURLCreateFromFSRef(nullptr, &ref);
    ASSERT_NE(url, nullptr);
    FSRef viaUrl;
    ASSERT_TRUE(CFURLGetFSRef(url, &viaUrl));
    EXPECT_STREQ(viaUrl.path, real.c_str());
    CFRelease(url);

    EXPECT_EQ(
        FSPathMakeRef(reinterpret_cast<const UInt8*>((mDir + "/none").c_str()), &ref, nullptr),
        fnfErr);
}

TEST_F(FilesTest, NoResourceForks) {
    FSSpec spec;
    ASSERT_EQ(Spec("data.bin", spec), noErr);
    // Plain files have no resource fork, so opening one fails and sets ResError to resFNotFound.
    EXPECT_EQ(FSpOpenResFile(&spec, fsRdPerm), kResFileNotOpened);
    EXPECT_EQ(ResError(), resFNotFound);
    SInt16 current = CurResFile();
    // Selecting the failed ref number is refused and leaves the current resource file as it was.
    UseResFile(kResFileNotOpened);
    EXPECT_EQ(ResError(), resFNotFound);
    EXPECT_EQ(CurResFile(), current);
}

// Menu ids from UniqueID pass over the ids of live menus, so that a popup made with one finds
// the menu made for it.
TEST(ResourceIDTest, UniqueMenuIDsSkipLiveMenus) {
    const ResType kMenu = 0x4D454E55; // 'MENU'
    SInt16 first = UniqueID(kMenu);
    ASSERT_GE(first, 128);
    ASSERT_LT(first, 32000);
    MenuRef taken[2] = {};
    CreateNewMenu(static_cast<MenuID>(first + 1), 0, &taken[0]);
    CreateNewMenu(static_cast<MenuID>(first + 2), 0, &taken[1]);
    // first is not reused, and first+1 and first+2 belong to live menus, so the next id is
    // first+3.
    SInt16 next = UniqueID(kMenu);
    EXPECT_EQ(next, first + 3);
    EXPECT_EQ(ResError(), noErr);
    MenuRef menu = nullptr;
    CreateNewMenu(next, 0, &menu);
    EXPECT_EQ(GetMenuHandle(next), menu);
    DisposeMenu(menu);
    for (MenuRef m : taken) {
        DisposeMenu(m);
    }
}

} // namespace
