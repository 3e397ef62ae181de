// The ticket table and the typed items.
#include "platform/printcore/PMTicket.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

// One entry of a ticket. The item owns one reference each to key, value and client; they are given
// up only by freeTicket or PMTicketReleaseItem.
struct Item {
    CFStringRef key = nullptr; // a copy
    // The object returned by storedCopy: a fresh copy for strings, data, arrays and dictionaries,
    // and the caller's object retained for anything else.
    CFTypeRef value = nullptr;
    CFStringRef client = nullptr; // a copy, may be NULL
    // Checked by setItem and PMTicketReleaseItem. Once an item is set locked it stays until the
    // ticket is freed, because a locked item cannot be replaced to unlock it.
    bool locked = false;
};

// Heap state behind one handle, owned by the table's map. All of its fields are read and written
// only while the table's mutex is held.
struct Ticket {
    CFStringRef type = nullptr;
    // Lookups scan this vector in order. Replacement keeps an item's place and removal shifts the
    // later items down, so PMTicketCopyKeys always reports first-set order.
    std::vector<Item> items; // in the order first set
    // Stays NULL until the first PMTicketGetPPDDict call.
    CFMutableDictionaryRef ppdDict = nullptr;
    // Starts at 1 for the creator's reference. Changed only by PMTicketRetain and PMTicketRelease.
    int32_t refCount = 1;
};

// Handles count up from 1 and are never reused while they fit a positive SInt32 (the session
// data reads them as signed 32-bit numbers, 0 meaning none).
struct Table {
    // One lock guards the map, the next handle and the contents of every ticket.
    std::mutex mutex;
    // Maps a live handle to its ticket. The last release erases the entry before the ticket is
    // freed, so a stale handle is no longer found.
    std::unordered_map<PMTicketRef, Ticket*> tickets;
    // The handle the next PMTicketCreate will give out. It only grows, so handles are not reused.
    PMTicketRef next = 1;
};

// Initialisation of a function-local static is thread-safe in C++11, so concurrent first callers
// all get the same Table.
Table& table() {
    static Table* t = new Table; // used until process exit
    return *t;
}

// Drops every reference the ticket holds. It is called only on a ticket that has left the map, or
// that never entered it, so no other call can reach it meanwhile.
void freeTicket(Ticket* t) {
    for (Item& item : t->items) {
        CFRelease(item.key);
        CFRelease(item.value);
        CFRelease(item.client);
    }
    CFRelease(t->type);
    CFRelease(t->ppdDict);
    delete t;
}

// Call with the table locked.
Ticket* find(PMTicketRef handle) {
    // A handle that was released or never issued gives NULL. Callers map that to kPMInvalidTicket.
    auto it = table().tickets.find(handle);
    return it == table().tickets.end() ? nullptr : it->second;
}

// Linear scan with CFEqual, so keys match by content: the item's own copy of "A" is found with any
// other string "A".
Item* findItem(Ticket* t, CFStringRef key) {
    for (Item& item : t->items) {
        if (CFEqual(item.key, key)) {
            return &item;
        }
    }
    return nullptr;
}

// Rejects NULL and any non-string object. It is used for item keys and for the ticket type.
bool isStringKey(CFStringRef key) {
    return key != nullptr && CFGetTypeID(key) == CFStringGetTypeID();
}

// Strings and data are copied so that a caller's mutable object cannot change the ticket.
CFTypeRef storedCopy(CFTypeRef value) {
    // Every branch returns a new reference that the caller owns. Numbers, booleans and dates fall
    // through to the retain branch.
    CFTypeID type = CFGetTypeID(value);
    if (type == CFStringGetTypeID()) {
        return CFStringCreateCopy(nullptr, static_cast<CFStringRef>(value));
    }
    if (type == CFDataGetTypeID()) {
        return CFDataCreateCopy(nullptr, static_cast<CFDataRef>(value));
    }
    if (type == CFArrayGetTypeID() || type == CFDictionaryGetTypeID()) {
        // The immutable deep copy also freezes nested containers, so later changes to a caller's
        // mutable array or dictionary do not reach the ticket.
        return CFPropertyListCreateDeepCopy(nullptr, value, kCFPropertyListImmutable);
    }
    return CFRetain(value);
}

