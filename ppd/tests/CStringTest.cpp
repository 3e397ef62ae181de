/*
 * Tests CString, whose buffer can be absent as well as empty. A null text gives no buffer, yet
 * such a string still compares equal to "". The tests cover copying, assignment from pointers into
 * the string's own buffer, in-place append through operator+, case-insensitive Contains,
 * first-only Replace, Remove and Insert by pointer, and conversion from CFStringRef.
 */
#include "ppd/CString.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Maps a missing buffer to "(null)", so EXPECT_STREQ and the failure messages always get printable
// text.
const char* Text(const CString& s) {
    const char* p = s;
    return p != nullptr ? p : "(null)";
}

TEST(CStringTest, ConstructionAndAssignmentFromText) {
    CString never;
    EXPECT_EQ(static_cast<const char*>(never), nullptr);
    EXPECT_TRUE(never.Empty());
    EXPECT_EQ(never.Size(), 0u);

    CString fromNull(static_cast<const char*>(nullptr));
    EXPECT_EQ(static_cast<const char*>(fromNull), nullptr);

    CString a("abc");
    CString copy(a);
    a = "xy";
    EXPECT_STREQ(Text(copy), "abc");
    EXPECT_STREQ(Text(a), "xy");
    EXPECT_EQ(a.Size(), 2u);

    a = static_cast<const char*>(nullptr);
    EXPECT_EQ(static_cast<const char*>(a), nullptr);
    EXPECT_TRUE(a == "");
    EXPECT_TRUE(a == never);
}

TEST(CStringTest, AssignsPointersIntoItsOwnBuffer) {
    CString s("keyword/Display");
    const char* own = s;
    s = own; // the exact buffer: nothing changes
    EXPECT_STREQ(Text(s), "keyword/Display");

    // Assigning "keyword/Display" plus 8 keeps only "Display", so the source must be read before
    // the old buffer is replaced.
    s = static_cast<const char*>(s) + 8; // the tail of its own buffer
    EXPECT_STREQ(Text(s), "Display");
    EXPECT_EQ(s.Size(), 7u);

    s = s;
    EXPECT_STREQ(Text(s), "Display");

    // operator+ appends in place; the appended text is "lay", the bytes from offset 4 of the very
    // string being grown.
    s + (static_cast<const char*>(s) + 4); // append a part of itself
    EXPECT_STREQ(Text(s), "Displaylay");
}

TEST(CStringTest, AppendIsInPlace) {
    struct Case {
        const char* initial;
        const char* appended;
        const char* expected; // null: still without buffer
    } cases[] = {
        {nullptr, "", nullptr}, {nullptr, nullptr, nullptr}, {nullptr, "ab", "ab"},
        {"ab", "", "ab"},       {"ab", "cd", "abcd"},        {"", "x", "x"},
    };
    // A string with no buffer stays without one when "" or null is appended, and gains a buffer
    // only for real text.
    for (const Case& c : cases) {
        CString s(c.initial);
        CString& result = s + c.appended;
        EXPECT_EQ(&result, &s);
        if (c.expected == nullptr) {
            EXPECT_EQ(static_cast<const char*>(s), nullptr);
        } else {
            EXPECT_STREQ(Text(s), c.expected);
            EXPECT_EQ(s.Size(), std::strlen(c.expected));
        }
    }
}

TEST(CStringTest, ContainsIgnoresCase) {
    struct Case {
        const char* text;
        const char* needle;
        bool expected;
    } cases[] = {
        {"SET PAGE SIZE", "page", true}, {"set page size", "PAGE", true},
        {"abc", "abcd", false},          {"abc", "", true},
        {nullptr, "a", false},           {"abc", nullptr, false},
        {"caf\xC9", "caf\xE9", false}, // only ASCII letters fold
    };
    // Case folding covers ASCII only. An empty needle is contained in any text, and a null on
    // either side gives false.
    for (const Case& c : cases) {
        CString s(c.text);
        EXPECT_EQ(s.Contains(c.needle), c.expected) << Text(s) << " / " << c.needle;
    }
}

