// The PPD parser: the hierarchy it builds, every vendor keyword form, its errors, and the cases
// where a careless reader would lose or cut what the file says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ppd/PPDErrorCodes.h"
#include "ppd/tests/PPDTextTestSupport.h"
#include "ppd/tests/VYRPPDTestSupport.h"

using namespace vyrppdtest;

namespace {

// Parses the smallest complete description and walks the whole chain it must build: one property
// page, its scroll pane SP1, the roll-down RD1 under that pane, and the pick-one *PageSize inside
// RD1.
TEST(ParserTest, RollDownExampleBuildsPageScrollPaneRollDownAndPopup) {
    auto ppd = ParseFixture("rolldown.ppd");
    EXPECT_TRUE(ppd->IsValidPPD());
    EXPECT_TRUE(Errors(*ppd).empty());

    // Exactly one page is expected, so First() is that page and the checks below need no search.
    ASSERT_EQ(ppd->GetProperties()->Count(), 1u);
    PPDXProperty* page = ppd->GetProperties()->First();
    EXPECT_STREQ(page->Keyword(), "Page1");
    EXPECT_EQ(Text(page->CFStringUserName()), "Page One");
    EXPECT_TRUE(page->IsVisible());

    // The dynamic_cast checks the concrete kind as well as the name. A group named SP1 of another
    // kind gives null, and the ASSERTs stop the test before the pointers are used.
    auto* pane = dynamic_cast<PPDXScrollPane*>(GroupNamed(*ppd, "SP1"));
    auto* rollDown = dynamic_cast<PPDXRollDown*>(GroupNamed(*ppd, "RD1"));
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(rollDown, nullptr);
    // The links run both ways: the page points down to its scroll pane, and each group points up
    // to its parent. Both directions are checked because either could be set alone.
    EXPECT_EQ(page->GetScrollDown(), pane);
    EXPECT_EQ(pane->GetParent(), page);
    EXPECT_EQ(rollDown->GetParent(), pane);
    EXPECT_EQ(pane->RollDowns()->First(), rollDown);
    // RollDownControls lists the keywords placed in RD1, in order; here it holds only the
    // pick-one.
    EXPECT_EQ(RollDownControls(*ppd, "RD1"), std::vector<std::string>{"*PageSize"});

    auto* popup = Named<PPDXPopupControl>(*ppd, "*PageSize");
    ASSERT_NE(popup, nullptr);
    // The control's parent is the roll-down itself, not the page or the pane.
    EXPECT_EQ(popup->GetParent(), rollDown);
    EXPECT_EQ(Text(popup->CFStringUserName()), "Page Size");
    EXPECT_FALSE(popup->CanSelectMultipleItems());
    ASSERT_EQ(popup->ItemCount(), 2u);
    // FirstItem and NextItem share one cursor on the control, so these two calls must stay in this
    // order: the second call yields the item after the one FirstItem returned.
    EXPECT_STREQ(static_cast<const char*>(*popup->FirstItem()->keyword), "Letter");
    EXPECT_EQ(Text(popup->FirstItem()->localName), "US Letter");
    EXPECT_STREQ(static_cast<const char*>(*popup->NextItem()->keyword), "A4");
    // The value counts items from 1: A4 is the second of two items, so the default selection gives
    // 2.
    EXPECT_EQ(popup->GetValue(), 2);
    EXPECT_STREQ(popup->GetDefaultKeyword(), "A4");
    // The single flag comes from the file's flags declaration, and IsSetup reports that same
    // "Setup" flag.
    EXPECT_EQ(popup->ControlFlagCount(), 1u);
    EXPECT_STREQ(popup->FirstControlFlag(), "Setup");
    EXPECT_TRUE(popup->IsSetup());
    const std::string expected = "%%BeginFeature: *PageSize A4\n"
                                 "<</PageSize[595 842]>>setpagedevice\n"
                                 "%%EndFeature\n";
    // Checking the literal's size first means an accidental edit to the expected text fails here
    // with a plain count instead of as a PostScript mismatch.
    ASSERT_EQ(expected.size(), 78u);
    // PostScriptOf wraps the selected option's code between feature lines that name the keyword
    // and the option.
    EXPECT_EQ(PostScriptOf(*popup), expected);
}

// The sample fixture exercises every pane the plug-ins read. Each block below checks one pane's
// roll-down contents, in file order, along with the special options and shortcuts.
TEST(ParserTest, SampleParsesWithoutErrorsAndHoldsWhatThePlugInsRead) {
    auto ppd = ParseFixture("sample.ppd");
    EXPECT_TRUE(ppd->IsValidPPD());
    EXPECT_TRUE(Errors(*ppd).empty()) << ::testing::PrintToString(Errors(*ppd));
    EXPECT_STREQ(ppd->PCFileName(), "VKZUL2.PPD");

    // Tintpane: the page's scroll pane and the colour roll-down.
    PPDXProperty* page = ppd->GetProperties()->Find("KWPPVantaPrint", true);
    ASSERT_NE(page, nullptr);
    EXPECT_NE(page->GetScrollDown(), nullptr);
    std::vector<std::string> colour = RollDownControls(*ppd, "VKTintSmith");
    // The colour roll-down holds 14 controls, and the first one in file order is *KWColorMode.
    ASSERT_EQ(colour.size(), 14u);
    EXPECT_EQ(colour[0], "*KWColorMode");
    EXPECT_NE(ppd->GetControls()->FindSpecialOption("*DeviceLink", true), nullptr);

    // Quirepane: the paper-source roll-down with its three pick-ones, in order.
    EXPECT_EQ(RollDownControls(*ppd, "VKPaperSource"),
              (std::vector<std::string>{"*KWMediaType", "*InputSlot", "*PageSize"}));
    // The cover pick-one carries MMCover as one of its control flags.
    EXPECT_TRUE(ppd->GetControls()->FindPopup("*KWMMCover", true)->FindControlFlag("MMCover"));

    // Shiftpane: the four ranges in hundredths of a point, the switch, unit and alignment.
    for (const char* key : {"*KWImageFrontX", "*KWImageFrontY", "*KWImageBackX", "*KWImageBackY"}) {
        // Each image-shift range is looked up inside its own roll-down, so a range placed in
        // another group would fail here.
        auto* rollDown = dynamic_cast<PPDXRollDown*>(GroupNamed(*ppd, "VKImageShift"));
        ASSERT_NE(rollDown, nullptr);
        PPDXRangeControl* range = rollDown->Controls()->FindRangeControl(key, true);
        ASSERT_NE(range, nullptr) << key;
        // Worked number: in hundredths of a point, -3600 to 3600 is minus 36 to plus 36 points.
        EXPECT_EQ(range->MinVal(), -3600);
        EXPECT_EQ(range->MaxVal(), 3600);
        EXPECT_TRUE(range->IsMacImgShift());
    }
    EXPECT_NE(Named<PPDXBooleanControl>(*ppd, "*KWImageFlag"), nullptr);
    EXPECT_NE(Named<PPDXBooleanControl>(*ppd, "*KWImageAlign"), nullptr);
    EXPECT_STREQ(Named<PPDXPopupControl>(*ppd, "*KWImageUnit")->GetDefaultKeyword(), "MM");

    // Gaugepane: the consumables options.
    EXPECT_NE(ppd->GetControls()->FindSpecialOption("*KWConsumableHideToner", true), nullptr);
    EXPECT_NE(ppd->GetControls()->FindSpecialOption("*KWConsumableBinPaperLevel", true), nullptr);

    // Job notes, installable options and shortcuts.
    EXPECT_EQ(RollDownControls(*ppd, "VKKWNotes"),
              (std::vector<std::string>{"*KWAccount", "*Notes1", "*Notes2", "*Instruc"}));
    EXPECT_EQ(RollDownControls(*ppd, "InstallableOptions"),
              (std::vector<std::string>{"*KWFinisher", "*KWPunchUnit"}));
    // Shortcuts resolve to the same control objects the lookups return, so pointer identity is
    // compared, not names.
    EXPECT_EQ(ppd->GetShortcuts()->PageSize(), Named<PPDXPopupControl>(*ppd, "*PageSize"));
    EXPECT_EQ(ppd->GetShortcuts()->InputSlot(), Named<PPDXPopupControl>(*ppd, "*InputSlot"));
    EXPECT_EQ(ppd->GetShortcuts()->Duplex(), Named<PPDXPopupControl>(*ppd, "*KWDuplex"));
}

// The accepted-names list decides whether the file is read at all. Only a name equal to the file's
// PCFileName value, "VKZUL2.PPD", lets the parse go ahead.
TEST(ParserTest, AcceptedNamesDecideWhetherTheFileIsParsed) {
    const struct {
        std::vector<std::string> names;
        bool accepted;
    } cases[] = {
        {{"OTHER.PPD", "VKZUL2.PPD"}, true},
        {{"OTHER.PPD"}, false},
        {{"VKZUL2"}, false}, // the whole value must match
        {{}, false},
    };
    for (const auto& c : cases) {
        // Names returns an array that the test owns; the CFRelease after the parse balances it.
        CFArrayRef names = Names(c.names);
        auto ppd = ParseFile(Fixture("sample.ppd"), kParseAll, names);
        CFRelease(names);
        // With an empty list, no name can match, so the file is refused.
        EXPECT_EQ(ppd->IsValidPrinterName(), c.accepted) << c.names.size();
        EXPECT_EQ(ppd->IsParsed(), c.accepted);
        // Not accepted: nothing read, and the containers are there but empty.
        ASSERT_NE(ppd->GetControls(), nullptr);
        // When the file is refused, the control container still exists but holds nothing. When it
        // is accepted, the sample yields controls, so the container is not empty.
        EXPECT_EQ(ppd->GetControls()->AllControls().Empty(), !c.accepted);
    }
}

// A path with no file behind it gives one fatal file error with no keyword, and the model is not
// valid.
TEST(ParserTest, MissingFileIsAFatalFileError) {
    auto ppd = ParseFile(Fixture("no-such-file.ppd"));
    EXPECT_FALSE(ppd->IsValidPPD());
    EXPECT_EQ(Errors(*ppd), (std::vector<Error>{{PPDErr_FileError, "", true}}));
}

// ---------------------------------------------------------------------------------------------
// One fixture per malformed form, with the errors it must give.

struct ErrorCase {
    // The fixture's name under the errors/ directory.
    const char* file;
    _PARSE_OPTIONS_ options;
    // The extension bits set on VYRPPD before this case's parse.
    UInt32 extensions;
    // The errors expected, in the order the parser reports them.
    std::vector<Error> errors;
    size_t controls; // controls made
};

// Lets gtest name a failing parameter by its fixture file.
std::ostream& operator<<(std::ostream& out, const ErrorCase& c) {
    return out << c.file;
}

class ParserErrorTest : public ::testing::TestWithParam<ErrorCase> {
protected:
    // SetExtensions is called on the class, not on one parse, so each case restores all bits;
    // otherwise a case run with 0 or 1 would change every later test.
    void TearDown() override { VYRPPD::SetExtensions(0xFFFFFFFF); }
};

// Sets the case's extensions, parses its fixture, and compares the errors and the number of
// controls made. Validity is derived from the expected list: the model must be valid exactly when
// no expected error is fatal.
TEST_P(ParserErrorTest, GivesItsErrors) {
    const ErrorCase& c = GetParam();
    VYRPPD::SetExtensions(c.extensions);
    auto ppd = ParseFixture(std::string("errors/") + c.file, c.options);
    EXPECT_EQ(Errors(*ppd), c.errors);
    EXPECT_EQ(AllControls(*ppd).size(), c.controls);
    bool fatal = false;
    for (const Error& e : c.errors)
        fatal = fatal || e.fatal;
    EXPECT_EQ(ppd->IsValidPPD(), !fatal);
}

// All extension bits set, the same value TearDown restores.
constexpr UInt32 kAll = 0xFFFFFFFF;

// A fixture appears twice only with different extensions or parse options: jobnote-flaglevel
// reports its flag with extensions 0 and nothing with 1, and noparent changes its error and
// control count once orphans are parsed.
INSTANTIATE_TEST_SUITE_P(
    Forms, ParserErrorTest,
    ::testing::Values(
        ErrorCase{"header-version.ppd", kParseAll, kAll, {{PPDErr_NotPPDFile, "", true}}, 0},
        ErrorCase{"header-missing.ppd", kParseAll, kAll, {{PPDErr_NotPPDFile, "", true}}, 0},
        ErrorCase{"empty-model.ppd",
                  kParseAll,
                  kAll,
                  {{PPDErr_NoPropertyPages, "", false},
                   {PPDErr_NoGroups, "", false},
                   {PPDErr_NoControls, "", false}},
                  0},
        ErrorCase{"proppage-nokey.ppd", kParseAll, kAll, {{PPDErr_PropPageParsing, "", false}}, 1},
        ErrorCase{"proppage-duplicate.ppd", kParseAll, kAll, {{PPDErr_Duplicate, "P1", false}}, 1},
        ErrorCase{
            "groupname-nokey.ppd", kParseAll, kAll, {{PPDErr_GroupNameParsing, "", false}}, 1},
        ErrorCase{
            "groupname-duplicate.ppd", kParseAll, kAll, {{PPDErr_Duplicate, "RD1", false}}, 1},
        ErrorCase{"parent-nokeys.ppd",
                  kParseAll,
                  kAll,
                  {{PPDErr_ParentParsing, "", false}, {PPDErr_ParentParsing, "SP2", false}},
                  1},
        ErrorCase{"parent-noparent.ppd",
                  kParseAll,
                  kAll,
                  {{PPDErr_ParentParsingNoParent, "NoPage", false},
                   {PPDErr_ParentParsingNoParent, "RD1", false}},
                  1},
        ErrorCase{"parent-unknownchild.ppd", kParseAll, kAll, {}, 1},
        ErrorCase{"flags-nokey.ppd", kParseAll, kAll, {{PPDErr_ControlParsing, "", false}}, 1},
        ErrorCase{
            "flags-closeui.ppd", kParseAll, kAll, {{PPDErr_ControlParsing, "*KWFoo", false}}, 1},
        ErrorCase{
            "flags-duplicate.ppd", kParseAll, kAll, {{PPDErr_Duplicate, "*KWCollate", false}}, 1},
        ErrorCase{
            "group-wrongkey.ppd", kParseAll, kAll, {{PPDErr_GroupParsing, "*KWBar", false}}, 1},
        ErrorCase{
            "group-badnext.ppd", kParseAll, kAll, {{PPDErr_GroupParsing, "*KWFoo", false}}, 1},
        ErrorCase{
            "openui-nokeyword.ppd", kParseAll, kAll, {{PPDErr_OpenUIParsing, "*KWFoo", false}}, 1},
        ErrorCase{"openui-badtype.ppd",
                  kParseAll,
                  kAll,
                  {{PPDErr_InvalidOpenUIType, "*KWFoo", false}},
                  1},
        ErrorCase{"boolean-badoption.ppd",
                  kParseAll,
                  kAll,
                  {{PPDErr_BooleanParsing, "*KWFoo", false}},
                  1},
        ErrorCase{"boolean-nodefault.ppd",
                  kParseAll,
                  kAll,
                  {{PPDErr_NoDefaultValueFlag, "*KWFoo", false}},
                  2},
        // A second default stops the parse: the bad page line after it is never reached.
        ErrorCase{
            "popup-twodefaults.ppd", kParseAll, kAll, {{PPDErr_PopupParsing, "*KWFoo", true}}, 1},
        ErrorCase{"popup-eof.ppd", kParseAll, kAll, {{PPDErr_PopupParsing, "*KWFoo", true}}, 1},
        ErrorCase{
            "range-wrongkey.ppd", kParseAll, kAll, {{PPDErr_RangeParsing, "*KWBar", false}}, 1},
        ErrorCase{"range-badnumbers.ppd",
                  kParseAll,
                  kAll,
                  {{PPDErr_RangeParsing, "*KWFoo", false},
                   {PPDErr_RangeParsing, "*KWBar", false},
                   {PPDErr_RangeParsing, "*KWBaz", false}},
                  1},
        ErrorCase{
            "range-nopostscript.ppd", kParseAll, kAll, {{PPDErr_NoPostscript, "*KWFoo", false}}, 2},
        ErrorCase{"jobnote-badkey.ppd",
                  kParseAll,
                  kAll,
                  {{PPDErr_JobNoteParsing, "*KWBar", false}, {PPDErr_JobNoteParsing, "", false}},
                  1},
        ErrorCase{"jobnote-flaglevel.ppd",
                  kParseAll,
                  0,
                  {{PPDErr_UnsupportedJobNoteFlag, "*Notes1", false}},
                  2},
        ErrorCase{"jobnote-flaglevel.ppd", kParseAll, 1, {}, 2},
        ErrorCase{"noparent.ppd", 0, kAll, {{PPDErr_NoParent, "*KWFoo", false}}, 1},
        ErrorCase{
            "noparent.ppd", kParseOrphans, kAll, {{PPDErr_InvalidParent, "*KWFoo", false}}, 2},
        ErrorCase{
            "invalidparent.ppd",
            kParseAll,
            kAll,
            {{PPDErr_InvalidParent, "*KWFoo", false}, {PPDErr_InvalidParent, "*KWBar", false}},
            3},
        // The missing shortcut is found missing after the last line.
        ErrorCase{"shortcut-bad.ppd",
                  kParseAll,
                  kAll,
                  {{PPDErr_BadShortcut, "*KW_PROP_WATERMARK", false},
                   {PPDErr_BadShortcut, "*PageSize", false}},
                  1},
        ErrorCase{"constraint-bad.ppd",
                  kParseAll,
                  kAll,
                  {{PPDErr_BadConstraint, "*KWCollate", false},
                   {PPDErr_BadConstraint, "", false},
                   {PPDErr_BadConstraint, "*KWCollate", false}},
                  1}));

// kDeferBuild keeps the constructor from parsing. Strictness can then be set before Build runs,
// and that order is required for AllErrorsFatal to take effect.
TEST(ParserTest, AllErrorsFatalStopsAtTheFirstError) {
    for (bool strict : {false, true}) {
        CFURLRef url = URLFor(Fixture("errors/boolean-nodefault.ppd"));
        VYRPPD ppd(url, kParseAll, nullptr, VYRPPD::kDeferBuild);
        CFRelease(url);
        ppd.AllErrorsFatal(strict);
        ppd.Build();
        // The error list is the same in both modes and the error keeps its non-fatal flag; only
        // the model's validity changes, becoming invalid when strict.
        EXPECT_EQ(Errors(ppd), (std::vector<Error>{{PPDErr_NoDefaultValueFlag, "*KWFoo", false}}));
        EXPECT_EQ(ppd.IsValidPPD(), !strict);
    }
    // Strict mode stops at the first error: the page line after the bad one is never read.
    CFURLRef url = URLFor(Fixture("errors/parent-nokeys.ppd"));
    VYRPPD ppd(url, kParseAll, nullptr, VYRPPD::kDeferBuild);
    CFRelease(url);
    ppd.AllErrorsFatal(true);
    ppd.Build();
    // Without strict mode, this fixture reports two ParentParsing errors (see its case above);
    // strict mode ends the parse after the first.
    EXPECT_EQ(Errors(ppd), (std::vector<Error>{{PPDErr_ParentParsing, "", false}}));
}

// ---------------------------------------------------------------------------------------------
// The valid forms

TEST(ParserTest, FormsFixtureBuildsEveryVendorForm) {
    // forms.ppd holds one example of each valid vendor keyword form and must parse without any
    // error.
    auto ppd = ParseFixture("forms.ppd");
    EXPECT_TRUE(Errors(*ppd).empty()) << ::testing::PrintToString(Errors(*ppd));
    EXPECT_STREQ(ppd->KWFileVersion(), "2.0.1");
    EXPECT_STREQ(ppd->KWVersion(), "Forms Test");

    // Pages: visible in both, not in the application (Prop), not in the properties (App).
    PPDXProperties* pages = ppd->GetProperties();
    // Each page carries two separate visibility settings, one for the application and one for the
    // print properties.
    EXPECT_TRUE(pages->Find("PG1", true)->ShowInApp());
    EXPECT_FALSE(pages->Find("PG2", true)->ShowInApp());
    EXPECT_FALSE(pages->Find("PG3", true)->ShowInPrintProp());

    // *KWOpenUI block with the "*Default: *Key/Option" form.
    auto* duplex = Named<PPDXPopupControl>(*ppd, "*KWDuplex");
    ASSERT_NE(duplex, nullptr);
    // The default comes from the "*Default: *Key/Option" line, not from a "*DefaultKWDuplex" line.
    EXPECT_STREQ(duplex->GetDefaultKeyword(), "LongEdge");
    EXPECT_TRUE(duplex->IsCommand());
    // *OpenUIVYR PickMany.
    auto* finish = Named<PPDXPopupControl>(*ppd, "*KWFinish");
    ASSERT_NE(finish, nullptr);
    EXPECT_TRUE(finish->CanSelectMultipleItems());
    // *BeginUI boolean with both state texts and codes.
    auto* collate = Named<PPDXBooleanControl>(*ppd, "*KWCollate");
    ASSERT_NE(collate, nullptr);
    EXPECT_TRUE(collate->DefaultState());
    EXPECT_STREQ(collate->TrueDisplayText(), "Collated");
    EXPECT_STREQ(collate->FalseDisplayText(), "Uncollated");
    EXPECT_TRUE(collate->IsMacVJN());
    // Setting the value to false selects the False state, whose code PostScriptOf then wraps.
    collate->SetValue(false);
    EXPECT_EQ(PostScriptOf(*collate),
              "%%BeginFeature: *KWCollate False\n<</Collate false>>setpagedevice\n%%EndFeature\n");

    // PostScript over several lines, joined with line feeds, as the file has it (the line end
    // right after the opening quote included).
    auto* pageSize = Named<PPDXPopupControl>(*ppd, "*PageSize");
    // Bytes takes the pointer and the stored length, so the value is compared in full, including
    // its leading line feed.
    EXPECT_EQ(Bytes(pageSize->FirstItem()->postScript, pageSize->FirstItem()->psLength),
              "\n  <</PageSize[595 842]>>\n  setpagedevice\n");

    // Ranges.
    auto* shiftX = Named<PPDXRangeControl>(*ppd, "*KWShiftX");
    ASSERT_NE(shiftX, nullptr);
    EXPECT_EQ(Text(shiftX->CFStringUserName()), "Shift X");
    // All five numbers are compared in one vector so that a failure shows them together. The
    // current value starts at the default, 10.
    EXPECT_EQ((std::vector<SInt32>{shiftX->MinVal(), shiftX->MaxVal(), shiftX->Increment(),
                                   shiftX->DefaultValue(), shiftX->GetValue()}),
              (std::vector<SInt32>{-500, 500, 5, 10, 10}));
    // The feature line names the current value, 10, in place of an option keyword.
    EXPECT_EQ(PostScriptOf(*shiftX),
              "%%BeginFeature: *KWShiftX 10\n/ShiftX 10 def\n%%EndFeature\n");
    auto* shiftY = Named<PPDXRangeControl>(*ppd, "*KWShiftY");
    ASSERT_NE(shiftY, nullptr);
    EXPECT_EQ(shiftY->MaxVal(), 100);

    // Job notes: in its declaration's roll-down with its default; top level in the notes group.
    auto* note = Named<PPDXJobNote>(*ppd, "*KWNote");
    ASSERT_NE(note, nullptr);
    EXPECT_STREQ(note->GetNotes(), "hello");
    EXPECT_STREQ(note->GetDefaultNotes(), "hello");
    EXPECT_EQ(note->MaxLength(), 40);
    EXPECT_EQ(note->MinLength(), 3);
    EXPECT_TRUE(note->IsAlpha() && note->IsRequired());
    // A job note with a group declaration joins that roll-down (RD2), while *Notes1 sits in the
    // notes group.
    EXPECT_EQ(KeywordOf(note->GetParent()), "RD2");
    auto* notes1 = Named<PPDXJobNote>(*ppd, "*Notes1");
    ASSERT_NE(notes1, nullptr);
    EXPECT_EQ(KeywordOf(notes1->GetParent()), "VKKWNotes");
    EXPECT_TRUE(notes1->IsNumeric());
    EXPECT_EQ(notes1->ControlFlagCount(), 0u);

    // Special options, hidden and without group; one without value is present with "".
    auto* special = Named<PPDXSpecialOption>(*ppd, "*KWSpecial");
    ASSERT_NE(special, nullptr);
    EXPECT_STREQ(special->GetValue(), "Some Value");
    EXPECT_FALSE(special->IsVisible());
    auto* flagOnly = Named<PPDXSpecialOption>(*ppd, "*KWFlagOnly");
    ASSERT_NE(flagOnly, nullptr);
    EXPECT_STREQ(flagOnly->GetValue(), "");

    // A control declared inside the InstallableOptions group joins its roll-down.
    EXPECT_EQ(RollDownControls(*ppd, "InstallableOptions"), std::vector<std::string>{"*KWTray3"});
    EXPECT_EQ(Text(GroupNamed(*ppd, "InstallableOptions")->CFStringUserName()),
              "Options Installed");

    // Shortcuts in file order; the runs of blanks before the second key do not matter.
    PPDXShortcuts* shortcuts = ppd->GetShortcuts();
    // Shortcuts keep file order and point at the very controls found above.
    ASSERT_EQ(shortcuts->Count(), 2u);
    EXPECT_EQ(shortcuts->First(), pageSize);
    EXPECT_EQ(shortcuts->Next(), duplex);
}

// When a translation is missing, the keyword without its asterisk names a control, page or range,
// and the option keyword names an item.
TEST(ParserTest, OpenUIAndOptionsWithoutTranslationAreAccepted) {
    auto ppd = ParseFixture("forms.ppd");
    // "*OpenUIVYR *KWFinish: PickMany" and "*KWFinish Staple: ...": the keyword (without its
    // asterisk) and the option stand in for the names.
    auto* finish = Named<PPDXPopupControl>(*ppd, "*KWFinish");
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(Text(finish->CFStringUserName()), "KWFinish");
    ASSERT_EQ(finish->ItemCount(), 2u);
    EXPECT_EQ(Text(finish->FirstItem()->localName), "Staple");
    // Only the first item lacks a translation; the second keeps its own, "Punch Holes".
    EXPECT_EQ(Text(finish->NextItem()->localName), "Punch Holes");
    EXPECT_STREQ(finish->GetDefaultKeyword(), "Staple");
    // The same for a page and a range.
    EXPECT_EQ(Text(ppd->GetProperties()->Find("PG3", true)->CFStringUserName()), "PG3");
    EXPECT_EQ(Text(Named<PPDXRangeControl>(*ppd, "*KWShiftY")->CFStringUserName()), "KWShiftY");
}

// A translation that runs to the end of its line, without its colon, names a page or a group;
// a control's block, range or job note with one is refused.
TEST(ParserTest, TranslationWithoutItsColonNamesOnlyPagesAndGroups) {
    // Each refused block, range or job note gives one non-fatal error with its keyword. The page
    // and the group with the same colon-less form keep their names, and only one control is made.
    auto ppd = ParseFixture("errors/translation-nocolon.ppd");
    EXPECT_EQ(Errors(*ppd), (std::vector<Error>{{PPDErr_InvalidOpenUIType, "*KWFoo", false},
                                                {PPDErr_RangeParsing, "*KWShift", false},
                                                {PPDErr_JobNoteParsing, "*KWNote", false}}));
    EXPECT_EQ(Text(ppd->GetProperties()->Find("P1", true)->CFStringUserName()), "Page One");
    ASSERT_NE(GroupNamed(*ppd, "RD1"), nullptr);
    EXPECT_EQ(Text(GroupNamed(*ppd, "RD1")->CFStringUserName()), "Roll Down");
    EXPECT_EQ(AllControls(*ppd).size(), 1u);
}

// Hidden pages and roll-downs exist only when hidden elements are parsed. The orphan group GX
// exists only when orphans are parsed. kParseAll gives all three.
TEST(ParserTest, ParseOptionsDecideHiddenAndOrphanElements) {
    const struct {
        _PARSE_OPTIONS_ options;
        bool hiddenPage, hiddenRollDown, orphanGroup;
    } cases[] = {
        {0, false, false, false},
        {kParseOrphans, false, false, true},
        {kParseHidden, true, true, false},
        {kParseAll, true, true, true},
    };
    for (const auto& c : cases) {
        auto ppd = ParseFixture("forms.ppd", c.options);
        // Parse options only filter elements; no combination produces an error from this fixture.
        EXPECT_TRUE(Errors(*ppd).empty()) << c.options;
        EXPECT_EQ(ppd->GetProperties()->Find("PGH", true) != nullptr, c.hiddenPage) << c.options;
        EXPECT_EQ(GroupNamed(*ppd, "RDH") != nullptr, c.hiddenRollDown) << c.options;
        EXPECT_EQ(GroupNamed(*ppd, "GX") != nullptr, c.orphanGroup) << c.options;
        // Controls in the InstallableOptions group are never orphans.
        EXPECT_NE(ControlNamed(*ppd, "*KWTray3"), nullptr) << c.options;
    }
}

// ---------------------------------------------------------------------------------------------
// Nothing read is lost

TEST(ParserTest, LinesReadAheadAreParsedInTheirTurn) {
    // Lines read ahead while the parser looks for the end of an entry must still be parsed as
    // entries of their own. The three errors come from the open value and the two malformed
    // declarations, not from the lines after them.
    auto ppd = ParseFixture("pushback.ppd");
    // The value left open, and the two declarations that really are malformed, are reported.
    EXPECT_EQ(Errors(*ppd), (std::vector<Error>{{PPDErr_BooleanParsing, "*KWA", false},
                                                {PPDErr_ControlParsing, "*KWB", false},
                                                {PPDErr_GroupParsing, "*KWC", false}}));
    // The job note's look-ahead line was the next declaration.
    EXPECT_NE(Named<PPDXJobNote>(*ppd, "*Notes1"), nullptr);
    auto* a = Named<PPDXBooleanControl>(*ppd, "*KWA");
    ASSERT_NE(a, nullptr);
    // The open value of True ended at the False line, which still gave the False state.
    a->SetValue(true);
    EXPECT_EQ(PostScriptOf(*a), "%%BeginFeature: *KWA True\nuserdict /A true put\n%%EndFeature\n");
    a->SetValue(false);
    EXPECT_EQ(PostScriptOf(*a),
              "%%BeginFeature: *KWA False\nuserdict /A false put\n%%EndFeature\n");
    // The lines after a bad declaration and after a bad group placement.
    EXPECT_NE(Named<PPDXSpecialOption>(*ppd, "*KWAfterFlags"), nullptr);
    // Page P2 follows the bad group placement, and the *KWAfterFlags option follows the bad
    // declaration; both must still be built.
    EXPECT_NE(ppd->GetProperties()->Find("P2", true), nullptr);
    // The line after an open document value.
    EXPECT_STREQ(ppd->ModelName(), "Vanta Pushback");
    EXPECT_NE(Named<PPDXSpecialOption>(*ppd, "*KWAfterModel"), nullptr);
}

// Checks that values and lines longer than any fixed read size are stored whole.
TEST(ParserTest, LongPostScriptIsKeptWhole) {
    // Values far beyond the 4096 bytes of the original buffer, over many lines, and a line
    // longer than the 255 bytes the line reader takes at once.
    std::string code;
    for (int n = 0; n < 300; ++n)
        code += "/Value" + std::to_string(n) + " " + std::to_string(n * 7) + " def\n";
    ASSERT_GT(code.size(), 4096u);
    // A single line of 606 bytes, longer than one 255-byte read.
    const std::string longLine = "(" + std::string(600, 'x') + ") pop\n";
    // A 5000-byte note, under the job note's declared maximum length of 9999.
    std::string note(5000, 'n');

    // Each value drops its final line feed so that the closing quote ends its last line.
    std::string ppd = "*PPD-Adobe: \"4.3\"\n"
                      "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
                      "*PCFileName: \"VKLONG.PPD\"\n"
                      "*%VYRPropPage P1/Page: True\n*%VYRGroupName SP1/Pane: True\n"
                      "*%VYRGroupName RD1/Roll: True\n*%VYRParent SP1/P1: True|Scrollpane\n"
                      "*%VYRParent RD1/SP1: True|Rolldown\n"
                      "*%VYRFlags *KWBig: Setup\n*%VYRGroup *KWBig: RD1/Roll\n"
                      "*OpenUI *KWBig/Big: PickOne\n*DefaultKWBig: Many\n"
                      "*KWBig Many/Many Lines: \"" +
                      code.substr(0, code.size() - 1) + "\"\n*End\n" + "*KWBig Wide/Wide Line: \"" +
                      longLine.substr(0, longLine.size() - 1) +
                      "\"\n*CloseUI: *KWBig\n"
                      "*%VYRFlags *KWRange: Setup\n*%VYRGroup *KWRange: RD1/Roll\n"
                      "*%VYRRange *KWRange/Range: (0;10;1;0) \"" +
                      code.substr(0, code.size() - 1) + "\"\n" +
                      "*%VYRFlags *KWText: Setup\n*%VYRGroup *KWText: RD1/Roll\n"
                      "*%VYRJobNote *KWText/Text: 9999|Alpha\n*%DefaultKWText: \"" +
                      note + "\"\n";
    ScratchDir dir;
    auto model = ParseFile(dir.Write("long.ppd", ppd));
    EXPECT_TRUE(Errors(*model).empty()) << ::testing::PrintToString(Errors(*model));

    auto* big = Named<PPDXPopupControl>(*model, "*KWBig");
    ASSERT_NE(big, nullptr);
    ASSERT_EQ(big->ItemCount(), 2u);
    _PopupItem* many = big->FirstItem();
    _PopupItem* wide = big->NextItem();
    ASSERT_NE(wide, nullptr);
    // The stored code ends with a line feed even though the file's last code line ends at the
    // quote, so it equals code with its final "\n".
    EXPECT_EQ(Bytes(many->postScript, many->psLength), code);
    EXPECT_EQ(Bytes(wide->postScript, wide->psLength), longLine);
    auto* range = Named<PPDXRangeControl>(*model, "*KWRange");
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(Bytes(range->PostScriptData(), range->PostScriptDataLength()), code);
    auto* text = Named<PPDXJobNote>(*model, "*KWText");
    ASSERT_NE(text, nullptr);
    // Str turns the note's C string into a std::string so the whole 5000 bytes are compared.
    EXPECT_EQ(Str(text->GetDefaultNotes()), note);
}

// Uses the unclosed.ppd fixture. The *KWMedia block there is never closed and contains the default
// line of another keyword.
TEST(ParserTest, UnclosedBlockWithStrayDefaultKeepsTheControlAndTheParse) {
    auto ppd = ParseFixture("unclosed.ppd");
    // The open block is reported, not fatal; the default of another keyword inside it is
    // not taken for a second default.
    EXPECT_EQ(Errors(*ppd), (std::vector<Error>{{PPDErr_PopupParsing, "*KWMedia", false}}));
    EXPECT_TRUE(ppd->IsValidPPD());
    auto* media = Named<PPDXPopupControl>(*ppd, "*KWMedia");
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->ItemCount(), 2u);
    // Plain is the default of the media block itself. The stray default belongs to *KWTray and
    // gives that control its default, Lower.
    EXPECT_STREQ(media->GetDefaultKeyword(), "Plain");
    auto* tray = Named<PPDXPopupControl>(*ppd, "*KWTray");
    ASSERT_NE(tray, nullptr);
    EXPECT_STREQ(tray->GetDefaultKeyword(), "Lower");
    // The controls appear in the order they joined RD1: the media block comes before the tray.
    EXPECT_EQ(RollDownControls(*ppd, "RD1"), (std::vector<std::string>{"*KWMedia", "*KWTray"}));
}

// A boolean block that the file ends inside must still be reported against its keyword.
TEST(ParserTest, BooleanBlockTheFileEndsInIsReported) {
    ScratchDir dir;
    const std::string text = "*PPD-Adobe: \"4.3\"\n*%VYRPropPage P1/Page: True\n"
                             "*%VYRFlags *KWFoo: Setup\n*OpenUI *KWFoo/Foo: Boolean\n"
                             "*DefaultKWFoo: True\n*KWFoo True/On: \"(on) print\"\n";
    auto ppd = ParseFile(dir.Write("open.ppd", text));
    const std::vector<Error> errors = Errors(*ppd);
    ASSERT_FALSE(errors.empty());
    // The first error is a non-fatal BooleanParsing error, while popup-eof.ppd in the case list
    // above reports its pick-one as fatal. Any errors after the first are not checked.
    EXPECT_EQ(errors[0], (Error{PPDErr_BooleanParsing, "*KWFoo", false}));
}

} // namespace
