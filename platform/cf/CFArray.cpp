// CFArray and CFMutableArray.
#include "platform/cf/CFInternal.h"

#include <algorithm>

namespace {

const void* typeRetain(CFAllocatorRef, const void* value) {
    return CFRetain(value);
}
void typeRelease(CFAllocatorRef, const void* value) {
    CFRelease(value);
}

__CFArray* mutableArray(CFMutableArrayRef a, const char* function) {
    return asMutable(asArray(a), function);
}

bool validRange(const __CFArray* a, CFRange r) {
    return a != nullptr && rangeWithin(r, a->values.size());
}

__CFArray* newArray(const CFArrayCallBacks* callBacks, bool isMutable) {
    auto* a = new __CFArray;
    if (callBacks != nullptr) {
        a->callBacks = *callBacks;
    }
    a->isMutable = isMutable;
    return a;
}

__CFArray* copyArray(const __CFArray* src, bool isMutable) {
    __CFArray* a = newArray(&src->callBacks, isMutable);
    a->values.reserve(src->values.size());
    for (const void* v : src->values) {
        a->values.push_back(a->retainValue(v));
    }
    return a;
}

} // namespace

const CFArrayCallBacks kCFTypeArrayCallBacks = {0, typeRetain, typeRelease, CFCopyDescription,
                                                CFEqual};

// Releases every stored value through the array's own release callback, so values added under
// custom or NULL callbacks are dropped the same way they were kept.
__CFArray::~__CFArray() {
    for (const void* v : values) {
        releaseValue(v);
    }
}

// The allocator argument is always passed as NULL. With no retain callback the pointer is stored
// as given and the array does not own it.
const void* __CFArray::retainValue(const void* v) const {
    return callBacks.retain != nullptr ? callBacks.retain(nullptr, v) : v;
}

void __CFArray::releaseValue(const void* v) const {
    if (callBacks.release != nullptr) {
        callBacks.release(nullptr, v);
    }
}

// Identical pointers match without calling the callback; with no equal callback only identical
// pointers match.
bool __CFArray::valuesEqual(const void* a, const void* b) const {
    if (a == b) {
        return true;
    }
    return callBacks.equal != nullptr && callBacks.equal(a, b);
}

// Two arrays are equal when their counts match and each pair at the same index is equal under this
// array's equal callback, not the other's.
bool __CFArray::cfEqual(const CFRuntimeBase& other) const {
    const auto& o = static_cast<const __CFArray&>(other);
    if (values.size() != o.values.size()) {
        return false;
    }
    for (size_t k = 0; k < values.size(); ++k) {
        if (!valuesEqual(values[k], o.values[k])) {
            return false;
        }
    }
    return true;
}

// Each item goes on its own indented line, with commas between items: two items A and B give "(\n
// A,\n    B\n)", and an empty array gives "()". Without a description callback an item is shown as
// its raw pointer.
std::string __CFArray::cfDescription() const {
    std::string out = "(";
    for (size_t k = 0; k < values.size(); ++k) {
        std::string item;
        if (callBacks.copyDescription != nullptr) {
            CFStringRef d = callBacks.copyDescription(values[k]);
            item = d != nullptr ? cf::textOf(d) : "(null)";
            if (d != nullptr) {
                CFRelease(d);
            }
        } else {
            char buf[32];
            snprintf(buf, sizeof buf, "%p", values[k]);
            item = buf;
        }
        out += "\n    " + cf::indentLines(item);
        if (k + 1 < values.size()) {
            out += ",";
        }
    }
    out += values.empty() ? ")" : "\n)";
    return out;
}

CFTypeID CFArrayGetTypeID(void) {
    return kCFRuntimeTypeIDArray;
}

// A negative count, or a NULL values pointer with a positive count, gives NULL. Each value is
// retained through the given callbacks; NULL callbacks leave the default ones that __CFArray
// starts with.
CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex numValues,
                         const CFArrayCallBacks* callBacks) {
    if (numValues < 0 || (values == nullptr && numValues > 0)) {
        return nullptr;
    }
    __CFArray* a = newArray(callBacks, false);
    a->values.reserve(static_cast<size_t>(numValues));
    for (CFIndex k = 0; k < numValues; ++k) {
        a->values.push_back(a->retainValue(values[k]));
    }
    return a;
}

