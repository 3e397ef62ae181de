/*
 * Checks that the file-backed line reader gives the same lines, line ends and cut flags as the
 * in-memory reader, whether it reads the file in fixed chunks or as one whole block. The fixture
 * writes the bytes into a scratch directory and opens a PPDFile on them. That file is wrapped in a
 * PPDFileStream and drained through ReadAll, which records each line with whether it ended and
 * whether it was cut at the length limit. The tests put lines, CR LF pairs and overlong lines
 * across a chunk border and compare every chunk size against the memory reader. They also cover
 * null, empty and missing files and the closing of the data fork.
 */
#include "ppd/PPDFileStream.h"
#include "ppd/PPDFile.h"
#include "ppd/PPDStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PPDTextTestSupport.h"

namespace {

// One GetLine result: the text, whether a line end was consumed, and whether the stream reported
// the line as cut at its length limit.
struct Line {
    std::string text;
    bool ended;
    bool cut;
    bool operator==(const Line& o) const {
        return text == o.text && ended == o.ended && cut == o.cut;
    }
};

// Prints only the size and the first 20 bytes, so failures on long filler lines stay readable.
std::ostream& operator<<(std::ostream& os, const Line& l) {
    return os << "{" << l.text.size() << " bytes \"" << l.text.substr(0, 20) << "\", ended "
              << l.ended << ", cut " << l.cut << "}";
}

// Drains the stream and records every call's result; the 100000-call guard keeps a reader that
// never reaches its end from hanging the test.
std::vector<Line> ReadAll(PPDStream& stream) {
    std::vector<Line> lines;
    char buffer[PPDStream::kMinLineBuffer];
    for (int guard = 0; guard < 100000; ++guard) {
        bool ended = stream.GetLine(buffer, sizeof buffer);
        std::string text(buffer);
        // An empty line that ended, a cut piece or an unterminated last line with text is still
        // recorded. Only a call that yields nothing at all while the stream is no longer good
        // stops the loop.
        if (!ended && !stream.LineCut() && text.empty() && !stream.Good())
            break;
        lines.push_back({text, ended, stream.LineCut()});
    }
    return lines;
}

// Letters cycling from 'A' + seed, so lines differ and hold no line-end bytes; for example
// Filler(3, 1) is "BCD".
std::string Filler(size_t n, char seed) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += static_cast<char>('A' + (seed + i) % 26);
    return s;
}

class PPDFileStreamTest : public ::testing::Test {
protected:
    // Writes the bytes as test.ppd in the scratch directory and opens a PPDFile on its URL; the
    // CFRef drops this reference to the URL when the call returns.
    std::unique_ptr<PPDFile> FileWith(const std::string& bytes) {
        std::string path = dir.Write("test.ppd", bytes);
        CFRef<CFURLRef> url(ScratchDir::URL(path));
        return std::make_unique<PPDFile>(url.get());
    }
    // fixed selects chunked reading, and chunk defaults to the stream's own chunk size. The
    // PPDFile is kept in this frame until ReadAll has drained the stream built on it.
    std::vector<Line> ReadFile(const std::string& bytes, bool fixed,
                               uint32_t chunk = PPDFileStream::kChunkSize) {
        std::unique_ptr<PPDFile> file = FileWith(bytes);
        PPDFileStream stream(file.get(), fixed, chunk);
        EXPECT_TRUE(stream.Good());
        return ReadAll(stream);
    }
    ScratchDir dir;
};

TEST_F(PPDFileStreamTest, LineAcrossTheChunkBorderIsOneLine) {
    // 25000 bytes of 100-byte lines, with one 150-byte line over the 10000-byte border.
    std::string data;
    std::vector<std::string> expected;
    while (data.size() < 25000) {
        size_t length = (data.size() == 9900) ? 149 : 99;
        if (data.size() + length + 1 > 25000)
            length = 25000 - data.size() - 1;
        std::string line = Filler(length, static_cast<char>(expected.size()));
        expected.push_back(line);
        data += line + "\n";
    }
    ASSERT_EQ(data.size(), 25000u);
    ASSERT_LT(data.find(expected[99]), 10000u);
    ASSERT_GT(data.find(expected[99]) + expected[99].size(), 10000u);

    std::unique_ptr<PPDFile> file = FileWith(data);
    PPDFileStream stream(file.get(), true);
    // Fixed reading with the default chunk size reports chunking and a 10000-byte buffer, the
    // border the data was built around.
    EXPECT_TRUE(stream.Chunked());
    EXPECT_EQ(stream.BufferSize(), 10000u);
    std::vector<Line> lines = ReadAll(stream);
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i], (Line{expected[i], true, false})) << "line " << i;
    EXPECT_TRUE(stream.EndOfFile());
}