TEST(CStringTest, ReplaceChangesOnlyTheFirstOccurrence) {
    struct Case {
        const char* text;
        const char* oldText;
        const char* newText;
        const char* expected;
    } cases[] = {
        {"banana", "a", "o", "bonana"}, {"banana", "an", "", "bana"},
        {"banana", "x", "y", "banana"}, {"banana", "", "y", "banana"},
        {"a", "a", "longer", "longer"},
    };
    for (const Case& c : cases) {
        CString s(c.text);
        s.Replace(CString(c.oldText), CString(c.newText));
        EXPECT_STREQ(Text(s), c.expected);
        EXPECT_EQ(s.Size(), std::strlen(c.expected));
    }
    // Replacing "a" in "ab" by the whole string itself gives "abb", so the replacement's value is
    // taken as it was before the edit.
    CString self("ab");
    self.Replace(CString("a"), self);
    EXPECT_STREQ(Text(self), "abb");
}

TEST(CStringTest, RemoveAndInsertStayInsideTheBuffer) {
    CString s("0123456789");
    char* p = const_cast<char*>(static_cast<const char*>(s));
    s.Remove(p + 2, 3);
    EXPECT_STREQ(Text(s), "0156789");
    EXPECT_EQ(s.Size(), 7u);

    // The buffer pointer is taken again after every edit. Remove clips the count to the tail, so
    // removing 100 from position 5 of "0156789" leaves "01567".
    p = const_cast<char*>(static_cast<const char*>(s));
    s.Remove(p + 5, 100); // limited to the tail
    EXPECT_STREQ(Text(s), "01567");

    // Both Remove and Insert ignore pointers outside the buffer.
    char outside[] = "zz";
    s.Remove(outside, 1);
    s.Insert(outside, "x");
    EXPECT_STREQ(Text(s), "01567");

    p = const_cast<char*>(static_cast<const char*>(s));
    s.Insert(p + 2, "234");
    EXPECT_STREQ(Text(s), "01234567");
    p = const_cast<char*>(static_cast<const char*>(s));
    s.Insert(p + s.Size(), "89"); // before the terminator: an append
    EXPECT_STREQ(Text(s), "0123456789");
    EXPECT_EQ(s.Size(), 10u);

    CString none;
    none.Remove(nullptr, 1);
    none.Insert(nullptr, "x");
    EXPECT_EQ(static_cast<const char*>(none), nullptr);
}

TEST(CStringTest, PlatformStringsKeepMultiByteCharacters) {
    const char* texts[] = {"caf\xC3\xA9", "\xE2\x82\xAC 5", "\xE6\x97\xA5\xE6\x9C\xAC",
                           "\xF0\x9F\x96\xA8 printer", ""};
    // Covers two-, three- and four-byte UTF-8 sequences and the empty string; Size counts bytes,
    // not characters.
    for (const char* text : texts) {
        CFStringRef cf = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
        ASSERT_NE(cf, nullptr);
        CString constructed(cf);
        EXPECT_STREQ(Text(constructed), text);
        EXPECT_EQ(constructed.Size(), std::strlen(text));

        CString assigned("old");
        assigned = cf;
        EXPECT_STREQ(Text(assigned), text);
        CFRelease(cf);
    }
}

// Assigning a null CFStringRef leaves an empty buffer, while constructing from one leaves no
// buffer at all.
TEST(CStringTest, NullPlatformString) {
    CString s("old");
    s = static_cast<CFStringRef>(nullptr);
    ASSERT_NE(static_cast<const char*>(s), nullptr);
    EXPECT_STREQ(Text(s), "");
    EXPECT_TRUE(s.Empty());

    CString constructed(static_cast<CFStringRef>(nullptr));
    EXPECT_EQ(static_cast<const char*>(constructed), nullptr);
}

} // namespace
