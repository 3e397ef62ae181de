// CFNumber and CFBoolean.
#include "platform/cf/CFInternal.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// A Float64 number marked cfConstant; its constructor is constexpr so the Immortal wrappers below
// can be filled by constant initialisation.
struct ConstantNumber : __CFNumber {
    constexpr explicit ConstantNumber(double v) {
        cfConstant = true;
        type = kCFNumberFloat64Type;
        isFloat = true;
        d = v;
    }
};

// Never destroyed (see Immortal in CFInternal.h): caches destroyed at exit still release them.
constinit Immortal<__CFBoolean> gTrue(true);
constinit Immortal<__CFBoolean> gFalse(false);
constinit Immortal<ConstantNumber> gPositiveInfinity(std::numeric_limits<double>::infinity());
constinit Immortal<ConstantNumber> gNegativeInfinity(-std::numeric_limits<double>::infinity());
constinit Immortal<ConstantNumber> gNaN(std::numeric_limits<double>::quiet_NaN());

// Canonical sized type and byte size of a number type; 0 for an unknown type.
CFNumberType canonicalType(CFNumberType t) {
    // Every alias folds to its sized type, and all 64-bit integer names fold to SInt64. The enum
    // starts at 1, so the 0 returned for an unknown type is how CFNumberCreate tells it to refuse.
    switch (t) {
    case kCFNumberSInt8Type:
    case kCFNumberCharType:
        return kCFNumberSInt8Type;
    case kCFNumberSInt16Type:
    case kCFNumberShortType:
        return kCFNumberSInt16Type;
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
        return kCFNumberSInt32Type;
    case kCFNumberSInt64Type:
    case kCFNumberLongType:
    case kCFNumberLongLongType:
    case kCFNumberCFIndexType:
    case kCFNumberNSIntegerType:
        return kCFNumberSInt64Type;
    case kCFNumberFloat32Type:
    case kCFNumberFloatType:
        return kCFNumberFloat32Type;
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
    case kCFNumberCGFloatType:
        return kCFNumberFloat64Type;
    default:
        return 0;
    }
}

// long, CFIndex and NSInteger are all stored and loaded as 64-bit integers, which holds only when
// they are 8 bytes.
static_assert(sizeof(long) == 8 && sizeof(CFIndex) == 8, "CFNumber assumes a 64-bit host");

// Whether a double converts exactly to int64 (finite, integral, in range).
bool doubleFitsInt64(double d) {
    // The lower bound -2^63 is itself a valid int64, so it is included. The upper bound is strict
    // because 2^63 is a double but exceeds INT64_MAX, and INT64_MAX converted to double rounds to
    // exactly 2^63.
    return std::isfinite(d) && std::trunc(d) == d && d >= -9223372036854775808.0 &&
           d < 9223372036854775808.0;
}

// The value of type T at p, which need not be aligned.
template <class T> T loadValue(const void* p) {
    T v;
    memcpy(&v, p, sizeof v);
    return v;
}

// Writes the number into T, clamped to T's range, and returns whether the stored value equals the
// number exactly. T is a signed integer type of at most 64 bits.
template <class T> bool storeInt(const __CFNumber* n, void* out) {
    constexpr long long lo = std::numeric_limits<T>::min();
    constexpr long long hi = std::numeric_limits<T>::max();
    long long v;
    bool exact = true;
    if (n->isFloat) {
        const double d = n->d;
        if (std::isnan(d)) {
            v = 0;
            exact = false;
        } else if (d <= static_cast<double>(lo)) {
            v = lo;
            exact = d == static_cast<double>(lo);
        } else if (d >= static_cast<double>(hi)) {
            v = hi;
            // For int64, hi as a double rounds up to 2^63, which lies outside the range, so a
            // double equal to it is never reported exact. For int8, 127.0 is exact.
            exact =
                d == static_cast<double>(hi) && static_cast<double>(hi) != 9223372036854775808.0;
        } else {
            // 3.7 stores 3 and reports inexact because 3.0 differs from 3.7.
            v = static_cast<long long>(d); // truncates toward zero
            exact = static_cast<double>(v) == d;
        }
    } else {
        v = n->i;
        if (v < lo) {
            v = lo;
            exact = false;
        } else if (v > hi) {
            v = hi;
            exact = false;
        }
    }
    // v already lies within [lo, hi], so this narrowing cannot overflow.
    const T t = static_cast<T>(v);
    memcpy(out, &t, sizeof t);
    return exact;
}

} // namespace

const CFBooleanRef kCFBooleanTrue = &gTrue.object;
const CFBooleanRef kCFBooleanFalse = &gFalse.object;
const CFNumberRef kCFNumberPositiveInfinity = &gPositiveInfinity.object;
const CFNumberRef kCFNumberNegativeInfinity = &gNegativeInfinity.object;
const CFNumberRef kCFNumberNaN = &gNaN.object;

CFTypeID CFBooleanGetTypeID(void) {
    return kCFRuntimeTypeIDBoolean;
}

Boolean CFBooleanGetValue(CFBooleanRef boolean) {
    const auto* b = cfCast<__CFBoolean>(boolean, kCFRuntimeTypeIDBoolean);
    return b != nullptr && b->value;
}

bool __CFNumber::cfEqual(const CFRuntimeBase& other) const {
    // Equality goes through CFNumberCompare, so integer 1 equals float 1.0, and NaN equals NaN.
    return CFNumberCompare(this, static_cast<const __CFNumber*>(&other), nullptr) ==
           kCFCompareEqualTo;
}

