/*
 * Exercises PPDXSpecialOption, a control that holds a text value and an optional block of raw
 * code. The tests cover its value and the string form of that value, its refusal of changes made
 * through a platform string, and the bytes its PostScript method copies out. They also save an
 * option into a Settings store under an id and rebuild it from that store, either through the
 * constructor or through Restore on an option that already exists. A saved option whose value item
 * is later removed still restores with empty text rather than null.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/cf/CFStringUTF8.h"
#include "ppd/PPDXSpecialOption.h"
#include "ppd/PointerList.h"
#include "ppd/Settings.h"

namespace {

std::string StringOf(CFStringRef s) {
    return s == nullptr ? "<none>" : CFStringToUTF8(s);
}

TEST(SpecialOption, ValueAndInterface) {
    struct {
        const char* value;
        const char* expected;
        const char* valueString;
    } cases[] = {
        {"Toner|Drum|Fuser", "Toner|Drum|Fuser", "Toner|Drum|Fuser"},
        {"", "", ""},
        {nullptr, "", ""},
        {"Tr\xE9mie", "Tr\xE9mie", "Tr\xC3\xA9mie"}, // a single-byte PPD text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        PointerList flags;
        const bool hidden = false;
        // The flags list is empty and there is no code block (null, size 0), so each case isolates
        // how the value text is handled; a null value is stored as empty text.
        PPDXSpecialOption option("*KWConsumables", CFSTR("*KWConsumables"), flags, c.value, nullptr,
                                 0, hidden);
        EXPECT_EQ(option.Type(), kPPDXSpecialOption);
        EXPECT_STREQ(option.GetValue(), c.expected);
        CFStringRef s = option.GetCurrentControlValueString();
        // The value string comes back as UTF-8, so the single byte 0xE9 of the last case becomes
        // two bytes; the stored value keeps the original single byte.
        EXPECT_EQ(StringOf(s), c.valueString);
        CFRelease(s);
        // The option offers no platform-string setter, so the stored value must stay exactly as it
        // was built.
        option.SetCurrentControlWithCFString(CFSTR("changed")); // not supported: no change
        EXPECT_STREQ(option.GetValue(), c.expected);
        // Resetting does not restore the value given at construction; it leaves empty text.
        option.ResetToDefaultValue();
        EXPECT_STREQ(option.GetValue(), "");
        // With no code block, a size query through a null buffer reports 0 bytes.
        EXPECT_EQ(option.PostScript(nullptr, 0), 0);
    }
    PPDXSpecialOption empty;
    EXPECT_STREQ(empty.GetValue(), "");
}

TEST(SpecialOption, PostScriptIsTheRawCode) {
    const std::string code = "VYRconsumables"; // no line feed: the raw data as it is
    // The block is heap memory handed to the option; the test never frees it after passing it in.
    auto* block = new unsigned char[code.size()];
    std::memcpy(block, code.data(), code.size());
    PointerList flags;
    const bool visible = true;
    PPDXSpecialOption option("*KWSpecial", CFSTR("Special"), flags, "on", block,
                             SInt32(code.size()), visible);
    // A null buffer asks only for the size, which is the length of the raw code with nothing
    // added.
    const SInt32 n = option.PostScript(nullptr, 0);
    ASSERT_EQ(n, SInt32(code.size()));
    // The 8 extra bytes are filled with 0xA5 so that a write past n shows up in the check on
    // buffer[n].
    std::vector<unsigned char> buffer(size_t(n) + 8, 0xA5);
    EXPECT_EQ(option.PostScript(buffer.data(), n), n);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + n), code);
    EXPECT_EQ(buffer[size_t(n)], 0xA5);
    // One byte short of the code is refused as a whole, with no partial copy reported.
    EXPECT_EQ(option.PostScript(buffer.data(), n - 1), kPPDXBufferTooSmall);
}

TEST(SpecialOption, SaveAndRestoreRoundTrip) {
    struct {
        const char* value;
    } cases[] = {{"Toner|Drum"}, {""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        PointerList flags;
        const bool hidden = false;
        PPDXSpecialOption original("*KWConsumables", CFSTR("*KWConsumables"), flags, c.value,
                                   nullptr, 0, hidden);
        Settings settings;
        // Save writes the option's items into the store under id 5004, and both rebuilds below
        // read that id.
        ASSERT_EQ(original.Save(settings, 5004), noErr);

        PPDXSpecialOption restored(settings, 5004);
        EXPECT_EQ(restored.Type(), kPPDXSpecialOption);
        EXPECT_STREQ(restored.Keyword(), "*KWConsumables");
        // The original was built with the hidden flag, so the rebuilt option must not be visible.
        EXPECT_FALSE(restored.IsVisible());
        ASSERT_NE(restored.GetValue(), nullptr);
        EXPECT_STREQ(restored.GetValue(), c.value);

        // The "stale" value has to be replaced by the saved value, which includes the empty text
        // of the second case.
        PPDXSpecialOption existing("*KWConsumables", CFSTR("*KWConsumables"), flags, "stale",
                                   nullptr, 0, hidden);
        EXPECT_EQ(existing.Restore(settings, 5004), noErr);
        EXPECT_STREQ(existing.GetValue(), c.value);
    }
}

TEST(SpecialOption, MissingValueRestoresAsEmptyText) {
    PointerList flags;
    const bool hidden = false;
    PPDXSpecialOption original("*KWConsumables", CFSTR("*KWConsumables"), flags, "Toner", nullptr,
                               0, hidden);
    Settings settings;
    ASSERT_EQ(original.Save(settings, 5001), noErr);
    // Only the value item is removed; the other items saved under 5001 stay, so the option can
    // still be rebuilt.
    ASSERT_EQ(settings.Remove(PPDXTag("soVl"), 5001), noErr);

    PPDXSpecialOption restored(settings, 5001);
    ASSERT_NE(restored.GetValue(), nullptr);
    EXPECT_STREQ(restored.GetValue(), "");
    CFStringRef s = restored.GetCurrentControlValueString();
    EXPECT_EQ(StringOf(s), "");
    CFRelease(s);

    // Restore on the original, which still holds "Toner", also ends with empty text rather than
    // keeping its old value.
    EXPECT_EQ(original.Restore(settings, 5001), noErr);
    ASSERT_NE(original.GetValue(), nullptr);
    EXPECT_STREQ(original.GetValue(), "");
}

} // namespace
