// CFNumber, CFBoolean, CFData, CFUUID, CFDate and the object model they share.
#include "platform/cf/CFRuntime.h"
#include "platform/cf/CoreFoundation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Reading a number as a narrower or integer type returns false when the value changes, but still
// stores the nearest result.
TEST(CFNumber, ConvertsAndReportsLoss) {
    const SInt64 big = 5000000000LL;
    CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt64Type, &big);
    SInt32 i32 = 0;
    // 5000000000 exceeds SInt32, so the read reports loss and clamps to INT32_MAX.
    EXPECT_FALSE(CFNumberGetValue(n, kCFNumberSInt32Type, &i32));
    EXPECT_EQ(i32, INT32_MAX);
    double d = 0;
    // 5e9 is exactly representable as a double, so this conversion is lossless and returns true.
    EXPECT_TRUE(CFNumberGetValue(n, kCFNumberDoubleType, &d));
    EXPECT_EQ(d, 5e9);
    CFRelease(n);

    const double frac = -2.75;
    n = CFNumberCreate(nullptr, kCFNumberDoubleType, &frac);
    EXPECT_TRUE(CFNumberIsFloatType(n));
    // A double is reported under its sized name, Float64.
    EXPECT_EQ(CFNumberGetType(n), kCFNumberFloat64Type);
    int asInt = 0;
    // Truncation toward zero turns -2.75 into -2; the fraction is lost, so the call returns false.
    EXPECT_FALSE(CFNumberGetValue(n, kCFNumberIntType, &asInt));
    EXPECT_EQ(asInt, -2);
    float f = 0;
    // -2.75 is a sum of powers of two, so it fits a float exactly and the call succeeds.
    EXPECT_TRUE(CFNumberGetValue(n, kCFNumberFloatType, &f));
    EXPECT_EQ(f, -2.75f);
    CFRelease(n);

    const SInt8 small = -7;
    n = CFNumberCreate(nullptr, kCFNumberCharType, &small);
    // The C char type is reported as SInt8. Widening to SInt16 or CFIndex keeps -7 and succeeds.
    EXPECT_EQ(CFNumberGetType(n), kCFNumberSInt8Type);
    SInt16 s16 = 0;
    EXPECT_TRUE(CFNumberGetValue(n, kCFNumberSInt16Type, &s16));
    EXPECT_EQ(s16, -7);
    CFIndex idx = 0;
    EXPECT_TRUE(CFNumberGetValue(n, kCFNumberCFIndexType, &idx));
    EXPECT_EQ(idx, -7);
    CFRelease(n);

    const double tenth = 0.1;
    n = CFNumberCreate(nullptr, kCFNumberFloat64Type, &tenth);
    EXPECT_FALSE(CFNumberGetValue(n, kCFNumberFloat32Type, &f)); // not exact in a float
    CFRelease(n);
    // An unrecognised type number creates nothing.
    EXPECT_EQ(CFNumberCreate(nullptr, 99, &tenth), nullptr);
}

// Numbers compare by value, whatever type they were stored as.
TEST(CFNumber, EqualityAndHashAcrossIntegerAndFloat) {
    const int one = 1;
    const double oneD = 1.0;
    const double half = 0.5;
    CFNumberRef a = CFNumberCreate(nullptr, kCFNumberIntType, &one);
    CFNumberRef b = CFNumberCreate(nullptr, kCFNumberDoubleType, &oneD);
    CFNumberRef c = CFNumberCreate(nullptr, kCFNumberDoubleType, &half);
    EXPECT_TRUE(CFEqual(a, b));
    // Equal objects must hash equally, so int 1 and double 1.0 need the same hash to work as
    // dictionary keys.
    EXPECT_EQ(CFHash(a), CFHash(b));
    EXPECT_EQ(CFNumberCompare(c, a, nullptr), kCFCompareLessThan);
    // A number is not equal to a boolean, even to true.
    EXPECT_FALSE(CFEqual(a, kCFBooleanTrue));
    CFRelease(a);
    CFRelease(b);
    CFRelease(c);
}

