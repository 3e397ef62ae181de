// The common object model: reference counting, type ids, equality, hashing, descriptions and
// the allocator stand-ins.
#include "platform/cf/CFInternal.h"

#include <cstdlib>
#include <mutex>

namespace {

// Shared by _CFRuntimeRegisterClass and _CFRuntimeGetClassName; every read and write of names
// takes the mutex, so registration from several threads gets distinct ids.
struct ClassRegistry {
    std::mutex mutex;
    std::vector<std::string> names; // index = type id - kCFRuntimeTypeIDFirstDynamic
};

ClassRegistry& registry() {
    static ClassRegistry* r = new ClassRegistry; // never destroyed: used until process exit
    return *r;
}

// Holds names for the fixed ids only. Anything else, dynamic ids included, returns nullptr, which
// sends _CFRuntimeGetClassName on to the registry.
const char* builtinName(CFTypeID id) {
    switch (id) {
    case kCFRuntimeTypeIDNull:
        return "CFNull";
    case kCFRuntimeTypeIDAllocator:
        return "CFAllocator";
    case kCFRuntimeTypeIDBoolean:
        return "CFBoolean";
    case kCFRuntimeTypeIDNumber:
        return "CFNumber";
    case kCFRuntimeTypeIDString:
        return "CFString";
    case kCFRuntimeTypeIDData:
        return "CFData";
    case kCFRuntimeTypeIDArray:
        return "CFArray";
    case kCFRuntimeTypeIDDictionary:
        return "CFDictionary";
    case kCFRuntimeTypeIDURL:
        return "CFURL";
    case kCFRuntimeTypeIDUUID:
        return "CFUUID";
    case kCFRuntimeTypeIDDate:
        return "CFDate";
    case kCFRuntimeTypeIDError:
        return "CFError";
    default:
        return nullptr;
    }
}

} // namespace

struct __CFNull : CFRuntimeBase {
    // There is a single shared instance. Because it is constant, retain and release skip it. It
    // hashes to 0 and keeps identity equality.
    constexpr __CFNull() : CFRuntimeBase(kCFRuntimeTypeIDNull) { cfConstant = true; }
    CFHashCode cfHash() const override { return 0; }
    std::string cfDescription() const override { return "<null>"; }
};

// Allocators are distinct constant objects so that kCFAllocatorNull can be told apart.
struct __CFAllocator : CFRuntimeBase {
    // The allocator is marked constant so CFRetain and CFRelease leave these globals alone; name
    // keeps the pointer passed in, and cfDescription shows it.
    constexpr explicit __CFAllocator(const char* n)
        : CFRuntimeBase(kCFRuntimeTypeIDAllocator), name(n) {
        cfConstant = true;
    }
    std::string cfDescription() const override { return std::string("<CFAllocator ") + name + ">"; }
    const char* name;
};

namespace {

// Never destroyed (see Immortal in CFInternal.h): caches destroyed at exit still release them.
constinit Immortal<__CFAllocator> gSystemAllocator("kCFAllocatorSystemDefault");
constinit Immortal<__CFAllocator> gMallocAllocator("kCFAllocatorMalloc");
constinit Immortal<__CFAllocator> gMallocZoneAllocator("kCFAllocatorMallocZone");
constinit Immortal<__CFAllocator> gNullAllocator("kCFAllocatorNull");
constinit Immortal<__CFAllocator> gUseContextAllocator("kCFAllocatorUseContext");
constinit Immortal<__CFNull> gNull;

} // namespace

CFRuntimeBase::~CFRuntimeBase() = default;

// Identity is the default. CFEqual already returns true for identical pointers, so a class that
// keeps this default is equal only to itself.
bool CFRuntimeBase::cfEqual(const CFRuntimeBase& other) const {
    return this == &other;
}

CFHashCode CFRuntimeBase::cfHash() const {
    // The address is the hash, which agrees with the identity default of cfEqual: equal objects
    // are the same object and so have the same address.
    return reinterpret_cast<CFHashCode>(this);
}

std::string CFRuntimeBase::cfDescription() const {
    char buf[64];
    // The buffer holds only the " 0x...>" tail, and the class name comes from the type id, so a
    // registered "CFThing" reads "<CFThing 0x...>" and an unknown id reads "<CFType 0x...>".
    snprintf(buf, sizeof buf, " %p>", static_cast<const void*>(this));
    return std::string("<") + _CFRuntimeGetClassName(cfTypeID) + buf;
}

// Each call appends, even for a name already registered: two calls with "CFThing" get two ids, the
// first registration returning 64 (kCFRuntimeTypeIDFirstDynamic) and the next 65. A null name is
// stored as "CFType".
CFTypeID _CFRuntimeRegisterClass(const char* className) {
    ClassRegistry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.names.emplace_back(className != nullptr ? className : "CFType");
    return kCFRuntimeTypeIDFirstDynamic + r.names.size() - 1;
}

const char* _CFRuntimeGetClassName(CFTypeID typeID) {
    // Built-in names need no lock. Ids below 64 that are not built in, and ids past the registered
    // count, fall through to "CFType". The subtraction is reached only after typeID >=
    // kCFRuntimeTypeIDFirstDynamic, so it cannot wrap.
    if (const char* n = builtinName(typeID)) {
        return n;
    }
    ClassRegistry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (typeID >= kCFRuntimeTypeIDFirstDynamic &&
        typeID - kCFRuntimeTypeIDFirstDynamic < r.names.size()) {
        // Entries are never removed; the string's storage stays put once added.
        return r.names[typeID - kCFRuntimeTypeIDFirstDynamic].c_str();
    }
    return "CFType";
}

