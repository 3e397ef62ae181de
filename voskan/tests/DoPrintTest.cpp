// The formatter, the log calls and the hex-dump layout.
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "voskan/CUtil.h"
#include "voskan/DoPrint.h"
#include "voskan/TraceLog.h"

namespace {

// Each row holds a case name, a lambda that calls DoPrintf with its own arguments into a given
// buffer and size, and the exact text expected.
struct FormatCase {
    const char* name;
    std::function<SInt32(char*, UInt32)> print;
    std::string expected;
};

// Gives "0x" and uppercase hex digits, the form the %p case expects from DoPrintf.
std::string Hex(uintptr_t v) {
    char buf[32];
    snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(v));
    return buf;
}

// Its address is a fixed pointer for the %p case.
int gMarker;

// Some rows show rules: centring puts the odd space on the right (7 - 2 = 5 gives 2 left, 3
// right); '-' overrides '0'; a null %s prints <NULL>; an unknown letter prints itself; a trailing
// % is dropped; %c of 0 prints backslash and zero; precision does not affect numbers; %hd of 70000
// keeps 16 bits (70000 - 65536 = 4464) and %hhu of 257 gives 1.
const FormatCase kFormatCases[] = {
    {"left_justified", [](char* o, UInt32 n) { return DoPrintf(o, n, "%-5d|", 42); }, "42   |"},
    {"zero_padded_negative", [](char* o, UInt32 n) { return DoPrintf(o, n, "%05d", -42); },
     "-0042"},
    {"zero_padded_positive", [](char* o, UInt32 n) { return DoPrintf(o, n, "%05d", 42); }, "00042"},
    {"blank_padded_negative", [](char* o, UInt32 n) { return DoPrintf(o, n, "%5d", -42); },
     "  -42"},
    {"centred_text", [](char* o, UInt32 n) { return DoPrintf(o, n, "%|6s|", "ab"); }, "  ab  |"},
    {"centred_odd_padding", [](char* o, UInt32 n) { return DoPrintf(o, n, "%|7d|", 42); },
     "  42   |"},
    {"zero_flag_ignored_when_left", [](char* o, UInt32 n) { return DoPrintf(o, n, "%-05d|", 42); },
     "42   |"},
    {"null_text",
     [](char* o, UInt32 n) { return DoPrintf(o, n, "%s", static_cast<char*>(nullptr)); }, "<NULL>"},
    {"percent", [](char* o, UInt32 n) { return DoPrintf(o, n, "100%%"); }, "100%"},
    {"unknown_letter_prints_itself", [](char* o, UInt32 n) { return DoPrintf(o, n, "%q"); }, "q"},
    {"trailing_percent", [](char* o, UInt32 n) { return DoPrintf(o, n, "ab%"); }, "ab"},
    {"binary", [](char* o, UInt32 n) { return DoPrintf(o, n, "%b", 5); }, "101"},
    {"binary_padded", [](char* o, UInt32 n) { return DoPrintf(o, n, "%08b", 5u); }, "00000101"},
    {"zero_character", [](char* o, UInt32 n) { return DoPrintf(o, n, "[%c]", 0); }, "[\\0]"},
    {"character", [](char* o, UInt32 n) { return DoPrintf(o, n, "%c%c", 'o', 'k'); }, "ok"},
    {"hex_lower_upper_octal",
     [](char* o, UInt32 n) { return DoPrintf(o, n, "%x %X %o", 255, 0xBEEFu, 8); }, "ff BEEF 10"},
    {"star_width", [](char* o, UInt32 n) { return DoPrintf(o, n, "%*d", 6, 42); }, "    42"},
    {"negative_star_width_left_justifies",
     [](char* o, UInt32 n) { return DoPrintf(o, n, "%*d|", -4, 7); }, "7   |"},
    {"precision_limits_text", [](char* o, UInt32 n) { return DoPrintf(o, n, "%.3s", "abcdef"); },
     "abc"},
    {"star_precision", [](char* o, UInt32 n) { return DoPrintf(o, n, "%.*s", 2, "abcdef"); }, "ab"},
    {"numbers_take_no_precision", [](char* o, UInt32 n) { return DoPrintf(o, n, "%.1d", 123); },
     "123"},
    // Unsigned values print as unsigned.
    {"unsigned_max", [](char* o, UInt32 n) { return DoPrintf(o, n, "%u", UINT32_MAX); },
     "4294967295"},
    {"negative_as_hex", [](char* o, UInt32 n) { return DoPrintf(o, n, "%X", -1); }, "FFFFFFFF"},
    // Arguments are fetched with their real width: 64-bit values, then later arguments intact.
    {"long_then_int", [](char* o, UInt32 n) { return DoPrintf(o, n, "%ld,%d", 1234567890123L, 7); },
     "1234567890123,7"},
    {"unsigned_long_max", [](char* o, UInt32 n) { return DoPrintf(o, n, "%lu", ULONG_MAX); },
     "18446744073709551615"},
    {"long_long_min", [](char* o, UInt32 n) { return DoPrintf(o, n, "%lld", LLONG_MIN); },
     "-9223372036854775808"},
    {"size_t", [](char* o, UInt32 n) { return DoPrintf(o, n, "%zu", size_t{1} << 40); },
     "1099511627776"},
    {"short_and_char", [](char* o, UInt32 n) { return DoPrintf(o, n, "%hd %hhu", 70000, 257); },
     "4464 1"},
    {"pointer_then_text",
     [](char* o, UInt32 n) { return DoPrintf(o, n, "%p %s", static_cast<void*>(&gMarker), "x"); },
     Hex(reinterpret_cast<uintptr_t>(&gMarker)) + " x"},
};

