// CFStringCreateWithFormat: C conversions, %@, positions, locale independence.
#include "platform/cf/CoreFoundation.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/tests/DecimalCommaLocale.h"

namespace {

// Reads as "<null>" when no direct UTF-8 pointer is available.
std::string text(CFStringRef s) {
    const char* p = CFStringGetCStringPtr(s, kCFStringEncodingUTF8);
    return p != nullptr ? p : "<null>";
}

// Forwards its variable arguments as a va_list and returns the formatted text, releasing the
// CFString.
std::string format(CFStringRef fmt, ...) {
    va_list args;
    va_start(args, fmt);
    CFStringRef s = CFStringCreateWithFormatAndArguments(nullptr, nullptr, fmt, args);
    va_end(args);
    std::string out = text(s);
    CFRelease(s);
    return out;
}

// %q is the quad length, %# adds 0x, and %o 8 gives 10. Length modifiers truncate: %hd of 70000 is
// 70000 − 65536 = 4464, and %hhu of 300 is 44. Each * takes its width or precision from the next
// argument: 4 pads 7 to "   7", and .2 cuts "abcdef" to "ab".
TEST(CFStringFormat, CConversions) {
    EXPECT_EQ(format(CFSTR("%d|%i|%u"), -42, 7, 4000000000u), "-42|7|4000000000");
    EXPECT_EQ(format(CFSTR("%ld|%lld|%qd"), -5L, 9000000000LL, -9000000000LL),
              "-5|9000000000|-9000000000");
    EXPECT_EQ(format(CFSTR("%x|%X|%#x|%08x|%o"), 255, 255, 255, 0xbeef, 8),
              "ff|FF|0xff|0000beef|10");
    EXPECT_EQ(format(CFSTR("%s/%s"), "usr", "lib"), "usr/lib");
    EXPECT_EQ(format(CFSTR("[%5.2f][%-6.1f][%e][%g]"), 3.14159, 2.5, 1234.5, 0.0001),
              "[ 3.14][2.5   ][1.234500e+03][0.0001]");
    EXPECT_EQ(format(CFSTR("100%% %c"), 'x'), "100% x");
    EXPECT_EQ(format(CFSTR("%zu %hd %hhu"), static_cast<size_t>(12), 70000, 300), "12 4464 44");
    EXPECT_EQ(format(CFSTR("%*d|%-*d|%.*s"), 4, 7, 3, 1, 2, "abcdef"), "   7|1  |ab");
    EXPECT_EQ(format(CFSTR("%f"), 250.0), "250.000000");
}

// %@ prints an object's description and a null object as "(null)". Its width counts characters,
// not bytes: the three-character "été" gets three spaces to reach 6. %S takes a zero-terminated
// UniChar array and %C a single UniChar. Invalid bytes for %s become U+FFFD (EF BF BD).
TEST(CFStringFormat, ObjectsAndUnicodeText) {
    CFNumberRef n = nullptr;
    int v = 12;
    n = CFNumberCreate(nullptr, kCFNumberIntType, &v);
    EXPECT_EQ(format(CFSTR("<%@> <%@> <%@>"), CFSTR("name"), n, nullptr), "<name> <12> <(null)>");
    CFRelease(n);
    EXPECT_EQ(format(CFSTR("[%6@]"), CFSTR("\xC3\xA9t\xC3\xA9")), "[   \xC3\xA9t\xC3\xA9]");
    const UniChar euro[] = {0x20AC, 0};
    EXPECT_EQ(format(CFSTR("%S %C"), euro, 0x00E9), "\xE2\x82\xAC \xC3\xA9");
    EXPECT_EQ(format(CFSTR("%s"), static_cast<const char*>(nullptr)), "(null)");
    // Bytes that are not UTF-8 never make an invalid string.
    EXPECT_EQ(format(CFSTR("[%s]"), "a\xFF"), "[a\xEF\xBF\xBD]");
}

// n$ picks the argument by position, and one position may be used more than once.
TEST(CFStringFormat, PositionalArguments) {
    EXPECT_EQ(format(CFSTR("%2$@ %1$d"), 5, CFSTR("copies:")), "copies: 5");
    EXPECT_EQ(format(CFSTR("%1$s-%1$s"), "x"), "x-x");
}

// A lone trailing % and an unknown conversion are copied out unchanged, and %k consumes no
// argument, so %d still gets 3.
TEST(CFStringFormat, UnknownConversionsStayAsWritten) {
    EXPECT_EQ(format(CFSTR("50%")), "50%");
    EXPECT_EQ(format(CFSTR("%k %d"), 3), "%k 3");
}

TEST(CFStringFormat, AppendFormatAddsToAMutableString) {
    CFMutableStringRef s = CFStringCreateMutable(nullptr, 0);
    CFStringAppendFormat(s, nullptr, CFSTR("%d"), 1);
    CFStringAppendFormat(s, nullptr, CFSTR(",%s"), "2");
    EXPECT_EQ(text(s), "1,2");
    CFRelease(s);
}

// With a decimal comma active for the thread, both formatting and CFStringGetDoubleValue must
// still use a point.
TEST(CFStringFormat, IgnoresTheProcessLocale) {
    DecimalCommaLocale comma;
    ASSERT_TRUE(comma.Active()) << DecimalCommaLocale::kMissing;
    const std::string formatted = format(CFSTR("%.2f"), 1.5);
    const double parsed = CFStringGetDoubleValue(CFSTR("2.25"));
    EXPECT_EQ(formatted, "1.50");
    EXPECT_DOUBLE_EQ(parsed, 2.25);
}

} // namespace
