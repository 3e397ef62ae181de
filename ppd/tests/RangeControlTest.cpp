/*
 * Checks how PPDXRangeControl keeps its value within its limits and its increment, and how it
 * writes its PostScript feature block. The tests build each control through MakeRange, change its
 * value with SetValue, SetCurrentControlWithCFString or Restore, and then read it back with
 * GetValue or PostScriptOf. They also cover the two-call PostScript size contract, and a Save into
 * a Settings store followed by a rebuild or a Restore under the same id.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ppd/CString.h"
#include "ppd/PPDXRangeControl.h"
#include "ppd/PointerList.h"
#include "ppd/Settings.h"
#include "ppd/tests/ModelTestSupport.h"

namespace {

using modeltest::Block;
using modeltest::PostScriptOf;

// Builds a visible control named "Shift" with an empty flag list, whose code block length is the
// byte count of the code, so an empty string gives a control with no code.
std::unique_ptr<PPDXRangeControl> MakeRange(const char* keyword, const std::string& code,
                                            SInt32 minimum, SInt32 maximum, SInt32 increment,
                                            SInt32 defaultValue) {
    PointerList flags;
    const SInt32 length = static_cast<SInt32>(code.size());
    const bool visible = true;
    return std::make_unique<PPDXRangeControl>(keyword, CFSTR("Shift"), flags, Block(code), length,
                                              minimum, maximum, increment, defaultValue, visible);
}

// The expectations match one rule: clamp to the limits, then truncate toward zero to a multiple of
// the increment's size, and step one multiple inward if that leaves the limits. For example, 2 in
// 1..10 step 3 truncates to 0, below 1, so 3. And -7 in -10..-6 step 5 gives -5, above -6, so -10.
// INT32_MIN+5 in a range of width 5 step 4 truncates to INT32_MIN+8, above the maximum, so
// INT32_MIN+4.
TEST(RangeControl, SetValueStaysWithinTheLimits) {
    struct {
        SInt32 minimum, maximum, increment, input, expected;
    } cases[] = {
        {0, 100, 5, 103, 100},
        {0, 100, 5, 12, 10},
        {0, 100, 5, -4, 0},
        {0, 100, 5, 55, 55},
        {0, 100, 0, 37, 37}, // no increment: only clamped
        {-50, 50, 0, -51, -50},
        {1, 10, 3, 2, 3}, // 0 lies below the minimum: the next multiple up
        {1, 10, 3, 1, 3},
        {0, 7, 5, 7, 5},
        {-10, -6, 5, -7, -10}, // -5 lies above the maximum: the next one down
        {3, 4, 5, 4, 4},       // no multiple within the limits: clamped value
        {-7, 7, -3, 5, 3},     // a negative increment counts as its size
        {INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, 0},
        {INT32_MAX - 1, INT32_MAX, 7, 0, INT32_MAX - 1},
        {INT32_MIN, INT32_MIN + 5, 4, INT32_MIN + 5, INT32_MIN + 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.minimum << ".." << c.maximum << " step "
                                          << c.increment << " value " << c.input);
        // The code is empty and the default is the minimum, so only the clamping and rounding of
        // the input can change the value read back.
        auto range = MakeRange("*KWShiftX", "", c.minimum, c.maximum, c.increment, c.minimum);
        range->SetValue(c.input);
        EXPECT_EQ(range->GetValue(), c.expected);
    }
}

// Brute force over 15 minimums, 13 widths, 11 increments and 51 values (109,395 calls): the result
// always lies in the limits, and it is a multiple whenever one exists there.
TEST(RangeControl, RoundingNeverLeavesTheLimitsOverSmallRanges) {
    for (SInt32 minimum = -7; minimum <= 7; ++minimum)
        for (SInt32 maximum = minimum; maximum <= minimum + 12; ++maximum)
            for (SInt32 increment = -4; increment <= 6; ++increment)
                for (SInt32 value = -25; value <= 25; ++value) {
                    const SInt32 r =
                        PPDXRangeControl::RoundToLimits(value, minimum, maximum, increment);
                    ASSERT_GE(r, minimum) << minimum << " " << maximum << " " << increment;
                    ASSERT_LE(r, maximum) << minimum << " " << maximum << " " << increment;
                    // A zero increment only clamps, and r % 0 would be undefined, so the multiple
                    // check is skipped.
                    if (increment == 0)
                        continue;
                    bool multipleInside = false;
                    // The scan also suits negative increments, because m % -3 is zero exactly when
                    // m % 3 is.
                    for (SInt32 m = minimum; m <= maximum; ++m)
                        multipleInside |= m % increment == 0;
                    if (multipleInside) {
                        ASSERT_EQ(r % increment, 0) << minimum << " " << maximum << " " << value;
                    }
                }
}

// Each placeholder <keyword> is replaced by the value in every occurrence and in any letter case.
// The result is wrapped in BeginFeature/EndFeature lines that carry the keyword and value, with a
// line feed added when the code lacks one. A null keyword gives no bytes at all.
TEST(RangeControl, PostScriptBytes) {
    struct {
        const char* name;
        const char* keyword;
        std::string code;
        SInt32 value;
        std::string expected;
    } cases[] = {
        {"placeholder", "*KWShiftX", "<</VYRShiftX <*KWShiftX>>>setpagedevice\n", 250,
         "%%BeginFeature: *KWShiftX 250\n<</VYRShiftX 250>>setpagedevice\n%%EndFeature\n"},
        {"negative", "*KWShiftX", "<*KWShiftX> VYRshift\n", -12,
         "%%BeginFeature: *KWShiftX -12\n-12 VYRshift\n%%EndFeature\n"},
        {"twice and in other letter case", "*KWCopies", "<*KWCopies> <*kwcopies> mul\n", 3,
         "%%BeginFeature: *KWCopies 3\n3 3 mul\n%%EndFeature\n"},
        {"code without final line feed", "*KWShiftY", "<*KWShiftY> VYRshift", 4,
         "%%BeginFeature: *KWShiftY 4\n4 VYRshift\n%%EndFeature\n"},
        {"no code", "*KWShiftY", "", 7, "%%BeginFeature: *KWShiftY 7\n\n%%EndFeature\n"},
        {"no keyword", nullptr, "<*KWShiftY>\n", 7, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The limits of -1000..1000 with step 1 let every test value, -12 included, pass through
        // SetValue unchanged.
        auto range = MakeRange(c.keyword, c.code, -1000, 1000, 1, 0);
        range->SetValue(c.value);
        EXPECT_EQ(PostScriptOf(*range), c.expected);
    }
}

TEST(RangeControl, TwoCallContractAtBufferBoundaries) {
    // Blocks of exactly 1024 and 1025 bytes: the size call announces the block, a buffer of
    // that size receives it whole and nothing beyond, a buffer one byte short receives nothing.
    for (const size_t target : {size_t(1024), size_t(1025)}) {
        SCOPED_TRACE(target);
        const std::string head = "%%BeginFeature: *KWShiftX 250\n";
        const std::string tail = " VYRshift\n%%EndFeature\n";
        // The 6 bytes subtracted are the "% " prefix (2), the pad's line feed (1) and the
        // replacement "250" (3), so the filled-in block is exactly target bytes long.
        const std::string pad(target - head.size() - tail.size() - 6, 'p');
        const std::string expected = head + "% " + pad + "\n250" + tail;
        ASSERT_EQ(expected.size(), target);

        auto range = MakeRange("*KWShiftX", "% " + pad + "\n<*KWShiftX> VYRshift\n", 0, 500, 10, 0);
        range->SetValue(250);
        // A null buffer of size 0 asks only for the size the block needs.
        ASSERT_EQ(range->PostScript(nullptr, 0), SInt32(target));
        std::unique_ptr<unsigned char[]> exact(new unsigned char[target]);
        EXPECT_EQ(range->PostScript(exact.get(), SInt32(target)), SInt32(target));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(exact.get()), target), expected);

        // One spare byte and a 0xA5 fill show any write at all, partial or past the end, when the
        // buffer is one byte short.
        std::vector<unsigned char> shortBuffer(target + 1, 0xA5);
        EXPECT_EQ(range->PostScript(shortBuffer.data(), SInt32(target - 1)), kPPDXBufferTooSmall);
        for (unsigned char b : shortBuffer)
            ASSERT_EQ(b, 0xA5);
    }
}

TEST(RangeControl, PostScriptFollowsTheValue) {
    auto range = MakeRange("*KWShiftX", "<*KWShiftX> VYRshift\n", 0, 100, 5, 20);
    EXPECT_EQ(PostScriptOf(*range), "%%BeginFeature: *KWShiftX 20\n20 VYRshift\n%%EndFeature\n");
    range->SetValue(35);
    EXPECT_EQ(PostScriptOf(*range), "%%BeginFeature: *KWShiftX 35\n35 VYRshift\n%%EndFeature\n");

    // Set from the interface: taken as it is, beyond the maximum too.
    range->SetCurrentControlWithCFString(CFSTR("250"));
    // A value set from the interface skips rounding and clamping, so 250 stays even though the
    // maximum is 100.
    EXPECT_EQ(range->GetValue(), 250);
    EXPECT_EQ(PostScriptOf(*range), "%%BeginFeature: *KWShiftX 250\n250 VYRshift\n%%EndFeature\n");
    range->SetCurrentControlWithCFString(CFSTR("none"));
    // Text that is not a number gives 0.
    EXPECT_EQ(range->GetValue(), 0);

    range->ResetToDefaultValue();
    EXPECT_EQ(range->GetValue(), 20);
    // The returned string is released by the caller below.
    CFStringRef text = range->GetCurrentControlValueString();
    // 16 bytes hold any SInt32 in decimal, which is at most 11 characters plus the terminator.
    char buffer[16];
    ASSERT_TRUE(CFStringGetCString(text, buffer, sizeof(buffer), kCFStringEncodingUTF8));
    EXPECT_STREQ(buffer, "20");
    CFRelease(text);
}

TEST(RangeControl, SaveAndRestoreRoundTrip) {
    PointerList flags;
    // The "Command" flag is what makes IsCommand true after the restore.
    flags.PushBack(new CString("Command"));
    const std::string code = "<*KWShiftX> VYRshift\n";
    const bool visible = true;
    PPDXRangeControl original("*KWShiftX", CFSTR("Shift X"), flags, Block(code),
                              SInt32(code.size()), -30, 60, 3, 9, visible);
    // With step 3, -14 truncates toward zero to -12.
    original.SetValue(-14); // -12
    Settings settings;
    // Id 5003 keys the saved items, and the same id rebuilds the control and restores into the
    // existing one below.
    ASSERT_EQ(original.Save(settings, 5003), noErr);

    // The constructor from a store brings back the keyword, flags, limits, increment, default and
    // value, so its PostScript matches the original's.
    PPDXRangeControl restored(settings, 5003);
    EXPECT_EQ(restored.Type(), kPPDXRange);
    EXPECT_STREQ(restored.Keyword(), "*KWShiftX");
    EXPECT_TRUE(restored.IsCommand());
    EXPECT_EQ(restored.GetValue(), -12);
    EXPECT_EQ(restored.MinVal(), -30);
    EXPECT_EQ(restored.MaxVal(), 60);
    EXPECT_EQ(restored.Increment(), 3);
    EXPECT_EQ(restored.DefaultValue(), 9);
    EXPECT_EQ(PostScriptOf(restored), PostScriptOf(original));

    // Restore reapplies the saved value to an existing control.
    auto existing = MakeRange("*KWShiftX", code, -30, 60, 3, 9);
    EXPECT_EQ(PostScriptOf(*existing), "%%BeginFeature: *KWShiftX 9\n9 VYRshift\n%%EndFeature\n");
    // Restore changes only the value of a control already built with the same limits.
    EXPECT_EQ(existing->Restore(settings, 5003), noErr);
    EXPECT_EQ(existing->GetValue(), -12);
    EXPECT_EQ(PostScriptOf(*existing),
              "%%BeginFeature: *KWShiftX -12\n-12 VYRshift\n%%EndFeature\n");
}

TEST(RangeControl, RestoreOfAMissingOrMisfitValue) {
    auto range = MakeRange("*KWShiftX", "", 0, 100, 1, 42);
    Settings settings;
    // With no saved item, Restore passes on the store's error and keeps the default 42.
    EXPECT_NE(range->Restore(settings, 5001), noErr); // no item: the store's result
    EXPECT_EQ(range->GetValue(), 42);

    const UInt16 twoBytes = 7;
    // A 2-byte item under the value's tag and id has the wrong size, so Restore accepts it without
    // error but leaves the value alone.
    ASSERT_EQ(settings.Add(PPDXTag("RCVl"), 5001, const_cast<UInt16*>(&twoBytes), 2), noErr);
    EXPECT_EQ(range->Restore(settings, 5001), noErr); // wrong size: ignored
    EXPECT_EQ(range->GetValue(), 42);
}

} // namespace
