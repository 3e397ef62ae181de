// The control base (flags, feature blocks, value substitution, save and restore of the shared
// fields) and the boolean control.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "ppd/PPDXBooleanControl.h"
#include "ppd/Settings.h"

using namespace modeltest;

namespace {

// Tests the control base and the boolean control through PPDXBooleanControl instances that
// MakeBoolean builds with On and Off display texts, a true and a false code block, a default value
// and an optional list of flag words. Parameterised suites check byte-exact feature blocks, the
// two-call length contract around a 1024-byte boundary, the parsing of text values and the Inject
// placeholder substitution. Further tests cover flag queries and iteration, saving to a Settings
// store under a numeric id and rebuilding or restoring from it, and ValidKeyword's refusals. flags
// is a local list because the constructor takes its strings over and empties it.
PPDXBooleanControl* MakeBoolean(const std::string& truePS, const std::string& falsePS,
                                bool defaultValue, const char* keyword = "*KWDuplex",
                                std::initializer_list<const char*> words = {}) {
    PointerList flags = Flags(words);
    return new PPDXBooleanControl(keyword, CFSTR("Duplex"), flags, true, new CString("On"),
                                  Block(truePS), SInt32(truePS.size()), new CString("Off"),
                                  Block(falsePS), SInt32(falsePS.size()), defaultValue);
}

// ---- feature blocks ----

struct BlockCase {
    const char* name;
    // Used as the default and so also as the current value; it picks which of the two codes goes
    // into the block.
    bool value;
    std::string truePS;
    std::string falsePS;
    std::string expected;
};

// Lets gtest show the case's name, not its bytes, in test names and failure messages.
void PrintTo(const BlockCase& c, std::ostream* os) {
    *os << c.name;
}

class BooleanBlock : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BooleanBlock, IsByteExact) {
    const BlockCase& c = GetParam();
    std::unique_ptr<PPDXBooleanControl> control(MakeBoolean(c.truePS, c.falsePS, c.value));
    // The whole generated block must match byte for byte, header and end line included.
    EXPECT_EQ(PostScriptOf(*control), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BooleanBlock,
    ::testing::Values(BlockCase{"TrueWithCode", true, "1 setduplex\n", "0 setduplex\n",
                                FeatureBlock("*KWDuplex", "True", "1 setduplex\n")},
                      BlockCase{"FalseWithCode", false, "1 setduplex\n", "0 setduplex\n",
                                FeatureBlock("*KWDuplex", "False", "0 setduplex\n")},
                      // No code: a lone line feed stands in its place.
                      BlockCase{"TrueWithoutCode", true, "", "0 setduplex\n",
                                "%%BeginFeature: *KWDuplex True\n\n%%EndFeature\n"},
                      // Code without final line feed: the end line still starts a line of its own.
                      BlockCase{"CodeWithoutLineFeed", false, "", "0 setduplex",
                                FeatureBlock("*KWDuplex", "False", "0 setduplex\n")},
                      // 16 + 9 + 1 + 4 + 1 + 20 + 13 = 64 bytes.
                      BlockCase{"TwentyByteCode", true, "<<>> setpagedevice\n\n", "",
                                FeatureBlock("*KWDuplex", "True", "<<>> setpagedevice\n\n")}),
    [](const auto& info) { return info.param.name; });

TEST(BooleanBlock, TwentyByteCodeGivesSixtyFourBytes) {
    // Nineteen 'x' and a line feed make the 20-byte code of the sum in the case list; a null
    // buffer with size 0 returns only the length.
    std::unique_ptr<PPDXBooleanControl> control(MakeBoolean(std::string(19, 'x') + "\n", "", true));
    EXPECT_EQ(control->PostScript(nullptr, 0), 64);
}

// The two-call contract around a 1024-byte buffer: the header of a *KWDuplex True block is 31
// bytes and the end line 13.
struct SizeCase {
    const char* name;
    std::string code;
    // Full block length: 31 header bytes, the code with its line feed, and 13 end-line bytes; 979
    // 'a' plus a line feed gives 31 + 980 + 13 = 1024.
    SInt32 size;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

class BooleanBlockSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(BooleanBlockSize, TwoCallsAgreeAndStayInTheBuffer) {
    const SizeCase& c = GetParam();
    std::unique_ptr<PPDXBooleanControl> control(MakeBoolean(c.code, "", true));
    // The length query must already count the line feed that is added when the code lacks one, as
    // in the AddedLineFeed cases.
    EXPECT_EQ(control->PostScript(nullptr, 0), c.size);
    const std::string block = PostScriptOf(*control);
    // ASSERT stops here on a wrong length, so substr below is never given a negative offset on a
    // short block.
    ASSERT_EQ(SInt32(block.size()), c.size);
    // The last 14 bytes are the code's line feed followed by the end line, so the end line starts
    // its own line even at 1025 bytes.
    EXPECT_EQ(block.substr(block.size() - 14), "\n%%EndFeature\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BooleanBlockSize,
    ::testing::Values(SizeCase{"Exactly1024", std::string(979, 'a') + "\n", 1024},
                      SizeCase{"Exactly1025", std::string(980, 'a') + "\n", 1025},
                      SizeCase{"AddedLineFeedMakes1024", std::string(979, 'a'), 1024},
                      SizeCase{"AddedLineFeedMakes1025", std::string(980, 'a'), 1025}),
    [](const auto& info) { return info.param.name; });

TEST(FeatureBlock, LineEndsInTheOptionTextCannotEndTheCommentLine) {
    std::unique_ptr<PPDXBooleanControl> control(MakeBoolean("", "", true));
    const std::string code = "code\n";
    const char* option = "a\r\n%%EndFeature\nb";
    const std::string block = TwoCall([&](unsigned char* b, SInt32 c) {
        // The last argument true wraps the code in a feature block; the next test passes false.
        return control->GeneratePSOutputData(b, c,
                                             reinterpret_cast<const unsigned char*>(code.data()),
                                             SInt32(code.size()), option, true);
    });
    // Each CR and LF in the option becomes a space, so "a\r\n" turns into "a  " and the embedded
    // %%EndFeature stays inside the header comment line.
    EXPECT_EQ(block, FeatureBlock("*KWDuplex", "a  %%EndFeature b", "code\n"));
}

TEST(FeatureBlock, UnwrappedCodeIsWrittenAsItIs) {
    std::unique_ptr<PPDXBooleanControl> control(MakeBoolean("", "", true));
    const std::string code = "no line feed";
    const std::string block = TwoCall([&](unsigned char* b, SInt32 c) {
        return control->GeneratePSOutputData(b, c,
                                             reinterpret_cast<const unsigned char*>(code.data()),
                                             SInt32(code.size()), "x", false);
    });
    // With wrapping off there is no header, no end line and no added line feed, even though the
    // code lacks one.
    EXPECT_EQ(block, code);
}

// ---- value from and to platform strings ----

struct TextCase {
    const char* text;
    bool expected;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.text;
}

class BooleanFromText : public ::testing::TestWithParam<TextCase> {};

TEST_P(BooleanFromText, SetsTheValue) {
    // The default is the opposite of the expected value, so a passing case shows the text changed
    // the value.
    std::unique_ptr<PPDXBooleanControl> control(MakeBoolean("", "", !GetParam().expected));
    // The cases show a case-insensitive match on a leading "true": "Trueish" and "tRuE" give true,
    // while "Tr", "" and "yes" give false.
    control->SetCurrentControlWithCFString(CFText(GetParam().text));
    EXPECT_EQ(control->IsTrue(), GetParam().expected);
    CFText back(control->GetCurrentControlValueString());
    // Reading the value back gives the canonical "True" or "False", not the text that set it.
    EXPECT_EQ(back.Text(), GetParam().expected ? "True" : "False");
}

INSTANTIATE_TEST_SUITE_P(Cases, BooleanFromText,
                         ::testing::Values(TextCase{"True", true}, TextCase{"TRUE", true},
                                           TextCase{"true", true}, TextCase{"tRuE", true},
                                           TextCase{"Trueish", true}, TextCase{"False", false},
                                           TextCase{"Tr", false}, TextCase{"", false},
                                           TextCase{"yes", false}));

TEST(BooleanControl, NullTextSetsFalse) {
    std::unique_ptr<PPDXBooleanControl> control(MakeBoolean("", "", true));
    // A null string sets false rather than leaving the value unchanged.
    control->SetCurrentControlWithCFString(nullptr);
    EXPECT_FALSE(control->IsTrue());
}

TEST(BooleanControl, ResetGoesBackToTheDefault) {
    std::unique_ptr<PPDXBooleanControl> control(MakeBoolean("", "", true));
    EXPECT_TRUE(control->DefaultState());
    control->SetValue(false);
    // Reset returns to the value given at construction, true here, after SetValue(false).
    control->ResetToDefaultValue();
    EXPECT_TRUE(control->IsTrue());
    EXPECT_EQ(control->Type(), kPPDXBoolean);
}

// ---- flags ----

TEST(ControlFlags, QueriesAndIteration) {
    std::unique_ptr<PPDXBooleanControl> control(
        MakeBoolean("", "", true, "*KWDuplex", {"Command", "Other", "MacIS"}));
    EXPECT_TRUE(control->IsCommand());
    EXPECT_TRUE(control->IsMacImgShift());
    EXPECT_FALSE(control->IsSpooler());
    EXPECT_FALSE(control->IsSetup());
    EXPECT_FALSE(control->IsMacVJN());
    EXPECT_FALSE(control->FindControlFlag("command")); // case-sensitive
    // Iteration returns the flags in the order they were given.
    EXPECT_EQ(control->ControlFlagCount(), 3u);
    EXPECT_STREQ(control->FirstControlFlag(), "Command");
    EXPECT_STREQ(control->NextControlFlag(), "Other");
    EXPECT_STREQ(control->NextControlFlag(), "MacIS");
    EXPECT_EQ(control->NextControlFlag(), nullptr);
    // Past the end NextControlFlag stays null until FirstControlFlag starts the walk again.
    EXPECT_EQ(control->NextControlFlag(), nullptr);
    EXPECT_STREQ(control->FirstControlFlag(), "Command");
}

TEST(ControlFlags, TheControlTakesTheStringsOverAndEmptiesTheList) {
    PointerList flags = Flags({"Setup"});
    // Null display texts and code blocks with zero sizes are accepted.
    PPDXBooleanControl control("*K", CFSTR("K"), flags, true, nullptr, nullptr, 0, nullptr, nullptr,
                               0, false);
    EXPECT_TRUE(flags.Empty());
    EXPECT_TRUE(control.IsSetup());
    EXPECT_EQ(control.TrueDisplayText(), nullptr);
}

// ---- value substitution ----

struct InjectCase {
    const char* name;
    // Given without the angle brackets; the data marks each place as <name>.
    const char* placeholderName;
    std::string data;
    const char* value;
    std::string expected;
};

void PrintTo(const InjectCase& c, std::ostream* os) {
    *os << c.name;
}

class Inject : public ::testing::TestWithParam<InjectCase> {};

TEST_P(Inject, Substitutes) {
    const InjectCase& c = GetParam();
    unsigned char* result = nullptr;
    // Inject allocates result with new[] and returns the length without the terminator; the test
    // frees it with delete[].
    const SInt32 length = PPDXControl::Inject(c.placeholderName,
                                              reinterpret_cast<const unsigned char*>(c.data.data()),
                                              SInt32(c.data.size()), c.value, result);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(result), size_t(length)), c.expected);
    // The result carries a NUL just past the returned length.
    EXPECT_EQ(result[length], '\0');
    delete[] result;
}

// Placeholders match regardless of case, so <*kwcopies> is filled too; a null name copies the data
// unchanged; a NUL byte ends the data even when the given size, 9 here, is longer. In the
// EscapedInString case ")", "(" and "\" get a backslash, giving "a\) pop \(b\\".
INSTANTIATE_TEST_SUITE_P(
    Cases, Inject,
    ::testing::Values(
        InjectCase{"TwiceInOtherCase", "*KWCopies", "<*KWCopies> pop <*kwcopies>", "12",
                   "12 pop 12"},
        InjectCase{"NoPlaceholder", "*KWCopies", "1 pop", "12", "1 pop"},
        InjectCase{"NullNameCopies", nullptr, "<*A> x", "v", "<*A> x"},
        InjectCase{"StopsAtNul", "*A", std::string("<*A>\0tail", 9), "v", "v"},
        // Inside a string the value cannot close it early.
        InjectCase{"EscapedInString", "*Notes1", "(<*Notes1>) show", "a) pop (b\\",
                   "(a\\) pop \\(b\\\\) show"},
        InjectCase{"LineEndsInString", "*Notes1", "(<*Notes1>)", "a\nb\rc", "(a\\nb\\rc)"},
        // Nested parentheses and escaped delimiters keep track of the string.
        InjectCase{"NestedString", "*N", "((x) \\) <*N>) <*N>", "(", "((x) \\) \\() ("},
        // In a comment or in code the value cannot start a new line.
        InjectCase{"CommentLine", "*N", "%%VYRCustom1: <*N>\n(<*N>)", "x\n%%EndFeature",
                   "%%VYRCustom1: x %%EndFeature\n(x\\n%%EndFeature)"},
        InjectCase{"CodeLine", "*N", "<*N> setcopies\n", "1\r\n2", "1  2 setcopies\n"},
        // A value holding the placeholder is not substituted again.
        InjectCase{"ValueHoldsPlaceholder", "*N", "<*N>-<*N>", "<*N>", "<*N>-<*N>"},
        InjectCase{"NullValueIsEmpty", "*N", "[<*N>]", nullptr, "[]"}),
    [](const auto& info) { return info.param.name; });

TEST(InjectNull, NullDataGivesNoResult) {
    // result starts as a non-null value, so the test shows Inject itself sets it to nullptr.
    unsigned char* result = reinterpret_cast<unsigned char*>(1);
    EXPECT_EQ(PPDXControl::Inject("*N", nullptr, 10, "v", result), 0);
    EXPECT_EQ(result, nullptr);
}

// ---- save and restore ----

TEST(BooleanSave, RoundTripsThroughTheStore) {
    std::unique_ptr<PPDXBooleanControl> saved(
        MakeBoolean("1 setduplex\n", "0 setduplex\n", false, "*KWDuplex", {"Command", "MacIS"}));
    saved->SetValue(true);
    saved->SetOrder(7);
    Settings store;
    // Everything is stored under id 5001; the later reads must use the same id.
    ASSERT_EQ(saved->Save(store, 5001), noErr);

    SInt32 size = 0;
    // Flags are saved as one block, each word followed by '|'; the returned copy is the caller's
    // to delete[].
    unsigned char* flags = PPDXElement::GetBlockItem(store, PPDXTag("CFlg"), 5001, size);
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(flags), size_t(size)), "Command|MacIS|");
    delete[] flags;
    // "BlnC" marks the record as a boolean control.
    EXPECT_TRUE(PPDXElement::HasItem(store, PPDXTag("BlnC"), 5001));

    // Building from the store restores the shared fields and the boolean's own, keeping the
    // current value (true) apart from the default (false).
    PPDXBooleanControl restored(store, 5001);
    EXPECT_EQ(restored.Type(), kPPDXBoolean);
    EXPECT_STREQ(restored.Keyword(), "*KWDuplex");
    EXPECT_STREQ(restored.UserName(), "Duplex");
    EXPECT_TRUE(restored.IsVisible());
    EXPECT_EQ(restored.Order(), 7);
    EXPECT_TRUE(restored.IsCommand());
    EXPECT_TRUE(restored.IsMacImgShift());
    EXPECT_FALSE(restored.IsSpooler());
    EXPECT_TRUE(restored.IsTrue());
    EXPECT_FALSE(restored.DefaultState());
    EXPECT_STREQ(restored.TrueDisplayText(), "On");
    EXPECT_STREQ(restored.FalseDisplayText(), "Off");
    EXPECT_EQ(PostScriptOf(restored), PostScriptOf(*saved));
    restored.SetValue(false);
    // The false code was saved too, so switching the restored control gives the false block.
    EXPECT_EQ(PostScriptOf(restored), FeatureBlock("*KWDuplex", "False", "0 setduplex\n"));
}