// Order of checks: key, then value, then the copy. The copy is made before the lock is taken, so
// the mutex is held only for the lookup and the store. Every failure after the copy releases what
// was made.
OSStatus setItem(PMTicketRef handle, CFStringRef client, CFStringRef key, CFTypeRef value,
                 Boolean locked) {
    if (!isStringKey(key)) {
        return kPMInvalidKey;
    }
    // Limiting values to what XML property lists can hold keeps PCTicketCreateXMLData able to
    // write any ticket. A value such as a CFURL gives paramErr.
    if (value == nullptr || !CFPropertyListIsValid(value, kCFPropertyListXMLFormat_v1_0)) {
        return paramErr;
    }
    CFTypeRef stored = storedCopy(value);
    if (stored == nullptr) {
        return memFullErr;
    }
    std::lock_guard<std::mutex> lock(table().mutex);
    Ticket* t = find(handle);
    if (t == nullptr) {
        CFRelease(stored);
        return kPMInvalidTicket;
    }
    CFStringRef clientCopy = client ? CFStringCreateCopy(nullptr, client) : nullptr;
    if (Item* item = findItem(t, key)) {
        // A locked item is left exactly as it was, and the new value and client copy are dropped.
        if (item->locked) {
            CFRelease(stored);
            CFRelease(clientCopy);
            return kPMItemIsLocked;
        }
        // The item's existing key copy and its position in the vector are kept; only the value,
        // client and lock flag change.
        CFRelease(item->value);
        CFRelease(item->client);
        item->value = stored;
        item->client = clientCopy;
        // Any non-zero Boolean counts as locked, for example 2 as well as 1.
        item->locked = locked != 0;
        return kPMNoError;
    }
    Item item;
    item.key = CFStringCreateCopy(nullptr, key);
    item.value = stored;
    item.client = clientCopy;
    item.locked = locked != 0;
    // push_back may move the vector's storage. This is harmless because Item pointers from
    // findItem are only used while the lock is held.
    t->items.push_back(item);
    return kPMNoError;
}

// Looks the item up and checks its type (0: any). *out is cleared first.
OSStatus getItem(PMTicketRef handle, CFStringRef key, CFTypeID type, CFTypeRef* out) {
    // On every error after the NULL check, *out is left NULL.
    if (out == nullptr) {
        return paramErr;
    }
    *out = nullptr;
    if (!isStringKey(key)) {
        return kPMInvalidKey;
    }
    std::lock_guard<std::mutex> lock(table().mutex);
    Ticket* t = find(handle);
    if (t == nullptr) {
        return kPMInvalidTicket;
    }
    Item* item = findItem(t, key);
    if (item == nullptr) {
        return kPMNoSuchEntry;
    }
    // A type of 0 accepts any value. Otherwise the value's CFTypeID must match exactly, so a
    // CFBoolean is not accepted where a CFNumber is asked for.
    if (type != 0 && CFGetTypeID(item->value) != type) {
        return kPMItemWrongType;
    }
    *out = item->value;
    return kPMNoError;
}

// getItem leaves item NULL on every failure, so *value is NULL whenever the returned status is not
// kPMNoError.
template <typename T>
OSStatus getTyped(PMTicketRef handle, CFStringRef key, CFTypeID type, T* value) {
    if (value == nullptr) {
        return paramErr;
    }
    CFTypeRef item = nullptr;
    OSStatus err = getItem(handle, key, type, &item);
    *value = static_cast<T>(item);
    return err;
}

// Sets a value that must be of the given type (a null value is rejected by setItem).
OSStatus setTyped(PMTicketRef handle, CFStringRef client, CFStringRef key, CFTypeRef value,
                  CFTypeID type, Boolean locked) {
    // A value of the wrong type is rejected before the lock is taken. A NULL value passes this
    // check and gets paramErr from setItem.
    if (value != nullptr && CFGetTypeID(value) != type) {
        return paramErr;
    }
    return setItem(handle, client, key, value, locked);
}

} // namespace

