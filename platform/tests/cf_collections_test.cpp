// CFArray and CFDictionary: callbacks, retain semantics, order, mutation.
#include "platform/cf/CoreFoundation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A freshly created string with retain count 1, unlike the CFSTR constants whose counts the tests
// never check.
CFStringRef newString(const char* s) {
    return CFStringCreateWithCString(nullptr, s, kCFStringEncodingUTF8);
}

// Counts step 1 → 3 after two appends and 2 after a removal. Setting a slot to its own value keeps
// 2, so the new value is retained before the old one is released. A copy retains again (3), and
// releasing each array drops one.
TEST(CFArray, TypeCallBacksRetainAndReleaseValues) {
    CFStringRef v = newString("value");
    CFMutableArrayRef a = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    CFArrayAppendValue(a, v);
    CFArrayAppendValue(a, v);
    EXPECT_EQ(CFGetRetainCount(v), 3);
    CFArrayRemoveValueAtIndex(a, 0);
    EXPECT_EQ(CFGetRetainCount(v), 2);
    CFArraySetValueAtIndex(a, 0, v); // replacing a value by itself keeps it alive
    EXPECT_EQ(CFGetRetainCount(v), 2);
    CFArrayRef copy = CFArrayCreateCopy(nullptr, a);
    EXPECT_EQ(CFGetRetainCount(v), 3);
    CFRelease(a);
    EXPECT_EQ(CFGetRetainCount(v), 2);
    CFRelease(copy);
    EXPECT_EQ(CFGetRetainCount(v), 1);
    CFRelease(v);
}

// Null callbacks store the pointers as given and compare them by address. The search range (1, 2)
// covers indices 1 and 2, so &x is found at 2, not 0. Index 3 is past the end and reads as null.
TEST(CFArray, NullCallBacksKeepRawPointers) {
    int x = 1;
    int y = 2;
    const void* values[] = {&x, &y, &x};
    CFArrayRef a = CFArrayCreate(nullptr, values, 3, nullptr);
    EXPECT_EQ(CFArrayGetValueAtIndex(a, 1), &y);
    EXPECT_EQ(CFArrayGetFirstIndexOfValue(a, CFRangeMake(1, 2), &x), 2);
    EXPECT_EQ(CFArrayGetValueAtIndex(a, 3), nullptr);
    CFRelease(a);
}

// Inserting at an index equal to the count appends, while index 9 is past the count and is
// ignored. The steps run [b] → [a,b] → [a,b,d] → [a,b,c,d]. Search uses value equality, so a
// separate "c" is found at 2 but not in range (0, 2).
TEST(CFArray, MutationsSearchAndOrder) {
    CFMutableArrayRef a = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    CFArrayAppendValue(a, CFSTR("b"));
    CFArrayInsertValueAtIndex(a, 0, CFSTR("a"));
    CFArrayInsertValueAtIndex(a, 2, CFSTR("d"));
    CFArrayInsertValueAtIndex(a, 2, CFSTR("c"));
    CFArrayInsertValueAtIndex(a, 9, CFSTR("ignored"));
    ASSERT_EQ(CFArrayGetCount(a), 4);
    CFStringRef probe = newString("c"); // equal, not identical
    EXPECT_EQ(CFArrayGetFirstIndexOfValue(a, CFRangeMake(0, 4), probe), 2);
    EXPECT_EQ(CFArrayGetFirstIndexOfValue(a, CFRangeMake(0, 2), probe), kCFNotFound);
    CFRelease(probe);

    std::string seen;
    for (CFIndex i = 0; i < CFArrayGetCount(a); ++i) {
        seen += CFStringGetCStringPtr(static_cast<CFStringRef>(CFArrayGetValueAtIndex(a, i)),
                                      kCFStringEncodingUTF8);
    }
    EXPECT_EQ(seen, "abcd");

    // Swapping gives d,b,c,a. The comparator returns compare(y, x), so sorting orders descending:
    // d,c,b,a.
    CFArrayExchangeValuesAtIndices(a, 0, 3);
    CFArraySortValues(
        a, CFRangeMake(0, 4),
        [](const void* x, const void* y, void*) {
            return CFStringCompare(static_cast<CFStringRef>(y), static_cast<CFStringRef>(x), 0);
        },
        nullptr);
    EXPECT_TRUE(CFEqual(CFArrayGetValueAtIndex(a, 0), CFSTR("d")));
    EXPECT_TRUE(CFEqual(CFArrayGetValueAtIndex(a, 3), CFSTR("a")));

    // A mutable copy equals the original until emptied, and emptying it leaves the original alone.
    CFMutableArrayRef b = CFArrayCreateMutableCopy(nullptr, 0, a);
    EXPECT_TRUE(CFEqual(a, b));
    CFArrayRemoveAllValues(b);
    EXPECT_EQ(CFArrayGetCount(b), 0);
    EXPECT_FALSE(CFEqual(a, b));
    CFRelease(b);
    CFRelease(a);
}

