// The flat interface through the shared library: the null guards of every function, the popup
// item walk and the keyword test. (The C program flat_walk.c walks a whole model from C.)
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/cf/CFRef.h"
#include "platform/cf/CFString.h"
#include "ppd/CString.h"
#include "ppd/PPDXControls.h"
#include "ppd/VYRPPD.h"
#include "ppd/flat/CFStringToCString.h"
#include "ppd/flat/PPDXFlat.h"

namespace {

// One null-object check: name labels a failure, and emptyAnswer calls the function and reports
// whether it got its empty answer.
struct Case {
    const char* name;
    std::function<bool()> emptyAnswer; // true when the call gave the documented empty answer
};

// Eight writable bytes for the PostScript calls, which pass 8 as their capacity. A null object
// must return 0 for them.
unsigned char gBuffer[8];
// Value pointers to real data, so in each case only the object pointer is null and no function can
// stop early on its value argument instead.
const bool kTrue = true;
const int32_t kValue = 3;

// Every flat function with a null object (and everything else valid).
const std::vector<Case>& NullObjectCases() {
    // Built once on first use. Void functions end in ", true", so their case passes just by
    // returning.
    static const std::vector<Case> cases = {
        {"GetControlFlagCount", [] { return GetControlFlagCount(nullptr) == 0; }},
        {"GetFirstControlFlag", [] { return GetFirstControlFlag(nullptr) == nullptr; }},
        {"GetNextControlFlag", [] { return GetNextControlFlag(nullptr) == nullptr; }},
        {"IsCommandControl", [] { return !IsCommandControl(nullptr); }},
        {"IsSpoolerControl", [] { return !IsSpoolerControl(nullptr); }},
        {"IsSetupControl", [] { return !IsSetupControl(nullptr); }},
        {"IsMacVJNControl", [] { return !IsMacVJNControl(nullptr); }},
        {"IsMacImgShiftControl", [] { return !IsMacImgShiftControl(nullptr); }},
        {"GetPostScript", [] { return GetPostScript(nullptr, gBuffer, 8) == 0; }},
        {"ResetControlToDefault", [] { return ResetControlToDefault(nullptr), true; }},
        {"IsValidControlKeyword", [] { return !IsValidControlKeyword(nullptr, "*PageSize"); }},
        {"IsTrue", [] { return !IsTrue(nullptr); }},
        {"SetValue", [] { return SetValue(nullptr, &kTrue), true; }},
        {"BooleanPostScript", [] { return BooleanPostScript(nullptr, gBuffer, 8) == 0; }},
        {"TrueDisplayText", [] { return TrueDisplayText(nullptr) == nullptr; }},
        {"FalseDisplayText", [] { return FalseDisplayText(nullptr) == nullptr; }},
        {"DefaultState", [] { return !DefaultState(nullptr); }},
        {"CanSelectMultipleItems", [] { return !CanSelectMultipleItems(nullptr); }},
        {"GetDefaultKeyword", [] { return GetDefaultKeyword(nullptr) == nullptr; }},
        {"GetKeywordLocalName", [] { return GetKeywordLocalName(nullptr, "A4") == nullptr; }},
        {"GetKeywordPSData", [] { return GetKeywordPSData(nullptr, "A4", gBuffer, 8) == 0; }},
        {"IsKeywordSelected", [] { return !IsKeywordSelected(nullptr, "A4"); }},
        {"SetKeywordSelect", [] { return !SetKeywordSelect(nullptr, "A4", &kTrue); }},
        {"PopupItemCount", [] { return PopupItemCount(nullptr) == 0; }},
        {"FirstItem",
         [] {
             // Both fields start non-null, so the check proves FirstItem clears them. The 1 only
             // marks a non-null value and is never read through.
             PopupItemInfo info{"stale", reinterpret_cast<CFStringRef>(1)};
             return !FirstItem(nullptr, &info) && info.keyword == nullptr &&
                    info.localName == nullptr;
         }},
        {"NextItem",
         [] {
             // localName starts null here, so only the keyword shows whether NextItem cleared
             // info.
             PopupItemInfo info{"stale", nullptr};
             return !NextItem(nullptr, &info) && info.keyword == nullptr;
         }},
        {"PopupPostScript", [] { return PopupPostScript(nullptr, gBuffer, 8) == 0; }},
        {"GetPopupValue", [] { return GetPopupValue(nullptr) == 0; }},
        {"SetPopupValue", [] { return SetPopupValue(nullptr, 2), true; }},
        {"GetPopupDefaultValue", [] { return GetPopupDefaultValue(nullptr) == 0; }},
        {"GetRangeValue", [] { return GetRangeValue(nullptr) == 0; }},
        {"SetRangeValue", [] { return SetRangeValue(nullptr, &kValue), true; }},
        {"GetRangeMinimum", [] { return GetRangeMinimum(nullptr) == 0; }},
        {"GetRangeMaximum", [] { return GetRangeMaximum(nullptr) == 0; }},
        {"GetRangeIncrement", [] { return GetRangeIncrement(nullptr) == 0; }},
        {"GetRangeDefaultVal", [] { return GetRangeDefaultVal(nullptr) == 0; }},
        {"RangePostScript", [] { return RangePostScript(nullptr, gBuffer, 8) == 0; }},
        {"GetControlCount", [] { return GetControlCount(nullptr) == 0; }},
        {"GetPopupCount", [] { return GetPopupCount(nullptr) == 0; }},
        {"GetBooleanCount", [] { return GetBooleanCount(nullptr) == 0; }},
        {"GetRangeCount", [] { return GetRangeCount(nullptr) == 0; }},
        {"GetJobnoteCount", [] { return GetJobnoteCount(nullptr) == 0; }},
        {"Find",
         [] {
             // A valid kind, so the type pointer is fine and only the list is null.
             CNTL_TYPE type{};
             return Find(nullptr, "*PageSize", &type, &kTrue) == nullptr;
         }},
        {"GetFirst",
         [] {
             // As in the Find case, only the list pointer is null.
             CNTL_TYPE type{};
             return GetFirst(nullptr, &type) == nullptr;
         }},
        {"GetNext",
         [] {
             // As in the Find case, only the list pointer is null.
             CNTL_TYPE type{};
             return GetNext(nullptr, &type) == nullptr;
         }},
        {"GetFirstPopupControl", [] { return GetFirstPopupControl(nullptr) == nullptr; }},
        {"GetNextPopupControl", [] { return GetNextPopupControl(nullptr) == nullptr; }},
        {"GetFindPopup", [] { return GetFindPopup(nullptr, "*PageSize", &kTrue) == nullptr; }},
        {"GetFirstBooleanControl", [] { return GetFirstBooleanControl(nullptr) == nullptr; }},
        {"GetNextBooleanControl", [] { return GetNextBooleanControl(nullptr) == nullptr; }},
        {"GetFindBoolean", [] { return GetFindBoolean(nullptr, "*KWDuplex", &kTrue) == nullptr; }},
        {"GetFirstRangeControl", [] { return GetFirstRangeControl(nullptr) == nullptr; }},
        {"GetNextRangeControl", [] { return GetNextRangeControl(nullptr) == nullptr; }},
        {"GetFindRangeControl",
         [] { return GetFindRangeControl(nullptr, "*KWShift", &kTrue) == nullptr; }},
        {"GetFirstJobNote", [] { return GetFirstJobNote(nullptr) == nullptr; }},
        {"GetNextJobNote", [] { return GetNextJobNote(nullptr) == nullptr; }},
        {"GetFindJobNote", [] { return GetFindJobNote(nullptr, "*Notes1", &kTrue) == nullptr; }},
        {"GetEmpty", [] { return GetEmpty(nullptr); }},
        {"GetNoPopups", [] { return GetNoPopups(nullptr); }},
        {"GetNoBooleanControls", [] { return GetNoBooleanControls(nullptr); }},
        {"GetNoRangeControls", [] { return GetNoRangeControls(nullptr); }},
        {"GetNoJobNotes", [] { return GetNoJobNotes(nullptr); }},
        {"IsShortcutsListEmpty", [] { return IsShortcutsListEmpty(nullptr); }},
        {"GetShortcutCount", [] { return GetShortcutCount(nullptr) == 0; }},
        {"GetPageSizeShortcut", [] { return GetPageSizeShortcut(nullptr) == nullptr; }},
        {"GetInputSlotShortcut", [] { return GetInputSlotShortcut(nullptr) == nullptr; }},
        {"GetDuplexShortcut", [] { return GetDuplexShortcut(nullptr) == nullptr; }},
        {"GetOrientationShortcut", [] { return GetOrientationShortcut(nullptr) == nullptr; }},
        {"GetTintsmithShortcut", [] { return GetTintsmithShortcut(nullptr) == nullptr; }},
        {"GetMediaSourceShortcut", [] { return GetMediaSourceShortcut(nullptr) == nullptr; }},
        {"FindShortcut", [] { return FindShortcut(nullptr, "*PageSize", &kTrue) == nullptr; }},
        {"FirstShortcut", [] { return FirstShortcut(nullptr) == nullptr; }},
        {"NextShortcut", [] { return NextShortcut(nullptr) == nullptr; }},
        {"FirstGroup", [] { return FirstGroup(nullptr) == nullptr; }},
        {"NextGroup", [] { return NextGroup(nullptr) == nullptr; }},
        {"FindGroup", [] { return FindGroup(nullptr, "VKPaperSource", &kTrue) == nullptr; }},
        {"IsGrouPointerListEmpty", [] { return IsGrouPointerListEmpty(nullptr); }},
        {"GroupCount", [] { return GroupCount(nullptr) == 0; }},
        {"GetRollDownControlList", [] { return GetRollDownControlList(nullptr) == nullptr; }},
        {"IsRollDown", [] { return !IsRollDown(nullptr); }},
        {"GetScrollPaneRollDowns", [] { return GetScrollPaneRollDowns(nullptr) == nullptr; }},
        {"IsScrollPane", [] { return !IsScrollPane(nullptr); }},
        {"FirstProperty", [] { return FirstProperty(nullptr) == nullptr; }},
        {"NextProperty", [] { return NextProperty(nullptr) == nullptr; }},
        {"FindProperty", [] { return FindProperty(nullptr, "KWPPVantaPrint", &kTrue) == nullptr; }},
        {"IsPropertyListEmpty", [] { return IsPropertyListEmpty(nullptr); }},
        {"PropertyCount", [] { return PropertyCount(nullptr) == 0; }},
        {"ShowPropInPrintProp", [] { return !ShowPropInPrintProp(nullptr); }},
        {"ShowPropInApp", [] { return !ShowPropInApp(nullptr); }},
        {"GetPropertyScrollDown", [] { return GetPropertyScrollDown(nullptr) == nullptr; }},
        {"SetPropertyScrollDown", [] { return SetPropertyScrollDown(nullptr, nullptr), true; }},
        {"IsPropertyPage", [] { return !IsPropertyPage(nullptr); }},
        {"Keyword", [] { return Keyword(nullptr) == nullptr; }},
        {"UserName", [] { return UserName(nullptr) == nullptr; }},
        {"IsVisible", [] { return !IsVisible(nullptr); }},
        {"IsOrphan", [] { return IsOrphan(nullptr); }},
        {"GetParent", [] { return GetParent(nullptr) == nullptr; }},
        {"EqualsElement", [] { return !EqualsElement(nullptr, nullptr); }},
        {"EqualsKeyWord", [] { return !EqualsKeyWord(nullptr, "*PageSize"); }},
        {"FirstError", [] { return FirstError(nullptr) == nullptr; }},
        {"NextError", [] { return NextError(nullptr) == nullptr; }},
        {"ErrorListIsEmpty", [] { return ErrorListIsEmpty(nullptr); }},
        {"ErrorCount", [] { return ErrorCount(nullptr) == 0; }},
        {"GetErrorKeyword", [] { return GetErrorKeyword(nullptr) == nullptr; }},
        {"GetErrorDescription", [] { return GetErrorDescription(nullptr) == nullptr; }},
        {"IsErrorFatal", [] { return !IsErrorFatal(nullptr); }},
        {"VYRPPDOpenFile", [] { return VYRPPDOpenFile(nullptr) == nullptr; }},
        {"VYRPPDGetControls", [] { return VYRPPDGetControls(nullptr) == nullptr; }},
        {"VYRPPDGetGroups", [] { return VYRPPDGetGroups(nullptr) == nullptr; }},
        {"VYRPPDGetProperties", [] { return VYRPPDGetProperties(nullptr) == nullptr; }},
        {"VYRPPDGetShortcuts", [] { return VYRPPDGetShortcuts(nullptr) == nullptr; }},
        {"VYRPPDGetErrors", [] { return VYRPPDGetErrors(nullptr) == nullptr; }},
        {"VYRPPDFree", [] { return VYRPPDFree(nullptr), true; }},
    };
    return cases;
}

// EXPECT_TRUE does not stop the loop, so every case runs after a failure, and the streamed name
// says which function broke its rule.
TEST(FlatInterface, EveryFunctionGivesItsEmptyAnswerForANullObject) {
    for (const Case& c : NullObjectCases())
        EXPECT_TRUE(c.emptyAnswer()) << c.name;
}

// The sample PPD, opened through the library.
class FlatModel : public ::testing::Test {
protected:
    // The ASSERT_NE below ends the test on a failed open, so every test body works on a real model
    // and its control list.
    void SetUp() override {
        model = VYRPPDOpenFile(VYR_TESTDATA "/ppd/sample.ppd");
        ASSERT_NE(model, nullptr);
        controls = VYRPPDGetControls(model);
    }
    // Runs even after a failed assertion in SetUp; VYRPPDFree accepts the null model that a failed
    // open leaves.
    void TearDown() override { VYRPPDFree(model); }

