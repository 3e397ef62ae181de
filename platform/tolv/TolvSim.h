// Control of the simulated servers behind tolv10 and tolvvyr_color, for tests and hosts.
//
// Servers are XML property lists (*.plist) in a folder: VYR_TOLV_SERVERS names it, else
// SetServerFolder, else the source tree's testdata/servers. INIT_connect picks the server whose
// "Addresses" array holds the address text given (dotted addresses and name aliases, compared
// ignoring case). Keys of a server file (all optional except Addresses):
//   ConnectStatus   integer: status of every connect (0)
//   TicketSteps     integer: NB_checkTicket calls until a ticket completes (2)
//   Features        array of [name, value] arrays, in server order
//   Devices         array of dictionaries: PrettyName (string), Messages ([first, second]),
//                   TrayMedia (array of strings), Scopes (dictionary scope -> dictionary
//                   key -> string or array of strings; looked up in scope order)
//   Jobs            integer
//   Locales, Encodings   dictionaries: Default (string), List (array of strings)
//   Strings         dictionary locale -> context ("" for none) -> keyword -> text
//   ColorSettings   dictionary set name -> array of {Key, Default, Values (array)}, server order
//   Profiles        dictionary description -> profile identifier
//   DeviceLinks     array of {Source, Destination, Name}
//
// Everything here is process-wide and thread-safe.
#pragma once

#include "platform/tolv/tolv10.h"

#include <string>
#include <vector>

namespace tolvsim {

// A fault for the calls named `call` ("INIT_connect", "NB_checkTicket", ...). It applies to the
// nth call from now (counting from 1), or to every call when nth is 0. A synchronous call first
// waits delayMs, or with hang until its handle is cancelled (then it returns kTolvErrCancelled),
// and then returns `status` when that is non-zero. Given a ticket, the call returns 0 and the
// status becomes the ticket's result; with hang the ticket stays at 0 percent and NB_block waits
// until the ticket or its handle is cancelled; with a delay the ticket completes no earlier
// than that long after its start, whether it is polled (NB_checkTicket) or waited for
// (NB_block). With early, NB_block returns 0 at once and leaves its ticket incomplete, as a wait
// that ends before its operation does. A held synchronous call waits until ReleaseHeld (or its
// handle is cancelled), then goes on as the fault says: a test decides when it ends. Where several
// faults apply to one call, each counts the
// call and the first injected of those that fire is taken.
struct Fault {
    std::string call;
    TolvStatus status = 0;
    int nth = 0;
    int delayMs = 0;
    bool hang = false;
    bool early = false;
    bool held = false;
};

TOLV_EXPORT void SetServerFolder(const std::string& folder); // "" goes back to the default
TOLV_EXPORT std::string ServerFolder();

TOLV_EXPORT void InjectFault(const Fault& fault);
TOLV_EXPORT void ClearFaults(); // also holds held calls again
// Held calls, those waiting and those to come, go on.
TOLV_EXPORT void ReleaseHeld();

// One line per call: the name and its arguments, handles shown as "h", sessions "s", tickets
// "t", null pointers "0", for example "INIT_setTimeout(h,30,0)".
TOLV_EXPORT std::vector<std::string> CallLog();
TOLV_EXPORT void ClearCallLog();
// The log's entries whose name is `call`, in order.
TOLV_EXPORT std::vector<std::string> CallsNamed(const std::string& call);

TOLV_EXPORT int OpenConnections();
TOLV_EXPORT bool IsLoaded();
TOLV_EXPORT int UnloadCount(); // unloads that took effect
// Blocks from tolvane_malloc not yet freed, and frees of blocks that were not outstanding.
TOLV_EXPORT long OutstandingAllocations();
TOLV_EXPORT long BadFrees();

// Clears faults, the log, the unload and bad-free counts; keeps connections and allocations.
TOLV_EXPORT void Reset();

} // namespace tolvsim