// The boolean constants ignore releases: after two extra CFRelease calls the object still has its
// type and its value.
TEST(CFBoolean, ConstantsAreNeverFreed) {
    EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
    EXPECT_FALSE(CFBooleanGetValue(kCFBooleanFalse));
    CFRelease(kCFBooleanTrue);
    CFRelease(kCFBooleanTrue);
    EXPECT_EQ(CFGetTypeID(kCFBooleanTrue), CFBooleanGetTypeID());
    EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
}

TEST(CFData, AppendsSetsLengthAndCopiesRanges) {
    CFMutableDataRef d = CFDataCreateMutable(nullptr, 0);
    // A new empty mutable data has no storage yet, so its byte pointer is null.
    EXPECT_EQ(CFDataGetBytePtr(d), nullptr);
    const UInt8 bytes[] = {1, 2, 3, 4};
    CFDataAppendBytes(d, bytes, 4);
    // The source lies inside the buffer that the append may reallocate, yet the result must still
    // be 1,2,3,4,1,2.
    CFDataAppendBytes(d, CFDataGetBytePtr(d), 2); // from its own storage
    ASSERT_EQ(CFDataGetLength(d), 6);
    // Growing the length fills the new bytes with zero.
    CFDataSetLength(d, 8);
    const UInt8 expected[] = {1, 2, 3, 4, 1, 2, 0, 0};
    EXPECT_EQ(memcmp(CFDataGetBytePtr(d), expected, 8), 0);
    UInt8 out[3] = {9, 9, 9};
    // The bytes at offsets 2, 3 and 4 are 3, 4 and 1.
    CFDataGetBytes(d, CFRangeMake(2, 3), out);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[2], 1);
    CFDataGetBytes(d, CFRangeMake(7, 3), out); // past the end: nothing copied
    EXPECT_EQ(out[0], 3);
    CFDataGetMutableBytePtr(d)[0] = 42;
    // Replacing the two bytes at offsets 1 and 2 with one byte gives 42,1,4,1,2,0,0. Deleting the
    // first byte then leaves six bytes starting with 1.
    CFDataReplaceBytes(d, CFRangeMake(1, 2), bytes, 1);
    CFDataDeleteBytes(d, CFRangeMake(0, 1));
    EXPECT_EQ(CFDataGetLength(d), 6);
    EXPECT_EQ(CFDataGetBytePtr(d)[0], 1);

    // The copy is immutable: it equals the source but offers no mutable pointer and ignores
    // appends.
    CFDataRef frozen = CFDataCreateCopy(nullptr, d);
    EXPECT_TRUE(CFEqual(frozen, d));
    EXPECT_EQ(CFDataGetMutableBytePtr(const_cast<CFMutableDataRef>(frozen)), nullptr);
    CFDataAppendBytes(const_cast<CFMutableDataRef>(frozen), bytes, 1); // immutable: ignored
    EXPECT_EQ(CFDataGetLength(frozen), 6);
    CFRelease(frozen);
    CFRelease(d);
}

