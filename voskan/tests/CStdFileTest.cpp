// The stdio file wrapper, its Unix queries and the line logger.
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "voskan/CLog.h"
#include "voskan/CStdFile.h"

namespace {

// Fixture that gives each test its own new directory under /tmp, removed again after the test. Its
// helpers write and read whole files in binary mode, so carriage returns and line feeds reach the
// code under test exactly as written.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, so the template has to be a writable
        // array rather than a string literal.
        char tmpl[] = "/tmp/voskan-file-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    // Removes the directory and everything a test left in it, including the fifo, the link and the
    // subdirectory.
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    std::string Path(const char* name) const { return dir + "/" + name; }
    // The temporary ofstream is destroyed at the end of the statement, so the file is flushed and
    // closed before the code under test opens it.
    void Put(const char* name, const std::string& content) const {
        std::ofstream(Path(name), std::ios::binary) << content;
    }
    std::string Get(const char* name) const {
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string dir;
};

using CStdFileTest = TempDir;

// Each row opens one file with one mode. When the open succeeds and the mode is not read-only, the
// test writes "XY" and then checks what the file holds. Write modes truncate unless kStdFileAppend
// is added, and write creates a missing file. kStdFileAppend alone, with no read or write bit, is
// refused with paramErr and leaves the file unchanged.
TEST_F(CStdFileTest, OpenModes) {
    struct {
        const char* name;
        SInt16 mode;
        bool existing;
        OSErr status;
        const char* afterWritingXY; // file content after writing "XY" (null: not written)
    } const cases[] = {
        {"read", kStdFileRead, true, noErr, "old"},
        {"read_missing", kStdFileRead, false, kVoskanOpenErr, nullptr},
        {"write_truncates", kStdFileWrite, true, noErr, "XY"},
        {"write_creates", kStdFileWrite, false, noErr, "XY"},
        {"write_append", kStdFileWrite | kStdFileAppend, true, noErr, "oldXY"},
        {"read_write_truncates", kStdFileReadWrite, true, noErr, "XY"},
        {"read_write_append", kStdFileReadWrite | kStdFileAppend, true, noErr, "oldXY"},
        {"no_mode_bit", kStdFileAppend, true, paramErr, "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Path(c.name);
        // Rows with existing set start from a file holding "old"; the other rows start with no
        // file at that path.
        if (c.existing)
            Put(c.name, "old");
        CStdFile f;
        EXPECT_EQ(f.Open(path.c_str(), c.mode), c.status);
        EXPECT_EQ(f.IsOpen(), c.status == noErr);
        // Only modes that opened and can write get the "XY" write. The kStdFileRead row therefore
        // shows that the old content is untouched.
        if (c.status == noErr && c.mode != kStdFileRead) {
            SInt32 n = 2;
            EXPECT_EQ(f.Write("XY", &n), noErr);
        }
        f.Close();
        if (c.afterWritingXY) {
            EXPECT_EQ(Get(c.name), c.afterWritingXY);
        }
    }
}

// A null path, a 300-character path and a second Open while a file is already open are each
// refused with paramErr. The refused second call leaves the first file open.
TEST_F(CStdFileTest, OpenRefusesBadArgumentsAndASecondOpen) {
    CStdFile f;
    EXPECT_EQ(f.Open(nullptr, kStdFileWrite), paramErr);
    EXPECT_EQ(f.Open(std::string(300, 'a').c_str(), kStdFileWrite), paramErr);
    ASSERT_EQ(f.Open(Path("a").c_str(), kStdFileWrite), noErr);
    EXPECT_EQ(f.Open(Path("b").c_str(), kStdFileWrite), paramErr);
    // FileName copies at most size minus one characters and zero-terminates, so an 8-byte buffer
    // receives the first 7 characters of the open file's path.
    char name[8];
    f.FileName(name, sizeof name);
    EXPECT_EQ(std::string(name), Path("a").substr(0, 7));
}

// WriteLine appends a carriage return only when the text does not already end in one, and appends
// a line feed when the flag is true. Empty text with the flag becomes "\r\n", and numbers are
// written in decimal.
TEST_F(CStdFileTest, WriteLineEndsWithOneCarriageReturnAndOptionalLineFeed) {
    CStdFile f;
    ASSERT_EQ(f.Open(Path("lines").c_str(), kStdFileWrite), noErr);
    EXPECT_EQ(f.WriteLine("plain", false), noErr);
    EXPECT_EQ(f.WriteLine("has cr\r", true), noErr);
    EXPECT_EQ(f.WriteLine("", true), noErr);
    EXPECT_EQ(f.WriteLine(SInt16{-12}, false), noErr);
    EXPECT_EQ(f.WriteLine(SInt32{2147483647}, true), noErr);
    f.Close();
    EXPECT_EQ(Get("lines"), "plain\rhas cr\r\n\r\n-12\r2147483647\r\n");
}

// CR LF counts as one line end, not two, while a lone CR or a lone LF each end a line. So "\n\n"
// yields an empty line. A final line without a line end is still returned, and the next call
// reports eofErr.
TEST_F(CStdFileTest, ReadLineTakesCrLfAndCrAndLfAsOneLineEnd) {
    Put("in", "one\r\ntwo\rthree\n\nlast");
    CStdFile f;
    ASSERT_EQ(f.Open(Path("in").c_str(), kStdFileRead), noErr);
    char line[16];
    for (const char* expected : {"one", "two", "three", "", "last"}) {
        ASSERT_EQ(f.ReadLine(line, sizeof line), noErr);
        EXPECT_STREQ(line, expected);
    }
    EXPECT_EQ(f.ReadLine(line, sizeof line), eofErr);
}

// Eight characters plus the terminator do not fit in 8 bytes. ReadLine then fails and goes back to
// the start of the line (offset 0), so a retry with a larger buffer gets the same line.
TEST_F(CStdFileTest, ReadLineRefusesALineLongerThanTheBuffer) {
    Put("in", "abcdefgh\nok\n");
    CStdFile f;
    ASSERT_EQ(f.Open(Path("in").c_str(), kStdFileRead), noErr);
    char line[8];
    EXPECT_EQ(f.ReadLine(line, sizeof line), kVoskanReadErr);
    EXPECT_EQ(f.Offset(), 0);
    char wide[16];
    EXPECT_EQ(f.ReadLine(wide, sizeof wide), noErr);
    EXPECT_STREQ(wide, "abcdefgh");
}

// Leading spaces and a sign are accepted, and text after the digits is ignored ("77x" gives 77).
// 40000 does not fit in 16 bits, so it fails with paramErr and leaves s as it was. Each failed
// line is still consumed, so the next call reads the next line.
TEST_F(CStdFileTest, ReadLineNumbers) {
    Put("in", "  -123\n40000\nabc\n77x\n");
    CStdFile f;
    ASSERT_EQ(f.Open(Path("in").c_str(), kStdFileRead), noErr);
    SInt32 l = 0;
    EXPECT_EQ(f.ReadLine(&l), noErr);
    EXPECT_EQ(l, -123);
    SInt16 s = 5;
    EXPECT_EQ(f.ReadLine(&s), paramErr); // out of range for 16 bits
    EXPECT_EQ(s, 5);
    EXPECT_EQ(f.ReadLine(&l), paramErr);
    EXPECT_EQ(f.ReadLine(&s), noErr);
    EXPECT_EQ(s, 77);
}

// ReadTo copies up to the delimiter, leaves the delimiter out, zero-terminates and sets count. If
// 7 characters fill the 8-byte buffer before any delimiter, it returns them with kVoskanReadErr.
// Reaching the end of the file without a delimiter also gives kVoskanReadErr, with the text read
// so far.
TEST_F(CStdFileTest, ReadToAndReadLineStreamStayWithinTheBuffer) {
    Put("in", "key=value;toolongfield;end");
    CStdFile f;
    ASSERT_EQ(f.Open(Path("in").c_str(), kStdFileRead), noErr);
    char buf[8];
    SInt32 count = -1;
    EXPECT_EQ(f.ReadTo(buf, sizeof buf, &count, '='), noErr);
    EXPECT_STREQ(buf, "key");
    EXPECT_EQ(count, 3);
    EXPECT_EQ(f.ReadTo(buf, sizeof buf, &count, ';'), noErr);
    EXPECT_STREQ(buf, "value");
    EXPECT_EQ(f.ReadTo(buf, sizeof buf, &count, ';'), kVoskanReadErr); // buffer full
    EXPECT_STREQ(buf, "toolong");
    EXPECT_EQ(count, 7);
    // Continues where the full buffer stopped: this call reads the remainder "field" of
    // "toolongfield" up to its ';'.
    EXPECT_EQ(f.ReadTo(buf, sizeof buf, &count, ';'), noErr);
    EXPECT_EQ(f.ReadTo(buf, sizeof buf, &count, ';'), kVoskanReadErr); // end of file
    EXPECT_STREQ(buf, "end");

    Put("lines", "ab\r\ncdefghijk\nz");
    CStdFile g;
    ASSERT_EQ(g.Open(Path("lines").c_str(), kStdFileRead), noErr);
    // ReadLineStream differs from ReadLine. It stores the carriage return as a zero byte and
    // counts it, so "ab\r\n" gives count 3. An over-long line is not rewound: the next call
    // continues with "jk".
    EXPECT_EQ(g.ReadLineStream(buf, sizeof buf, &count), noErr);
    EXPECT_EQ(count, 3); // the carriage return is kept as a zero byte
    EXPECT_EQ(std::string(buf, 4), std::string("ab\0\0", 4));
    EXPECT_EQ(g.ReadLineStream(buf, sizeof buf, &count), kVoskanReadErr);
    EXPECT_STREQ(buf, "cdefghi");
    EXPECT_EQ(g.ReadLineStream(buf, sizeof buf, &count), noErr);
    EXPECT_STREQ(buf, "jk");
    EXPECT_EQ(g.ReadLineStream(buf, sizeof buf, &count), noErr);
    EXPECT_STREQ(buf, "z");
    EXPECT_EQ(g.ReadLineStream(buf, sizeof buf, &count), eofErr);
}

// With no file open, Read fails and reports 0 bytes, while Write returns noErr but reports 0 bytes
// written. Seeking fails, and both the offset and the length read as 0.
TEST_F(CStdFileTest, WithoutAStream) {
    CStdFile f;
    char buf[4];
    SInt32 n = 4;
    EXPECT_EQ(f.Read(buf, &n), kVoskanReadErr);
    EXPECT_EQ(n, 0);
    n = 4;
    EXPECT_EQ(f.Write("abcd", &n), noErr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(f.Offset(3), kVoskanReadErr);
    EXPECT_EQ(f.Offset(), 0);
    EXPECT_EQ(f.GetLength(), 0);
}

// Read is offered 8 bytes but only 4 remain after Offset(6), so n is lowered to the count actually
// read. Reading at the end gives eofErr with n set to 0, and Reset returns to offset 0.
TEST_F(CStdFileTest, ReadPositionAndLength) {
    Put("in", "0123456789");
    CStdFile f;
    ASSERT_EQ(f.Open(Path("in").c_str(), kStdFileRead), noErr);
    EXPECT_EQ(f.GetLength(), 10);
    EXPECT_EQ(f.Offset(6), noErr);
    char buf[8];
    SInt32 n = sizeof buf;
    EXPECT_EQ(f.Read(buf, &n), noErr);
    EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), "6789");
    n = sizeof buf;
    EXPECT_EQ(f.Read(buf, &n), eofErr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(f.Reset(), noErr);
    EXPECT_EQ(f.Offset(), 0);
}

// PathExists is false for the empty file, so only existing files with content count. MakeDir and
// Rename return errno values (0, EEXIST, ENOENT). GetModificationTime gives 0 for a missing path,
// and Delete returns 0 and then -1.
TEST_F(CStdFileTest, PathExistsAndFileTypes) {
    Put("empty", "");
    Put("full", "x");
    ASSERT_EQ(CStdFile::MakeDir(Path("sub").c_str()), 0);
    EXPECT_EQ(CStdFile::MakeDir(Path("sub").c_str()), EEXIST);
    // The link is expected as kUnixSymbolicLink, not as the regular file it points to, so
    // GetUnixFileType does not follow links.
    ASSERT_EQ(symlink(Path("full").c_str(), Path("link").c_str()), 0);
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);

    EXPECT_FALSE(CStdFile::PathExists(Path("empty").c_str()));
    EXPECT_TRUE(CStdFile::PathExists(Path("full").c_str()));
    EXPECT_FALSE(CStdFile::PathExists(Path("missing").c_str()));

    struct {
        std::string path;
        SInt16 type;
    } const cases[] = {
        {Path("full"), kUnixRegularFile},  {Path("sub"), kUnixDirectory},
        {"/dev/null", kUnixCharDevice},    {Path("fifo"), kUnixFIFO},
        {Path("link"), kUnixSymbolicLink}, {Path("missing"), kUnixOther},
    };
    // A missing path maps to kUnixOther rather than to a separate error value.
    for (const auto& c : cases)
        EXPECT_EQ(CStdFile::GetUnixFileType(c.path.c_str()), c.type) << c.path;

    EXPECT_EQ(CStdFile::Rename(Path("full").c_str(), Path("moved").c_str()), 0);
    EXPECT_EQ(CStdFile::Rename(Path("full").c_str(), Path("moved").c_str()), ENOENT);
    EXPECT_GT(CStdFile::GetModificationTime(Path("moved").c_str()), 0);
    EXPECT_EQ(CStdFile::GetModificationTime(Path("missing").c_str()), 0);
    CStdFile f;
    EXPECT_EQ(f.Delete(Path("moved").c_str()), 0);
    EXPECT_EQ(f.Delete(Path("moved").c_str()), -1);
}

// Expects an ls -l style line: mode string, link count, owner, group, size, month abbreviation,
// day padded to two columns, hour:minute, and the bare file name without its directory. The chmod
// to 0640 fixes the mode string as -rw-r-----.
TEST_F(CStdFileTest, ListLineLooksLikeALongListing) {
    Put("report.txt", "12345");
    chmod(Path("report.txt").c_str(), 0640);
    char line[256];
    ASSERT_EQ(CStdFile::GetUnixListLine(Path("report.txt").c_str(), line, sizeof line), 0);
    EXPECT_TRUE(std::regex_match(
        line,
        std::regex(R"(-rw-r----- +1 \S+ +\S+ +5 [A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d report\.txt)")))
        << line;

    // When the line does not fit in 20 bytes, the call returns ERANGE and leaves an empty string
    // rather than part of the line.
    char tiny[20];
    EXPECT_EQ(CStdFile::GetUnixListLine(Path("report.txt").c_str(), tiny, sizeof tiny), ERANGE);
    EXPECT_STREQ(tiny, "");
    EXPECT_EQ(CStdFile::GetUnixListLine(Path("missing").c_str(), line, sizeof line), ENOENT);
    EXPECT_EQ(CStdFile::GetUnixListLine(nullptr, line, sizeof line), -1);
}

// GetString reads like fgets. It stops after a line feed, or after a carriage return unless
// ignoreCR is set, and keeps at most size minus one characters. Size 1 gives an empty string,
// while an empty file or size 0 gives null.
TEST_F(CStdFileTest, GetStringReadsOneLineWithinSize) {
    struct {
        const char* content;
        int size;
        bool ignoreCR;
        const char* expected; // null: no text
    } const cases[] = {
        {"ab\ncd", 16, false, "ab\n"},
        {"ab\rcd", 16, false, "ab\r"},
        {"ab\rcd\n", 16, true, "ab\rcd\n"},
        {"abcdef", 4, false, "abc"},
        {"abc", 1, false, ""},
        {"", 16, false, nullptr},
        {"abc", 0, false, nullptr},
    };
    for (const auto& c : cases) {
        Put("s", c.content);
        FILE* in = fopen(Path("s").c_str(), "rb");
        ASSERT_NE(in, nullptr);
        char buf[16];
        char* got = CStdFile::GetString(buf, c.size, in, c.ignoreCR);
        fclose(in);
        if (c.expected)
            EXPECT_STREQ(got, c.expected) << c.content;
        else
            EXPECT_EQ(got, nullptr) << c.content;
    }
}

// The log lives in its own block so that CLog's destructor closes the file before it is read back.
// Log lines end in "\n" alone, and LogLn with no arguments prints its text literally, so the "%"
// is kept. SetLogTime adds an hh:mm:ss:mmm prefix. HexDump writes one row: printable bytes, with
// '.' for others, then the bytes as uppercase hex, each padded to its column. A zero-length dump
// writes nothing.
TEST_F(CStdFileTest, LogWritesLinesWithOptionalTimeColumnAndHexDumps) {
    {
        CLog log;
        ASSERT_EQ(log.Open(Path("log").c_str(), kStdFileWrite), noErr);
        log.LogLn("100% literal");
        log.LogLn("count=%d", SInt32{-3});
        log.Log("name=%s;", "voskan");
        log.LogLn("p=%p", static_cast<const void*>(nullptr));
        log.SetLogTime(true);
        log.LogLn("timed");
        log.SetLogTime(false);
        const unsigned char data[] = {'o', 'k', 0x01};
        log.HexDump(data, sizeof data);
        log.HexDump(data, 0);
    }
    std::string text = Get("log");
    EXPECT_TRUE(std::regex_match(text, std::regex("100% literal\n"
                                                  "count=-3\n"
                                                  "name=voskan;p=0x0\n"
                                                  "\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d timed\n"
                                                  "ok\\. {15}6F6B01 {26}\n")))
        << text;
}

} // namespace
