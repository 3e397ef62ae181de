// String and number helpers.
#include <string>

#include <gtest/gtest.h>

#include "voskan/CUtil.h"

namespace {

// A length-prefixed text from a std::string (at most 255 characters).
struct PStr {
    // Str255 holds a length byte and up to 255 characters. The constructor copies without
    // checking, so callers pass at most 255 characters.
    explicit PStr(const std::string& s) {
        bytes[0] = static_cast<unsigned char>(s.size());
        memcpy(bytes + 1, s.data(), s.size());
    }
    PStr() { bytes[0] = 0; }
    std::string Text() const {
        return std::string(reinterpret_cast<const char*>(bytes + 1), bytes[0]);
    }
    // Lets a PStr be passed wherever a StringPtr is expected, including as a temporary.
    operator StringPtr() { return bytes; }
    Str255 bytes;
};

// CToPStr converts in place and puts the length byte first. Empty text works, while 300 characters
// fail and leave the buffer unchanged. CpyPToCStr keeps size minus one characters plus the
// terminator, and CpyCToPStr stops at the given maximum of 4.
TEST(CUtil, ConversionsBetweenLengthPrefixedAndZeroTerminated) {
    char empty[256] = "";
    EXPECT_TRUE(CUtil::CToPStr(empty));
    EXPECT_EQ(empty[0], 0);

    std::string longText(300, 'x');
    std::string copy = longText;
    EXPECT_FALSE(CUtil::CToPStr(copy.data()));
    EXPECT_EQ(copy, longText);

    char text[256] = "hello";
    ASSERT_TRUE(CUtil::CToPStr(text));
    EXPECT_EQ(text[0], 5);
    EXPECT_STREQ(CUtil::PToCStr(reinterpret_cast<StringPtr>(text)), "hello");

    PStr p("abcdef");
    char out[4];
    CUtil::CpyPToCStr(out, p, sizeof out);
    EXPECT_STREQ(out, "abc");

    PStr q;
    CUtil::CpyCToPStr(q, "abcdef", 4);
    EXPECT_EQ(q.Text(), "abcd");
}

// AppendPStr stops at 255 characters in total: 200 plus 54. CatPStr and CpyPStr stop at the given
// maximum length. CpyNTerm copies the smaller of n and size minus one, and stops earlier at the
// end of the source. PadWithChar also stops at size minus one: "ab..." in 6 bytes.
TEST(CUtil, CopiesAndAppendsStayWithinTheirBounds) {
    PStr a(std::string(200, 'a'));
    PStr b(std::string(200, 'b'));
    CUtil::AppendPStr(a, b, 255);
    EXPECT_EQ(a.Text(), std::string(200, 'a') + std::string(54, 'b'));

    PStr c("abc");
    CUtil::CatPStr(c, PStr("defgh"), 5);
    EXPECT_EQ(c.Text(), "abcde");

    PStr d;
    CUtil::CpyPStr(d, PStr("abcdef"), 2);
    EXPECT_EQ(d.Text(), "ab");

    char z[5];
    memset(z, '#', sizeof z);
    CUtil::CpyNTerm(z, sizeof z, "abcdefgh", 6);
    EXPECT_STREQ(z, "abcd");
    CUtil::CpyNTerm(z, sizeof z, "ab", 6); // stops at the source's end
    EXPECT_STREQ(z, "ab");

    char padded[6] = "ab";
    CUtil::PadWithChar(padded, sizeof padded, '.', 10);
    EXPECT_STREQ(padded, "ab...");
}

// Text longer than max keeps its first and last characters around the one-byte marker \xC9. For
// max 10 that is 4 + 1 + 5, and for 11 it is 5 + 1 + 5. The 0xEE fill would show up if any byte of
// the result were left unwritten.
TEST(CUtil, MakeSmallPStringKeepsStartAndEndAroundAnEllipsis) {
    const std::string twenty = "abcdefghijklmnopqrst";
    struct {
        SInt16 max;
        std::string expected;
    } const cases[] = {
        {10, "abcd\xC9pqrst"},
        {11, "abcde\xC9pqrst"}, // odd: every character of the result is defined
        {20, twenty},           // fits: unchanged
        {1, "\xC9"},
    };
    for (const auto& c : cases) {
        PStr out;
        memset(out.bytes, 0xEE, sizeof out.bytes);
        CUtil::MakeSmallPString(out, PStr(twenty), c.max);
        EXPECT_EQ(out.Text(), c.expected) << c.max;
    }
}

// Digits are uppercase and negative numbers get a minus sign. INT32_MIN in base 2 gives -1
// followed by 31 zeros. 12345 needs 6 bytes with its terminator, so a 5-byte buffer fails and is
// left empty, and base 1 is refused. NumToHexString always writes 8 digits, padded with leading
// zeros.
TEST(CUtil, NumbersToText) {
    char buf[40];
    EXPECT_TRUE(CUtil::NumToCString(-255, buf, sizeof buf, 16));
    EXPECT_STREQ(buf, "-FF");
    EXPECT_TRUE(CUtil::NumToCString(INT32_MIN, buf, sizeof buf, 2));
    EXPECT_STREQ(buf, ("-1" + std::string(31, '0')).c_str());
    EXPECT_FALSE(CUtil::NumToCString(12345, buf, 5, 10)); // needs 6 bytes
    EXPECT_STREQ(buf, "");
    EXPECT_FALSE(CUtil::NumToCString(1, buf, sizeof buf, 1));

    PStr hex;
    EXPECT_TRUE(CUtil::NumToHexString(0xBEEF, hex, 255));
    EXPECT_EQ(hex.Text(), "0000BEEF");
}

// PStringToLong stops at the first non-digit ("12a" gives 12) and clamps to the SInt32 range.
// Empty text counts as numeric and as alphanumeric. A minus sign passes only the signed check.
TEST(CUtil, TextToNumbersAndClassification) {
    struct {
        const char* text;
        SInt32 value;
        bool numeric, signedNumeric, alnum;
    } const cases[] = {
        {"", 0, true, true, true},
        {"42", 42, true, true, true},
        {"-42", -42, false, true, false},
        {"12a", 12, false, false, true},
        {"99999999999", INT32_MAX, true, true, true},
        {"-99999999999", INT32_MIN, false, true, false},
        {"a b", 0, false, false, false},
    };
    for (const auto& c : cases) {
        PStr p(c.text);
        EXPECT_EQ(CUtil::PStringToLong(p), c.value) << c.text;
        EXPECT_EQ(CUtil::PStrIsAllNumeric(p), c.numeric) << c.text;
        EXPECT_EQ(CUtil::PStrIsSignedAllNumeric(p), c.signedNumeric) << c.text;
        EXPECT_EQ(CUtil::PStrIsAlphaNumeric(p), c.alnum) << c.text;
    }
}

// Compare orders like strcmp, and a proper prefix sorts first. Contains searches only the first n
// characters: "two" starts at 4 and ends at 7, so n of 6 misses it. GetLineLen counts up to the
// first CR or LF, caps the count at the limit and sets truncated when it does.
TEST(CUtil, SearchingComparingAndEditingText) {
    EXPECT_LT(CUtil::Compare(PStr("abc"), PStr("abd")), 0);
    EXPECT_GT(CUtil::Compare(PStr("abcd"), PStr("abc")), 0);
    EXPECT_EQ(CUtil::CompareN(PStr("abcX"), PStr("abcY"), 3), 0);
    EXPECT_TRUE(CUtil::PContains(PStr("secure access"), PStr("re ac")));
    EXPECT_FALSE(CUtil::PContains(PStr("abc"), PStr("abcd")));

    const char* text = "one two three";
    EXPECT_EQ(CUtil::Contains(text, "two", 7), text + 4);
    EXPECT_EQ(CUtil::Contains(text, "two", 6), nullptr);
    EXPECT_STREQ(CUtil::AdvancePast("key=value", '='), "value");
    EXPECT_EQ(CUtil::AdvancePast("key", '='), nullptr);
    EXPECT_EQ(CUtil::AdvancePast("", '='), nullptr);

    char word[] = "abc";
    EXPECT_STREQ(CUtil::Reverse(word), "cba");
    char caps[] = "Zul-ii sa";
    CUtil::ConvertToCaps(caps);
    EXPECT_STREQ(caps, "ZUL-II SA");
    CUtil::ReplaceAllWith(caps, ' ', '_');
    EXPECT_STREQ(caps, "ZUL-II_SA");

    bool truncated = false;
    EXPECT_EQ(CUtil::GetLineLen("abc\r\ndef", 10, &truncated), 3);
    EXPECT_FALSE(truncated);
    EXPECT_EQ(CUtil::GetLineLen("abcdef", 4, &truncated), 4);
    EXPECT_TRUE(truncated);
}

// The integer Power clamps to INT32_MAX when the result overflows, and raises -1 to a huge
// exponent without looping out of range. GetTrigs uses the opposite sign of the sine: 90 degrees
// gives -1 and 30 gives -0.5. At multiples of 90 the values are exact, which is why EXPECT_EQ is
// used.
TEST(CUtil, PowersAndTrigs) {
    EXPECT_EQ(CUtil::Power(2, 10), 1024);
    EXPECT_EQ(CUtil::Power(5, 0), 1);
    EXPECT_EQ(CUtil::Power(-1, 2147483647), -1);
    EXPECT_EQ(CUtil::Power(10, 12), INT32_MAX);
    EXPECT_FLOAT_EQ(CUtil::Power(2.0f, 2.5f), 8.0f);
    EXPECT_FLOAT_EQ(CUtil::Power(2.0f, -1.0f), 1.0f);

    struct {
        double degrees, sine, cosine;
    } const cases[] = {
        {0, 0, 1},   {90, -1, 0},   {180, 0, -1},  {270, 1, 0},
        {-90, 1, 0}, {-180, 0, -1}, {-270, -1, 0},
    };
    for (const auto& c : cases) {
        double s = 9, co = 9;
        CUtil::GetTrigs(c.degrees, &s, &co);
        EXPECT_EQ(s, c.sine) << c.degrees;
        EXPECT_EQ(co, c.cosine) << c.degrees;
    }
    double s, co;
    CUtil::GetTrigs(30, &s, &co);
    EXPECT_NEAR(s, -0.5, 1e-12);
}

} // namespace
