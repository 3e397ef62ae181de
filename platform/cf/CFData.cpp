// CFData and CFMutableData.
#include "platform/cf/CFInternal.h"

#include <cstdlib>
#include <cstring>
#include <functional>

// Equality is byte-for-byte on the contents only; the isMutable flag is ignored, so a mutable and
// an immutable buffer with the same bytes are equal.
bool __CFData::cfEqual(const CFRuntimeBase& other) const {
    return bytes == static_cast<const __CFData&>(other).bytes;
}

CFHashCode __CFData::cfHash() const {
    // The first 80 bytes and the length are enough to spread values.
    const size_t n = bytes.size() < 80 ? bytes.size() : 80;
    // Only a prefix of at most 80 bytes is hashed, so two 100-byte buffers that differ only at
    // byte 90 hash the same; XOR-ing in the length separates buffers that share a prefix but
    // differ in size.
    return std::hash<std::string_view>()(
               std::string_view(reinterpret_cast<const char*>(bytes.data()), n)) ^
           bytes.size();
}

// Each byte becomes two lowercase hex digits, with a space before every fourth byte: bytes 01 02
// 03 04 05 give "<01020304 05>", and empty data gives "<>".
std::string __CFData::cfDescription() const {
    static const char kHex[] = "0123456789abcdef";
    std::string out = "<";
    for (size_t k = 0; k < bytes.size(); ++k) {
        if (k > 0 && k % 4 == 0) {
            out.push_back(' ');
        }
        out.push_back(kHex[bytes[k] >> 4]);
        out.push_back(kHex[bytes[k] & 0xF]);
    }
    out.push_back('>');
    return out;
}

namespace {

__CFData* mutableData(CFMutableDataRef d, const char* function) {
    return asMutable(asData(d), function);
}

// A null object fails the check, so every caller that uses this also covers a NULL or wrong-typed
// reference.
bool validRange(const __CFData* d, CFRange r) {
    return d != nullptr && rangeWithin(r, d->bytes.size());
}

// A null pointer or a length of zero or less gives an empty buffer rather than failing; the bytes
// are always copied into the object.
__CFData* newData(const UInt8* bytes, CFIndex length, bool isMutable) {
    auto* d = new __CFData;
    d->isMutable = isMutable;
    if (bytes != nullptr && length > 0) {
        d->bytes.assign(bytes, bytes + length);
    }
    return d;
}

} // namespace

CFTypeID CFDataGetTypeID(void) {
    return kCFRuntimeTypeIDData;
}

// A negative length, or a null pointer with a positive length, gives NULL; a null pointer with
// length 0 gives valid empty data.
CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length) {
    if (length < 0 || (bytes == nullptr && length > 0)) {
        return nullptr;
    }
    return newData(bytes, length, false);
}

// Immutable data cannot change, so the same object is returned with one more retain; a mutable
// source is snapshotted into a new immutable object.
CFDataRef CFDataCreateCopy(CFAllocatorRef, CFDataRef theData) {
    const __CFData* d = asData(theData);
    if (d == nullptr) {
        return nullptr;
    }
    if (!d->isMutable) {
        return static_cast<CFDataRef>(CFRetain(theData));
    }
    return newData(d->bytes.data(), static_cast<CFIndex>(d->bytes.size()), false);
}

// The capacity argument is ignored; the vector grows as needed.
CFMutableDataRef CFDataCreateMutable(CFAllocatorRef, CFIndex) {
    return newData(nullptr, 0, true);
}

// A NULL or non-data source gives an empty mutable buffer instead of NULL.
CFMutableDataRef CFDataCreateMutableCopy(CFAllocatorRef, CFIndex, CFDataRef theData) {
    const __CFData* d = asData(theData);
    if (d == nullptr) {
        return newData(nullptr, 0, true);
    }
    return newData(d->bytes.data(), static_cast<CFIndex>(d->bytes.size()), true);
}

CFIndex CFDataGetLength(CFDataRef theData) {
    const __CFData* d = asData(theData);
    return d != nullptr ? static_cast<CFIndex>(d->bytes.size()) : 0;
}

const UInt8* CFDataGetBytePtr(CFDataRef theData) {
    const __CFData* d = asData(theData);
    // The pointer addresses the vector's storage, so any later change that grows the data can
    // reallocate it and leave the pointer dangling.
    return d != nullptr && !d->bytes.empty() ? d->bytes.data() : nullptr;
}

UInt8* CFDataGetMutableBytePtr(CFMutableDataRef theData) {
    __CFData* d = asData(theData);
    // Immutable data gives NULL here, as does empty data.
    return d != nullptr && d->isMutable && !d->bytes.empty() ? d->bytes.data() : nullptr;
}

void CFDataGetBytes(CFDataRef theData, CFRange range, UInt8* buffer) {
    const __CFData* d = asData(theData);
    // An out-of-range request, a null buffer or a zero length copies nothing; otherwise the buffer
    // must hold range.length bytes.
    if (!validRange(d, range) || buffer == nullptr || range.length == 0) {
        return;
    }
    memcpy(buffer, d->bytes.data() + range.location, static_cast<size_t>(range.length));
}

void CFDataSetLength(CFMutableDataRef theData, CFIndex length) {
    __CFData* d = mutableData(theData, "CFDataSetLength");
    if (d == nullptr || length < 0) {
        return;
    }
    // Growing fills the new bytes with zero; shrinking drops the tail.
    d->bytes.resize(static_cast<size_t>(length), 0);
}

void CFDataIncreaseLength(CFMutableDataRef theData, CFIndex extraLength) {
    __CFData* d = mutableData(theData, "CFDataIncreaseLength");
    // A zero or negative extraLength leaves the data unchanged.
    if (d == nullptr || extraLength <= 0) {
        return;
    }
    d->bytes.resize(d->bytes.size() + static_cast<size_t>(extraLength), 0);
}

void CFDataAppendBytes(CFMutableDataRef theData, const UInt8* bytes, CFIndex length) {
    __CFData* d = mutableData(theData, "CFDataAppendBytes");
    if (d == nullptr || bytes == nullptr || length <= 0) {
        return;
    }
    // bytes may point into the data itself; insert copes with that only through a copy.
    const std::vector<UInt8> copy(bytes, bytes + length);
    d->bytes.insert(d->bytes.end(), copy.begin(), copy.end());
}

void CFDataReplaceBytes(CFMutableDataRef theData, CFRange range, const UInt8* newBytes,
                        CFIndex newLength) {
    __CFData* d = mutableData(theData, "CFDataReplaceBytes");
    // newBytes is copied before the erase because it may point into this buffer, which the erase
    // would shift; for example, replacing range {2,3} of 6 bytes with 1 byte leaves 4 bytes.
    if (!validRange(d, range) || newLength < 0 || (newBytes == nullptr && newLength > 0)) {
        return;
    }
    const std::vector<UInt8> copy(newBytes, newBytes + newLength);
    auto first = d->bytes.begin() + range.location;
    d->bytes.erase(first, first + range.length);
    d->bytes.insert(d->bytes.begin() + range.location, copy.begin(), copy.end());
}

void CFDataDeleteBytes(CFMutableDataRef theData, CFRange range) {
    __CFData* d = mutableData(theData, "CFDataDeleteBytes");
    // A range outside the data deletes nothing.
    if (!validRange(d, range)) {
        return;
    }
    auto first = d->bytes.begin() + range.location;
    d->bytes.erase(first, first + range.length);
}
