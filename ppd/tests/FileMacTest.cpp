/*
 * Exercises FileMac and PPDFile against a real ten-byte file that the fixture writes into a
 * scratch directory and resolves to an FSSpec. The tests cover which constructions count as valid,
 * and check that the location read back from a FileMac matches the spec it was built from. They
 * also check that PPDFile resolves a URL to the same directory and leaves its spec zeroed for a
 * missing or null URL, and what each data-fork call returns. The data-fork test depends on call
 * order: calls before openDataFork fail with fnOpnErr, each read continues where the last one
 * stopped, and a second close fails again.
 */
#include "ppd/FileMac.h"
#include "ppd/PPDFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PPDTextTestSupport.h"

namespace {

class FileMacTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every later step writes into this directory, so an empty path stops the test before any
        // file is made.
        ASSERT_FALSE(dir.Path().empty());
        path = dir.Write("sample.ppd", "0123456789");
        Str255 name;
        // Str255 is a Pascal string with the length byte first and the bytes after it. A 40-byte
        // path gives name[0] == 40 and fills name[1] to name[40], so the path must stay within 255
        // bytes.
        name[0] = static_cast<unsigned char>(path.size());
        std::memcpy(name + 1, path.data(), path.size());
        // Volume 0 and directory 0 make FSMakeFSSpec take the name as a full path; the resulting
        // spec is the reference each test compares against.
        ASSERT_EQ(FSMakeFSSpec(0, 0, name, &spec), noErr);
    }
    ScratchDir dir;
    std::string path;
    FSSpec spec{};
};

TEST_F(FileMacTest, Validity) {
    FileMac none;
    EXPECT_FALSE(none.valid());
    FileMac noName(spec.vRefNum, spec.parID, "");
    EXPECT_FALSE(noName.valid());
    // A 64-character name is rejected, while the ten-character name on the next line is accepted.
    FileMac tooLong(spec.vRefNum, spec.parID, std::string(64, 'n').c_str());
    EXPECT_FALSE(tooLong.valid());
    FileMac named(spec.vRefNum, spec.parID, "sample.ppd");
    EXPECT_TRUE(named.valid());
    FileMac fromSpec(spec);
    EXPECT_TRUE(fromSpec.valid());

    // A PPD file never reports valid, whichever way it was made.
    CFRef<CFURLRef> url(ScratchDir::URL(path));
    // Each of the four PPDFile constructors is tried: by parts, from a flag, from a spec and from
    // a URL.
    PPDFile files[] = {PPDFile(spec.vRefNum, spec.parID, "sample.ppd"), PPDFile(true),
                       PPDFile(spec), PPDFile(url.get())};
    for (PPDFile& f : files)
        EXPECT_FALSE(f.valid());
}

TEST_F(FileMacTest, LocationFromTheParts) {
    FileMac file(spec.vRefNum, spec.parID, "sample.ppd");
    FSSpec copy{};
    file.getFileInfo(&copy);
    // The spec rebuilt from volume, directory and name must match the one from FSMakeFSSpec byte
    // for byte.
    EXPECT_EQ(std::memcmp(&copy, &spec, sizeof spec), 0);

    int16_t vRefNum = 0;
    int32_t dirID = 0;
    char name[64];
    file.getFileInfo(&vRefNum, &dirID, name, sizeof name);
    EXPECT_EQ(vRefNum, spec.vRefNum);
    EXPECT_EQ(dirID, int32_t{spec.parID});
    EXPECT_STREQ(name, "sample.ppd");

    char shortName[5];
    file.getFileName(shortName, sizeof shortName);
    // A five-byte buffer holds four characters plus the terminator, so the name is cut to four
    // characters.
    EXPECT_STREQ(shortName, "samp");
    EXPECT_TRUE(file.exists());
    // Ten bytes, the "0123456789" written in SetUp.
    EXPECT_EQ(file.dataForkSize(), 10u);
}

TEST_F(FileMacTest, PPDFileFromURL) {
    CFRef<CFURLRef> url(ScratchDir::URL(path));
    PPDFile file(url.get());
    EXPECT_EQ(int32_t{file.getFileInfo().parID}, int32_t{spec.parID});
    char name[64];
    file.getFileName(name, sizeof name);
    EXPECT_STREQ(name, "sample.ppd");
    EXPECT_TRUE(file.exists());

    CFRef<CFURLRef> missingURL(ScratchDir::URL(dir.PathOf("missing.ppd")));
    PPDFile missing(missingURL.get());
    // For a URL whose file does not exist the spec stays all zero: volume, directory and the
    // name's length byte.
    EXPECT_EQ(int16_t{missing.getFileInfo().vRefNum}, 0);
    EXPECT_EQ(int32_t{missing.getFileInfo().parID}, 0);
    EXPECT_EQ(missing.getFileInfo().name[0], 0);
    EXPECT_FALSE(missing.exists());
    EXPECT_EQ(missing.openDataFork(fsRdPerm), fnfErr);
    EXPECT_EQ(missing.dataForkSize(), 0u);

    // The constructor accepts a null URL; opening the fork then fails just as it does for a
    // missing file.
    PPDFile nullURL(static_cast<CFURLRef>(nullptr));
    EXPECT_EQ(nullURL.openDataFork(fsRdPerm), fnfErr);
}

