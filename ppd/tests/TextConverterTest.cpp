/*
 * Exercises TextConverter and the functions declared with it: the table from a PPD
 * language-encoding name to an encoding number, the fixed list of exception languages, decoding of
 * <hex> runs, conversion to UTF-8 in place inside a caller's buffer, conversion to and from
 * platform strings, and the form with a leading byte-order mark. ConvertIn is the shared harness:
 * it places the text in a zeroed heap block of exactly the given capacity and reads the result
 * back up to the first NUL. A converter keeps state, since the source encoding it reports can
 * change after a Convert. Some constructors and lookups print to stdout, so several tests capture
 * that output and discard it.
 */
#include "ppd/TextConverter.h"
#include "platform/cf/CFStringUTF8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "PPDTextTestSupport.h"

namespace {

std::string Utf8Of(CFStringRef s) {
    // A null string maps to "(null)", so a null result never compares equal to empty text.
    return s == nullptr ? "(null)" : CFStringToUTF8(s);
}

// Converts in a heap buffer of exactly `capacity` bytes, so that an overrun is caught by the
// address sanitizer.
struct Converted {
    OSStatus status;
    std::string text;
};
Converted ConvertIn(TextConverter& converter, const std::string& text, size_t capacity) {
    // The block is zeroed and takes at most capacity - 1 text bytes, so it always ends in a NUL;
    // Convert then writes its result over the same block.
    std::unique_ptr<char[]> buffer(new char[capacity]);
    std::memset(buffer.get(), 0, capacity);
    std::memcpy(buffer.get(), text.data(), std::min(text.size(), capacity - 1));
    OSStatus status = converter.Convert(buffer.get(), static_cast<int32_t>(capacity));
    return {status, std::string(buffer.get())};
}

TEST(TextConverterTest, LanguageEncodingTable) {
    struct Case {
        const char* name;
        TextEncoding encoding;
    } cases[] = {
        {"ISOLatin1", 513}, {"ISOLatin2", 514},    {"ISOLatin5", 521},   {"JIS83-RKSJ", 2561},
        {"MacStandard", 0}, {"WindowsANSI", 1280}, {"isolatin1", 65535}, {"ISOLatin1 ", 65535},
        {"Unicode", 65535}, {"", 65535},           {nullptr, 65535},
    };
    // Names must match exactly, case and trailing space included; an unknown name, an empty name
    // and null all give 65535.
    for (const Case& c : cases)
        EXPECT_EQ(TextConverter::LanguageStringToEncoding(c.name), c.encoding)
            << (c.name ? c.name : "(null)");
}

TEST(TextConverterTest, Utf8LookupPrintsTheEncodingEachTime) {
    for (int i = 0; i < 2; ++i) {
        // The text is printed again on the second call, so the lookup repeats the message on every
        // call.
        testing::internal::CaptureStdout();
        TextEncoding encoding = TextConverter::LanguageStringToEncoding("UTF-8");
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(encoding, kCFStringEncodingUnicode);
        EXPECT_EQ(out, "CFStringGetMostCompatibleMacStringEncoding theEncoding = 100 (256)\n");
    }
}

TEST(TextConverterTest, ExceptionLanguages) {
    const HexLanguageExceptions& list = TextConverter::mExceptionsList;
    // 17 names, matched exactly: a lowercase first letter, a trailing space or a prefix such as
    // "Chin" does not match, and null matches nothing.
    EXPECT_EQ(list.Count(), 17u);
    for (const char* name : {"Bulg", "Chinese", "ChineseSimp", "ChineseTrad", "Czech", "Estonian",
                             "Greek", "Hungarian", "Japanese", "Korean", "Latvian", "Lithuanian",
                             "Polish", "Romanian", "Russian", "Slovak", "Slovenian"})
        EXPECT_TRUE(list.IsException(name)) << name;
    for (const char* name : {"English", "polish", "Polish ", "Chin", "", "Zulu"})
        EXPECT_FALSE(list.IsException(name)) << name;
    EXPECT_FALSE(list.IsException(nullptr));
}

TEST(TextConverterTest, HexRuns) {
    struct Case {
        const char* source;
        std::string output; // bytes before the terminator
        int32_t result;
    } cases[] = {
        {"<48 65>llo", "Hello", 6},
        {"plain", "plain", 6},
        {"", "", 1},
        {"a<4865><6C6c>o", "aHello", 7},
        {"<4\r\n8\t6 5>", "He", 3},
        {"x<>y", "xy", 3},
        {"<00>z", std::string("\0z", 2), 3},
        {"ab<486>cd<41>", "ab<486>cd<41>", 5000}, // odd digits: the rest is left as it was
        {"<41>b<4g>c<42>", "Ab<4g>c<42>", 5000},  // a character that is not a digit
        {"<41><4142", "A<4142", 5000},            // no closing ">"
        {"end<", "end<", 5000},
    };
    // On success the result is the number of bytes written including the terminator, for example
    // "Hello" plus NUL is 6. A NUL decoded from "<00>" counts like any other byte.
    for (const Case& c : cases) {
        // The output block is the source length plus one; decoding never lengthens text, so that
        // is always enough.
        size_t size = std::strlen(c.source) + 1;
        std::unique_ptr<char[]> out(new char[size]);
        size_t written = 0;
        // On a bad run the call returns 5000, keeps what it decoded before that run, and copies
        // the rest unchanged, later valid runs included: "<41>b<4g>c<42>" gives "Ab<4g>c<42>".
        EXPECT_EQ(DehexBufferFill(c.source, out.get(), size, &written), c.result) << c.source;
        ASSERT_EQ(written, c.output.size() + 1) << c.source;
        EXPECT_EQ(std::string(out.get(), written - 1), c.output) << c.source;
        EXPECT_EQ(out[written - 1], '\0') << c.source;
    }
    char small[3];
    // "abcd" plus its NUL needs 5 bytes, more than the 3 given, so the call gives paramErr, as it
    // does for a null source.
    EXPECT_EQ(DehexBufferFill("abcd", small, sizeof small), paramErr);
    EXPECT_EQ(DehexBufferFill(nullptr, small, sizeof small), paramErr);
}

TEST(TextConverterTest, MacRomanFallbackForUntrustedLanguages) {
    struct Case {
        const char* encoding;
        const char* version;
        std::string input;
        std::string expected;
        TextEncoding sourceAfter;
    } cases[] = {
        // An English PPD declaring Latin 1 with a byte 0xE9 was written in Mac Roman.
        {"ISOLatin1", "English", "caf\xE9", "caf\xC3\x88", 0},
        {"ISOLatin1", "Polish", "caf\xE9", "caf\xC3\xA9", 513},
        {"ISOLatin1", "English", "plain", "plain", 513},
        {"ISOLatin2", "Polish", "\xB1", "\xC4\x85", 514},
        {"MacStandard", "English", "\x8E", "\xC3\xA9", 0},
        {"WindowsANSI", "Czech", "\x80", "\xE2\x82\xAC", 1280},
        // A PPD declaring UTF-8 keeps text that is UTF-8.
        {"UTF-8", "English", "caf\xC3\xA9", "caf\xC3\xA9", 256},
        // Shift-JIS of odd length loses nothing.
        {"JIS83-RKSJ", "Japanese",
         "\x82\xA0"
         "ABC",
         "\xE3\x81\x82"
         "ABC",
         2561},
        {"JIS83-RKSJ", "Japanese", "ABC", "ABC", 2561},
        // Hexadecimal runs are decoded first.
        {"ISOLatin1", "German", "<47>r<FC>n", "Gr\xC3\xBCn", 513},
    };
    for (const Case& c : cases) {
        // The constructor's output is captured and dropped so that it does not reach the test log;
        // the UTF-8 lookup is one case that prints.
        testing::internal::CaptureStdout();
        TextConverter converter(c.encoding, c.version, TextConverter::GetCurrentEncoding());
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(converter.ValidConverter()) << c.encoding;
        Converted r = ConvertIn(converter, c.input, 64);
        EXPECT_EQ(r.status, noErr) << c.encoding << "/" << c.version;
        EXPECT_EQ(r.text, c.expected) << c.encoding << "/" << c.version;
        // The source encoding after Convert depends on the text as well as the language. For
        // English with ISOLatin1 declared, the text with 0xE9 ends at 0, the number the table
        // gives MacStandard, while all-ASCII text stays at 513. Polish stays at 513 in both cases.
        EXPECT_EQ(converter.GetSourceEncoding(), c.sourceAfter) << c.encoding << "/" << c.version;
        EXPECT_FALSE(converter.LastConvertCut());
    }
}

TEST(TextConverterTest, ConvertStaysInsideItsCapacity) {
    TextConverter converter("MacStandard", "English", TextConverter::GetCurrentEncoding());
    // Five Mac Roman bytes 0x8E become five two-byte characters.
    const std::string input(5, '\x8E');
    struct Case {
        size_t capacity;
        std::string expected;
        bool cut;
    } cases[] = {
        {6, "\xC3\xA9\xC3\xA9", true}, // 5 bytes of room: no half character
        {7, "\xC3\xA9\xC3\xA9\xC3\xA9", true},
        {11, std::string(5, '\0'), false}, // placeholder, filled below
    };
    // The third case becomes five two-byte characters, 10 bytes, which fit a capacity of 11
    // together with the terminator.
    cases[2].expected.clear();
    for (int i = 0; i < 5; ++i)
        cases[2].expected += "\xC3\xA9";
    for (const Case& c : cases) {
        // Capacity 7 leaves 6 bytes of room, exactly three whole characters, which is still short
        // of the full 10 bytes, so the cut flag is set.
        Converted r = ConvertIn(converter, input, c.capacity);
        EXPECT_EQ(r.status, noErr);
        EXPECT_EQ(r.text, c.expected) << c.capacity;
        EXPECT_EQ(converter.LastConvertCut(), c.cut) << c.capacity;
    }
    // A long text grows the output block until it fits.
    std::string longInput(3000, '\xD0'); // the en dash, three bytes each
    // 9000 output bytes plus the terminator fill the 9001-byte block exactly, so no cut is
    // reported.
    Converted r = ConvertIn(converter, longInput, 3000 * 3 + 1);
    EXPECT_EQ(r.status, noErr);
    EXPECT_EQ(r.text.size(), 9000u);
    EXPECT_FALSE(converter.LastConvertCut());
}

TEST(TextConverterTest, ConvertFailures) {
    TextConverter converter("ISOLatin1", "English", TextConverter::GetCurrentEncoding());
    // A null buffer gives paramErr; an empty text gives kNoTextOrBadHex.
    EXPECT_EQ(converter.Convert(nullptr, 10), paramErr);
    char empty[4] = "";
    EXPECT_EQ(converter.Convert(empty, sizeof empty), TextConverter::kNoTextOrBadHex);

    TextConverter unknown("Klingon", "English", TextConverter::GetCurrentEncoding());
    EXPECT_FALSE(unknown.ValidConverter());
    EXPECT_EQ(unknown.GetSourceEncoding(), TextConverter::kUnknownEncoding);
    char text[8] = "abc";
    // A converter for an unknown name is not valid, yet Convert reports noErr and leaves the text
    // as it was.
    EXPECT_EQ(unknown.Convert(text, sizeof text), noErr);
    EXPECT_STREQ(text, "abc");

    TextEncoding source = TextConverter::kUnknownEncoding;
    TextConverter byNumber(source, TextConverter::GetCurrentEncoding());
    EXPECT_FALSE(byNumber.ValidConverter());

    // Converters made from explicit encodings convert what they were told.
    TextEncoding latin1 = kCFStringEncodingISOLatin1;
    TextConverter explicitLatin1(latin1, TextConverter::GetCurrentEncoding());
    ASSERT_TRUE(explicitLatin1.ValidConverter());
    EXPECT_EQ(ConvertIn(explicitLatin1, "\xE9", 8).text, "\xC3\xA9");

    // A text the converter cannot take leaves the caller's text as it was.
    TextEncoding utf8 = kCFStringEncodingUTF8;
    TextConverter toLatin1(utf8, latin1);
    // The UTF-8 input has no counterpart in the target encoding, so Convert returns an error and
    // the caller's bytes are left as they were.
    Converted r = ConvertIn(toLatin1, "\xE2\x82\xAC", 8);
    EXPECT_NE(r.status, noErr);
    EXPECT_EQ(r.text, "\xE2\x82\xAC");
}

TEST(TextConverterTest, ConvertToPlatformString) {
    struct Case {
        const char* encoding;
        std::string input;
        std::string expected;
    } cases[] = {
        {"ISOLatin1", "caf\xE9", "caf\xC3\xA9"},
        {"MacStandard", "caf\x8E", "caf\xC3\xA9"},
        {"WindowsANSI", "\x80 5", "\xE2\x82\xAC 5"},
        {"ISOLatin2", "\xB1", "\xC4\x85"},
        {"ISOLatin5", "\xFD", "\xC4\xB1"},
        {"JIS83-RKSJ",
         "\x82\xA0"
         "A",
         "\xE3\x81\x82"
         "A"},
        {"UTF-8", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"ISOLatin1", "<E9>t<E9>", "\xC3\xA9t\xC3\xA9"},
        {"ISOLatin1", "bad <4>", "bad <4>"},
        // Undeclared encodings: UTF-8 when the bytes are UTF-8, else Latin 1.
        {"Klingon", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"Klingon", "caf\xE9", "caf\xC3\xA9"},
        // Bytes the declared encoding lacks still give a string.
        {"UTF-8", "caf\x8E", "caf\xC3\xA9"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        TextConverter converter(c.encoding, "English", TextConverter::GetCurrentEncoding());
        testing::internal::GetCapturedStdout();
        // CFRef releases each returned string. An odd hex run such as "<4>" stays literal, and
        // unknown or mismatched input still gives a string.
        CFRef<CFStringRef> s(converter.ConvertToCFString(c.input.c_str()));
        EXPECT_EQ(Utf8Of(s.get()), c.expected) << c.encoding << " " << c.input;
    }
    TextConverter converter("ISOLatin1", "English", TextConverter::GetCurrentEncoding());
    // A null input gives an empty string rather than null, which Utf8Of would print as "(null)".
    CFRef<CFStringRef> none(converter.ConvertToCFString(nullptr));
    EXPECT_EQ(Utf8Of(none.get()), "");
}

TEST(TextConverterTest, PlatformStringToText) {
    CFRef<CFStringRef> s(CFStringCreateWithCString(nullptr,
                                                   "Gr\xC3\xBC\xC3\x9F"
                                                   "e",
                                                   kCFStringEncodingUTF8));
    char buffer[32];
    EXPECT_TRUE(TextConverter::CFStringToCstring(s.get(), buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "Gr\xC3\xBC\xC3\x9F"
                         "e");

    char small[8];
    // With only 5 bytes of room the conversion fails and the buffer holds as much of "Translation
    // Error" as fits: 4 characters plus the NUL.
    EXPECT_FALSE(TextConverter::CFStringToCstring(s.get(), small, 5));
    EXPECT_STREQ(small, "Tran");
    // A null string fails and writes the full error text into the buffer.
    EXPECT_FALSE(TextConverter::CFStringToCstring(nullptr, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "Translation Error");
}

TEST(TextConverterTest, ExternalRepresentationRoundTrip) {
    for (const char* text : {"", "Paper",
                             "Gr\xC3\xBC\xC3\x9F"
                             "e \xE2\x82\xAC",
                             "\xF0\x9F\x96\xA8"}) {
        CFRef<CFStringRef> s(CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8));
        int32_t length = -1;
        std::unique_ptr<unsigned char[]> block(CFStringToExternal(s.get(), &length));
        ASSERT_NE(block, nullptr) << text;
        ASSERT_GE(length, 2) << text;
        // A byte-order mark first, then two bytes per UTF-16 unit.
        uint16_t mark;
        // The mark is read in this machine's byte order and equals 0xFEFF, so the units are
        // written in this machine's order.
        std::memcpy(&mark, block.get(), 2);
        EXPECT_EQ(mark, 0xFEFF);
        // CFStringGetLength counts UTF-16 units, so a character that needs two units adds 4 bytes.
        EXPECT_EQ(length, 2 + 2 * CFStringGetLength(s.get())) << text;
        CFRef<CFStringRef> back(ExtenalToCFString(block.get(), length));
        EXPECT_EQ(Utf8Of(back.get()), text);
    }
    int32_t length = 7;
    // A null string gives a null block and sets the length to 0; a null block converts to null.
    EXPECT_EQ(CFStringToExternal(nullptr, &length), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(ExtenalToCFString(nullptr, 4), nullptr);
}

} // namespace