// Null stands for the default allocator; CFAllocatorGetDefault answers with the system default
// object instead.
const CFAllocatorRef kCFAllocatorDefault = nullptr;
const CFAllocatorRef kCFAllocatorSystemDefault = &gSystemAllocator.object;
const CFAllocatorRef kCFAllocatorMalloc = &gMallocAllocator.object;
const CFAllocatorRef kCFAllocatorMallocZone = &gMallocZoneAllocator.object;
const CFAllocatorRef kCFAllocatorNull = &gNullAllocator.object;
const CFAllocatorRef kCFAllocatorUseContext = &gUseContextAllocator.object;
const CFNullRef kCFNull = &gNull.object;

CFAllocatorRef CFAllocatorGetDefault(void) {
    return kCFAllocatorSystemDefault;
}

void* CFAllocatorAllocate(CFAllocatorRef, CFIndex size, CFOptionFlags) {
    // The allocator and hint arguments are ignored. A size of zero or less gives nullptr without
    // calling malloc.
    return size > 0 ? malloc(static_cast<size_t>(size)) : nullptr;
}

void CFAllocatorDeallocate(CFAllocatorRef, void* ptr) {
    // The allocator argument is ignored; a null ptr goes to free, which does nothing with it.
    free(ptr);
}

CFTypeRef CFRetain(CFTypeRef cf) {
    CFRuntimeBase* obj = _CFRuntimeObject(cf);
    if (obj != nullptr && !obj->cfConstant) {
        // Relaxed order is enough for an increment: the caller already holds a reference, so no
        // other thread can drop the count to zero meanwhile.
        obj->cfRetainCount.fetch_add(1, std::memory_order_relaxed);
    }
    return cf;
}

void CFRelease(CFTypeRef cf) {
    CFRuntimeBase* obj = _CFRuntimeObject(cf);
    if (obj == nullptr || obj->cfConstant) {
        return;
    }
    // acq_rel makes the writes of threads that released earlier visible to the thread that
    // deletes. The value before the decrement decides: 1 means this was the last reference; 0 or
    // less means the count was already spent.
    const CFIndex before = obj->cfRetainCount.fetch_sub(1, std::memory_order_acq_rel);
    if (before == 1) {
        delete obj;
    } else if (before <= 0) {
        fprintf(stderr, "CFRelease: over-release of %p\n", cf);
        abort();
    }
}

CFIndex CFGetRetainCount(CFTypeRef cf) {
    CFRuntimeBase* obj = _CFRuntimeObject(cf);
    if (obj == nullptr) {
        return 0;
    }
    // Constants report the largest 64-bit signed value instead of a count, since retain and
    // release never touch theirs.
    return obj->cfConstant ? static_cast<CFIndex>(0x7FFFFFFFFFFFFFFFLL)
                           : obj->cfRetainCount.load(std::memory_order_relaxed);
}

CFTypeID CFGetTypeID(CFTypeRef cf) {
    CFRuntimeBase* obj = _CFRuntimeObject(cf);
    // Null gives 0, an id no built-in class uses because the fixed ids start at 1.
    return obj != nullptr ? obj->cfTypeID : 0;
}

Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2) {
    // Identical pointers are equal without calling cfEqual, and this includes two nulls.
    if (cf1 == cf2) {
        return true;
    }
    CFRuntimeBase* a = _CFRuntimeObject(cf1);
    CFRuntimeBase* b = _CFRuntimeObject(cf2);
    // This type id check is what lets a cfEqual override cast other to its own class.
    if (a == nullptr || b == nullptr || a->cfTypeID != b->cfTypeID) {
        return false;
    }
    return a->cfEqual(*b);
}

CFHashCode CFHash(CFTypeRef cf) {
    CFRuntimeBase* obj = _CFRuntimeObject(cf);
    // Null hashes to 0, the same value CFNull hashes to.
    return obj != nullptr ? obj->cfHash() : 0;
}

CFStringRef CFCopyDescription(CFTypeRef cf) {
    if (cf == nullptr) {
        return nullptr;
    }
    // The caller owns the new string. Null gives null here, whereas describe alone would give
    // "(null)".
    return cf::makeString(cf::describe(cf));
}

void CFShow(CFTypeRef obj) {
    // A newline is added, and the flush makes the text appear at once on stderr.
    const std::string text = cf::describe(obj) + "\n";
    fwrite(text.data(), 1, text.size(), stderr);
    fflush(stderr);
}

namespace cf {

std::string describe(CFTypeRef cf) {
    CFRuntimeBase* obj = _CFRuntimeObject(cf);
    if (obj == nullptr) {
        return "(null)";
    }
    std::string text = obj->cfDescription();
    // The text may come from an extension class; never hand out invalid UTF-8.
    if (!utf8Valid(text)) {
        // Each byte at or above 0x80 becomes U+FFFD and ASCII bytes are kept, so the result is
        // valid UTF-8. The loop works byte by byte, so well-formed multi-byte sequences in the
        // same text are replaced too.
        std::string fixed;
        for (char ch : text) {
            const UInt8 b = static_cast<UInt8>(ch);
            appendUtf8(fixed, b < 0x80 ? b : 0xFFFD);
        }
        text = fixed;
    }
    return text;
}

std::string indentLines(const std::string& text) {
    std::string out;
    // Four spaces follow every newline: "a\nb" becomes "a\n    b". The first line is not indented,
    // and a trailing newline gets trailing spaces.
    for (char ch : text) {
        out.push_back(ch);
        if (ch == '\n') {
            out += "    ";
        }
    }
    return out;
}

void warnImmutable(const char* function) {
    // This only prints; the caller returns without changing anything.
    fprintf(stderr, "%s: the object is immutable; nothing changed\n", function);
}

} // namespace cf