TEST_F(FileMacTest, DataForkResults) {
    FileMac file(spec);
    char buffer[16];
    uint32_t count = 4;

    // Operations on a fork that is not open.
    EXPECT_EQ(file.closeDataFork(), fnOpnErr);
    // getError reports the result of the last operation, here the failed close.
    EXPECT_EQ(file.getError(), fnOpnErr);
    EXPECT_EQ(file.dataForkRead(buffer, &count), fnOpnErr);
    // A failed read sets the count to 0 even though 4 were asked for.
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(file.dataForkWrite("x", 1), fnOpnErr);
    EXPECT_EQ(file.getDataForkRefNum(), -1);
    EXPECT_FALSE(file.dataForkOpen());

    ASSERT_EQ(file.openDataFork(fsRdPerm), noErr);
    EXPECT_TRUE(file.dataForkOpen());
    EXPECT_NE(file.getDataForkRefNum(), -1);

    // Each row reads from where the previous one stopped: 4 of the 10 bytes, then 10 asked with
    // only 6 left, then 4 asked at the end.
    struct Read {
        uint32_t asked;
        OSErr result;
        uint32_t got;
        const char* bytes;
    } reads[] = {
        {4, noErr, 4, "0123"},
        {10, eofErr, 6, "456789"}, // the end delivers what was there
        {4, eofErr, 0, ""},
    };
    for (const Read& r : reads) {
        count = r.asked;
        // Clearing the buffer keeps bytes from an earlier row from passing the comparison.
        std::memset(buffer, 0, sizeof buffer);
        EXPECT_EQ(file.dataForkRead(buffer, &count), r.result);
        EXPECT_EQ(count, r.got);
        EXPECT_EQ(std::string(buffer, count), r.bytes);
        EXPECT_EQ(file.getError(), r.result);
    }

    EXPECT_EQ(file.closeDataFork(), noErr);
    EXPECT_EQ(file.getDataForkRefNum(), -1);
    // After the first close the reference number is back at -1, so closing again is refused.
    EXPECT_EQ(file.closeDataFork(), fnOpnErr);
}

TEST_F(FileMacTest, CreateWriteAndReadBack) {
    const uint32_t kCreator = 0x56595220; // 'VYR '
    const uint32_t kType = 0x50504420;    // 'PPD '
    FileMac created(spec.vRefNum, spec.parID, "new.ppd");
    ASSERT_TRUE(created.valid());
    EXPECT_FALSE(created.exists());
    EXPECT_EQ(created.createDataFork(kCreator, kType), noErr);
    EXPECT_TRUE(created.exists());
    // A second create of the same file reports dupFNErr instead of replacing the file.
    EXPECT_EQ(created.createDataFork(kCreator, kType), dupFNErr);

    ASSERT_EQ(created.openDataFork(fsRdWrPerm), noErr);
    EXPECT_EQ(created.dataForkWrite("*PPD-Adobe: \"4.3\"\n", 18), noErr);
    EXPECT_EQ(created.closeDataFork(), noErr);
    // 18 is the length of the PPD header line written above.
    EXPECT_EQ(created.dataForkSize(), 18u);

    {
        FileMac reader(spec.vRefNum, spec.parID, "new.ppd");
        ASSERT_EQ(reader.openDataFork(fsRdPerm), noErr);
        char buffer[32] = {};
        uint32_t count = sizeof buffer;
        // Asking for 32 bytes of an 18-byte file returns eofErr, with count set to 18 and all the
        // bytes delivered.
        EXPECT_EQ(reader.dataForkRead(buffer, &count), eofErr);
        EXPECT_EQ(std::string(buffer, count), "*PPD-Adobe: \"4.3\"\n");
        // The destructor closes the open fork.
    }
}

TEST_F(FileMacTest, ResourceForks) {
    // Files here have no resource fork: opening one fails and nothing becomes current.
    FileMac file(spec);
    EXPECT_NE(file.OpenResourceFork(fsRdPerm), noErr);
    EXPECT_FALSE(file.ResourceForkOpen());
    EXPECT_EQ(file.GetResourceForkRefNum(), -1);
    // Use and Restore report false because no resource fork became current.
    EXPECT_FALSE(file.Use());
    EXPECT_FALSE(file.Restore());
    // CloseResourceFork returns nothing; called with no fork open, it must simply return.
    file.CloseResourceFork();
}

} // namespace