TEST(BooleanSave, RestoreReappliesOnlyTheValue) {
    std::unique_ptr<PPDXBooleanControl> saved(MakeBoolean("a\n", "b\n", false));
    saved->SetValue(true);
    Settings store;
    ASSERT_EQ(saved->Save(store, 5003), noErr);

    std::unique_ptr<PPDXBooleanControl> fresh(MakeBoolean("c\n", "d\n", false));
    // Restore on an existing control takes only the value: the block below still holds that
    // control's own code "c\n", not the saved "a\n".
    EXPECT_EQ(fresh->Restore(store, 5003), noErr);
    EXPECT_TRUE(fresh->IsTrue());
    EXPECT_EQ(PostScriptOf(*fresh), FeatureBlock("*KWDuplex", "True", "c\n"));
    // Nothing saved under that id: the store's result, value unchanged.
    EXPECT_NE(fresh->Restore(store, 9999), noErr);
    EXPECT_TRUE(fresh->IsTrue());
}

TEST(BooleanSave, MissingItemsLeaveFieldsEmpty) {
    Settings store;
    const UInt8 marker = 1;
    // Only the marker is stored, so every other field of the restored control must come out empty.
    ASSERT_EQ(PPDXElement::AddItem(store, PPDXTag("BlnC"), 5001, &marker, 1), noErr);
    // A wrongly sized value is ignored.
    const SInt16 shortValue = 1;
    ASSERT_EQ(PPDXElement::AddItem(store, PPDXTag("BCcV"), 5001, &shortValue, 2), noErr);
    PPDXBooleanControl restored(store, 5001);
    // Absent items leave pointers null, the value false and no flags.
    EXPECT_EQ(restored.Keyword(), nullptr);
    EXPECT_FALSE(restored.IsTrue());
    EXPECT_EQ(restored.TrueDisplayText(), nullptr);
    EXPECT_EQ(restored.ControlFlagCount(), 0u);
}

// ---- keywords that may not be shortcuts ----

TEST(ValidKeyword, RefusesThePanelsOwnKeywords) {
    EXPECT_TRUE(PPDXControl::ValidKeyword("*PageSize"));
    // The refusal matches the whole keyword: *KW_PROP_WATERMARKS passes although it begins with
    // the refused *KW_PROP_WATERMARK.
    EXPECT_TRUE(PPDXControl::ValidKeyword("*KW_PROP_WATERMARKS"));
    EXPECT_FALSE(PPDXControl::ValidKeyword("*KW_PROP_WATERMARK"));
    EXPECT_FALSE(PPDXControl::ValidKeyword("*KWTintSmith"));
    EXPECT_FALSE(PPDXControl::ValidKeyword("*KW_PROP_LOCAL_KWLANDSCAPE"));
    // A null keyword is refused.
    EXPECT_FALSE(PPDXControl::ValidKeyword(nullptr));
}

} // namespace
