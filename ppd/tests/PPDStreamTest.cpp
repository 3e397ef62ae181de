/*
 * Exercises the in-memory line reader over a caller's byte block: line ends, the cut of overlong
 * lines, the bounds of the caller's buffer, single-byte reads and the good, bad and end-of-file
 * states. ReadAll drains a stream through GetLine with a chosen buffer size and records each line
 * with whether it ended and whether LineCut reported a cut. Table-driven cases give the data and
 * the expected lines. The last tests call GetChar, PeekChar, SkipWhiteSpace, Setup and the copy
 * constructor directly.
 */
#include "ppd/PPDStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// One GetLine result: text, whether a line end was taken, and whether the line was cut.
struct Line {
    std::string text;
    bool ended;
    bool cut;
    bool operator==(const Line& o) const {
        return text == o.text && ended == o.ended && cut == o.cut;
    }
};

// Prints the whole text and its size, since these tests use short lines.
std::ostream& operator<<(std::ostream& os, const Line& l) {
    return os << "{\"" << l.text << "\" (" << l.text.size() << "), ended " << l.ended << ", cut "
              << l.cut << "}";
}

// Every line the stream gives until no data is left.
std::vector<Line> ReadAll(PPDStream& stream, size_t bufferSize = 256) {
    std::vector<Line> lines;
    std::vector<char> buffer(bufferSize);
    // Only a call with no text, no end, no cut and a stream no longer good ends the loop; the
    // 10000-call guard caps a reader that never stops.
    for (int guard = 0; guard < 10000; ++guard) {
        bool ended = stream.GetLine(buffer.data(), buffer.size());
        std::string text(buffer.data());
        if (!ended && !stream.LineCut() && text.empty() && !stream.Good())
            break;
        lines.push_back({text, ended, stream.LineCut()});
    }
    return lines;
}

// CR LF, LF and CR each end a line, while LF then CR counts as two ends with an empty line between
// them. A 0xFF byte is ordinary data. After the last line every stream reports end of file.
TEST(PPDStreamTest, LineEnds) {
    struct Case {
        const char* name;
        std::string data;
        std::vector<Line> lines;
    } cases[] = {
        {"CR LF", "A\r\nB\r\n", {{"A", true, false}, {"B", true, false}}},
        {"LF", "A\nB\n", {{"A", true, false}, {"B", true, false}}},
        {"CR", "A\rB\r", {{"A", true, false}, {"B", true, false}}},
        {"last line without end", "A\r\nB", {{"A", true, false}, {"B", false, false}}},
        {"empty lines", "\n\r\n\r", {{"", true, false}, {"", true, false}, {"", true, false}}},
        {"LF CR is two ends",
         "A\n\rB\n",
         {{"A", true, false}, {"", true, false}, {"B", true, false}}},
        {"0xFF is data",
         "A\xFF"
         "B\n\xFF\n",
         {{"A\xFF"
           "B",
           true, false},
          {"\xFF", true, false}}},
    };
    for (const Case& c : cases) {
        PPDStream stream(c.data.data(), static_cast<int32_t>(c.data.size()));
        EXPECT_EQ(ReadAll(stream), c.lines) << c.name;
        EXPECT_TRUE(stream.EndOfFile()) << c.name;
    }
}

// A line over the limit comes back as pieces, each cut and not ended, with only the last piece
// ended. The limit stays 255 with a 1024-byte buffer. Exactly 255 bytes is not cut, and 256 leaves
// a 1-byte piece. An 8-byte buffer lowers the limit to 7, so 20 bytes give 7, 7 and 6.
TEST(PPDStreamTest, LongLinesAreCutAtTheLimitAndReported) {
    struct Case {
        const char* name;
        size_t length;
        size_t bufferSize;
        std::vector<size_t> pieces; // lengths of the lines returned
        std::vector<bool> cuts;
    } cases[] = {
        {"300 bytes", 300, 256, {255, 45}, {true, false}},
        {"255 bytes is not cut", 255, 256, {255}, {false}},
        {"256 bytes", 256, 256, {255, 1}, {true, false}},
        {"600 bytes", 600, 256, {255, 255, 90}, {true, true, false}},
        {"large buffer still 255", 300, 1024, {255, 45}, {true, false}},
        {"small buffer", 20, 8, {7, 7, 6}, {true, true, false}},
    };
    for (const Case& c : cases) {
        std::string data;
        // Letters a to z repeating, so the pieces can be joined and compared with the original
        // line.
        for (size_t i = 0; i < c.length; ++i)
            data += static_cast<char>('a' + i % 26);
        data += "\nnext\n";
        PPDStream stream(data.data(), static_cast<int32_t>(data.size()));
        std::vector<Line> lines = ReadAll(stream, c.bufferSize);
        ASSERT_EQ(lines.size(), c.pieces.size() + 1) << c.name;
        std::string joined;
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            EXPECT_EQ(lines[i].text.size(), c.pieces[i]) << c.name << " piece " << i;
            EXPECT_EQ(lines[i].cut, c.cuts[i]) << c.name << " piece " << i;
            EXPECT_EQ(lines[i].ended, !c.cuts[i]) << c.name << " piece " << i;
            joined += lines[i].text;
        }
        // Joining the pieces must restore the line, so no byte is lost or doubled at a cut.
        EXPECT_EQ(joined, data.substr(0, c.length)) << c.name;
        EXPECT_EQ(lines.back(), (Line{"next", true, false})) << c.name;
    }
}

