// Tickets: typed items under string keys, each carrying the client identifier that set it and a
// locked flag, plus a PPD dictionary. A locked item can be neither replaced nor removed.
//
// Getters clear their output first and hand back the stored object without retaining it: it
// stays valid until the item is replaced or removed or the ticket dies. Setters store a copy of
// strings and data and retain other values; a value must be a property-list object so that the
// ticket can always be written out as a property list. Every call is thread safe.
#pragma once

#include "platform/printcore/PMDefinitions.h"

PM_EXTERN_C_BEGIN

// A new ticket of the given type with a count of 1 (kPMInvalidKey for a null type).
PM_EXPORT OSStatus PMTicketCreate(CFAllocatorRef allocator, CFStringRef ticketType,
                                  PMTicketRef* newTicket);
PM_EXPORT OSStatus PMTicketRetain(PMTicketRef ticket);
// The last release frees the ticket; its handle is never handed out again.
PM_EXPORT OSStatus PMTicketRelease(PMTicketRef ticket);
PM_EXPORT OSStatus PMTicketGetType(PMTicketRef ticket, CFStringRef* ticketType);
// True when the handle names a live ticket.
PM_EXPORT Boolean PMTicketIsValid(PMTicketRef ticket);

// Any property-list value.
PM_EXPORT OSStatus PMTicketSetItem(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                                   CFTypeRef item, Boolean locked);
PM_EXPORT OSStatus PMTicketGetItem(PMTicketRef ticket, CFStringRef key, CFTypeRef* item);
// Who set the item and whether it is locked (either output may be NULL; clientID borrowed).
PM_EXPORT OSStatus PMTicketGetItemInfo(PMTicketRef ticket, CFStringRef key, CFStringRef* clientID,
                                       Boolean* locked);
// Removes the item: kPMNoSuchEntry when absent, kPMItemIsLocked when locked.
PM_EXPORT OSStatus PMTicketReleaseItem(PMTicketRef ticket, CFStringRef key);
// The keys in the order the items were first set (a new array; the caller releases it).
PM_EXPORT OSStatus PMTicketCopyKeys(PMTicketRef ticket, CFArrayRef* keys);

// Typed items. The getters give kPMNoSuchEntry for a missing item and kPMItemWrongType for an
// item of another type.
PM_EXPORT OSStatus PMTicketSetCFString(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                                       CFStringRef value, Boolean locked);
PM_EXPORT OSStatus PMTicketGetCFString(PMTicketRef ticket, CFStringRef key, CFStringRef* value);
PM_EXPORT OSStatus PMTicketSetCFData(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                                     CFDataRef value, Boolean locked);
PM_EXPORT OSStatus PMTicketGetCFData(PMTicketRef ticket, CFStringRef key, CFDataRef* value);
PM_EXPORT OSStatus PMTicketSetCFArray(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                                      CFArrayRef value, Boolean locked);
PM_EXPORT OSStatus PMTicketGetCFArray(PMTicketRef ticket, CFStringRef key, CFArrayRef* value);
PM_EXPORT OSStatus PMTicketSetCFDictionary(PMTicketRef ticket, CFStringRef clientID,
                                           CFStringRef key, CFDictionaryRef value, Boolean locked);
PM_EXPORT OSStatus PMTicketGetCFDictionary(PMTicketRef ticket, CFStringRef key,
                                           CFDictionaryRef* value);
// A number of 32-bit integer type. The getter accepts any number whose value is a whole number
// in the SInt32 range (kPMItemWrongType otherwise).
PM_EXPORT OSStatus PMTicketSetSInt32(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                                     SInt32 value, Boolean locked);
PM_EXPORT OSStatus PMTicketGetSInt32(PMTicketRef ticket, CFStringRef key, SInt32* value);
PM_EXPORT OSStatus PMTicketSetCFNumber(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                                       CFNumberRef value, Boolean locked);
PM_EXPORT OSStatus PMTicketGetCFNumber(PMTicketRef ticket, CFStringRef key, CFNumberRef* value);
PM_EXPORT OSStatus PMTicketSetBoolean(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                                      Boolean value, Boolean locked);
PM_EXPORT OSStatus PMTicketGetBoolean(PMTicketRef ticket, CFStringRef key, Boolean* value);

// The ticket's PPD dictionary (the main keyword to choice entries a panel sets for the PPD's
// options): mutable, borrowed, made empty on first request.
PM_EXPORT OSStatus PMTicketGetPPDDict(PMTicketRef ticket, CFMutableDictionaryRef* dict);

// The ticket as a property list: a new dictionary of every item's key and value, and, when the
// PPD dictionary is not empty, a copy of it under kPMTicketPPDDictKey.
PM_EXPORT CFDictionaryRef PCTicketCreatePropertyList(PMTicketRef ticket);
// The same as XML property-list data (a new object; NULL for an unknown ticket).
PM_EXPORT CFDataRef PCTicketCreateXMLData(PMTicketRef ticket);

PM_EXTERN_C_END
