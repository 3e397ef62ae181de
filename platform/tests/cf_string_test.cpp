// CFString: encodings, C-string access, comparison, search, external representation, mutation.
#include "platform/cf/CFRef.h"
#include "platform/cf/CFStringUTF8.h"
#include "platform/cf/CoreFoundation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Short alias so comparisons and failure messages read as UTF-8 text.
std::string utf8(CFStringRef s) {
    return CFStringToUTF8(s);
}

// One encoding: the UTF-8 text, and the byte form it must decode from and encode back to.
struct EncodingCase {
    const char* name;
    CFStringEncoding encoding;
    const char* text;  // UTF-8
    const char* bytes; // the same text in the encoding
};

// No byte form contains a NUL before its end, since each is passed as a C string.
const EncodingCase kEncodingCases[] = {
    {"UTF8", kCFStringEncodingUTF8, "caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
    {"MacRomanEAcute", kCFStringEncodingMacRoman, "caf\xC3\xA9", "caf\x8E"},
    {"MacRomanEuro", kCFStringEncodingMacRoman, "\xE2\x82\xAC", "\xDB"},
    {"Latin1", kCFStringEncodingISOLatin1, "caf\xC3\xA9", "caf\xE9"},
    {"Latin2", kCFStringEncodingISOLatin2,
     "\xC5\x82\xC3\xB3"
     "d\xC5\xBA",
     "\xB3\xF3"
     "d\xBC"},
    {"Latin5", kCFStringEncodingISOLatin5, "\xC4\x9F\xC4\xB1", "\xF0\xFD"},
    {"CP1252Euro", kCFStringEncodingWindowsLatin1,
     "\xE2\x82\xAC"
     "5",
     "\x80"
     "5"},
    {"ShiftJIS", kCFStringEncodingShiftJIS, "\xE6\x97\xA5\xE6\x9C\xAC", "\x93\xFA\x96\x7B"},
    {"ShiftJISKeepsBackslash", kCFStringEncodingShiftJIS, "a\\b~", "a\\b~"},
    {"ASCII", kCFStringEncodingASCII, "plain", "plain"},
};

class EncodingRoundTrip : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(EncodingRoundTrip, DecodesAndEncodesTheSameBytes) {
    const EncodingCase& c = GetParam();
    // The byte form read in its encoding must decode to the expected UTF-8 text.
    CFRef<CFStringRef> s(CFStringCreateWithCString(nullptr, c.bytes, c.encoding));
    ASSERT_NE(s.get(), nullptr);
    EXPECT_EQ(utf8(s.get()), c.text);

    // 64 bytes holds every case plus its NUL.
    char buf[64];
    ASSERT_TRUE(CFStringGetCString(s.get(), buf, sizeof buf, c.encoding));
    EXPECT_STREQ(buf, c.bytes);

    // Encoding a string that started as UTF-8 checks the reverse mapping without relying on the
    // decoded string.
    CFRef<CFStringRef> fromUtf8(CFStringCreateWithCString(nullptr, c.text, kCFStringEncodingUTF8));
    ASSERT_TRUE(CFStringGetCString(fromUtf8.get(), buf, sizeof buf, c.encoding));
    EXPECT_STREQ(buf, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Encodings, EncodingRoundTrip, ::testing::ValuesIn(kEncodingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Text with a character the encoding cannot express; in every case that character comes last.
struct Unrepresentable {
    const char* name;
    CFStringEncoding encoding;
    const char* text; // UTF-8
};

const Unrepresentable kUnrepresentable[] = {
    {"EuroInLatin1", kCFStringEncodingISOLatin1, "5 \xE2\x82\xAC"},
    {"EAcuteInASCII", kCFStringEncodingASCII, "caf\xC3\xA9"},
    {"KanjiInMacRoman", kCFStringEncodingMacRoman, "\xE6\x97\xA5"},
    {"EmojiInShiftJIS", kCFStringEncodingShiftJIS, "\xF0\x9F\x98\x80"},
};

class UnrepresentableText : public ::testing::TestWithParam<Unrepresentable> {};

TEST_P(UnrepresentableText, GetCStringRefusesAndGetBytesSubstitutesTheLossByte) {
    const Unrepresentable& c = GetParam();
    CFRef<CFStringRef> s(CFStringCreateWithCString(nullptr, c.text, kCFStringEncodingUTF8));
    char buf[64];
    // Filling with 'x' shows whether the failed call still writes a terminating NUL at the start.
    memset(buf, 'x', sizeof buf);
    EXPECT_FALSE(CFStringGetCString(s.get(), buf, sizeof buf, c.encoding));
    EXPECT_EQ(buf[0], '\0');

    UInt8 bytes[64];
    CFIndex used = 0;
    const CFIndex len = CFStringGetLength(s.get());
    // With '?' as the loss byte, every UTF-16 unit is consumed and the bad character becomes one
    // '?'. For "5 €" in Latin-1 that is 3 bytes, "5 ?".
    EXPECT_EQ(CFStringGetBytes(s.get(), CFRangeMake(0, len), c.encoding, '?', false, bytes,
                               sizeof bytes, &used),
              len);
    ASSERT_GT(used, 0);
    EXPECT_EQ(bytes[used - 1], '?');
    // Without a loss byte the conversion stops before the character.
    CFIndex usedStrict = 0;
    // Without a loss byte, fewer units than len are converted and exactly one byte fewer is
    // written: 2 for the Latin-1 case.
    EXPECT_LT(CFStringGetBytes(s.get(), CFRangeMake(0, len), c.encoding, 0, false, bytes,
                               sizeof bytes, &usedStrict),
              len);
    EXPECT_EQ(usedStrict, used - 1);
}

INSTANTIATE_TEST_SUITE_P(Encodings, UnrepresentableText, ::testing::ValuesIn(kUnrepresentable),
                         [](const auto& info) { return std::string(info.param.name); });

// Each input is malformed for its encoding, names an encoding value that is not accepted, or is a
// null pointer. All must give null rather than a partial string.
TEST(CFStringCreate, InvalidBytesGiveNull) {
    EXPECT_EQ(CFStringCreateWithCString(nullptr, "\xC3(", kCFStringEncodingUTF8), nullptr);
    EXPECT_EQ(CFStringCreateWithCString(nullptr, "\xED\xA0\x80", kCFStringEncodingUTF8), nullptr);
    EXPECT_EQ(CFStringCreateWithCString(nullptr, "\xC0\xAF", kCFStringEncodingUTF8), nullptr);
    EXPECT_EQ(CFStringCreateWithCString(nullptr, "caf\xE9", kCFStringEncodingASCII), nullptr);
    EXPECT_EQ(CFStringCreateWithCString(nullptr, "\x81", kCFStringEncodingWindowsLatin1), nullptr);
    EXPECT_EQ(CFStringCreateWithCString(nullptr, "\x93", kCFStringEncodingShiftJIS), nullptr);
    EXPECT_EQ(CFStringCreateWithCString(nullptr, "x", 0x7777), nullptr);
    EXPECT_EQ(CFStringCreateWithCString(nullptr, nullptr, kCFStringEncodingUTF8), nullptr);
}

TEST(CFStringGetCString, NeverWritesPastTheBufferAndRefusesWhatDoesNotFit) {
    CFStringRef s = CFSTR("abcdef");
    char buf[8];
    memset(buf, '#', sizeof buf);
    // "abcdef" needs 7 bytes including its NUL.
    EXPECT_FALSE(CFStringGetCString(s, buf, 6, kCFStringEncodingUTF8)); // no room for the NUL
    // On failure the buffer holds an empty string, and nothing past the given size is touched.
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(buf[6], '#');
    EXPECT_EQ(buf[7], '#');
    // 7 bytes fits exactly; byte 7 of the 8-byte buffer stays untouched.
    EXPECT_TRUE(CFStringGetCString(s, buf, 7, kCFStringEncodingUTF8));
    EXPECT_STREQ(buf, "abcdef");
    EXPECT_EQ(buf[7], '#');

    // Multi-byte characters count by bytes: "é" is 2 bytes in UTF-8, 1 in Latin-1.
    CFRef<CFStringRef> e(
        CFStringCreateWithCString(nullptr, "\xC3\xA9\xC3\xA9", kCFStringEncodingUTF8));
    // Two é need 4 UTF-8 bytes plus the NUL, so 4 fails and 5 succeeds. In Latin-1 they need 2
    // plus the NUL, so 3 suffices.
    EXPECT_FALSE(CFStringGetCString(e.get(), buf, 4, kCFStringEncodingUTF8));
    EXPECT_TRUE(CFStringGetCString(e.get(), buf, 5, kCFStringEncodingUTF8));
    EXPECT_TRUE(CFStringGetCString(e.get(), buf, 3, kCFStringEncodingISOLatin1));
    // A zero-size buffer has no room even for the NUL.
    EXPECT_FALSE(CFStringGetCString(e.get(), buf, 0, kCFStringEncodingUTF8));
}

TEST(CFStringLength, CountsUTF16UnitsAsThePlatformDoes) {
    // U+1F600 is outside the BMP: two UTF-16 units, four UTF-8 bytes.
    CFRef<CFStringRef> s(CFStringCreateWithCString(nullptr,
                                                   "a\xF0\x9F\x98\x80"
                                                   "b",
                                                   kCFStringEncodingUTF8));
    // The four units are a, the two surrogate units of U+1F600, and b.
    ASSERT_EQ(CFStringGetLength(s.get()), 4);
    EXPECT_EQ(CFStringGetCharacterAtIndex(s.get(), 0), u'a');
    // The high surrogate comes before the low, as UTF-16 orders them.
    EXPECT_EQ(CFStringGetCharacterAtIndex(s.get(), 1), 0xD83D);
    EXPECT_EQ(CFStringGetCharacterAtIndex(s.get(), 2), 0xDE00);
    EXPECT_EQ(CFStringGetCharacterAtIndex(s.get(), 3), u'b');
    UniChar units[4];
    CFStringGetCharacters(s.get(), CFRangeMake(0, 4), units);
    CFRef<CFStringRef> back(CFStringCreateWithCharacters(nullptr, units, 4));
    EXPECT_TRUE(CFEqual(s.get(), back.get()));
    // The bound is 3 bytes per UTF-16 unit, so 4 units give 12.
    EXPECT_EQ(CFStringGetMaximumSizeForEncoding(4, kCFStringEncodingUTF8), 12);

    // Units 1 and 2 are exactly the surrogate pair, so the whole emoji comes back.
    CFRef<CFStringRef> sub(CFStringCreateWithSubstring(nullptr, s.get(), CFRangeMake(1, 2)));
    EXPECT_EQ(utf8(sub.get()), "\xF0\x9F\x98\x80");
    // Units 3 and 4 run past the 4-unit end, so the range is rejected with null.
    EXPECT_EQ(CFStringCreateWithSubstring(nullptr, s.get(), CFRangeMake(3, 2)), nullptr);
}

TEST(CFStringGetBytes, StopsAtTheBufferEdgeOnACharacterBoundary) {
    CFRef<CFStringRef> s(
        CFStringCreateWithCString(nullptr, "a\xC3\xA9\xE2\x82\xAC", kCFStringEncodingUTF8));
    UInt8 buf[4];
    CFIndex used = 0;
    // a (1) + é (2) fit in 4 bytes, € (3) does not.
    EXPECT_EQ(CFStringGetBytes(s.get(), CFRangeMake(0, 3), kCFStringEncodingUTF8, 0, false, buf, 4,
                               &used),
              2);
    // The call returns units converted (2) and reports bytes written (3). The euro would need 3
    // more bytes, past the 4-byte buffer, and is not split.
    EXPECT_EQ(used, 3);
    // A NULL buffer measures.
    EXPECT_EQ(CFStringGetBytes(s.get(), CFRangeMake(0, 3), kCFStringEncodingUTF8, 0, false, nullptr,
                               0, &used),
              3);
    // Measuring covers all 3 units: 1 + 2 + 3 = 6 bytes.
    EXPECT_EQ(used, 6);
}

TEST(CFStringGetCStringPtr, GivesTheInnerTextOnlyWhereItIsValid) {
    CFStringRef ascii = CFSTR("plain");
    // Pure ASCII reads the same as UTF-8 and as Mac Roman, so the inner bytes serve both. No such
    // pointer exists for UTF-16.
    EXPECT_STREQ(CFStringGetCStringPtr(ascii, kCFStringEncodingUTF8), "plain");
    EXPECT_STREQ(CFStringGetCStringPtr(ascii, kCFStringEncodingMacRoman), "plain");
    EXPECT_EQ(CFStringGetCStringPtr(ascii, kCFStringEncodingUTF16), nullptr);
    CFRef<CFStringRef> accented(
        CFStringCreateWithCString(nullptr, "\xC3\xA9", kCFStringEncodingUTF8));
    EXPECT_STREQ(CFStringGetCStringPtr(accented.get(), kCFStringEncodingUTF8), "\xC3\xA9");
    // The inner bytes of é are UTF-8, and read as Latin-1 they would be different text, so the
    // result is null.
    EXPECT_EQ(CFStringGetCStringPtr(accented.get(), kCFStringEncodingISOLatin1), nullptr);
}

TEST(CFStringExternalRepresentation, WritesABomAndReadsEitherByteOrder) {
    CFRef<CFStringRef> s(
        CFStringCreateWithCString(nullptr, "A\xE2\x82\xAC\xF0\x9F\x98\x80", kCFStringEncodingUTF8));
    CFRef<CFDataRef> ext(
        CFStringCreateExternalRepresentation(nullptr, s.get(), kCFStringEncodingUTF16, '?'));
    ASSERT_NE(ext.get(), nullptr);
    // A, the euro and the two surrogates make 4 units at 2 bytes each, plus a 2-byte byte order
    // mark.
    ASSERT_EQ(CFDataGetLength(ext.get()), 2 + 2 * 4);
    const UInt8* p = CFDataGetBytePtr(ext.get());
    // Either byte order mark is accepted; the test does not fix one.
    EXPECT_TRUE((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF));
    CFRef<CFStringRef> back(
        CFStringCreateFromExternalRepresentation(nullptr, ext.get(), kCFStringEncodingUTF16));
    EXPECT_TRUE(CFEqual(s.get(), back.get()));

    // A and the euro with a mark in each byte order; both must decode to the same text.
    const UInt8 bigEndian[] = {0xFE, 0xFF, 0x00, 'A', 0x20, 0xAC};
    const UInt8 littleEndian[] = {0xFF, 0xFE, 'A', 0x00, 0xAC, 0x20};
    for (const auto* bytes : {bigEndian, littleEndian}) {
        CFRef<CFDataRef> d(CFDataCreate(nullptr, bytes, 6));
        CFRef<CFStringRef> r(
            CFStringCreateFromExternalRepresentation(nullptr, d.get(), kCFStringEncodingUTF16));
        ASSERT_NE(r.get(), nullptr);
        EXPECT_EQ(utf8(r.get()), "A\xE2\x82\xAC");
    }
    // Three bytes leave half a UTF-16 unit after the mark, so decoding fails.
    const UInt8 odd[] = {0xFE, 0xFF, 0x00};
    CFRef<CFDataRef> oddData(CFDataCreate(nullptr, odd, 3));
    EXPECT_EQ(
        CFStringCreateFromExternalRepresentation(nullptr, oddData.get(), kCFStringEncodingUTF16),
        nullptr);

    // A byte encoding: characters it lacks become the loss byte, or fail without one.
    CFRef<CFDataRef> roman(
        CFStringCreateExternalRepresentation(nullptr, s.get(), kCFStringEncodingMacRoman, '?'));
    // A and the euro take one byte each, and the emoji, which Mac Roman lacks, becomes a single
    // '?'.
    ASSERT_EQ(CFDataGetLength(roman.get()), 3);
    EXPECT_EQ(memcmp(CFDataGetBytePtr(roman.get()), "A\xDB?", 3), 0);
    // With loss byte 0, the unrepresentable emoji makes the whole conversion fail.
    EXPECT_EQ(CFStringCreateExternalRepresentation(nullptr, s.get(), kCFStringEncodingMacRoman, 0),
              nullptr);
}

// One comparison case: the flags to pass and the expected ordering of a against b.
struct CompareCase {
    const char* a;
    const char* b;
    CFStringCompareFlags flags;
    CFComparisonResult expected;
};

TEST(CFStringCompare, HonoursCaseAndNumericFlags) {
    // Without flags, comparison goes by code unit: 'a' sorts after 'A', and "page10" before
    // "page9" because '1' is below '9'. The numeric flag compares digit runs by value, so 10 beats
    // 9 and leading zeros do not count. Case folding also applies beyond ASCII.
    const CompareCase cases[] = {
        {"abc", "abc", 0, kCFCompareEqualTo},
        {"abc", "ABC", 0, kCFCompareGreaterThan},
        {"abc", "ABC", kCFCompareCaseInsensitive, kCFCompareEqualTo},
        {"True", "TRUE", kCFCompareCaseInsensitive, kCFCompareEqualTo},
        {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", kCFCompareCaseInsensitive, kCFCompareEqualTo},
        {"\xD0\xB4\xD0\xB0", "\xD0\x94\xD0\x90", kCFCompareCaseInsensitive, kCFCompareEqualTo},
        {"ab", "abc", 0, kCFCompareLessThan},
        {"page10", "page9", 0, kCFCompareLessThan},
        {"page10", "page9", kCFCompareNumerically, kCFCompareGreaterThan},
        {"page010", "page10", kCFCompareNumerically, kCFCompareEqualTo},
        {"Page10", "page9", kCFCompareNumerically | kCFCompareCaseInsensitive,
         kCFCompareGreaterThan},
    };
    for (const CompareCase& c : cases) {
        CFRef<CFStringRef> a(CFStringCreateWithCString(nullptr, c.a, kCFStringEncodingUTF8));
        CFRef<CFStringRef> b(CFStringCreateWithCString(nullptr, c.b, kCFStringEncodingUTF8));
        // The message names both texts when a case fails.
        EXPECT_EQ(CFStringCompare(a.get(), b.get(), c.flags), c.expected) << c.a << " vs " << c.b;
    }
}

TEST(CFStringFind, ReportsUTF16RangesWithTheSearchFlags) {
    CFRef<CFStringRef> s(CFStringCreateWithCString(nullptr,
                                                   "\xF0\x9F\x98\x80"
                                                   "abcABC",
                                                   kCFStringEncodingUTF8));
    // The emoji takes units 0 and 1, so "abcABC" spans units 2 to 7 and "bc" starts at 3.
    CFRange r = CFStringFind(s.get(), CFSTR("bc"), 0);
    EXPECT_EQ(r.location, 3);
    EXPECT_EQ(r.length, 2);
    // A backwards case-insensitive search finds the last match, "BC" at 6.
    r = CFStringFind(s.get(), CFSTR("BC"), kCFCompareCaseInsensitive | kCFCompareBackwards);
    EXPECT_EQ(r.location, 6);
    // Anchored forwards, the match must start at unit 0, which holds the emoji. Anchored
    // backwards, it must end at the end, giving "ABC" at 5.
    EXPECT_EQ(CFStringFind(s.get(), CFSTR("abc"), kCFCompareAnchored).location, kCFNotFound);
    EXPECT_EQ(
        CFStringFind(s.get(), CFSTR("ABC"), kCFCompareAnchored | kCFCompareBackwards).location, 5);
    EXPECT_EQ(CFStringFind(s.get(), CFSTR("xyz"), 0).location, kCFNotFound);
    // An empty search string is reported as not found.
    EXPECT_EQ(CFStringFind(s.get(), CFSTR(""), 0).location, kCFNotFound);

    EXPECT_TRUE(CFStringHasPrefix(CFSTR("VYR.PSData"), CFSTR("VYR.")));
    // A prefix longer than the string cannot match.
    EXPECT_FALSE(CFStringHasPrefix(CFSTR("VYR"), CFSTR("VYR.")));
    EXPECT_TRUE(CFStringHasSuffix(CFSTR("file.ppd"), CFSTR(".ppd")));
    EXPECT_FALSE(CFStringHasSuffix(CFSTR("ppd"), CFSTR(".ppd")));
}

TEST(CFStringNumbers, ParseLeadingNumbersLocaleIndependently) {
    // Integer parsing skips leading spaces, takes a sign, stops at the first non-digit and clamps
    // to the SInt32 range. Double parsing also reads a decimal point and an exponent, so "+3.75"
    // gives 3 and 3.75, and "1e3" gives 1 and 1000.
    const struct {
        CFStringRef text;
        SInt32 intValue;
        double doubleValue;
    } cases[] = {
        {CFSTR("250"), 250, 250.0},
        {CFSTR("  -17abc"), -17, -17.0},
        {CFSTR("+3.75"), 3, 3.75},
        {CFSTR("abc"), 0, 0.0},
        {CFSTR(""), 0, 0.0},
        {CFSTR("99999999999"), INT32_MAX, 99999999999.0},
        {CFSTR("-99999999999"), INT32_MIN, -99999999999.0},
        {CFSTR("1e3"), 1, 1000.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CFStringGetIntValue(c.text), c.intValue) << utf8(c.text);
        EXPECT_DOUBLE_EQ(CFStringGetDoubleValue(c.text), c.doubleValue) << utf8(c.text);
    }
}

TEST(CFSTR, IsOneNeverFreedObjectPerText) {
    CFStringRef a = CFSTR("PMPPDDescriptionType");
    CFStringRef b = CFSTR("PMPPDDescriptionType");
    // Both uses of the same literal text yield the same object.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, __CFStringMakeConstantString("PMPPDDescriptionType"));
    // Extra releases and a retain on the constant leave it usable, as the length check afterwards
    // shows.
    CFRelease(a);
    CFRelease(a);
    CFRetain(a);
    // "PMPPDDescriptionType" is 20 characters.
    EXPECT_EQ(CFStringGetLength(a), 20);
    EXPECT_EQ(CFStringGetTypeID(), CFGetTypeID(a));
    CFRef<CFStringRef> copy(CFStringCreateCopy(nullptr, a));
    EXPECT_TRUE(CFEqual(a, copy.get()));
    // The copy must be equal and hash the same, since equal objects need equal hashes.
    EXPECT_EQ(CFHash(a), CFHash(copy.get()));
}

TEST(CFMutableString, EditsKeepTextAndUnitsInStep) {
    CFRef<CFMutableStringRef> s(CFStringCreateMutable(nullptr, 0));
    // The Latin-1 byte for é becomes é, stored as two UTF-8 bytes.
    CFStringAppendCString(s.get(), "caf\xE9", kCFStringEncodingISOLatin1);
    CFStringAppend(s.get(), CFSTR(" au lait"));
    EXPECT_EQ(utf8(s.get()), "caf\xC3\xA9 au lait");
    // "café au lait" is 12 UTF-16 units: 4 plus 8.
    EXPECT_EQ(CFStringGetLength(s.get()), 12);
    // Source and destination are the same object, and the length must exactly double to 24.
    CFStringAppend(s.get(), s.get()); // appending a string to itself
    EXPECT_EQ(CFStringGetLength(s.get()), 24);
    CFStringReplaceAll(s.get(), CFSTR("a-b-c"));
    // Both hyphens are replaced, and the call returns the number of replacements.
    EXPECT_EQ(CFStringFindAndReplace(s.get(), CFSTR("-"), CFSTR("\xE2\x82\xAC"),
                                     CFRangeMake(0, CFStringGetLength(s.get())), 0),
              2);
    EXPECT_EQ(utf8(s.get()), "a\xE2\x82\xAC"
                             "b\xE2\x82\xAC"
                             "c");
    // Unit 1 is the first euro, so this leaves "ab€c". The insert and the replacement of the last
    // unit then give ">ab€C".
    CFStringDelete(s.get(), CFRangeMake(1, 1));
    CFStringInsert(s.get(), 0, CFSTR(">"));
    CFStringReplace(s.get(), CFRangeMake(CFStringGetLength(s.get()) - 1, 1), CFSTR("C"));
    EXPECT_EQ(utf8(s.get()), ">ab\xE2\x82\xAC"
                             "C");
    // Uppercasing changes the ASCII letters and leaves '>' and the euro as they are.
    CFStringUppercase(s.get(), nullptr);
    EXPECT_EQ(utf8(s.get()), ">AB\xE2\x82\xAC"
                             "C");
    CFStringReplaceAll(s.get(), CFSTR(" \t trimmed \n"));
    // Trimming removes spaces, tabs and newlines from both ends.
    CFStringTrimWhitespace(s.get());
    EXPECT_EQ(utf8(s.get()), "trimmed");

    // Editing an immutable string changes nothing.
    CFStringRef constant = CFSTR("fixed");
    // CFSTR constants are immutable, and casting away const does not let the append through.
    CFStringAppend(const_cast<CFMutableStringRef>(constant), CFSTR("!"));
    EXPECT_EQ(utf8(constant), "fixed");
}

// Edits of text beyond ASCII change the UTF-8 text and the UTF-16 units together, wherever in
// the text they fall; a range that cuts a surrogate pair leaves a replacement character.
TEST(CFMutableString, EditsOfMultiByteTextKeepTextAndUnitsInStep) {
    const char* const kEuro = "\xE2\x82\xAC";
    const char* const kSmile = "\xF0\x9F\x98\x80"; // two UTF-16 units
    // Each case gives the starting text, the UTF-16 range (at, length) to replace, the
    // replacement, and the expected text. Case 2 replaces unit 1, the second é, with a euro. Case
    // 5 inserts at unit 3, after both surrogates. The last removes only the low surrogate at unit
    // 2.
    struct {
        std::string before;
        CFIndex at, length;
        std::string inserted, after;
    } cases[] = {
        {"abc", 1, 0, "\xC3\xA9",
         "a\xC3\xA9"
         "bc"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 1, 1, kEuro,
         "\xC3\xA9" + std::string(kEuro) + "\xC3\xA9\xC3\xA9\xC3\xA9"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 4, 1, "x",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9x"},
        {"a" + std::string(kSmile) + "b", 1, 2, "", "ab"},
        {"a" + std::string(kSmile) + "b", 3, 0, kSmile, "a" + std::string(kSmile) + kSmile + "b"},
        {"x" + std::string(kEuro) + "y", 1, 1, "z", "xzy"}, // back to plain ASCII
        {"a" + std::string(kSmile) + "b", 2, 1, "X", "a\xEF\xBF\xBDXb"},
    };
    for (const auto& c : cases) {
        // Labels a failure with its starting text.
        SCOPED_TRACE(c.before);
        CFRef<CFMutableStringRef> s(CFStringCreateMutable(nullptr, 0));
        // The text is built by appending to an empty mutable string, so the edit runs on the
        // mutable form.
        CFStringAppendCString(s.get(), c.before.c_str(), kCFStringEncodingUTF8);
        CFRef<CFStringRef> inserted(
            CFStringCreateWithCString(nullptr, c.inserted.c_str(), kCFStringEncodingUTF8));
        CFStringReplace(s.get(), CFRangeMake(c.at, c.length), inserted.get());
        EXPECT_EQ(utf8(s.get()), c.after);
        // A string built directly from the expected text supplies the reference UTF-16 units.
        CFRef<CFStringRef> fresh(
            CFStringCreateWithCString(nullptr, c.after.c_str(), kCFStringEncodingUTF8));
        // Comparing every unit, not just the UTF-8 text, catches units that have drifted out of
        // step with the text.
        ASSERT_EQ(CFStringGetLength(s.get()), CFStringGetLength(fresh.get()));
        for (CFIndex i = 0; i < CFStringGetLength(fresh.get()); ++i) {
            EXPECT_EQ(CFStringGetCharacterAtIndex(s.get(), i),
                      CFStringGetCharacterAtIndex(fresh.get(), i))
                << i;
        }
    }
    // Inserting a string into itself, and deleting the whole of it.
    CFRef<CFMutableStringRef> s(CFStringCreateMutable(nullptr, 0));
    CFStringAppendCString(s.get(), "\xC3\xA9t\xC3\xA9", kCFStringEncodingUTF8);
    // Inserting the string into itself at unit 1 places the whole original between the first é and
    // "té".
    CFStringInsert(s.get(), 1, s.get());
    EXPECT_EQ(utf8(s.get()), "\xC3\xA9\xC3\xA9t\xC3\xA9t\xC3\xA9");
    // Deleting the full range leaves an empty string of length 0.
    CFStringDelete(s.get(), CFRangeMake(0, CFStringGetLength(s.get())));
    EXPECT_EQ(utf8(s.get()), "");
    EXPECT_EQ(CFStringGetLength(s.get()), 0);
}

TEST(CFStringArrays, SplitAndJoinAtSeparators) {
    // The doubled separator yields an empty middle part and the trailing one an empty last part,
    // so "1,,3," splits into four parts.
    CFRef<CFArrayRef> parts(
        CFStringCreateArrayBySeparatingStrings(nullptr, CFSTR("1,,3,"), CFSTR(",")));
    ASSERT_EQ(CFArrayGetCount(parts.get()), 4);
    EXPECT_TRUE(CFEqual(CFArrayGetValueAtIndex(parts.get(), 0), CFSTR("1")));
    EXPECT_TRUE(CFEqual(CFArrayGetValueAtIndex(parts.get(), 1), CFSTR("")));
    EXPECT_TRUE(CFEqual(CFArrayGetValueAtIndex(parts.get(), 3), CFSTR("")));
    CFRef<CFStringRef> joined(CFStringCreateByCombiningStrings(nullptr, parts.get(), CFSTR(";")));
    // Joining keeps the empty parts, giving "1;;3;".
    EXPECT_EQ(utf8(joined.get()), "1;;3;");
}

TEST(CFStringEncodings, TableAnswers) {
    // The system encoding here is UTF-8.
    EXPECT_EQ(CFStringGetSystemEncoding(), kCFStringEncodingUTF8);
    // UTF-8 maps to the generic Unicode value, Latin-1 to Mac Roman, and an unknown value to
    // kCFStringEncodingInvalidId.
    EXPECT_EQ(CFStringGetMostCompatibleMacStringEncoding(kCFStringEncodingUTF8),
              kCFStringEncodingUnicode);
    EXPECT_EQ(CFStringGetMostCompatibleMacStringEncoding(kCFStringEncodingISOLatin1),
              kCFStringEncodingMacRoman);
    EXPECT_EQ(CFStringGetMostCompatibleMacStringEncoding(0x7777), kCFStringEncodingInvalidId);
    for (CFStringEncoding e :
         {kCFStringEncodingMacRoman, kCFStringEncodingISOLatin1, kCFStringEncodingISOLatin2,
          kCFStringEncodingISOLatin5, kCFStringEncodingWindowsLatin1, kCFStringEncodingShiftJIS,
          kCFStringEncodingASCII, kCFStringEncodingUTF8, kCFStringEncodingUTF16,
          kCFStringEncodingUTF16BE, kCFStringEncodingUTF16LE}) {
        EXPECT_TRUE(CFStringIsEncodingAvailable(e)) << e;
    }
    // IANA charset names map to encodings; "macintosh" is Mac Roman.
    EXPECT_EQ(CFStringConvertIANACharSetNameToEncoding(CFSTR("macintosh")),
              kCFStringEncodingMacRoman);
    EXPECT_EQ(CFStringConvertIANACharSetNameToEncoding(CFSTR("ISO-8859-1")),
              kCFStringEncodingISOLatin1);
    // The invalid id itself is reported as unavailable.
    EXPECT_FALSE(CFStringIsEncodingAvailable(kCFStringEncodingInvalidId));
}

} // namespace
