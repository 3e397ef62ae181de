// tolv10: the vendor's server interface (connection, non-blocking tickets, attributes, devices,
// features, job management, localisation), answered here by simulated servers (TolvSim.h).
//
// Conventions:
// - Every call returns a signed 16-bit status, 0 for success.
// - The last argument is a non-blocking ticket, or null for a synchronous call. A ticket is 8 bytes
//   from tolvane_malloc(8); the call that starts an operation fills it, NB_checkTicket follows it
//   and NB_destroy ends it and frees its 8 bytes. A call given a ticket returns 0 once the
//   operation has started; the operation's own status is the ticket's result.
// - Strings and lists returned through out-parameters are new; the caller frees each with one
//   tolvane_free. A list is one block: an array of `count` string pointers followed by the texts.
// - Connection handles and session blocks are pointer-sized and opaque. A handle or session that
//   was closed is refused with kTolvErrBadHandle, never dereferenced.
// - The interface is process-wide: every client in the process shares one count of open
//   connections, and tolvane_unload unloads it only when no connection is open.
// - Key and value walks (tolvvyr_color.h): 0 means a key or value is current, non-zero ends the
//   walk.
#pragma once

#include <cstddef>
#include <cstdint>

#define TOLV_EXPORT __attribute__((visibility("default")))

