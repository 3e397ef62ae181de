// CFNumber (signed integers up to 64 bits and floating point) and CFBoolean.
#pragma once

#include "platform/cf/CFBase.h"

CF_EXTERN_C_BEGIN

CF_EXPORT extern const CFBooleanRef kCFBooleanTrue;
CF_EXPORT extern const CFBooleanRef kCFBooleanFalse;
CF_EXPORT CFTypeID CFBooleanGetTypeID(void);
CF_EXPORT Boolean CFBooleanGetValue(CFBooleanRef boolean);

typedef CFIndex CFNumberType;
enum : CFNumberType {
    kCFNumberSInt8Type = 1,
    kCFNumberSInt16Type = 2,
    kCFNumberSInt32Type = 3,
    kCFNumberSInt64Type = 4,
    kCFNumberFloat32Type = 5,
    kCFNumberFloat64Type = 6,
    kCFNumberCharType = 7,
    kCFNumberShortType = 8,
    kCFNumberIntType = 9,
    kCFNumberLongType = 10,
    kCFNumberLongLongType = 11,
    kCFNumberFloatType = 12,
    kCFNumberDoubleType = 13,
    kCFNumberCFIndexType = 14,
    kCFNumberNSIntegerType = 15,
    kCFNumberCGFloatType = 16,
    kCFNumberMaxType = 16,
};

CF_EXPORT extern const CFNumberRef kCFNumberPositiveInfinity;
CF_EXPORT extern const CFNumberRef kCFNumberNegativeInfinity;
CF_EXPORT extern const CFNumberRef kCFNumberNaN;

CF_EXPORT CFTypeID CFNumberGetTypeID(void);
// NULL for a NULL valuePtr or an unknown type.
CF_EXPORT CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType theType,
                                     const void* valuePtr);
// The sized type the number was made with: kCFNumberSInt8Type..kCFNumberSInt64Type,
// kCFNumberFloat32Type or kCFNumberFloat64Type (kCFNumberIntType gives kCFNumberSInt32Type,
// kCFNumberDoubleType kCFNumberFloat64Type, and so on).
CF_EXPORT CFNumberType CFNumberGetType(CFNumberRef number);
CF_EXPORT Boolean CFNumberIsFloatType(CFNumberRef number);
// Stores the value converted to theType. Returns false when the conversion loses information
// (out of range, a fraction dropped, a double not exact in a float); a value is stored anyway
// (truncated or clamped).
CF_EXPORT Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr);
CF_EXPORT CFComparisonResult CFNumberCompare(CFNumberRef number, CFNumberRef otherNumber,
                                             void* context);

CF_EXTERN_C_END