CFHashCode __CFNumber::cfHash() const {
    // Equal numbers must hash alike. Integral doubles hash as their integer value, so 1.0 and 1
    // both give 1, and every NaN gets one fixed hash.
    if (!isFloat) {
        return static_cast<CFHashCode>(i);
    }
    if (doubleFitsInt64(d)) {
        return static_cast<CFHashCode>(static_cast<long long>(d)); // 1.0 hashes like 1
    }
    if (std::isnan(d)) {
        return 0x7FF8;
    }
    CFHashCode h;
    memcpy(&h, &d, sizeof h);
    return h;
}

std::string __CFNumber::cfDescription() const {
    return isFloat ? cf::formatDouble(d) : std::to_string(i);
}

CFTypeID CFNumberGetTypeID(void) {
    return kCFRuntimeTypeIDNumber;
}

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType theType, const void* valuePtr) {
    const CFNumberType canon = canonicalType(theType);
    // Both checks run before allocation, so a refused number leaks nothing.
    if (valuePtr == nullptr || canon == 0) {
        return nullptr;
    }
    auto* n = new __CFNumber;
    n->type = canon;
    // The switch is on the raw type so that the bytes read match what the caller passed. The
    // default covers every 64-bit integer alias, since canon is known to be nonzero here.
    switch (theType) {
    case kCFNumberSInt8Type:
    case kCFNumberCharType:
        n->i = loadValue<int8_t>(valuePtr);
        break;
    case kCFNumberSInt16Type:
    case kCFNumberShortType:
        n->i = loadValue<int16_t>(valuePtr);
        break;
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
        n->i = loadValue<int32_t>(valuePtr);
        break;
    case kCFNumberFloat32Type:
    case kCFNumberFloatType:
        n->isFloat = true;
        n->d = loadValue<float>(valuePtr);
        break;
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
    case kCFNumberCGFloatType:
        n->isFloat = true;
        n->d = loadValue<double>(valuePtr);
        break;
    default:
        n->i = loadValue<int64_t>(valuePtr);
        break;
    }
    return n;
}

CFNumberType CFNumberGetType(CFNumberRef number) {
    const __CFNumber* n = asNumber(number);
    return n != nullptr ? n->type : 0;
}

Boolean CFNumberIsFloatType(CFNumberRef number) {
    const __CFNumber* n = asNumber(number);
    return n != nullptr && n->isFloat;
}

// A NULL or non-number object, or a NULL valuePtr, gives false and stores nothing.
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr) {
    const __CFNumber* n = asNumber(number);
    if (n == nullptr || valuePtr == nullptr) {
        return false;
    }
    switch (theType) {
    case kCFNumberSInt8Type:
    case kCFNumberCharType:
        return storeInt<int8_t>(n, valuePtr);
    case kCFNumberSInt16Type:
    case kCFNumberShortType:
        return storeInt<int16_t>(n, valuePtr);
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
        return storeInt<int32_t>(n, valuePtr);
    case kCFNumberSInt64Type:
    case kCFNumberLongType:
    case kCFNumberLongLongType:
    case kCFNumberCFIndexType:
    case kCFNumberNSIntegerType:
        return storeInt<int64_t>(n, valuePtr);
    case kCFNumberFloat32Type:
    case kCFNumberFloatType: {
        float f;
        bool exact;
        if (n->isFloat) {
            // A double that does not round-trip through float is inexact: 0.1 stores the nearest
            // float and reports false. NaN counts as exact.
            f = static_cast<float>(n->d);
            exact = std::isnan(n->d) || static_cast<double>(f) == n->d;
        } else {
            f = static_cast<float>(n->i);
            // 16777217 becomes 16777216.0f and reports inexact. doubleFitsInt64 keeps INT64_MAX,
            // which rounds to 2^63, out of the cast back to long long.
            exact = doubleFitsInt64(f) && static_cast<long long>(f) == n->i;
        }
        memcpy(valuePtr, &f, sizeof f);
        return exact;
    }
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
    case kCFNumberCGFloatType: {
        double d;
        bool exact = true;
        if (n->isFloat) {
            d = n->d;
        } else {
            d = static_cast<double>(n->i);
            // 2^53+1 becomes 2^53 and reports inexact. Integers of 2^53 or less in magnitude are
            // exact.
            exact = doubleFitsInt64(d) && static_cast<long long>(d) == n->i;
        }
        memcpy(valuePtr, &d, sizeof d);
        return exact;
    }
    default:
        // An unknown type writes nothing.
        return false;
    }
}

CFComparisonResult CFNumberCompare(CFNumberRef number, CFNumberRef otherNumber, void*) {
    const __CFNumber* a = asNumber(number);
    const __CFNumber* b = asNumber(otherNumber);
    // A NULL or non-number sorts before any number, and two of them compare equal.
    if (a == nullptr || b == nullptr) {
        return a == b         ? kCFCompareEqualTo
               : a == nullptr ? kCFCompareLessThan
                              : kCFCompareGreaterThan;
    }
    if (!a->isFloat && !b->isFloat) {
        return a->i < b->i   ? kCFCompareLessThan
               : a->i > b->i ? kCFCompareGreaterThan
                             : kCFCompareEqualTo;
    }
    // long double holds every int64 exactly on the hosts this runs on.
    const long double x = a->isFloat ? static_cast<long double>(a->d) : a->i;
    // Mixed integer and float operands are compared in long double, so a large int64 is not
    // rounded as it would be in double.
    const long double y = b->isFloat ? static_cast<long double>(b->d) : b->i;
    const bool xn = std::isnan(x);
    const bool yn = std::isnan(y);
    if (xn || yn) {
        // NaN sorts before every other value and equals itself.
        return xn && yn ? kCFCompareEqualTo : xn ? kCFCompareLessThan : kCFCompareGreaterThan;
    }
    return x < y ? kCFCompareLessThan : x > y ? kCFCompareGreaterThan : kCFCompareEqualTo;
}