// A '#' sentinel sits one byte past each size. The text must be size - 1 bytes, leaving room for
// the terminator, and the sentinel must survive; size 1 gives an empty string.
TEST(PPDStreamTest, LineNeverOverrunsTheCallersBuffer) {
    std::string data(1000, 'x');
    for (size_t size : {size_t{1}, size_t{2}, size_t{256}}) {
        PPDStream stream(data.data(), static_cast<int32_t>(data.size()));
        std::vector<char> buffer(size + 1, '#');
        stream.GetLine(buffer.data(), size);
        EXPECT_EQ(buffer[size], '#');
        EXPECT_EQ(std::strlen(buffer.data()), size - 1);
    }
    PPDStream stream(data.data(), static_cast<int32_t>(data.size()));
    char tiny[1];
    // After the loop a fresh stream is given a one-byte buffer; nothing is consumed, so the next
    // byte is still 'x'.
    EXPECT_FALSE(stream.GetLine(tiny, 1)); // no room for a byte: nothing is taken
    EXPECT_EQ(stream.PeekChar(), 'x');
    // A null buffer or a zero size also returns false, and the zero-size call leaves the byte
    // untouched.
    EXPECT_FALSE(stream.GetLine(nullptr, 256));
    char one = 'x';
    EXPECT_FALSE(stream.GetLine(&one, 0));
    EXPECT_EQ(one, 'x');
}

// PeekChar returns 0xFF as the value 255 and uses -1 for the end, so the byte is not mistaken for
// the end.
TEST(PPDStreamTest, CharactersAndStatus) {
    const char data[] = "\xFF \t x";
    PPDStream stream(data, 5);
    EXPECT_TRUE(stream.Good());
    EXPECT_EQ(stream.PeekChar(), 0xFF); // a 0xFF byte is not the end
    char c = 0;
    EXPECT_TRUE(stream.GetChar(c));
    EXPECT_EQ(static_cast<unsigned char>(c), 0xFF);
    EXPECT_TRUE(stream.Good());

    // Advancing the original past the blanks does not move the copy, which still peeks the space
    // after 0xFF.
    PPDStream copy(stream); // reads the same block from the same position
    stream.SkipWhiteSpace();
    EXPECT_EQ(stream.PeekChar(), 'x');
    EXPECT_EQ(copy.PeekChar(), ' ');

    EXPECT_TRUE(stream.GetChar(c));
    // Past the last byte PeekChar gives -1 and GetChar returns false.
    EXPECT_EQ(stream.PeekChar(), -1);
    EXPECT_FALSE(stream.GetChar(c));
    EXPECT_EQ(static_cast<unsigned char>(c), 0xFF);
    EXPECT_TRUE(stream.EndOfFile());

    // A failed setup makes the stream bad and keeps its positions.
    stream.Setup(nullptr, 10);
    EXPECT_TRUE(stream.Bad());
    // A zero length fails like a null block.
    stream.Setup(data, 0);
    EXPECT_TRUE(stream.Bad());

    // A default-built stream has no block, so it is bad and every read fails. GetLine still leaves
    // an empty string in the caller's buffer.
    PPDStream empty;
    EXPECT_TRUE(empty.Bad());
    EXPECT_FALSE(empty.GetChar(c));
    EXPECT_TRUE(empty.Bad());
    char line[256];
    EXPECT_FALSE(empty.GetLine(line, sizeof line));
    EXPECT_STREQ(line, "");

    // A later valid Setup makes the stream good again and reads from the new block, here the
    // single byte 'x' at offset 4.
    stream.Setup(data + 4, 1);
    EXPECT_TRUE(stream.Good());
    EXPECT_EQ(stream.PeekChar(), 'x');
}

} // namespace