// Lets googletest show the case name in failure messages instead of the struct's bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class FormatTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTable, FormatsAsExpected) {
    const FormatCase& c = GetParam();
    char out[128];
    // The '#' fill shows up as trailing characters if the terminator is missing.
    memset(out, '#', sizeof out);
    SInt32 n = c.print(out, sizeof out);
    EXPECT_EQ(std::string(out), c.expected);
    // The return value counts the characters stored, without the terminator.
    EXPECT_EQ(n, static_cast<SInt32>(c.expected.size()));
}

// Each case's name becomes its test name, so names hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(DoPrint, FormatTable, ::testing::ValuesIn(kFormatCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DoPrint, DropsEverythingBeyondTheBufferAndStillTerminates) {
    struct {
        UInt32 size;
        const char* format;
        const char* expected;
    } const cases[] = {
        {4, "%s", "abc"},
        {1, "%s", ""},
        {8, "%100000d", "       "},
        {4, "%05d", "-00"},
    };
    // Size 4 keeps 3 characters, size 1 keeps only the terminator, a width of 100000 is cut to 7
    // spaces, and "-0042" is cut to "-00".
    for (const auto& c : cases) {
        char out[16];
        memset(out, '#', sizeof out);
        SInt32 n = strcmp(c.format, "%s") == 0 ? DoPrintf(out, c.size, c.format, "abcdef")
                                               : DoPrintf(out, c.size, c.format, -42);
        EXPECT_STREQ(out, c.expected) << c.size << " " << c.format;
        // The count is what fit, not the length of the uncut text.
        EXPECT_EQ(n, static_cast<SInt32>(strlen(c.expected)));
        // The byte at out[size] must still be '#', so nothing was written past the size.
        EXPECT_EQ(out[c.size], '#') << "wrote past the buffer";
    }
    char untouched = '#';
    // A size of 0 writes nothing, not even a terminator, and returns 0.
    EXPECT_EQ(DoPrintf(&untouched, 0, "%s", "abc"), 0);
    EXPECT_EQ(untouched, '#');
}

// Captures what the log calls hand to the system log.
class LogCapture : public ::testing::Test {
protected:
    // Log calls reach Collect with the fixture as context. TearDown removes the sink so no later
    // call reaches a destroyed fixture.
    void SetUp() override { SetSysLogSink(&LogCapture::Collect, this); }
    void TearDown() override { SetSysLogSink(nullptr, nullptr); }

    static void Collect(void* self, int priority, const char* text) {
        static_cast<LogCapture*>(self)->lines.push_back({priority, text});
    }

    struct Line {
        int priority;
        std::string text;
    };
    std::vector<Line> lines;
};

TEST_F(LogCapture, EachCallLogsOneAlertLineFormattedByDoPrint) {
    // Neither the tag nor the number 3 shows up in the text. %|5d centres 7 as "  7  ".
    trace_log("tag", "%s=%|5d.", "n", 7);
    trace_log(3, "%lu", ULONG_MAX);
    sys_log("%c", 0);
    ASSERT_EQ(lines.size(), 3u);
    for (const Line& l : lines)
        EXPECT_EQ(l.priority, 1);
    EXPECT_EQ(lines[0].text, "n=  7  .");
    EXPECT_EQ(lines[1].text, "18446744073709551615");
    // %c of 0 gives the two characters backslash and zero.
    EXPECT_EQ(lines[2].text, "\\0");
}

TEST_F(LogCapture, LongOutputIsCutTo255Characters) {
    std::string longText(400, 'x');
    sys_log("%s%s", longText.c_str(), "tail");
    ASSERT_EQ(lines.size(), 1u);
    // Only 255 characters reach the sink, so "tail" is lost.
    EXPECT_EQ(lines[0].text, std::string(255, 'x'));
}

TEST(HexDump, RowsOfSixteenWithPrintableColumnAndPaddedLastRow) {
    const unsigned char data[] = {'H', 'e', 'l', 'l', 'o',  ',',  ' ',  'w', 'o',
                                  'r', 'l', 'd', '!', 0x00, 0x7F, 0xFF, 'A', 0x0A};
    ::testing::internal::CaptureStdout();
    // Each row has 16 printable-column characters (others as '.'), two spaces, then 32 uppercase
    // hex digits. The last row is padded to the same columns, and a blank line ends the dump.
    CUtil::HexDump(data, sizeof data);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Hello, world!...  48656C6C6F2C20776F726C6421007FFF\n"
                   "A." +
                       std::string(14 + 2, ' ') + "410A" + std::string(28, ' ') + "\n\n");

    ::testing::internal::CaptureStdout();
    // A length of 0 prints only the newline, and the label does not show up.
    HexDump("unused", data, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\n");
}

} // namespace