// An immutable source cannot change, so it is shared and retained instead of copied. A mutable
// source is copied into a new immutable array with the same callbacks.
CFArrayRef CFArrayCreateCopy(CFAllocatorRef, CFArrayRef theArray) {
    const __CFArray* src = asArray(theArray);
    if (src == nullptr) {
        return nullptr;
    }
    if (!src->isMutable) {
        return static_cast<CFArrayRef>(CFRetain(theArray));
    }
    return copyArray(src, false);
}

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex, const CFArrayCallBacks* callBacks) {
    return newArray(callBacks, true);
}

// A NULL source gives an empty mutable array using the CFType callbacks; otherwise every value is
// retained again by the copy.
CFMutableArrayRef CFArrayCreateMutableCopy(CFAllocatorRef, CFIndex, CFArrayRef theArray) {
    const __CFArray* src = asArray(theArray);
    if (src == nullptr) {
        return newArray(&kCFTypeArrayCallBacks, true);
    }
    return copyArray(src, true);
}

CFIndex CFArrayGetCount(CFArrayRef theArray) {
    const __CFArray* a = asArray(theArray);
    return a != nullptr ? static_cast<CFIndex>(a->values.size()) : 0;
}

const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx) {
    const __CFArray* a = asArray(theArray);
    if (a == nullptr || idx < 0 || static_cast<size_t>(idx) >= a->values.size()) {
        return nullptr;
    }
    return a->values[static_cast<size_t>(idx)];
}

// An invalid range, including a NULL array, gives kCFNotFound. Matching uses valuesEqual, so with
// no equal callback only the identical pointer is found.
CFIndex CFArrayGetFirstIndexOfValue(CFArrayRef theArray, CFRange range, const void* value) {
    const __CFArray* a = asArray(theArray);
    if (!validRange(a, range)) {
        return kCFNotFound;
    }
    for (CFIndex k = range.location; k < range.location + range.length; ++k) {
        if (a->valuesEqual(a->values[static_cast<size_t>(k)], value)) {
            return k;
        }
    }
    return kCFNotFound;
}

// Every mutator takes its target through mutableArray and does nothing when that yields NULL.
void CFArrayAppendValue(CFMutableArrayRef theArray, const void* value) {
    __CFArray* a = mutableArray(theArray, "CFArrayAppendValue");
    if (a == nullptr) {
        return;
    }
    a->values.push_back(a->retainValue(value));
}

void CFArrayInsertValueAtIndex(CFMutableArrayRef theArray, CFIndex idx, const void* value) {
    __CFArray* a = mutableArray(theArray, "CFArrayInsertValueAtIndex");
    if (a == nullptr || idx < 0 || static_cast<size_t>(idx) > a->values.size()) {
        return;
    }
    // idx == count is accepted by the check above and appends.
    a->values.insert(a->values.begin() + idx, a->retainValue(value));
}

// idx == count appends, as in insertion; any larger index is ignored.
void CFArraySetValueAtIndex(CFMutableArrayRef theArray, CFIndex idx, const void* value) {
    __CFArray* a = mutableArray(theArray, "CFArraySetValueAtIndex");
    if (a == nullptr || idx < 0 || static_cast<size_t>(idx) > a->values.size()) {
        return;
    }
    const void* stored = a->retainValue(value); // before releasing: value may be the old one
    if (static_cast<size_t>(idx) == a->values.size()) {
        a->values.push_back(stored);
        return;
    }
    const void* old = a->values[static_cast<size_t>(idx)];
    a->values[static_cast<size_t>(idx)] = stored;
    a->releaseValue(old);
}