TEST(CFUUID, ConstantsAreSharedAndStringsRoundTrip) {
    CFUUIDRef a =
        CFUUIDGetConstantUUIDWithBytes(nullptr, 0xA9, 0x96, 0xFD, 0x7E, 0xB7, 0x38, 0x11, 0xD3,
                                       0x85, 0x19, 0x00, 0x50, 0xE4, 0x60, 0x32, 0x77);
    CFUUIDRef b =
        CFUUIDGetConstantUUIDWithBytes(nullptr, 0xA9, 0x96, 0xFD, 0x7E, 0xB7, 0x38, 0x11, 0xD3,
                                       0x85, 0x19, 0x00, 0x50, 0xE4, 0x60, 0x32, 0x77);
    // The same sixteen bytes return the same object, so a constant UUID is created once and then
    // shared.
    EXPECT_EQ(a, b);
    // Releasing a constant leaves it alive, which is why a is still used below.
    CFRelease(a);
    CFStringRef s = CFUUIDCreateString(nullptr, a);
    // The string form is uppercase hex grouped 8-4-4-4-12.
    EXPECT_STREQ(CFStringGetCStringPtr(s, kCFStringEncodingUTF8),
                 "A996FD7E-B738-11D3-8519-0050E4603277");
    CFUUIDRef parsed =
        CFUUIDCreateFromString(nullptr, CFSTR("a996fd7e-b738-11d3-8519-0050e4603277"));
    EXPECT_TRUE(CFEqual(parsed, a));
    EXPECT_EQ(CFHash(parsed), CFHash(a));
    CFUUIDRef fromBytes = CFUUIDCreateFromUUIDBytes(nullptr, CFUUIDGetUUIDBytes(a));
    EXPECT_TRUE(CFEqual(fromBytes, a));
    CFRelease(fromBytes);
    CFRelease(parsed);
    CFRelease(s);

    // Refused in turn: an empty string, one digit short, one digit too many, a wrong separator and
    // a non-hex digit.
    for (CFStringRef bad : {CFSTR(""), CFSTR("A996FD7E-B738-11D3-8519-0050E460327"),
                            CFSTR("A996FD7E-B738-11D3-8519-0050E46032777"),
                            CFSTR("A996FD7EXB738-11D3-8519-0050E4603277"),
                            CFSTR("G996FD7E-B738-11D3-8519-0050E4603277")}) {
        EXPECT_EQ(CFUUIDCreateFromString(nullptr, bad), nullptr);
    }

    CFUUIDRef r1 = CFUUIDCreate(nullptr);
    CFUUIDRef r2 = CFUUIDCreate(nullptr);
    EXPECT_FALSE(CFEqual(r1, r2));
    const CFUUIDBytes rb = CFUUIDGetUUIDBytes(r1);
    // Random UUIDs carry version 4 in the high nibble of byte 6 and the variant bits 10 at the top
    // of byte 8, as the UUID standard lays out.
    EXPECT_EQ(rb.byte6 >> 4, 4);
    EXPECT_EQ(rb.byte8 >> 6, 2);
    CFRelease(r1);
    CFRelease(r2);
}

// A type added from outside the built-in set, as later stand-ins add theirs.
struct Widget : CFRuntimeBase {
    // The class is registered on the first call only; the function-local static makes every later
    // call return the same id.
    static CFTypeID typeID() {
        static const CFTypeID id = _CFRuntimeRegisterClass("Widget");
        return id;
    }
    // destroyed points to a counter owned by the test. The destructor bumps it, so the test can
    // see exactly when the last release frees the object.
    explicit Widget(int* destroyed) : CFRuntimeBase(typeID()), destroyed_(destroyed) {}
    ~Widget() override { ++*destroyed_; }
    int* destroyed_;
};

TEST(CFRuntime, ExtensionTypesShareRetainReleaseAndDescriptions) {
    int destroyed = 0;
    CFTypeRef w = new Widget(&destroyed);
    // Registered types take ids from the dynamic range, at or above kCFRuntimeTypeIDFirstDynamic.
    EXPECT_GE(CFGetTypeID(w), static_cast<CFTypeID>(kCFRuntimeTypeIDFirstDynamic));
    CFRetain(w);
    // new gives one reference and CFRetain adds a second.
    EXPECT_EQ(CFGetRetainCount(w), 2);
    CFStringRef desc = CFCopyDescription(w);
    // rfind with position 0 checks that the description starts with the registered name followed
    // by an address.
    EXPECT_EQ(
        std::string(CFStringGetCStringPtr(desc, kCFStringEncodingUTF8)).rfind("<Widget 0x", 0), 0u);
    CFRelease(desc);
    // The first release drops the count to one and keeps the object; only the second runs the
    // destructor.
    CFRelease(w);
    EXPECT_EQ(destroyed, 0);
    CFRelease(w);
    EXPECT_EQ(destroyed, 1);

    // NULL is tolerated.
    EXPECT_EQ(CFRetain(nullptr), nullptr);
    CFRelease(nullptr);
    // CFEqual with a null argument returns false rather than dereferencing it.
    EXPECT_FALSE(CFEqual(nullptr, CFSTR("x")));
}

TEST(CFDate, DescribesInUTC) {
    CFDateRef d = CFDateCreate(nullptr, 0.0);
    CFStringRef desc = CFCopyDescription(d);
    // Absolute time 0 is the reference instant, and the description prints it in UTC with a +0000
    // offset.
    EXPECT_STREQ(CFStringGetCStringPtr(desc, kCFStringEncodingUTF8), "2001-01-01 00:00:00 +0000");
    CFRelease(desc);
    CFRelease(d);
    EXPECT_GT(CFAbsoluteTimeGetCurrent(), 700000000.0); // after 2023
}

} // namespace