// Setting retains key and value once each. Replacing the value releases the old one and retains
// the new, and removal releases both. Values added just before releasing the dictionary are
// released with it, restoring every count to 1.
TEST(CFDictionary, TypeCallBacksRetainKeysAndValues) {
    CFStringRef key = newString("key");
    CFStringRef value = newString("value");
    CFStringRef other = newString("other");
    CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                         &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(d, key, value);
    EXPECT_EQ(CFGetRetainCount(key), 2);
    EXPECT_EQ(CFGetRetainCount(value), 2);
    CFDictionarySetValue(d, key, other);
    EXPECT_EQ(CFGetRetainCount(value), 1);
    EXPECT_EQ(CFGetRetainCount(other), 2);
    CFDictionaryRemoveValue(d, key);
    EXPECT_EQ(CFGetRetainCount(key), 1);
    EXPECT_EQ(CFGetRetainCount(other), 1);
    CFDictionaryAddValue(d, key, value);
    CFRelease(d);
    EXPECT_EQ(CFGetRetainCount(key), 1);
    EXPECT_EQ(CFGetRetainCount(value), 1);
    CFRelease(key);
    CFRelease(value);
    CFRelease(other);
}

// Iteration follows insertion order. AddValue on an existing key and ReplaceValue on an absent key
// change nothing. Replacing keeps the key's place, but removing "mid" and setting it again moves
// it last, giving zeta, alpha, beta, mid.
TEST(CFDictionary, KeysCompareByValueAndIterateInInsertionOrder) {
    CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                         &kCFTypeDictionaryValueCallBacks);
    const char* names[] = {"zeta", "alpha", "mid", "beta"};
    for (const char* n : names) {
        CFStringRef k = newString(n);
        CFDictionarySetValue(d, k, k);
        CFRelease(k);
    }
    CFStringRef probe = newString("mid");
    EXPECT_TRUE(CFDictionaryContainsKey(d, probe));
    EXPECT_TRUE(CFEqual(CFDictionaryGetValue(d, probe), CFSTR("mid")));
    CFRelease(probe);

    CFDictionaryAddValue(d, CFSTR("zeta"), CFSTR("not added"));
    CFDictionaryReplaceValue(d, CFSTR("absent"), CFSTR("not added"));
    CFDictionaryReplaceValue(d, CFSTR("alpha"), CFSTR("replaced"));
    CFDictionaryRemoveValue(d, CFSTR("mid"));
    CFDictionarySetValue(d, CFSTR("mid"), CFSTR("again"));
    ASSERT_EQ(CFDictionaryGetCount(d), 4);

    const void* keys[4];
    const void* values[4];
    CFDictionaryGetKeysAndValues(d, keys, values);
    const char* order[] = {"zeta", "alpha", "beta", "mid"};
    for (int k = 0; k < 4; ++k) {
        EXPECT_STREQ(
            CFStringGetCStringPtr(static_cast<CFStringRef>(keys[k]), kCFStringEncodingUTF8),
            order[k]);
    }
    EXPECT_TRUE(CFEqual(values[0], CFSTR("zeta")));
    EXPECT_TRUE(CFEqual(values[1], CFSTR("replaced")));
    EXPECT_TRUE(CFEqual(values[3], CFSTR("again")));

    const void* found = nullptr;
    EXPECT_FALSE(CFDictionaryGetValueIfPresent(d, CFSTR("absent"), &found));
    EXPECT_TRUE(CFDictionaryGetValueIfPresent(d, CFSTR("beta"), &found));
    EXPECT_TRUE(CFEqual(found, CFSTR("beta")));

    CFDictionaryRef copy = CFDictionaryCreateCopy(nullptr, d);
    EXPECT_TRUE(CFEqual(copy, d));
    CFDictionaryRemoveAllValues(d);
    EXPECT_EQ(CFDictionaryGetCount(d), 0);
    EXPECT_EQ(CFDictionaryGetCount(copy), 4);
    CFRelease(copy);
    CFRelease(d);
}

