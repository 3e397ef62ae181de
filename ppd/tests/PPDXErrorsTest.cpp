/*
 * Tests the parser's error objects and their list. Each PPDXErrorObj carries a code, an optional
 * keyword and a fatal flag, and gets its description from its code, while CError holds a
 * description set directly. PPDXErrors keeps the pointers it is given in order and walks them with
 * First and Next, which return null past the end.
 */
#include "ppd/PPDXErrors.h"
#include "ppd/PPDErrorCodes.h"
#include "ppd/PPDErrorTexts.h"
#include "ppd/PPDXErrorObj.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Every named code must have a non-empty description. The listed other codes, including 0 and -1,
// have none, but the object still keeps their code, keyword and fatal flag.
TEST(PPDXErrorsTest, EveryNamedCodeHasATextAndUnusedCodesHaveNone) {
    const int16_t named[] = {
        PPDErr_OutOfMemory,
        PPDErr_PropPageParsing,
        PPDErr_GroupParsing,
        PPDErr_JobNoteParsing,
        PPDErr_RangeParsing,
        PPDErr_OpenUIParsing,
        PPDErr_BooleanParsing,
        PPDErr_OpenUIVYRParsing1,
        PPDErr_PopupParsing,
        PPDErr_GroupNameParsing,
        PPDErr_ParentParsingNoParent,
        PPDErr_ParentParsing,
        PPDErr_ControlParsing,
        PPDErr_FileError,
        PPDErr_BadShortcut,
        PPDErr_NoParent,
        PPDErr_Duplicate,
        PPDErr_NoPropertyPages,
        PPDErr_NoGroups,
        PPDErr_NoControls,
        PPDErr_NotPPDFile,
        PPDErr_InvalidParent,
        PPDErr_InvalidOpenUIType,
        PPDErr_UnsupportedJobNoteFlag,
        PPDErr_NoDefaultValueFlag,
        PPDErr_OpenUIVYRParsing2,
        PPDErr_NoPostscript,
        PPDErr_BadConstraint,
    };
    for (int16_t code : named) {
        PPDXErrorObj error(code, false);
        ASSERT_NE(error.Description(), nullptr) << code;
        EXPECT_STRNE(error.Description(), "") << code;
    }
    const int16_t unused[] = {0, 2, 3, 13, 17, 20, 22, 24, 30, 37, -1};
    for (int16_t code : unused) {
        PPDXErrorObj error(code, CString("*Key"), true);
        EXPECT_EQ(error.Description(), nullptr) << code;
        EXPECT_TRUE(error == code);
        EXPECT_TRUE(error.IsFatal());
        EXPECT_STREQ(error.Keyword(), "*Key");
    }
}

TEST(PPDXErrorsTest, ErrorObjectsCarryCodeKeywordAndFatality) {
    // A default object has code 0, no keyword, no description and is not fatal.
    PPDXErrorObj none;
    EXPECT_TRUE(none == 0);
    EXPECT_EQ(none.Keyword(), nullptr);
    EXPECT_EQ(none.Description(), nullptr);
    EXPECT_FALSE(none.IsFatal());

    PPDXErrorObj fatal(PPDErr_NotPPDFile, true);
    EXPECT_EQ(fatal.Keyword(), nullptr);
    EXPECT_TRUE(fatal.IsFatal());
    EXPECT_TRUE(fatal != PPDErr_NoParent);

    PPDXErrorObj keyed(PPDErr_NoDefaultValueFlag, CString("*Duplex"), false);
    // A copy keeps the code, keyword, description and fatality. Assigning an object without a
    // keyword then clears the copied keyword.
    PPDXErrorObj copy(keyed);
    EXPECT_TRUE(copy == PPDErr_NoDefaultValueFlag);
    EXPECT_STREQ(copy.Keyword(), "*Duplex");
    EXPECT_STREQ(copy.Description(), keyed.Description());
    EXPECT_FALSE(copy.IsFatal());

    copy = fatal;
    EXPECT_TRUE(copy == PPDErr_NotPPDFile);
    EXPECT_EQ(copy.Keyword(), nullptr);
    EXPECT_TRUE(copy.IsFatal());

    // An empty keyword is stored as none, so Keyword() returns null rather than "".
    PPDXErrorObj emptyKey(PPDErr_NoParent, CString(""), false);
    EXPECT_EQ(emptyKey.Keyword(), nullptr);
}

TEST(PPDXErrorsTest, CErrorDescription) {
    // Setting an empty description turns it back into null; assignment carries the description,
    // code and fatal flag.
    CError error(7, "text", true);
    EXPECT_STREQ(error.Description(), "text");
    error.Description("");
    EXPECT_EQ(error.Description(), nullptr);
    error.Description("other");
    CError copy;
    copy = error;
    EXPECT_STREQ(copy.Description(), "other");
    EXPECT_TRUE(copy == 7);
    EXPECT_TRUE(copy.IsFatal());
}

TEST(PPDXErrorsTest, ListKeepsOrderAndEndsWithNull) {
    // An empty list returns null from both First and Next.
    PPDXErrors errors;
    EXPECT_TRUE(errors.Empty());
    EXPECT_EQ(errors.First(), nullptr);
    EXPECT_EQ(errors.Next(), nullptr);

    // The objects are owned by this vector, and the list is only given their pointers.
    std::vector<std::unique_ptr<PPDXErrorObj>> owned;
    const int16_t codes[] = {PPDErr_NoDefaultValueFlag, PPDErr_Duplicate, PPDErr_NoControls};
    for (int16_t code : codes) {
        owned.push_back(std::make_unique<PPDXErrorObj>(code, false));
        errors.Add(owned.back().get());
    }
    // Adding null is ignored, so the count stays at the three objects.
    errors.Add(nullptr);
    EXPECT_EQ(errors.Count(), 3u);
    EXPECT_FALSE(errors.Empty());

    std::vector<int16_t> seen;
    for (PPDXErrorObj* e = errors.First(); e != nullptr; e = errors.Next())
        seen.push_back(e->Code());
    EXPECT_EQ(seen, std::vector<int16_t>(std::begin(codes), std::end(codes)));
    // Next past the end keeps returning null, and First restarts at the first object added.
    EXPECT_EQ(errors.Next(), nullptr);
    EXPECT_EQ(errors.First(), owned[0].get());
}

} // namespace