TEST_F(PPDFileStreamTest, LongLineOverTheBorderIsCutAndReported) {
    // The head is 99 lines of 99 letters plus LF, 9900 bytes, so the 300-byte line starts at 9900
    // and crosses the border at 10000.
    std::string head = Filler(9900, 0);
    for (size_t i = 99; i < head.size(); i += 100)
        head[i] = '\n';
    head.back() = '\n';
    std::string longLine = Filler(300, 3);
    std::vector<Line> lines = ReadFile(head + longLine + "\nlast\n", true);
    ASSERT_GE(lines.size(), 3u);
    Line last = lines.back();
    Line second = lines[lines.size() - 2];
    Line first = lines[lines.size() - 3];
    // The first 255 bytes come back cut and not ended; the remaining 45 bytes follow as an ended
    // line.
    EXPECT_EQ(first, (Line{longLine.substr(0, 255), false, true}));
    EXPECT_EQ(second, (Line{longLine.substr(255), true, false}));
    EXPECT_EQ(last, (Line{"last", true, false}));
}

// Byte 9999 is CR and the appended LF is byte 10000, so the pair is split by the chunk border.
// Read as one end this gives 100 lines plus "next", 101; an extra empty line would make 102.
TEST_F(PPDFileStreamTest, CrLfSplitByTheBorderIsOneLineEnd) {
    std::string data = Filler(10000, 0);
    for (size_t i = 99; i < data.size(); i += 100)
        data[i] = '\n';
    data[9999] = '\r';
    data += "\nnext\n";
    std::vector<Line> lines = ReadFile(data, true);
    ASSERT_EQ(lines.size(), 101u);
    EXPECT_EQ(lines[99], (Line{data.substr(9900, 99), true, false}));
    EXPECT_EQ(lines[100], (Line{"next", true, false}));
}

// The memory reader is the reference. The data mixes CR LF, bare CR and LF, 0xFF bytes, a 300-byte
// line that is cut, a 255-byte line at the limit, an empty line, a CR inside a quoted value and a
// final line without an end.
TEST_F(PPDFileStreamTest, EveryChunkSizeReadsLikeTheWholeBlock) {
    const std::string data = std::string("*PPD-Adobe: \"4.3\"\r\n") +
                             "A\xFF"
                             "B\r\n" +
                             "\xFF\n" + Filler(300, 1) + "\r" + Filler(255, 2) + "\r\n\n" +
                             "*Key \"a\rb\"\n" + "tail without end";
    PPDStream memory(data.data(), static_cast<int32_t>(data.size()));
    const std::vector<Line> expected = ReadAll(memory);
    ASSERT_EQ(expected.back(), (Line{"tail without end", false, false}));

    // Sizes 254 to 257 put the chunk border next to the line limit; 1, 2, 3 and 7 split nearly
    // every line end and CR LF pair.
    for (uint32_t chunk : {1u, 2u, 3u, 7u, 254u, 255u, 256u, 257u, 1000u, 10000u}) {
        EXPECT_EQ(ReadFile(data, true, chunk), expected) << "chunk " << chunk;
    }
    EXPECT_EQ(ReadFile(data, false), expected) << "whole file";
}

// Without fixed chunks the whole 5-byte file is one buffer, and "*B", having no end, comes back
// not ended.
TEST_F(PPDFileStreamTest, WholeFileBuffer) {
    std::unique_ptr<PPDFile> file = FileWith("*A\n*B");
    PPDFileStream stream(file.get(), false);
    EXPECT_FALSE(stream.Chunked());
    EXPECT_EQ(stream.BufferSize(), 5u); // a small file is read, not dropped
    EXPECT_EQ(ReadAll(stream), (std::vector<Line>{{"*A", true, false}, {"*B", false, false}}));
}

// A null file, an empty file and a missing file each leave the stream bad in both modes. GetLine
// on the bad empty stream returns false and leaves it bad.
TEST_F(PPDFileStreamTest, UnreadableFilesMakeTheStreamBad) {
    PPDFileStream noFile(nullptr, true);
    EXPECT_TRUE(noFile.Bad());

    for (bool fixed : {true, false}) {
        std::unique_ptr<PPDFile> empty = FileWith("");
        PPDFileStream emptyStream(empty.get(), fixed);
        EXPECT_TRUE(emptyStream.Bad()) << fixed;
        char line[256];
        EXPECT_FALSE(emptyStream.GetLine(line, sizeof line));
        EXPECT_TRUE(emptyStream.Bad());

        CFRef<CFURLRef> url(ScratchDir::URL(dir.PathOf("missing.ppd")));
        PPDFile missing(url.get());
        PPDFileStream missingStream(&missing, fixed);
        EXPECT_TRUE(missingStream.Bad()) << fixed;
    }
}

// The stream opens the data fork when built and closes it when destroyed, so the fork is closed
// once the inner scope ends.
TEST_F(PPDFileStreamTest, ClosesTheForkItOpened) {
    std::unique_ptr<PPDFile> file = FileWith("line\n");
    {
        PPDFileStream stream(file.get(), true);
        EXPECT_TRUE(file->dataForkOpen());
    }
    EXPECT_FALSE(file->dataForkOpen());
}

} // namespace