// 2000 entries set, the 1000 even keys removed, then 500 more added leaves 1500. Looking up with
// doubles checks that equal numbers of different types hash and compare alike.
TEST(CFDictionary, ManyEntriesSurviveGrowthAndRemovals) {
    CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                         &kCFTypeDictionaryValueCallBacks);
    constexpr int kCount = 2000;
    for (int i = 0; i < kCount; ++i) {
        CFNumberRef k = CFNumberCreate(nullptr, kCFNumberIntType, &i);
        CFDictionarySetValue(d, k, k);
        CFRelease(k);
    }
    for (int i = 0; i < kCount; i += 2) {
        CFNumberRef k = CFNumberCreate(nullptr, kCFNumberIntType, &i);
        CFDictionaryRemoveValue(d, k);
        CFRelease(k);
    }
    for (int i = kCount; i < kCount + 500; ++i) {
        CFNumberRef k = CFNumberCreate(nullptr, kCFNumberIntType, &i);
        CFDictionarySetValue(d, k, k);
        CFRelease(k);
    }
    EXPECT_EQ(CFDictionaryGetCount(d), kCount / 2 + 500);
    for (int i = 0; i < kCount + 500; ++i) {
        double asDouble = i; // 5.0 and 5 are equal keys
        CFNumberRef k = CFNumberCreate(nullptr, kCFNumberDoubleType, &asDouble);
        EXPECT_EQ(CFDictionaryContainsKey(d, k), i >= kCount || i % 2 == 1) << i;
        CFRelease(k);
    }
    CFRelease(d);
}

// These key callbacks copy the key on insertion, so changing the caller's mutable string
// afterwards leaves the stored "name" as it was.
TEST(CFDictionary, CopyStringKeyCallBacksFreezeMutableKeys) {
    CFMutableStringRef key = CFStringCreateMutableCopy(nullptr, 0, CFSTR("name"));
    CFMutableDictionaryRef d = CFDictionaryCreateMutable(
        nullptr, 0, &kCFCopyStringDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(d, key, CFSTR("v"));
    CFStringAppend(key, CFSTR("-changed"));
    EXPECT_TRUE(CFDictionaryContainsKey(d, CFSTR("name")));
    EXPECT_FALSE(CFDictionaryContainsKey(d, key));
    CFRelease(d);
    CFRelease(key);
}

// With null callbacks keys match by address only, so an int with equal contents elsewhere is not
// found. The statics keep the addresses valid for the whole test.
TEST(CFDictionary, NullCallBacksKeepRawPointers) {
    static int a = 1;
    static int b = 2;
    const void* keys[] = {&a, &b};
    const void* values[] = {&b, &a};
    CFDictionaryRef d = CFDictionaryCreate(nullptr, keys, values, 2, nullptr, nullptr);
    EXPECT_EQ(CFDictionaryGetValue(d, &a), &b);
    EXPECT_EQ(CFDictionaryGetValue(d, &b), &a);
    int c = 1; // same contents, different address
    EXPECT_EQ(CFDictionaryGetValue(d, &c), nullptr);
    CFRelease(d);
}

// Nested collections indent four spaces per level. Arrays are in parentheses, dictionary entries
// end with ";", and kCFBooleanTrue prints as true.
TEST(CFCollections, DescriptionsNestWithIndentation) {
    CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                         &kCFTypeDictionaryValueCallBacks);
    const void* items[] = {CFSTR("x"), kCFBooleanTrue};
    CFArrayRef a = CFArrayCreate(nullptr, items, 2, &kCFTypeArrayCallBacks);
    CFDictionarySetValue(d, CFSTR("list"), a);
    CFStringRef desc = CFCopyDescription(d);
    EXPECT_STREQ(CFStringGetCStringPtr(desc, kCFStringEncodingUTF8),
                 "{\n    list = (\n        x,\n        true\n    );\n}");
    CFRelease(desc);
    CFRelease(a);
    CFRelease(d);
}

} // namespace