// The allocator is ignored. The ticket is built outside the lock; only the handle assignment and
// the map insert happen under it.
OSStatus PMTicketCreate(CFAllocatorRef, CFStringRef ticketType, PMTicketRef* newTicket) {
    if (newTicket == nullptr) {
        return paramErr;
    }
    *newTicket = kPMNoTicket;
    if (!isStringKey(ticketType)) {
        return kPMInvalidKey;
    }
    auto* t = new Ticket;
    t->type = CFStringCreateCopy(nullptr, ticketType);
    std::lock_guard<std::mutex> lock(table().mutex);
    // Once the counter has passed 0x7FFFFFFF, every later create fails and frees the ticket it
    // built.
    if (table().next > 0x7FFFFFFF) {
        freeTicket(t);
        return kPMGeneralError; // the handle space is used up
    }
    // Post-increment, so the first ticket is 1 and the next one is 2.
    PMTicketRef handle = table().next++;
    table().tickets[handle] = t;
    *newTicket = handle;
    return kPMNoError;
}

OSStatus PMTicketRetain(PMTicketRef ticket) {
    std::lock_guard<std::mutex> lock(table().mutex);
    Ticket* t = find(ticket);
    if (t == nullptr) {
        return kPMInvalidTicket;
    }
    ++t->refCount;
    return kPMNoError;
}

// The ticket is taken out of the map under the lock but freed after the lock is released, so the
// CFRelease calls do not run while other threads wait.
OSStatus PMTicketRelease(PMTicketRef ticket) {
    Ticket* dead = nullptr;
    {
        std::lock_guard<std::mutex> lock(table().mutex);
        Ticket* t = find(ticket);
        if (t == nullptr) {
            return kPMInvalidTicket;
        }
        // Example: create gives a count of 1, a retain makes 2, a release makes 1 and the next
        // release makes 0 and frees the ticket. A further release then gives kPMInvalidTicket.
        if (--t->refCount == 0) {
            table().tickets.erase(ticket);
            dead = t;
        }
    }
    if (dead != nullptr) {
        freeTicket(dead);
    }
    return kPMNoError;
}

// The type string is borrowed and lives as long as the ticket.
OSStatus PMTicketGetType(PMTicketRef ticket, CFStringRef* ticketType) {
    if (ticketType == nullptr) {
        return paramErr;
    }
    *ticketType = nullptr;
    std::lock_guard<std::mutex> lock(table().mutex);
    Ticket* t = find(ticket);
    if (t == nullptr) {
        return kPMInvalidTicket;
    }
    *ticketType = t->type;
    return kPMNoError;
}

Boolean PMTicketIsValid(PMTicketRef ticket) {
    std::lock_guard<std::mutex> lock(table().mutex);
    return find(ticket) != nullptr;
}

OSStatus PMTicketSetItem(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFTypeRef item,
                         Boolean locked) {
    return setItem(ticket, clientID, key, item, locked);
}

OSStatus PMTicketGetItem(PMTicketRef ticket, CFStringRef key, CFTypeRef* item) {
    return getItem(ticket, key, 0, item);
}

// Both outputs are cleared before any check, so on error they read NULL and false.
OSStatus PMTicketGetItemInfo(PMTicketRef ticket, CFStringRef key, CFStringRef* clientID,
                             Boolean* locked) {
    if (clientID != nullptr) {
        *clientID = nullptr;
    }
    if (locked != nullptr) {
        *locked = false;
    }
    if (!isStringKey(key)) {
        return kPMInvalidKey;
    }
    std::lock_guard<std::mutex> lock(table().mutex);
    Ticket* t = find(ticket);
    if (t == nullptr) {
        return kPMInvalidTicket;
    }
    Item* item = findItem(t, key);
    if (item == nullptr) {
        return kPMNoSuchEntry;
    }
    if (clientID != nullptr) {
        *clientID = item->client;
    }
    if (locked != nullptr) {
        *locked = item->locked;
    }
    return kPMNoError;
}

