// CFDictionary and CFMutableDictionary: an insertion-ordered entry list with an open-addressing
// hash index over it.
#include "platform/cf/CFInternal.h"

namespace {

// Table slots hold an index into entries when zero or more; kEmpty ends a probe and kDeleted marks
// a removed entry that probes must step over.
constexpr long kEmpty = -1;
constexpr long kDeleted = -2;

const void* typeRetain(CFAllocatorRef, const void* value) {
    // Adapts CFRetain and CFRelease to the callback signature; the allocator argument is ignored.
    return CFRetain(value);
}
void typeRelease(CFAllocatorRef, const void* value) {
    CFRelease(value);
}

const void* copyStringRetain(CFAllocatorRef, const void* value) {
    // String keys are stored as copies, so changing a mutable string after inserting it cannot
    // change the stored key or its hash; other types are only retained.
    if (CFGetTypeID(value) == kCFRuntimeTypeIDString) {
        return CFStringCreateCopy(nullptr, static_cast<CFStringRef>(value));
    }
    return CFRetain(value);
}

__CFDictionary* mutableDictionary(CFMutableDictionaryRef d, const char* function) {
    return asMutable(asDictionary(d), function);
}

__CFDictionary* newDictionary(const CFDictionaryKeyCallBacks* keyCallBacks,
                              const CFDictionaryValueCallBacks* valueCallBacks, bool isMutable) {
    auto* d = new __CFDictionary;
    if (keyCallBacks != nullptr) {
        d->keyCallBacks = *keyCallBacks;
    }
    if (valueCallBacks != nullptr) {
        d->valueCallBacks = *valueCallBacks;
    }
    d->isMutable = isMutable;
    return d;
}

__CFDictionary* copyDictionary(const __CFDictionary* src, bool isMutable) {
    __CFDictionary* d = newDictionary(&src->keyCallBacks, &src->valueCallBacks, isMutable);
    // The copy re-adds every entry through add, so keys and values are retained again with the
    // source's callbacks.
    src->forEach([&](const void* k, const void* v) { d->add(k, v); });
    return d;
}

std::string describeWith(CFDictionaryCopyDescriptionCallBack describe, const void* v) {
    // Without a description callback the pointer value is printed; a callback that returns NULL
    // prints "(null)", and its returned string is owned and released here.
    if (describe == nullptr) {
        char buf[32];
        snprintf(buf, sizeof buf, "%p", v);
        return buf;
    }
    CFStringRef s = describe(v);
    if (s == nullptr) {
        return "(null)";
    }
    std::string text = cf::textOf(s);
    CFRelease(s);
    return text;
}

} // namespace

const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {
    0, typeRetain, typeRelease, CFCopyDescription, CFEqual, CFHash};
const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks = {
    0, copyStringRetain, typeRelease, CFCopyDescription, CFEqual, CFHash};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0, typeRetain, typeRelease,
                                                                    CFCopyDescription, CFEqual};

__CFDictionary::~__CFDictionary() {
    clear();
}

CFHashCode __CFDictionary::hashKey(const void* key) const {
    // Without a hash callback the key's address is the hash, so only identical pointers can match.
    return keyCallBacks.hash != nullptr ? keyCallBacks.hash(key)
                                        : reinterpret_cast<CFHashCode>(key);
}

bool __CFDictionary::keysEqual(const void* a, const void* b) const {
    // Pointer identity short-circuits the callback, so a key always equals itself even with no
    // equal callback.
    return a == b || (keyCallBacks.equal != nullptr && keyCallBacks.equal(a, b));
}

bool __CFDictionary::valuesEqual(const void* a, const void* b) const {
    return a == b || (valueCallBacks.equal != nullptr && valueCallBacks.equal(a, b));
}

long __CFDictionary::find(const void* key) const {
    // A dictionary that has never been added to, or has been cleared, has no table yet.
    if (table.empty()) {
        return -1;
    }
    const CFHashCode h = hashKey(key);
    // The table size is always a power of two (rebuild starts at 8 and doubles), so masking with
    // size - 1 wraps the probe like a modulo.
    const size_t mask = table.size() - 1;
    for (size_t probe = 0, slot = h & mask; probe < table.size();
         ++probe, slot = (slot + 1) & mask) {
        const long idx = table[slot];
        if (idx == kEmpty) {
            return -1;
        }
        // Tombstones are skipped, not treated as the end, so a key inserted past a later-removed
        // entry can still be found; the stored hash is compared first to avoid most equal
        // callbacks.
        if (idx >= 0) {
            const Entry& e = entries[static_cast<size_t>(idx)];
            if (e.hash == h && keysEqual(e.key, key)) {
                return idx;
            }
        }
    }
    return -1;
}

