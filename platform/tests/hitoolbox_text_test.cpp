// Text Encoding Converter and text-to-Unicode converter: conversions of the encodings PPD files
// declare, continuation after a full output buffer, characters split across inputs, and the
// distinct results for malformed and unmappable input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/hitoolbox/Carbon.h"

namespace {

// UTF-8 as a TextEncoding value, used on one side of most conversions below.
constexpr TextEncoding kUTF8 = 0x08000100;

using Bytes = std::string;

// Converts all of input with an output buffer of `chunk` bytes, growing the result the way a
// caller does when the converter reports a full buffer.
OSStatus ConvertAll(TECObjectRef tec, const Bytes& input, size_t chunk, Bytes& output) {
    // used counts input the converter has taken. Each pass converts from there into a fresh buffer
    // and appends what came out.
    output.clear();
    size_t used = 0;
    std::vector<UInt8> buffer(chunk);
    for (;;) {
        ByteCount in = 0, out = 0;
        OSStatus status =
            TECConvertText(tec, reinterpret_cast<ConstTextPtr>(input.data()) + used,
                           input.size() - used, &in, buffer.data(), buffer.size(), &out);
        EXPECT_LE(out, buffer.size());
        output.append(reinterpret_cast<char*>(buffer.data()), out);
        used += in;
        // A full buffer with progress just loops again. Example: chunk 2 on "a\xE9" puts out "a",
        // stops at é, then takes é on the next pass.
        if (status == kTECOutputBufferFullStatus) {
            // Without this check a buffer too small for one character would loop forever.
            if (in == 0 && out == 0) {
                return status; // no progress possible
            }
            continue;
        }
        if (status != noErr) {
            return status;
        }
        // noErr with input left over also loops again.
        if (used == input.size()) {
            break;
        }
    }
    ByteCount out = 0;
    // The flush emits, or rejects, any partial character the converter still holds.
    OSStatus status = TECFlushText(tec, buffer.data(), buffer.size(), &out);
    output.append(reinterpret_cast<char*>(buffer.data()), out);
    return status;
}

TEST(TextEncodingTest, EncodingNumbersMatchThePlatformStringEncodings) {
    // Encoding numbers are the CFString encoding numbers, so base and format can be read back out
    // of kCFStringEncodingUTF16BE.
    EXPECT_EQ(CreateTextEncoding(kTextEncodingUnicodeDefault, kTextEncodingDefaultVariant,
                                 kUnicodeUTF8Format),
              kCFStringEncodingUTF8);
    EXPECT_EQ(GetApplicationTextEncoding(), kCFStringEncodingUTF8);
    TextEncoding system = 0;
    ASSERT_EQ(UpgradeScriptInfoToTextEncoding(smSystemScript, kTextLanguageDontCare,
                                              kTextRegionDontCare, nullptr, &system),
              noErr);
    EXPECT_EQ(system, kCFStringEncodingUTF8);
    EXPECT_EQ(GetTextEncodingBase(kCFStringEncodingUTF16BE), kTextEncodingUnicodeDefault);
    EXPECT_EQ(GetTextEncodingFormat(kCFStringEncodingUTF16BE), kUnicodeUTF16BEFormat);
}

TEST(TextEncodingTest, ConvertsThePpdEncodings) {
    const UniChar aHiragana = 0x3042;
    struct Case {
        const char* name;
        TextEncoding from;
        TextEncoding to;
        Bytes input;
        Bytes expected;
    } cases[] = {
        {"MacRoman", kTextEncodingMacRoman, kUTF8, "\x8E", "\xC3\xA9"},
        {"Latin-1", kTextEncodingISOLatin1, kUTF8, "caf\xE9", "caf\xC3\xA9"},
        {"Latin-2", kTextEncodingISOLatin2, kUTF8, "\xB1", "\xC4\x85"},
        {"Latin-5", kTextEncodingISOLatin5, kUTF8, "\xFD", "\xC4\xB1"},
        {"Windows Latin-1", kTextEncodingWindowsLatin1, kUTF8, "\x80", "\xE2\x82\xAC"},
        {"Shift-JIS", kTextEncodingShiftJIS, kUTF8, "\x82\xA0", "\xE3\x81\x82"},
        {"UTF-8 to MacRoman", kUTF8, kTextEncodingMacRoman, "\xC3\xA9", "\x8E"},
        {"Shift-JIS to UTF-16", kTextEncodingShiftJIS, kTextEncodingUnicodeDefault, "\x82\xA0",
         Bytes(reinterpret_cast<const char*>(&aHiragana), 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TECObjectRef tec = nullptr;
        ASSERT_EQ(TECCreateConverter(&tec, c.from, c.to), noErr);
        Bytes out;
        EXPECT_EQ(ConvertAll(tec, c.input, 64, out), noErr);
        EXPECT_EQ(out, c.expected);
        TECDisposeConverter(tec);
    }
}

TEST(TextEncodingTest, FullOutputBufferContinuesWhereItStopped) {
    Bytes input, expected;
    for (int i = 0; i < 100; ++i) {
        input += "a\xE9";
        expected += "a\xC3\xA9";
    }
    // 100 pairs make 200 input bytes and 300 output bytes. Every chunk of at least 2 can take any
    // character.
    for (size_t chunk : {1u, 2u, 3u, 7u, 16u}) {
        SCOPED_TRACE(chunk);
        TECObjectRef tec = nullptr;
        ASSERT_EQ(TECCreateConverter(&tec, kTextEncodingISOLatin1, kUTF8), noErr);
        Bytes out;
        OSStatus status = ConvertAll(tec, input, chunk, out);
        if (chunk == 1) {
            // "é" needs two bytes: a one-byte buffer can never take it.
            EXPECT_EQ(status, kTECOutputBufferFullStatus);
            EXPECT_EQ(out, "a");
        } else {
            EXPECT_EQ(status, noErr);
            EXPECT_EQ(out, expected);
        }
        TECDisposeConverter(tec);
    }
}

TEST(TextEncodingTest, CharacterSplitAcrossInputsIsJoined) {
    TECObjectRef tec = nullptr;
    ASSERT_EQ(TECCreateConverter(&tec, kUTF8, kTextEncodingISOLatin1), noErr);
    UInt8 out[8];
    ByteCount in = 0, made = 0;
    // in is 2 though only "x" comes out: the lone lead byte is taken and held inside the
    // converter.
    ASSERT_EQ(TECConvertText(tec, reinterpret_cast<ConstTextPtr>("x\xC3"), 2, &in, out, 8, &made),
              noErr);
    EXPECT_EQ(in, 2u);
    EXPECT_EQ(Bytes(reinterpret_cast<char*>(out), made), "x");
    // The held lead byte joins the \xA9 that starts this input, giving é, 0xE9 in Latin-1.
    ASSERT_EQ(TECConvertText(tec, reinterpret_cast<ConstTextPtr>("\xA9y"), 2, &in, out, 8, &made),
              noErr);
    EXPECT_EQ(in, 2u);
    EXPECT_EQ(Bytes(reinterpret_cast<char*>(out), made), "\xE9y");
    EXPECT_EQ(TECFlushText(tec, out, 8, &made), noErr);

    // A text that ends inside a character is malformed when it is flushed.
    ASSERT_EQ(TECConvertText(tec, reinterpret_cast<ConstTextPtr>("\xC3"), 1, &in, out, 8, &made),
              noErr);
    // The lone lead byte is accepted by TECConvertText; only the flush reports it as malformed.
    EXPECT_EQ(TECFlushText(tec, out, 8, &made), kTextMalformedInputErr);
    TECDisposeConverter(tec);
}

// Traced: "ab\xC3(" stops after ab, because ( cannot continue \xC3. A stray \x80 stops at 0. The
// euro sign has no Latin-1 form, so it stops after a. \x20 is no valid Shift-JIS trail byte.
TEST(TextEncodingTest, BadInputResults) {
    struct Case {
        const char* name;
        TextEncoding from;
        TextEncoding to;
        Bytes input;
        OSStatus result;
        ByteCount used; // input consumed before the fault
    } cases[] = {
        {"malformed UTF-8", kUTF8, kTextEncodingISOLatin1, "ab\xC3(", kTextMalformedInputErr, 2},
        {"stray continuation byte", kUTF8, kTextEncodingMacRoman, "\x80", kTextMalformedInputErr,
         0},
        {"euro has no Latin-1", kUTF8, kTextEncodingISOLatin1, "a\xE2\x82\xAC",
         kTECUnmappableElementErr, 1},
        {"bad Shift-JIS trail byte", kTextEncodingShiftJIS, kUTF8, "\x82\x20",
         kTextMalformedInputErr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TECObjectRef tec = nullptr;
        ASSERT_EQ(TECCreateConverter(&tec, c.from, c.to), noErr);
        UInt8 out[16];
        // Preset to 99 so the checks prove both counts are written on failure.
        ByteCount in = 99, made = 99;
        EXPECT_EQ(TECConvertText(tec, reinterpret_cast<ConstTextPtr>(c.input.data()),
                                 c.input.size(), &in, out, sizeof out, &made),
                  c.result);
        EXPECT_EQ(in, c.used);
        EXPECT_EQ(made, c.used); // one byte per character before the fault in every case
        TECDisposeConverter(tec);
    }
    TECObjectRef tec = nullptr;
    // An encoding with no conversion path is refused at creation, and the converter stays null.
    EXPECT_EQ(TECCreateConverter(&tec, 0x7777, kUTF8), kTECNoConversionPathErr);
    EXPECT_EQ(tec, nullptr);
}

TEST(TextEncodingTest, TextToUnicode) {
    TextToUnicodeInfo info = nullptr;
    ASSERT_EQ(CreateTextToUnicodeInfoByEncoding(kTextEncodingShiftJIS, &info), noErr);
    UniChar out[8];
    ByteCount read = 0, length = 0;
    ItemCount offsets = 99;

    const char text[] = "A\x82\xA0";
    // Lengths are in bytes: "A" plus the two-byte hiragana is 3 read, and two UniChars are 4
    // written.
    EXPECT_EQ(ConvertFromTextToUnicode(info, 3, text, 0, 0, nullptr, &offsets, nullptr, sizeof out,
                                       &read, &length, out),
              noErr);
    EXPECT_EQ(read, 3u);
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(out[0], 0x41);
    EXPECT_EQ(out[1], 0x3042);
    // offsets was 99; with no offset array asked for, it comes back 0.
    EXPECT_EQ(offsets, 0u);

    // More text follows: the incomplete last character is left unread.
    EXPECT_EQ(ConvertFromTextToUnicode(info, 2, "A\x82", kUnicodeStringUnterminatedMask, 0, nullptr,
                                       nullptr, nullptr, sizeof out, &read, &length, out),
              kTECPartialCharErr);
    EXPECT_EQ(read, 1u);
    EXPECT_EQ(length, 2u);

    // Malformed bytes stop the conversion, or become U+FFFD with fallbacks.
    EXPECT_EQ(ConvertFromTextToUnicode(info, 3, "A\x82\x20", 0, 0, nullptr, nullptr, nullptr,
                                       sizeof out, &read, &length, out),
              kTextMalformedInputErr);
    EXPECT_EQ(read, 1u);
    EXPECT_EQ(ConvertFromTextToUnicode(info, 3, "A\x82\x20", kUnicodeUseFallbacksMask, 0, nullptr,
                                       nullptr, nullptr, sizeof out, &read, &length, out),
              kTECUsedFallbacksStatus);
    // With fallbacks, the bad lead byte becomes U+FFFD and \x20 is kept as a space: 3 read, 3
    // UniChars, 6 bytes.
    EXPECT_EQ(read, 3u);
    ASSERT_EQ(length, 6u);
    EXPECT_EQ(out[1], 0xFFFD);
    EXPECT_EQ(out[2], 0x20);

    // A full buffer reports what fitted.
    EXPECT_EQ(ConvertFromTextToUnicode(info, 3, text, 0, 0, nullptr, nullptr, nullptr, 2, &read,
                                       &length, out),
              kTECOutputBufferFullStatus);
    // A 2-byte buffer fits only "A", so the hiragana stays unread.
    EXPECT_EQ(read, 1u);
    EXPECT_EQ(length, 2u);

    EXPECT_EQ(DisposeTextToUnicodeInfo(&info), noErr);
    // Disposal also clears the caller's variable.
    EXPECT_EQ(info, nullptr);
}

} // namespace