// The item is copied out and erased under the lock; its three references are released after the
// lock is dropped.
OSStatus PMTicketReleaseItem(PMTicketRef ticket, CFStringRef key) {
    if (!isStringKey(key)) {
        return kPMInvalidKey;
    }
    Item removed;
    {
        std::lock_guard<std::mutex> lock(table().mutex);
        Ticket* t = find(ticket);
        if (t == nullptr) {
            return kPMInvalidTicket;
        }
        Item* item = findItem(t, key);
        if (item == nullptr) {
            return kPMNoSuchEntry;
        }
        if (item->locked) {
            return kPMItemIsLocked;
        }
        // removed takes over the item's references; erase itself releases nothing.
        removed = *item;
        // The pointer difference turns the found Item back into its index in the vector.
        t->items.erase(t->items.begin() + (item - t->items.data()));
    }
    CFRelease(removed.key);
    CFRelease(removed.value);
    CFRelease(removed.client);
    return kPMNoError;
}

// Returns an empty array, not NULL, for a ticket with no items. The array retains the ticket's own
// key strings rather than copies of them.
OSStatus PMTicketCopyKeys(PMTicketRef ticket, CFArrayRef* keys) {
    if (keys == nullptr) {
        return paramErr;
    }
    *keys = nullptr;
    std::lock_guard<std::mutex> lock(table().mutex);
    Ticket* t = find(ticket);
    if (t == nullptr) {
        return kPMInvalidTicket;
    }
    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    if (array == nullptr) {
        return memFullErr;
    }
    for (const Item& item : t->items) {
        CFArrayAppendValue(array, item.key);
    }
    *keys = array;
    return kPMNoError;
}

OSStatus PMTicketSetCFString(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                             CFStringRef value, Boolean locked) {
    return setTyped(ticket, clientID, key, value, CFStringGetTypeID(), locked);
}

OSStatus PMTicketGetCFString(PMTicketRef ticket, CFStringRef key, CFStringRef* value) {
    return getTyped(ticket, key, CFStringGetTypeID(), value);
}

OSStatus PMTicketSetCFData(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                           CFDataRef value, Boolean locked) {
    return setTyped(ticket, clientID, key, value, CFDataGetTypeID(), locked);
}

OSStatus PMTicketGetCFData(PMTicketRef ticket, CFStringRef key, CFDataRef* value) {
    return getTyped(ticket, key, CFDataGetTypeID(), value);
}

OSStatus PMTicketSetCFArray(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                            CFArrayRef value, Boolean locked) {
    return setTyped(ticket, clientID, key, value, CFArrayGetTypeID(), locked);
}

OSStatus PMTicketGetCFArray(PMTicketRef ticket, CFStringRef key, CFArrayRef* value) {
    return getTyped(ticket, key, CFArrayGetTypeID(), value);
}

OSStatus PMTicketSetCFDictionary(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                                 CFDictionaryRef value, Boolean locked) {
    return setTyped(ticket, clientID, key, value, CFDictionaryGetTypeID(), locked);
}

OSStatus PMTicketGetCFDictionary(PMTicketRef ticket, CFStringRef key, CFDictionaryRef* value) {
    return getTyped(ticket, key, CFDictionaryGetTypeID(), value);
}

// setItem takes its own reference to the number (storedCopy retains it), so the local reference is
// released whatever the result.
OSStatus PMTicketSetSInt32(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, SInt32 value,
                           Boolean locked) {
    CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &value);
    if (number == nullptr) {
        return memFullErr;
    }
    OSStatus err = setItem(ticket, clientID, key, number, locked);
    CFRelease(number);
    return err;
}