// Drops dead entries while keeping the live ones in order, then sizes the table to the smallest
// power of two of at least 8 that is twice minCapacity: minCapacity 5 gives 16; all tombstones
// vanish.
void __CFDictionary::rebuild(size_t minCapacity) {
    std::vector<Entry> live;
    live.reserve(static_cast<size_t>(count));
    for (const Entry& e : entries) {
        if (e.live) {
            live.push_back(e);
        }
    }
    entries.swap(live);
    size_t size = 8;
    while (size < 2 * minCapacity) {
        size *= 2;
    }
    table.assign(size, kEmpty);
    const size_t mask = size - 1;
    for (size_t k = 0; k < entries.size(); ++k) {
        size_t slot = entries[k].hash & mask;
        while (table[slot] != kEmpty) {
            slot = (slot + 1) & mask;
        }
        table[slot] = static_cast<long>(k);
    }
}

void __CFDictionary::add(const void* key, const void* value) {
    // Keep at most 3/4 of the slots in use (entries, holes included, bound the used slots).
    if ((entries.size() + 1) * 4 > table.size() * 3) {
        rebuild(static_cast<size_t>(count) + 1);
    }
    // add does not look for an existing key, so callers must call find first or a duplicate entry
    // results.
    Entry e;
    e.hash = hashKey(key);
    e.key = keyCallBacks.retain != nullptr ? keyCallBacks.retain(nullptr, key) : key;
    e.value = valueCallBacks.retain != nullptr ? valueCallBacks.retain(nullptr, value) : value;
    e.live = true;
    const size_t mask = table.size() - 1;
    size_t slot = e.hash & mask;
    while (table[slot] != kEmpty) {
        slot = (slot + 1) & mask;
    }
    // entries.size() before the push is the index the new entry will have.
    table[slot] = static_cast<long>(entries.size());
    entries.push_back(e);
    ++count;
}

void __CFDictionary::replaceAt(size_t index, const void* value) {
    Entry& e = entries[index];
    // The new value is retained before the old one is released, so replacing a value with itself
    // never drops it to zero in between.
    const void* stored =
        valueCallBacks.retain != nullptr ? valueCallBacks.retain(nullptr, value) : value;
    const void* old = e.value;
    e.value = stored;
    if (valueCallBacks.release != nullptr) {
        valueCallBacks.release(nullptr, old);
    }
}

void __CFDictionary::removeAt(size_t index) {
    Entry& e = entries[index];
    const size_t mask = table.size() - 1;
    size_t slot = e.hash & mask;
    // The entry's slot is found by probing from its hash for its own index, which must be present.
    while (table[slot] != static_cast<long>(index)) {
        slot = (slot + 1) & mask;
    }
    // A tombstone, not kEmpty, so probes for keys stored beyond this slot keep going.
    table[slot] = kDeleted;
    // The dead entry stays in entries so that the indices held in the table for later entries stay
    // valid.
    e.live = false;
    --count;
    // Key and value are read out before the callbacks run, since a release may reach back into the
    // dictionary.
    const void* key = e.key;
    const void* value = e.value;
    if (keyCallBacks.release != nullptr) {
        keyCallBacks.release(nullptr, key);
    }
    if (valueCallBacks.release != nullptr) {
        valueCallBacks.release(nullptr, value);
    }
    // Once the last entry goes, the dead entries and tombstones are dropped while the table keeps
    // its size.
    if (count == 0) {
        entries.clear();
        table.assign(table.size(), kEmpty);
    }
}

void __CFDictionary::clear() {
    // The dictionary is emptied before any release callback runs, so a callback that looks at it
    // sees no entries; the next add rebuilds the table to 8 slots.
    std::vector<Entry> old;
    old.swap(entries);
    table.clear();
    count = 0;
    for (const Entry& e : old) {
        if (!e.live) {
            continue;
        }
        if (keyCallBacks.release != nullptr) {
            keyCallBacks.release(nullptr, e.key);
        }
        if (valueCallBacks.release != nullptr) {
            valueCallBacks.release(nullptr, e.value);
        }
    }
}

bool __CFDictionary::cfEqual(const CFRuntimeBase& other) const {
    const auto& o = static_cast<const __CFDictionary&>(other);
    if (count != o.count) {
        return false;
    }
    for (const Entry& e : entries) {
        if (!e.live) {
            continue;
        }
        // Lookup uses the other dictionary's hash and equal callbacks, while values are compared
        // with this one's.
        const long idx = o.find(e.key);
        if (idx < 0 || !valuesEqual(e.value, o.entries[static_cast<size_t>(idx)].value)) {
            return false;
        }
    }
    return true;
}

std::string __CFDictionary::cfDescription() const {
    std::string out = "{";
    forEach([&](const void* k, const void* v) {
        out += "\n    " + cf::indentLines(describeWith(keyCallBacks.copyDescription, k)) + " = " +
               cf::indentLines(describeWith(valueCallBacks.copyDescription, v)) + ";";
    });
    // An empty dictionary prints as "{}".
    out += count == 0 ? "}" : "\n}";
    return out;
}

CFTypeID CFDictionaryGetTypeID(void) {
    return kCFRuntimeTypeIDDictionary;
}

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void** keys, const void** values,
                                   CFIndex numValues, const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks) {
    // NULL arrays are only allowed when numValues is 0; a negative count gives NULL.
    if (numValues < 0 || (numValues > 0 && (keys == nullptr || values == nullptr))) {
        return nullptr;
    }
    __CFDictionary* d = newDictionary(keyCallBacks, valueCallBacks, false);
    for (CFIndex k = 0; k < numValues; ++k) {
        const long idx = d->find(keys[k]);
        if (idx >= 0) {
            d->replaceAt(static_cast<size_t>(idx), values[k]); // a repeated key: the last wins
        } else {
            d->add(keys[k], values[k]);
        }
    }
    return d;
}

CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef, CFDictionaryRef theDict) {
    const __CFDictionary* src = asDictionary(theDict);
    if (src == nullptr) {
        return nullptr;
    }
    // An immutable source is returned itself with one more retain.
    if (!src->isMutable) {
        return static_cast<CFDictionaryRef>(CFRetain(theDict));
    }
    return copyDictionary(src, false);
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks) {
    return newDictionary(keyCallBacks, valueCallBacks, true);
}

CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef, CFIndex,
                                                     CFDictionaryRef theDict) {
    const __CFDictionary* src = asDictionary(theDict);
    if (src == nullptr) {
        // A NULL source gives an empty mutable dictionary with the CFType callbacks.
        return newDictionary(&kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks,
                             true);
    }
    return copyDictionary(src, true);
}

CFIndex CFDictionaryGetCount(CFDictionaryRef theDict) {
    const __CFDictionary* d = asDictionary(theDict);
    return d != nullptr ? d->count : 0;
}

CFIndex CFDictionaryGetCountOfValue(CFDictionaryRef theDict, const void* value) {
    const __CFDictionary* d = asDictionary(theDict);
    CFIndex n = 0;
    if (d != nullptr) {
        d->forEach([&](const void*, const void* v) {
            if (d->valuesEqual(v, value)) {
                ++n;
            }
        });
    }
    return n;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void* key) {
    const __CFDictionary* d = asDictionary(theDict);
    return d != nullptr && d->find(key) >= 0;
}

// A missing key and a stored NULL value both give NULL; use the IfPresent form to tell them apart.
const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key) {
    const void* value = nullptr;
    CFDictionaryGetValueIfPresent(theDict, key, &value);
    return value;
}

Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, const void* key,
                                      const void** value) {
    const __CFDictionary* d = asDictionary(theDict);
    const long idx = d != nullptr ? d->find(key) : -1;
    if (idx < 0) {
        return false;
    }
    if (value != nullptr) {
        *value = d->entries[static_cast<size_t>(idx)].value;
    }
    return true;
}

// Each non-null array must hold at least CFDictionaryGetCount entries; either may be NULL to skip
// it.
void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void** keys, const void** values) {
    const __CFDictionary* d = asDictionary(theDict);
    if (d == nullptr) {
        return;
    }
    size_t k = 0;
    d->forEach([&](const void* key, const void* value) {
        if (keys != nullptr) {
            keys[k] = key;
        }
        if (values != nullptr) {
            values[k] = value;
        }
        ++k;
    });
}

void CFDictionaryApplyFunction(CFDictionaryRef theDict, CFDictionaryApplierFunction applier,
                               void* context) {
    const __CFDictionary* d = asDictionary(theDict);
    if (d == nullptr || applier == nullptr) {
        return;
    }
    // By index: an applier that (wrongly) changes the dictionary cannot make this read freed
    // memory.
    for (size_t k = 0; k < d->entries.size(); ++k) {
        const __CFDictionary::Entry e = d->entries[k];
        if (e.live) {
            applier(e.key, e.value, context);
        }
    }
}

void CFDictionaryAddValue(CFMutableDictionaryRef theDict, const void* key, const void* value) {
    __CFDictionary* d = mutableDictionary(theDict, "CFDictionaryAddValue");
    // An existing key keeps its current value.
    if (d != nullptr && d->find(key) < 0) {
        d->add(key, value);
    }
}

void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void* key, const void* value) {
    __CFDictionary* d = mutableDictionary(theDict, "CFDictionarySetValue");
    if (d == nullptr) {
        return;
    }
    const long idx = d->find(key);
    if (idx >= 0) {
        d->replaceAt(static_cast<size_t>(idx), value);
    } else {
        d->add(key, value);
    }
}

void CFDictionaryReplaceValue(CFMutableDictionaryRef theDict, const void* key, const void* value) {
    __CFDictionary* d = mutableDictionary(theDict, "CFDictionaryReplaceValue");
    const long idx = d != nullptr ? d->find(key) : -1;
    // A missing key is left missing.
    if (idx >= 0) {
        d->replaceAt(static_cast<size_t>(idx), value);
    }
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void* key) {
    __CFDictionary* d = mutableDictionary(theDict, "CFDictionaryRemoveValue");
    const long idx = d != nullptr ? d->find(key) : -1;
    // Removing a key that is not present does nothing.
    if (idx >= 0) {
        d->removeAt(static_cast<size_t>(idx));
    }
}

void CFDictionaryRemoveAllValues(CFMutableDictionaryRef theDict) {
    __CFDictionary* d = mutableDictionary(theDict, "CFDictionaryRemoveAllValues");
    if (d != nullptr) {
        d->clear();
    }
}