void CFArrayRemoveValueAtIndex(CFMutableArrayRef theArray, CFIndex idx) {
    __CFArray* a = mutableArray(theArray, "CFArrayRemoveValueAtIndex");
    if (a == nullptr || idx < 0 || static_cast<size_t>(idx) >= a->values.size()) {
        return;
    }
    // The slot is erased before its value is released, so the release callback runs with the array
    // already consistent.
    const void* old = a->values[static_cast<size_t>(idx)];
    a->values.erase(a->values.begin() + idx);
    a->releaseValue(old);
}

void CFArrayRemoveAllValues(CFMutableArrayRef theArray) {
    __CFArray* a = mutableArray(theArray, "CFArrayRemoveAllValues");
    if (a == nullptr) {
        return;
    }
    // Swapping the values out first leaves the array empty before any release callback runs.
    std::vector<const void*> old;
    old.swap(a->values);
    for (const void* v : old) {
        a->releaseValue(v);
    }
}

// New values are retained before the replaced ones are released, so a value that is both in the
// range and in newValues keeps a reference. Example: [a,b,c,d] with range {1,2} and newValues [x]
// becomes [a,x,d], then b and c are released.
void CFArrayReplaceValues(CFMutableArrayRef theArray, CFRange range, const void** newValues,
                          CFIndex newCount) {
    __CFArray* a = mutableArray(theArray, "CFArrayReplaceValues");
    if (!validRange(a, range) || newCount < 0 || (newValues == nullptr && newCount > 0)) {
        return;
    }
    std::vector<const void*> added;
    added.reserve(static_cast<size_t>(newCount));
    for (CFIndex k = 0; k < newCount; ++k) {
        added.push_back(a->retainValue(newValues[k]));
    }
    const std::vector<const void*> old(a->values.begin() + range.location,
                                       a->values.begin() + range.location + range.length);
    a->values.erase(a->values.begin() + range.location,
                    a->values.begin() + range.location + range.length);
    a->values.insert(a->values.begin() + range.location, added.begin(), added.end());
    for (const void* v : old) {
        a->releaseValue(v);
    }
}

// No retain or release: the same values stay held, only their positions change.
void CFArrayExchangeValuesAtIndices(CFMutableArrayRef theArray, CFIndex idx1, CFIndex idx2) {
    __CFArray* a = mutableArray(theArray, "CFArrayExchangeValuesAtIndices");
    const CFIndex n = a != nullptr ? static_cast<CFIndex>(a->values.size()) : 0;
    if (a == nullptr || idx1 < 0 || idx2 < 0 || idx1 >= n || idx2 >= n) {
        return;
    }
    std::swap(a->values[static_cast<size_t>(idx1)], a->values[static_cast<size_t>(idx2)]);
}

void CFArrayAppendArray(CFMutableArrayRef theArray, CFArrayRef otherArray, CFRange otherRange) {
    __CFArray* a = mutableArray(theArray, "CFArrayAppendArray");
    const __CFArray* other = asArray(otherArray);
    if (a == nullptr || !validRange(other, otherRange)) {
        return;
    }
    // The source values are copied out first, because when otherArray is theArray, push_back may
    // reallocate the vector that is being read.
    const std::vector<const void*> items(other->values.begin() + otherRange.location,
                                         other->values.begin() + otherRange.location +
                                             otherRange.length);
    for (const void* v : items) {
        a->values.push_back(a->retainValue(v));
    }
}

// Only kCFCompareLessThan counts as "less", so equal and greater results both keep order, and
// stable_sort leaves equal values in their original relative order. The context is passed to each
// comparator call.
void CFArraySortValues(CFMutableArrayRef theArray, CFRange range, CFComparatorFunction comparator,
                       void* context) {
    __CFArray* a = mutableArray(theArray, "CFArraySortValues");
    if (!validRange(a, range) || comparator == nullptr) {
        return;
    }
    std::stable_sort(a->values.begin() + range.location,
                     a->values.begin() + range.location + range.length,
                     [&](const void* x, const void* y) {
                         return comparator(x, y, context) == kCFCompareLessThan;
                     });
}
