// CFNetServices: DNS-SD service browsing and resolution, the part discovery calls.
//
// A browser is scheduled on a run loop and searches one domain ("" for the default ones) for a
// service type. Found and removed services are reported through the browser's callback on that
// loop's thread, one CFNetService per notice (flag kCFNetServiceFlagRemove for a removal); a
// service announced on several interfaces is reported once. Resolving fills the service's
// addressing: one CFData per address, in the BSD socket-address layout (a length byte, then the
// family byte): `NetServiceSocketAddress4` (16 bytes) or `NetServiceSocketAddress6` (28 bytes).
//
// Browsing runs on a thread of its own over the Avahi daemon (libavahi-client); it never blocks
// the caller. Where no daemon can be reached, a search finds nothing and one line on the standard
// error stream says so, once per process.
#pragma once

#include "platform/cf/CFArray.h"
#include "platform/cf/CFBase.h"
#include "platform/cf/CFRunLoop.h"
#include "platform/cf/CFString.h"

CF_EXTERN_C_BEGIN

typedef struct __CFNetService* CFNetServiceRef;

// The socket addresses of a resolved service. Port and address in network byte order; family
// AF_INET or AF_INET6 of this system.
typedef struct {
    UInt8 length; // 16
    UInt8 family;
    UInt16 port;
    UInt8 addr[4];
    UInt8 zero[8];
} NetServiceSocketAddress4;
typedef struct {
    UInt8 length; // 28
    UInt8 family;
    UInt16 port;
    UInt32 flowInfo;
    UInt8 addr[16];
    UInt32 scopeID;
} NetServiceSocketAddress6;
typedef struct __CFNetServiceBrowser* CFNetServiceBrowserRef;

typedef struct {
    CFIndex domain; // kCFStreamErrorDomainNetServices for the errors below
    SInt32 error;
} CFStreamError;

enum : CFIndex { kCFStreamErrorDomainNetServices = 10 };
enum : SInt32 {
    kCFNetServicesErrorUnknown = -72000,
    kCFNetServicesErrorInProgress = -72003,
    kCFNetServicesErrorBadArgument = -72004,
    kCFNetServicesErrorInvalid = -72006,
    kCFNetServicesErrorTimeout = -72007,
};

enum : CFOptionFlags {
    kCFNetServiceFlagMoreComing = 1,
    kCFNetServiceFlagIsDomain = 2,
    kCFNetServiceFlagIsDefault = 4,
    kCFNetServiceFlagRemove = 8,
};

// `domainOrService` is a CFNetService, valid during the call (retain it to keep it).
typedef void (*CFNetServiceBrowserClientCallBack)(CFNetServiceBrowserRef browser,
                                                  CFOptionFlags flags, CFTypeRef domainOrService,
                                                  CFStreamError* error, void* info);

typedef struct {
    CFIndex version; // 0
    void* info;
    const void* (*retain)(const void* info);
    void (*release)(const void* info);
    CFStringRef (*copyDescription)(const void* info);
} CFNetServiceClientContext;

CF_EXPORT CFTypeID CFNetServiceBrowserGetTypeID(void);
CF_EXPORT CFTypeID CFNetServiceGetTypeID(void);

// A new browser (the caller releases it); NULL without a callback.
CF_EXPORT CFNetServiceBrowserRef
CFNetServiceBrowserCreate(CFAllocatorRef allocator, CFNetServiceBrowserClientCallBack clientCB,
                          CFNetServiceClientContext* clientContext);
// Notices are delivered on `runLoop` (one loop per browser; scheduling again moves them).
CF_EXPORT void CFNetServiceBrowserScheduleWithRunLoop(CFNetServiceBrowserRef browser,
                                                      CFRunLoopRef runLoop,
                                                      CFStringRef runLoopMode);
CF_EXPORT void CFNetServiceBrowserUnscheduleFromRunLoop(CFNetServiceBrowserRef browser,
                                                        CFRunLoopRef runLoop,
                                                        CFStringRef runLoopMode);
// Starts the search; false (with the error) while one runs or for an empty type. A search that
// finds no daemon still returns true: it finds nothing.
CF_EXPORT Boolean CFNetServiceBrowserSearchForServices(CFNetServiceBrowserRef browser,
                                                       CFStringRef domain, CFStringRef serviceType,
                                                       CFStreamError* error);
CF_EXPORT void CFNetServiceBrowserStopSearch(CFNetServiceBrowserRef browser, CFStreamError* error);
// Stops the search and drops the callback: nothing is delivered afterwards.
CF_EXPORT void CFNetServiceBrowserInvalidate(CFNetServiceBrowserRef browser);

CF_EXPORT CFStringRef CFNetServiceGetDomain(CFNetServiceRef service);
CF_EXPORT CFStringRef CFNetServiceGetType(CFNetServiceRef service);
CF_EXPORT CFStringRef CFNetServiceGetName(CFNetServiceRef service);
// Resolves the service's addresses, waiting at most `timeout` seconds (kCFNetServicesErrorTimeout
// when none came). CFNetServiceResolve waits at most 5 seconds.
CF_EXPORT Boolean CFNetServiceResolveWithTimeout(CFNetServiceRef service, CFTimeInterval timeout,
                                                 CFStreamError* error);
CF_EXPORT Boolean CFNetServiceResolve(CFNetServiceRef service, CFStreamError* error);
// The addresses of the last resolve (CFData of socket addresses); NULL before one succeeded.
CF_EXPORT CFArrayRef CFNetServiceGetAddressing(CFNetServiceRef service);

CF_EXTERN_C_END

#ifdef __cplusplus
static_assert(sizeof(NetServiceSocketAddress4) == 16, "the IPv4 socket address is 16 bytes");
static_assert(sizeof(NetServiceSocketAddress6) == 28, "the IPv6 socket address is 28 bytes");
#endif