    // An exact find through the flat interface; a missing keyword gives null, which the tests
    // assert against where it matters.
    PPDXPopupControl* Popup(const char* keyword) { return GetFindPopup(controls, keyword, &kTrue); }

    VYRPPD* model = nullptr;
    PPDXControls* controls = nullptr;
};

// The sample's *KWFinisher popup has three items. FirstItem and two NextItem calls return them in
// order, and a fourth call returns false.
TEST_F(FlatModel, ItemWalkOfAPopupOfThreeItems) {
    PPDXPopupControl* finisher = Popup("*KWFinisher");
    ASSERT_EQ(PopupItemCount(finisher), 3u);
    PopupItemInfo info{};
    std::vector<std::string> keywords;
    ASSERT_TRUE(FirstItem(finisher, &info));
    keywords.push_back(info.keyword);
    EXPECT_NE(info.localName, nullptr);
    ASSERT_TRUE(NextItem(finisher, &info));
    keywords.push_back(info.keyword);
    ASSERT_TRUE(NextItem(finisher, &info));
    keywords.push_back(info.keyword);
    // After the last item, Describe has cleared both fields, so the values from the third item do
    // not survive in info.
    EXPECT_FALSE(NextItem(finisher, &info));
    EXPECT_EQ(info.keyword, nullptr);
    EXPECT_EQ(info.localName, nullptr);
    EXPECT_EQ(keywords, (std::vector<std::string>{"None", "Stapler", "Booklet"}));
}

TEST_F(FlatModel, KeywordTestNeedsAControl) {
    auto* pageSize = reinterpret_cast<PPDXControl*>(Popup("*PageSize"));
    ASSERT_NE(pageSize, nullptr);
    // Only the object pointer differs between this check and the next: the same keyword is
    // accepted with a control and refused with null.
    EXPECT_TRUE(IsValidControlKeyword(pageSize, "*PageSize"));
    EXPECT_FALSE(IsValidControlKeyword(nullptr, "*PageSize"));
}

TEST_F(FlatModel, NullValuePointersSetNothing) {
    const bool exact = true;
    PPDXRangeControl* range = GetFindRangeControl(controls, "*KWImageFrontX", &exact);
    ASSERT_NE(range, nullptr);
    // Each setter is checked by reading the value before and after a call with a null value
    // pointer.
    const int32_t before = GetRangeValue(range);
    SetRangeValue(range, nullptr);
    EXPECT_EQ(GetRangeValue(range), before);
    PPDXBooleanControl* collate = GetFindBoolean(controls, "*KWCollate", &exact);
    ASSERT_NE(collate, nullptr);
    const bool state = IsTrue(collate);
    SetValue(collate, nullptr);
    EXPECT_EQ(IsTrue(collate), state);
    EXPECT_FALSE(SetKeywordSelect(Popup("*PageSize"), "A4", nullptr));
    CNTL_TYPE type{};
    // With a valid list, a null type pointer alone, and then a null exact pointer alone, must each
    // give null.
    EXPECT_EQ(Find(controls, "*PageSize", nullptr, &exact), nullptr);
    EXPECT_EQ(Find(controls, "*PageSize", &type, nullptr), nullptr);
    EXPECT_EQ(GetFirst(controls, nullptr), nullptr);
    EXPECT_EQ(GetFindPopup(controls, "*PageSize", nullptr), nullptr);
    PopupItemInfo* noInfo = nullptr;
    // A null info pointer gives false even for a real popup.
    EXPECT_FALSE(FirstItem(Popup("*PageSize"), noInfo));
}

TEST_F(FlatModel, TypeTestsAnswerByClass) {
    const bool exact = true;
    // FindGroup returns a group handle; the casts give the element handle that the type tests
    // take.
    auto* paperSource =
        reinterpret_cast<PPDXElement*>(FindGroup(VYRPPDGetGroups(model), "VKPaperSource", &exact));
    auto* vantaPane =
        reinterpret_cast<PPDXElement*>(FindGroup(VYRPPDGetGroups(model), "VKVantaPane", &exact));
    auto* page = reinterpret_cast<PPDXElement*>(FirstProperty(VYRPPDGetProperties(model)));
    // In the sample, VKPaperSource is a roll-down, VKVantaPane a scroll pane and the first
    // property a property page. Each passes its own test and fails one other.
    EXPECT_TRUE(IsRollDown(paperSource));
    EXPECT_FALSE(IsScrollPane(paperSource));
    EXPECT_TRUE(IsScrollPane(vantaPane));
    EXPECT_FALSE(IsPropertyPage(vantaPane));
    EXPECT_TRUE(IsPropertyPage(page));
    EXPECT_FALSE(IsRollDown(page));
}

// GetFirst and GetNext visit the controls First and Next visit, with the same kinds: the sample
// parsed again by the library's classes gives the walk to compare with.
TEST_F(FlatModel, ControlWalkIsTheControlListsWalk) {
    using Walk = std::vector<std::pair<std::string, CNTL_TYPE>>;
    // A null keyword becomes "(none)", so std::string is never built from null and null keywords
    // still compare equal between the two walks.
    auto text = [](const char* s) { return std::string(s != nullptr ? s : "(none)"); };
    Walk flat;
    CNTL_TYPE type = kPPDXNoControl;
    // Each pair records the control's keyword and the kind left in type after the step that found
    // it.
    for (PPDXControl* c = GetFirst(controls, &type); c != nullptr; c = GetNext(controls, &type))
        flat.emplace_back(text(Keyword(reinterpret_cast<PPDXElement*>(c))), type);

    // sizeof path - 1 drops the terminating NUL, giving the same length that strlen gives in
    // VYRPPDOpenFile.
    const char path[] = VYR_TESTDATA "/ppd/sample.ppd";
    CFRef<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(path), sizeof path - 1, false));
    ::VYRPPD own(url.get(), kParseAll, nullptr);
    Walk members;
    ::PPDXControls* list = own.GetControls();
    // Walks a second, separately parsed model with the library's own First and Next, recording
    // keyword and kind the same way as the flat walk.
    for (::PPDXControl* c = list->First(type); c != nullptr; c = list->Next(type))
        members.emplace_back(text(c->Keyword()), type);
    // Requiring more than ten controls rules out the two walks agreeing only because both are
    // empty or short.
    EXPECT_GT(members.size(), 10u);
    EXPECT_EQ(flat, members);
}

