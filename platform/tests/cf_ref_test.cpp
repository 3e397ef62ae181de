// CFRef ownership and the UTF-8 text helper.
#include "platform/cf/CFRef.h"
#include "platform/cf/CFStringUTF8.h"
#include "platform/cf/CoreFoundation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Returns a new string with one reference, owned by the caller.
CFStringRef MakeString(const char* text) {
    return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
}

TEST(CFRef, ReleasesOnScopeExitAndKeepsRetainedCopies) {
    CFStringRef raw = MakeString("held");
    CFRetain(raw); // our own reference to watch the count
    {
        // holder takes over the creation reference without retaining. The copy retains, giving 3
        // with the test's own reference.
        CFRef<CFStringRef> holder(raw);
        CFRef<CFStringRef> copy = holder;
        EXPECT_EQ(CFGetRetainCount(raw), 3);
    }
    // Leaving the scope released both holders' references, leaving only the test's own.
    EXPECT_EQ(CFGetRetainCount(raw), 1);
    CFRelease(raw);
}

TEST(CFRef, RetainBorrowedResetAndRelease) {
    CFStringRef raw = MakeString("borrowed");
    {
        // Retain adds a reference to a borrowed object, unlike the constructor, so the count
        // reaches 2.
        auto holder = CFRef<CFStringRef>::Retain(raw);
        EXPECT_EQ(CFGetRetainCount(raw), 2);
        holder.reset();
        EXPECT_FALSE(holder);
        EXPECT_EQ(CFGetRetainCount(raw), 1);
    }
    CFRef<CFStringRef> owner(raw);
    // Moving transfers the reference with no retain or release.
    CFRef<CFStringRef> moved = std::move(owner);
    EXPECT_EQ(moved.get(), raw);
    // release hands the reference back without dropping it, so the caller must release it.
    CFStringRef given = moved.release();
    EXPECT_EQ(CFGetRetainCount(given), 1);
    CFRelease(given);
}

TEST(CFStringToUTF8, NullEmptyAndMultiByteTextWhole) {
    EXPECT_EQ(CFStringToUTF8(nullptr), "");
    // The last entry is a C string, so it ends at its NUL on both sides and only checks "a".
    const char* cases[] = {"", "plain", "é€ 日本語 \xF0\x9F\x98\x80", "a\0b"};
    for (const char* text : cases) {
        CFRef<CFStringRef> s(MakeString(text));
        EXPECT_EQ(CFStringToUTF8(s.get()), std::string(text));
    }
    // Over 5000 bytes ending in a multi-byte character, to show long output comes back whole.
    std::string longText(5000, 'x');
    longText += "€";
    CFRef<CFStringRef> s(MakeString(longText.c_str()));
    EXPECT_EQ(CFStringToUTF8(s.get()), longText);
}

} // namespace
