/*
 * Checks BoyerMoore's byte search against a table of data, start offset and pattern, then the
 * constructor form, the length-prefixed pattern form, the stored-pattern getters, the 255-byte cap
 * and the case flag. Each table row copies its data into an ExactBlock, gives it to a fresh
 * searcher with SetSearchData and calls Search. A result of -1 means no match; any other result is
 * the match offset counted from the start argument.
 */
#include "ppd/BoyerMoore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// The data lives in a heap block of exactly its size, so a read past the block is caught by
// the address sanitizer.
struct ExactBlock {
    // The block is at least one byte, so the empty case still gets an allocation, while size keeps
    // the true length of zero.
    explicit ExactBlock(const std::string& bytes)
        : size(bytes.size()), data(new unsigned char[bytes.size() ? bytes.size() : 1]) {
        std::memcpy(data.get(), bytes.data(), bytes.size());
    }
    size_t size;
    std::unique_ptr<unsigned char[]> data;
};

// Returns total dots with text written from offset, so At(40, pc, 100) puts the eleven keyword
// bytes at 40 through 50. If offset plus the text length passes total, the string grows beyond
// total.
std::string At(size_t offset, const std::string& text, size_t total) {
    std::string block(total, '.');
    block.replace(offset, text.size(), text);
    return block;
}

// Results count from start: the keyword at 40 searched from 10 gives 30. In the end case the last
// pattern byte is byte 99 of 100, the last byte the block holds.
TEST(BoyerMooreTest, SearchCases) {
    const std::string pc = "*PCFileName";
    // The "b" is a separate literal because "\xFFb" would read as one longer hex escape. In the
    // 0xFF case six bytes come before the pattern, so the expected result is 6.
    const std::string ff = std::string("a\xFF\xFF") + "b";
    struct Case {
        const char* name;
        std::string data;
        int32_t start;
        std::string pattern;
        int32_t expected;
    } cases[] = {
        {"keyword at 40", At(40, pc, 100), 0, pc, 40},
        {"from offset 10", At(40, pc, 100), 10, pc, 30},
        {"other first character", At(40, "XPCFileName", 100), 0, pc, -1},
        {"match at the very end", At(89, pc, 100), 0, pc, 89},
        {"one byte finds the first", "xxaxxa", 0, "a", 2},
        {"empty pattern", "abc", 0, "", -1},
        {"pattern longer than data", "abc", 0, "abcd", -1},
        {"pattern longer than the rest", "....abc", 5, "abc", -1},
        {"start at the end", "abc", 3, "a", -1},
        {"start past the end", "abc", 4, "a", -1},
        {"negative start", "abc", -1, "a", -1},
        {"0xFF in pattern and data",
         std::string("\xFF\xFF") + "a\xFF" + "b" + std::string("\xFF") + ff, 0, ff, 6},
        {"high bytes skip", std::string(50, '\xE9') + "\xE9z", 0, "\xE9z", 50},
        {"repeated prefix", "aaaaaaab", 0, "aab", 5},
    };
    for (const Case& c : cases) {
        ExactBlock block(c.data);
        BoyerMoore bm;
        bm.SetSearchData(block.data.get(), static_cast<int32_t>(block.size));
        EXPECT_EQ(bm.Search(c.start, c.pattern.data(), static_cast<int16_t>(c.pattern.size())),
                  c.expected)
            << c.name;
    }
}

// The data holds "*PCFileName" at 20, so the length-prefixed "File" (first byte 4) is found three
// bytes in, at 23. A null pattern searches again for the pattern already stored.
TEST(BoyerMooreTest, SearchStringForms) {
    ExactBlock block(At(20, "*PCFileName", 64));
    BoyerMoore bm("*PCFileName", 11, block.data.get(), static_cast<int32_t>(block.size));
    EXPECT_EQ(bm.Search(), 20);
    EXPECT_EQ(bm.GetSearchStringLength(), 11);

    const unsigned char pascal[] = {4, 'F', 'i', 'l', 'e'};
    EXPECT_EQ(bm.Search(0, pascal), 23);
    EXPECT_EQ(bm.Search(0, static_cast<const unsigned char*>(nullptr)), 23); // keeps "File"

    // A three-byte buffer receives two pattern bytes and the terminator.
    char out[3];
    bm.GetSearchString(out, sizeof out);
    EXPECT_STREQ(out, "Fi");

    std::string longPattern(300, 'x');
    bm.SetSearchString(longPattern.data(), static_cast<int16_t>(longPattern.size()));
    EXPECT_EQ(bm.GetSearchStringLength(), 255);

    EXPECT_TRUE(bm.GetCaseSensitive());
    bm.SetCaseSensitve(false);
    EXPECT_FALSE(bm.GetCaseSensitive());
    // Matching stays byte-exact.
    EXPECT_EQ(bm.Search(0, "*pcfilename", 11), -1);

    BoyerMoore noData;
    EXPECT_EQ(noData.Search(0, "a", 1), -1);
}

} // namespace