TEST(FlatOpen, AFileThatCannotBeReadGivesAModelWithAFatalError) {
    // A missing file still gives a model, not null; the failure is reported as a fatal first
    // error.
    VYRPPD* model = VYRPPDOpenFile("/nonexistent/file.ppd");
    ASSERT_NE(model, nullptr);
    PPDXErrors* errors = VYRPPDGetErrors(model);
    ASSERT_FALSE(ErrorListIsEmpty(errors));
    EXPECT_TRUE(IsErrorFatal(FirstError(errors)));
    // The model from a failed open must still be freed.
    VYRPPDFree(model);
}

// CFStringToCString returns a new CString that the caller owns, held here by unique_ptr.
TEST(CFStringToCString, ConvertsToUTF8OwnedByTheCaller) {
    // Non-ASCII UTF-8 text, so the check shows that multibyte characters come back byte for byte.
    CFRef<CFStringRef> text(CFStringCreateWithCString(nullptr,
                                                      "Gr\xC3\xBC\xC3\x9F"
                                                      "e \xE6\x97\xA5",
                                                      kCFStringEncodingUTF8));
    std::unique_ptr<CString> converted(CFStringToCString(text.get()));
    ASSERT_NE(converted, nullptr);
    EXPECT_STREQ(*converted, "Gr\xC3\xBC\xC3\x9F"
                             "e \xE6\x97\xA5");
    // A null CFString gives an empty CString rather than null, so the result can be used without a
    // null test.
    std::unique_ptr<CString> none(CFStringToCString(nullptr));
    ASSERT_NE(none, nullptr);
    EXPECT_STREQ(*none, "");
}

} // namespace