extern "C" {

typedef int16_t TolvStatus;
typedef void* TolvHandle;  // a connection
typedef void* TolvSession; // the session block an open call fills
typedef void* NBTicket;    // 8 bytes from tolvane_malloc(8)

constexpr TolvStatus kTolvNoErr = 0;
constexpr TolvStatus kTolvErrParam = -1; // a required argument is missing
// An unknown, closed or not yet connected handle, session or ticket.
constexpr TolvStatus kTolvErrBadHandle = -2;
constexpr TolvStatus kTolvErrNoServer = -3;    // no server answers at that address
constexpr TolvStatus kTolvErrNotFound = -5;    // no such device, attribute, key, string or profile
constexpr TolvStatus kTolvErrNoDevice = -6;    // device index outside the server's devices
constexpr TolvStatus kTolvErrNotOpen = -7;     // the session is not open
constexpr TolvStatus kTolvErrBadLocale = -12;  // the server has no strings for the session's locale
constexpr TolvStatus kTolvErrCancelled = -128; // the call or ticket was cancelled

// Value types of ATTR_getAttributeValues.
enum : int32_t { kTolvAttrText = 1 };

TOLV_EXPORT void* tolvane_malloc(size_t size);
TOLV_EXPORT void tolvane_free(void* block);
// Unloads the interface once no connection is open; a no-op while one is.
TOLV_EXPORT TolvStatus tolvane_unload(void);

// Connects to the server named by `server` (the address text as given). Synchronous (ticket null)
// or asynchronous (async 1 with a ticket; the handle is valid once the ticket completes with
// result 0). The handle is stored before the call waits, so INIT_cancel can end the wait.
TOLV_EXPORT TolvStatus INIT_connect(const char* server, void* reserved1, void* reserved2,
                                    void* reserved3, void* reserved4, const char* protocol,
                                    int32_t port, int32_t flags, int32_t retries, int32_t version,
                                    int32_t async, TolvHandle* handle, NBTicket ticket);
TOLV_EXPORT TolvStatus INIT_setTimeout(TolvHandle handle, int32_t timeout, int32_t flags);
// 0 when the handle is a live, connected handle.
TOLV_EXPORT TolvStatus INIT_handleIsValid(TolvHandle handle, int32_t flags);
TOLV_EXPORT TolvStatus INIT_disconnectFromServer(TolvHandle handle, int32_t flags);
// Ends every call waiting on the handle (its own and its sessions' and tickets') with
// kTolvErrCancelled; later waits on the handle end at once. Safe from any thread.
TOLV_EXPORT TolvStatus INIT_cancel(TolvHandle handle, int32_t flags);

// percent: 100 or more when done; result: the operation's status once done. Each call advances the
// operation by one scripted step.
TOLV_EXPORT TolvStatus NB_checkTicket(NBTicket ticket, float* percent, int32_t* info,
                                      TolvStatus* result);
// Waits until the operation completes or is cancelled; returns its result (kTolvErrCancelled when
// cancelled before completing).
TOLV_EXPORT TolvStatus NB_block(NBTicket ticket);
// Cancels the operation (it completes with kTolvErrCancelled) and wakes NB_block. Any thread.
TOLV_EXPORT TolvStatus NB_cancel(NBTicket ticket);
TOLV_EXPORT TolvStatus NB_destroy(NBTicket ticket);

TOLV_EXPORT TolvStatus ATTR_openSession(TolvHandle handle, TolvSession* session, NBTicket ticket);
TOLV_EXPORT TolvStatus ATTR_closeSession(TolvSession session, int32_t flags);
TOLV_EXPORT TolvStatus ATTR_getAttributeValues(TolvSession session, int32_t device, const char* key,
                                               char*** values, int32_t* count, int32_t** types,
                                               NBTicket ticket);
TOLV_EXPORT TolvStatus ATTR_getScopes(TolvSession session, int32_t device, char*** scopes,
                                      int32_t* count, NBTicket ticket);
TOLV_EXPORT TolvStatus ATTR_getAttributeKeys(TolvSession session, int32_t device, const char* scope,
                                             char*** keys, int32_t* count, NBTicket ticket);

TOLV_EXPORT TolvStatus DEV_getNumDevices(TolvHandle handle, int32_t* count, NBTicket ticket);
TOLV_EXPORT TolvStatus DEV_getPrettyDeviceNameList(TolvHandle handle, char*** names, int32_t* count,
                                                   NBTicket ticket);
// One media name per tray.
TOLV_EXPORT TolvStatus DEV_getTrayInfo(TolvHandle handle, int32_t device, char*** media,
                                       int32_t* count, NBTicket ticket);
// The device's two status texts; null where the server has none.
TOLV_EXPORT TolvStatus DEV_getMessages(TolvHandle handle, int32_t device, char** first,
                                       char** second, NBTicket ticket);

// Parallel lists of feature names and values, in the server's order.
TOLV_EXPORT TolvStatus FEAT_getFeatureList(TolvHandle handle, char*** names, char*** values,
                                           int32_t* count, NBTicket ticket);

TOLV_EXPORT TolvStatus JOBM_openSession(TolvHandle handle, TolvSession* session, NBTicket ticket);
TOLV_EXPORT TolvStatus JOBM_closeSession(TolvSession session, int32_t flags);
TOLV_EXPORT TolvStatus JOBM_getNumJobs(TolvSession session, int32_t* count, NBTicket ticket);

TOLV_EXPORT TolvStatus LOCL_openSession(TolvHandle handle, int32_t value, const char* locale,
                                        const char* encoding, TolvSession* session,
                                        NBTicket ticket);
TOLV_EXPORT TolvStatus LOCL_closeSession(TolvSession session, int32_t flags);
TOLV_EXPORT TolvStatus LOCL_cacheStrings(TolvSession session, NBTicket ticket);
// The text of `keyword` in `context` (null or "": no context) for the session's locale.
TOLV_EXPORT TolvStatus LOCL_getStringWithContext(TolvSession session, const char* context,
                                                 const char* keyword, char** text, NBTicket ticket);
TOLV_EXPORT TolvStatus LOCL_getDefaultLocale(TolvHandle handle, char** locale, NBTicket ticket);
TOLV_EXPORT TolvStatus LOCL_getLocales(TolvHandle handle, char*** locales, int32_t* count,
                                       NBTicket ticket);
TOLV_EXPORT TolvStatus LOCL_getDefaultEncoding(TolvHandle handle, char** encoding, NBTicket ticket);
TOLV_EXPORT TolvStatus LOCL_getEncodings(TolvHandle handle, char*** encodings, int32_t* count,
                                         NBTicket ticket);

} // extern "C"
