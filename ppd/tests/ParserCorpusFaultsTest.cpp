// Faults that real printer descriptions brought out in the parser, each shown by a small file of
// its own: a UI block left open, a default keyword in another case, a value line that begins
// with "*" and a blank, bytes a declared encoding lacks, and errors that must name their line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ppd/CStringSoup.h"
#include "ppd/PPDErrorCodes.h"
#include "ppd/TextConverter.h"
#include "ppd/tests/PPDTextTestSupport.h"
#include "ppd/tests/VYRPPDTestSupport.h"

using namespace vyrppdtest;

namespace {

// A page, a scroll pane and the roll-down RD1 that holds every control below.
const std::string kPreamble = "*PPD-Adobe: \"4.3\"\n"
                              "*LanguageVersion: English\n"
                              "*LanguageEncoding: ISOLatin1\n"
                              "*PCFileName: \"VKFAULT.PPD\"\n"
                              "*%VYRPropPage P1/Page: True\n"
                              "*%VYRGroupName SP1/Pane: True\n"
                              "*%VYRGroupName RD1/Roll: True\n"
                              "*%VYRParent SP1/P1: True|Scrollpane\n"
                              "*%VYRParent RD1/SP1: True|Rolldown\n";

// The line (from 1) on which `marker` begins in `text`.
int32_t LineOf(const std::string& text, const std::string& marker) {
    const size_t at = text.find(marker);
    EXPECT_NE(at, std::string::npos) << marker;
    return 1 + static_cast<int32_t>(std::count(text.begin(), text.begin() + at, '\n'));
}

struct LinedError {
    int16_t code;
    std::string keyword;
    bool fatal;
    int32_t line;
    bool operator==(const LinedError& o) const {
        return code == o.code && keyword == o.keyword && fatal == o.fatal && line == o.line;
    }
};

std::ostream& operator<<(std::ostream& out, const LinedError& e) {
    return out << "{" << e.code << ", \"" << e.keyword << "\"" << (e.fatal ? ", fatal" : "")
               << ", line " << e.line << "}";
}

std::vector<LinedError> LinedErrors(VYRPPD& ppd) {
    std::vector<LinedError> errors;
    if (PPDXErrors* list = ppd.GetErrors())
        for (PPDXErrorObj* e = list->First(); e != nullptr; e = list->Next())
            errors.push_back(
                {e->Code(), e->Keyword() != nullptr ? e->Keyword() : "", e->IsFatal(), e->Line()});
    return errors;
}

std::string Declared(const std::string& key) {
    return "*%VYRFlags " + key + ": Setup\n*%VYRGroup " + key + ": RD1/Roll\n";
}

// A closed pick-one *KWTray: Upper, Lower.
const std::string kTray = Declared("*KWTray") +
                          "*OpenUI *KWTray/Tray: PickOne\n*DefaultKWTray: Lower\n"
                          "*KWTray Upper/Upper: \"(upper) print\"\n"
                          "*KWTray Lower/Lower: \"(lower) print\"\n*CloseUI: *KWTray\n";

// ---------------------------------------------------------------------------------------------
// A block the file never closes ends at the first line that cannot belong to it: the control is
// kept, the block reported (not fatal, naming its *OpenUI line), and that line and every later
// one parsed. Before, such a block ran to the end of the file and the error there was fatal.

TEST(UnclosedBlock, EndsAtALineThatCannotBelongToIt) {
    struct Terminator {
        const char* name;
        const char* line;
    } terminators[] = {
        {"CloseGroup", "*CloseGroup: Extra"},
        {"OpenGroup", "*OpenGroup: Extra/Extra Options"},
        {"OpenSubGroup", "*OpenSubGroup: Sub/Sub Options"},
        {"CloseSubGroup", "*CloseSubGroup: Sub"},
        {"UIConstraints", "*UIConstraints: *KWTray Upper *KWMedia"},
        {"NonUIConstraints", "*NonUIConstraints: *KWTray Upper *KWMedia"},
        {"VendorDeclaration", "*%VYRSpecialOption *KWAfter: 1"},
    };
    struct Kind {
        const char* type;
        int16_t error;
        const char* first; // the options, the second being the default
        const char* second;
        int32_t secondValue; // the second option as a control value
    } kinds[] = {
        {"PickOne", PPDErr_PopupParsing, "Plain", "Heavy", 2},
        {"Boolean", PPDErr_BooleanParsing, "False", "True", 1},
    };
    for (const Terminator& t : terminators) {
        for (const Kind& k : kinds) {
            SCOPED_TRACE(std::string(t.name) + " after " + k.type);
            const std::string second = k.second;
            const std::string text =
                kPreamble + kTray + Declared("*KWMedia") + "*OpenUI *KWMedia/Media: " + k.type +
                "\n*DefaultKWMedia: " + second + "\n*KWMedia " + k.first +
                "/One: \"(one) print\"\n" + "*KWMedia " + second + "/Two: \"(two) print\"\n" +
                t.line + "\n" +
                "*DefaultFont: Courier\n*Font Courier: Standard \"(002.004)\" Standard ROM\n" +
                "*UIConstraints: *KWMedia " + second + " *KWTray Upper\n";
            ScratchDir dir;
            auto ppd = ParseFile(dir.Write("unclosed.ppd", text));

            EXPECT_EQ(LinedErrors(*ppd),
                      (std::vector<LinedError>{
                          {k.error, "*KWMedia", false, LineOf(text, "*OpenUI *KWMedia")}}));
            EXPECT_TRUE(ppd->IsValidPPD());
            EXPECT_EQ(RollDownControls(*ppd, "RD1"),
                      (std::vector<std::string>{"*KWTray", "*KWMedia"}));
            PPDXControl* media = ControlNamed(*ppd, "*KWMedia");
            ASSERT_NE(media, nullptr);
            if (auto* popup = dynamic_cast<PPDXPopupControl*>(media)) {
                EXPECT_EQ(popup->ItemCount(), 2u);
                EXPECT_STREQ(popup->GetDefaultKeyword(), "Heavy");
            } else {
                auto* boolean = dynamic_cast<PPDXBooleanControl*>(media);
                ASSERT_NE(boolean, nullptr);
                EXPECT_TRUE(boolean->DefaultState());
                EXPECT_STREQ(boolean->TrueDisplayText(), "Two");
            }
            // The constraint line at the end of the file is read.
            const Records constrained = Query(*ppd, media, k.secondValue, false);
            ASSERT_EQ(constrained.size(), 1u);
            EXPECT_EQ(constrained[0], (std::pair<std::string, int>{"*KWTray", 1}));
            // So is the line that ended the block.
            if (std::string(t.name) == "UIConstraints") {
                const Records records = Query(*ppd, ControlNamed(*ppd, "*KWTray"), 1, false);
                ASSERT_EQ(records.size(), 1u);
                EXPECT_EQ(records[0].first, "*KWMedia");
            }
            if (std::string(t.name) == "VendorDeclaration") {
                EXPECT_NE(Named<PPDXSpecialOption>(*ppd, "*KWAfter"), nullptr);
            }
        }
    }
}

// A second default line of the same keyword after a block the file never closed is a stray
// line: reported, not fatal; the first default and the control stay. In a closed block a
// second default is still fatal (ErrorLines below).
TEST(UnclosedBlock, StrayDefaultOfTheSameKeywordKeepsTheControl) {
    const std::string text = kPreamble + kTray + Declared("*KWMedia") +
                             "*OpenUI *KWMedia/Media: PickOne\n*DefaultKWMedia: Heavy\n"
                             "*KWMedia Plain/Plain: \"(plain) print\"\n"
                             "*KWMedia Heavy/Heavy: \"(heavy) print\"\n"
                             "*DefaultKWMedia: Plain\n*CloseGroup: Extra\n"
                             "*UIConstraints: *KWMedia Heavy *KWTray Upper\n";
    ScratchDir dir;
    auto ppd = ParseFile(dir.Write("stray.ppd", text));
    EXPECT_EQ(LinedErrors(*ppd),
              (std::vector<LinedError>{
                  {PPDErr_PopupParsing, "*KWMedia", false, LineOf(text, "*DefaultKWMedia: Plain")},
                  {PPDErr_PopupParsing, "*KWMedia", false, LineOf(text, "*OpenUI *KWMedia")}}));
    EXPECT_TRUE(ppd->IsValidPPD());
    auto* media = Named<PPDXPopupControl>(*ppd, "*KWMedia");
    ASSERT_NE(media, nullptr);
    EXPECT_STREQ(media->GetDefaultKeyword(), "Heavy");
    EXPECT_EQ(Query(*ppd, media, 2, false), (Records{{"*KWTray", 1}}));
}

// ---------------------------------------------------------------------------------------------
// A block's default line names its keyword in any case, as PPD readers take it.

TEST(DefaultLine, NamesTheKeywordInAnyCase) {
    struct Case {
        const char* name;
        const char* type;
        const char* defaultLine;
        const char* expected; // null: no default
    } cases[] = {
        {"SameCase", "PickOne", "*DefaultKWColorModel: Gray", "Gray"},
        {"UpperCaseTail", "PickOne", "*DefaultKWColorMODEL: Gray", "Gray"},
        {"LowerCase", "PickOne", "*Defaultkwcolormodel: Gray", "Gray"},
        {"KeywordForm", "PickOne", "*Default: *KWCOLORMODEL/Gray", "Gray"},
        {"Boolean", "Boolean", "*DefaultKWCOLORMODEL: True", "True"},
        // Another keyword's default is not this block's.
        {"OtherKeyword", "PickOne", "*DefaultKWColorModels: Gray", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool boolean = std::string(c.type) == "Boolean";
        const std::string text = kPreamble + Declared("*KWColorModel") +
                                 "*OpenUI *KWColorModel/Color: " + c.type + "\n" + c.defaultLine +
                                 "\n" +
                                 (boolean ? "*KWColorModel True/Color: \"(color) print\"\n"
                                            "*KWColorModel False/Gray: \"(gray) print\"\n"
                                          : "*KWColorModel CMYK/Color: \"(cmyk) print\"\n"
                                            "*KWColorModel Gray/Gray: \"(gray) print\"\n") +
                                 "*CloseUI: *KWColorModel\n";
        ScratchDir dir;
        auto ppd = ParseFile(dir.Write("default.ppd", text));
        const int32_t openLine = LineOf(text, "*OpenUI");
        if (c.expected == nullptr) {
            EXPECT_EQ(LinedErrors(*ppd),
                      (std::vector<LinedError>{
                          {PPDErr_NoDefaultValueFlag, "*KWColorModel", false, openLine}}));
            continue;
        }
        EXPECT_TRUE(LinedErrors(*ppd).empty()) << ::testing::PrintToString(LinedErrors(*ppd));
        if (boolean) {
            auto* control = Named<PPDXBooleanControl>(*ppd, "*KWColorModel");
            ASSERT_NE(control, nullptr);
            EXPECT_TRUE(control->DefaultState());
        } else {
            auto* control = Named<PPDXPopupControl>(*ppd, "*KWColorModel");
            ASSERT_NE(control, nullptr);
            EXPECT_STREQ(control->GetDefaultKeyword(), c.expected);
            EXPECT_EQ(control->GetValue(), 2);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Inside an open quote, only a line that begins the next entry ("*" and a letter, "%" or "?")
// ends the value; a "*" followed by a blank or a digit is code. A value ended without its
// closing quote is reported, naming the line it began on. The code is kept as the file has it.

TEST(QuotedValue, EndsOnlyAtTheNextEntry) {
    struct Item {
        std::string option;
        std::string code;
    };
    struct Case {
        const char* name;
        std::string options; // option lines of the *KWSlot block
        std::vector<Item> items;
        const char* openValueLine; // marker of the value left open, or null
        const char* after;         // a special option parsed after the block, or null
    } cases[] = {
        {"StarAndBlankIsCode",
         "*KWSlot Manual/Manual: \"\n* << /ManualFeed true>> setpagedevice\"\n*End\n",
         {{"Manual", "\n* << /ManualFeed true>> setpagedevice\n"}},
         nullptr,
         nullptr},
        {"StarAndDigitIsCode",
         "*KWSlot Tray/Tray: \"1 dict begin\n*1 pop end\"\n*End\n",
         {{"Tray", "1 dict begin\n*1 pop end\n"}},
         nullptr,
         nullptr},
        {"LineEndAfterTheQuoteIsKept",
         "*KWSlot Auto/Auto: \"\n<</ManualFeed false>> setpagedevice\n\"\n*End\n",
         {{"Auto", "\n<</ManualFeed false>> setpagedevice\n"}},
         nullptr,
         nullptr},
        {"CommentedCodeIsTakenWithoutItsMark",
         "*KWSlot Auto/Auto: \"(auto)\n*% print\"\n*End\n",
         {{"Auto", "(auto)\n print\n"}},
         nullptr,
         nullptr},
        {"OpenValueEndsAtTheNextOption",
         "*KWSlot Upper/Upper: \"(upper) print\n*KWSlot Lower/Lower: \"(lower) print\"\n",
         {{"Upper", "(upper) print\n"}, {"Lower", "(lower) print\n"}},
         "*KWSlot Upper",
         nullptr},
        {"OpenValueEndsAtAQuery",
         "*KWSlot Upper/Upper: \"(upper) print\n*?KWSlot: \"(query) print\"\n",
         {{"Upper", "(upper) print\n"}},
         "*KWSlot Upper",
         nullptr},
        {"OpenValueEndsAtAVendorDeclaration",
         "*KWSlot Upper/Upper: \"(upper) print\n*%VYRSpecialOption *KWAfter: 1\n",
         {{"Upper", "(upper) print\n"}},
         "*KWSlot Upper",
         "*KWAfter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = kPreamble + Declared("*KWSlot") +
                                 "*OpenUI *KWSlot/Slot: PickOne\n*DefaultKWSlot: Upper\n" +
                                 c.options + "*CloseUI: *KWSlot\n";
        ScratchDir dir;
        auto ppd = ParseFile(dir.Write("value.ppd", text));

        std::vector<LinedError> expected;
        if (c.openValueLine != nullptr)
            expected.push_back(
                {PPDErr_PopupParsing, "*KWSlot", false, LineOf(text, c.openValueLine)});
        if (c.after != nullptr) // the vendor line ends the block as well
            expected.push_back({PPDErr_PopupParsing, "*KWSlot", false, LineOf(text, "*OpenUI")});
        EXPECT_EQ(LinedErrors(*ppd), expected);

        auto* slot = Named<PPDXPopupControl>(*ppd, "*KWSlot");
        ASSERT_NE(slot, nullptr);
        std::vector<std::string> got, want;
        for (_PopupItem* i = slot->FirstItem(); i != nullptr; i = slot->NextItem())
            got.push_back(std::string(*i->keyword) + "=" + Bytes(i->postScript, i->psLength));
        for (const Item& i : c.items)
            want.push_back(i.option + "=" + i.code);
        EXPECT_EQ(got, want);
        if (c.after != nullptr) {
            EXPECT_NE(Named<PPDXSpecialOption>(*ppd, c.after), nullptr);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// A byte the declared encoding does not define becomes U+FFFD, and the rest of the name is kept
// (before, each name was cut at the first such byte).

TEST(DisplayText, UndefinedBytesAreReplacedNotCut) {
    struct Case {
        const char* name;
        std::string input;
        std::string expected;
    } cases[] = {
        {"LeadByteWithoutTrailByte", "Tray\x82 One", "Tray\xEF\xBF\xBD One"},
        {"ByteOutsideTheEncoding", "\x82\xA0\xFF\x82\xA0", "\xE3\x81\x82\xEF\xBF\xBD\xE3\x81\x82"},
        {"LeadByteAtTheEnd", "Tray\x82", "Tray\xEF\xBF\xBD"},
    };
    TextConverter converter("JIS83-RKSJ", "Japanese", TextConverter::GetCurrentEncoding());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFRef<CFStringRef> s(converter.ConvertToCFString(c.input.c_str()));
        EXPECT_EQ(Text(s.get()), c.expected);
    }
}

// ---------------------------------------------------------------------------------------------
// Every error the parser raises names the line it concerns; errors about the model as a whole,
// or about a file that cannot be read, name none (0).

TEST(ErrorLines, NameTheLineTheErrorConcerns) {
    struct Case {
        const char* name;
        std::string text;
        int16_t code;
        const char* keyword;
        bool fatal;
        const char* marker; // the line named; null: line 1
    } cases[] = {
        {"Header", "*PPD-Adobe: \"4.2\"\n*FormatVersion: \"4.3\"\n", PPDErr_NotPPDFile, "", true,
         nullptr},
        {"EmptyFile", "", PPDErr_FileError, "", true, nullptr},
        {"DuplicatePage", kPreamble + "*%VYRPropPage P1/Again: True\n", PPDErr_Duplicate, "P1",
         false, "*%VYRPropPage P1/Again"},
        {"DeclarationWithoutBlock", kPreamble + "*%VYRFlags *KWFoo: Setup\n\n*CloseUI: *KWFoo\n",
         PPDErr_ControlParsing, "*KWFoo", false, "*%VYRFlags *KWFoo"},
        {"PlacementWithoutBlock",
         kPreamble + "*%VYRFlags *KWFoo: Setup\n*%VYRGroup *KWFoo: RD1/Roll\n*CloseUI: *KWFoo\n",
         PPDErr_GroupParsing, "*KWFoo", false, "*%VYRGroup *KWFoo"},
        {"ShortcutResolvedAfterTheParse", kPreamble + "*%KWShortcut *KWNone\n" + kTray,
         PPDErr_BadShortcut, "*KWNone", false, "*%KWShortcut"},
        {"BlockTheFileEndsIn",
         kPreamble + Declared("*KWFoo") +
             "*OpenUI *KWFoo/Foo: PickOne\n*DefaultKWFoo: A\n*KWFoo A/A: \"(a) print\"\n",
         PPDErr_PopupParsing, "*KWFoo", true, "*OpenUI *KWFoo"},
        {"SecondDefault",
         kPreamble + Declared("*KWFoo") +
             "*OpenUI *KWFoo/Foo: PickOne\n*DefaultKWFoo: A\n*KWFoo A/A: \"(a) print\"\n"
             "*DefaultKWFoo: A\n*CloseUI: *KWFoo\n",
         PPDErr_PopupParsing, "*KWFoo", true, "*DefaultKWFoo: A\n*CloseUI"},
        {"RangeWithoutCode",
         kPreamble + Declared("*KWShift") + "*%VYRRange *KWShift/Shift: (0;10;1;0) \"\"\n",
         PPDErr_NoPostscript, "*KWShift", false, "*%VYRRange"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        auto ppd = ParseFile(dir.Write("lines.ppd", c.text));
        const std::vector<LinedError> errors = LinedErrors(*ppd);
        ASSERT_FALSE(errors.empty());
        const int32_t line = c.marker != nullptr ? LineOf(c.text, c.marker) : 1;
        EXPECT_EQ(errors[0], (LinedError{c.code, c.keyword, c.fatal, line}));
    }

    // An empty file says so; a file that cannot be read names no line.
    ScratchDir dir;
    auto empty = ParseFile(dir.Write("empty.ppd", ""));
    ASSERT_NE(empty->GetErrors()->First(), nullptr);
    EXPECT_STREQ(empty->GetErrors()->First()->Description(),
                 "The printer description file is empty.");
    auto missing = ParseFile(dir.PathOf("missing.ppd"));
    const std::vector<LinedError> errors = LinedErrors(*missing);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0], (LinedError{PPDErr_FileError, "", true, 0}));
    // The model as a whole: no line.
    EXPECT_EQ(LinedErrors(*empty).size(), 1u);
    auto noPages = ParseFile(dir.Write("nopages.ppd", "*PPD-Adobe: \"4.3\"\n"));
    for (const LinedError& e : LinedErrors(*noPages))
        EXPECT_EQ(e.line, 0) << e;
}

// ---------------------------------------------------------------------------------------------
// The interned strings of the constraint lines: looked up in place, with or without a hint,
// through every growth of the table, one index per text.

TEST(ConstraintStrings, OneIndexPerTextWhateverTheHint) {
    CStringSoup soup;
    std::vector<std::string> texts;
    for (int n = 0; n < 5000; ++n)
        texts.push_back((n % 3 == 0 ? "*Key" : "Option") + std::to_string(n) +
                        std::string(static_cast<size_t>(n % 23), 'x'));
    texts.push_back("");
    for (size_t n = 0; n < texts.size(); ++n)
        ASSERT_EQ(soup.Insert(texts[n].c_str()), static_cast<int32_t>(n));
    ASSERT_EQ(soup.size(), static_cast<int32_t>(texts.size()));
    for (size_t n = 0; n < texts.size(); ++n) {
        const auto index = static_cast<int32_t>(n);
        EXPECT_EQ(soup.Find(texts[n].c_str()), index);
        EXPECT_STREQ(soup.Find(index), texts[n].c_str());
        // A right hint, a wrong one, one outside the set and none give the same index.
        for (int32_t hint : {index, (index + 1) % soup.size(), soup.size() + 7, -1})
            EXPECT_EQ(soup.Insert(std::string_view(texts[n]), hint), index) << hint;
    }
    EXPECT_EQ(soup.size(), static_cast<int32_t>(texts.size()));
    // A prefix of a stored text ("*Key3xxx") is another text, also with that text as hint.
    EXPECT_EQ(soup.Find("*Key3"), -1);
    EXPECT_EQ(soup.Insert(std::string_view("*Key3"), 3), static_cast<int32_t>(texts.size()));
}

} // namespace