// *value stays 0 on every failure.
OSStatus PMTicketGetSInt32(PMTicketRef ticket, CFStringRef key, SInt32* value) {
    if (value == nullptr) {
        return paramErr;
    }
    *value = 0;
    CFTypeRef item = nullptr;
    OSStatus err = getItem(ticket, key, CFNumberGetTypeID(), &item);
    if (err != kPMNoError) {
        return err;
    }
    SInt32 v = 0;
    // CFNumberGetValue reports a lossy conversion as false. A stored 3.5 or 5000000000 therefore
    // gives kPMItemWrongType rather than a truncated value.
    if (!CFNumberGetValue(static_cast<CFNumberRef>(item), kCFNumberSInt32Type, &v)) {
        return kPMItemWrongType;
    }
    *value = v;
    return kPMNoError;
}

OSStatus PMTicketSetCFNumber(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                             CFNumberRef value, Boolean locked) {
    return setTyped(ticket, clientID, key, value, CFNumberGetTypeID(), locked);
}

OSStatus PMTicketGetCFNumber(PMTicketRef ticket, CFStringRef key, CFNumberRef* value) {
    return getTyped(ticket, key, CFNumberGetTypeID(), value);
}

// The shared kCFBoolean constants pass the property-list check and are retained by storedCopy.
OSStatus PMTicketSetBoolean(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                            Boolean value, Boolean locked) {
    return setItem(ticket, clientID, key, value ? kCFBooleanTrue : kCFBooleanFalse, locked);
}

OSStatus PMTicketGetBoolean(PMTicketRef ticket, CFStringRef key, Boolean* value) {
    if (value == nullptr) {
        return paramErr;
    }
    *value = false;
    CFTypeRef item = nullptr;
    OSStatus err = getItem(ticket, key, CFBooleanGetTypeID(), &item);
    if (err == kPMNoError) {
        *value = CFBooleanGetValue(static_cast<CFBooleanRef>(item));
    }
    return err;
}

// Created under the lock on first request and kept until the ticket is freed. The caller gets the
// ticket's own mutable dictionary, not a copy.
OSStatus PMTicketGetPPDDict(PMTicketRef ticket, CFMutableDictionaryRef* dict) {
    if (dict == nullptr) {
        return paramErr;
    }
    *dict = nullptr;
    std::lock_guard<std::mutex> lock(table().mutex);
    Ticket* t = find(ticket);
    if (t == nullptr) {
        return kPMInvalidTicket;
    }
    if (t->ppdDict == nullptr) {
        t->ppdDict = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                               &kCFTypeDictionaryValueCallBacks);
        if (t->ppdDict == nullptr) {
            return memFullErr;
        }
    }
    *dict = t->ppdDict;
    return kPMNoError;
}

// Every item becomes a top-level entry; the lock flags and client identifiers are not written out.
CFDictionaryRef PCTicketCreatePropertyList(PMTicketRef ticket) {
    std::lock_guard<std::mutex> lock(table().mutex);
    Ticket* t = find(ticket);
    if (t == nullptr) {
        return nullptr;
    }
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (dict == nullptr) {
        return nullptr;
    }
    for (const Item& item : t->items) {
        CFDictionarySetValue(dict, item.key, item.value);
    }
    // An empty PPD dictionary is left out. Because it is set after the items, it replaces any item
    // stored under kPMTicketPPDDictKey.
    if (t->ppdDict != nullptr && CFDictionaryGetCount(t->ppdDict) > 0) {
        // Only property-list values can be written; a panel may have stored anything here.
        CFPropertyListRef copy =
            CFPropertyListCreateDeepCopy(nullptr, t->ppdDict, kCFPropertyListImmutable);
        // If the deep copy fails, the PPD entry is dropped and the items are still returned.
        if (copy != nullptr) {
            CFDictionarySetValue(dict, kPMTicketPPDDictKey, copy);
            CFRelease(copy);
        }
    }
    return dict;
}

// Returns NULL for an unknown ticket or when writing fails. The intermediate dictionary is
// released in both cases.
CFDataRef PCTicketCreateXMLData(PMTicketRef ticket) {
    CFDictionaryRef dict = PCTicketCreatePropertyList(ticket);
    if (dict == nullptr) {
        return nullptr;
    }
    CFDataRef data =
        CFPropertyListCreateData(nullptr, dict, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
    CFRelease(dict);
    return data;
}
