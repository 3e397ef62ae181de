// Where a mixed-media setup is kept outside its controller: the print settings ticket (one
// dictionary under the bundle identifier + ".MixedMediaKey"), the controller's cancel cache
// (the setup to go back to when the Mixed Media window is cancelled) and the job record.
#pragma once

#include "platform/cf/CoreFoundation.h"

class JobTicket;
class MMMainEntryController;
class VYRJobTicket;

// The key prefixes of the ticket dictionary and of the cancel cache.
inline constexpr const char* kMMPresetsPrefix = "SaveNum0";
inline constexpr const char* kMMCachePrefix = "foo";
// The injection site of the job record.
constexpr SInt32 kMMPostScriptSite = 81;

// A new key: the bundle identifier followed by ".MixedMediaKey".
CFStringRef CreateMixedMediaKey();

// Saves the setup into a new dictionary and stores it in the ticket for `client`, unlocked.
// The first failing status or 0.
OSStatus SaveMMPresets(const MMMainEntryController& controller, JobTicket& ticket,
                       CFStringRef client);
// Restores the setup from the ticket's dictionary when there is one; the ticket's status. A
// restore that cuts the setup (MMMainEntryController::RestoreWasCut) tells the user.
OSStatus RestoreMMPresets(MMMainEntryController& controller, JobTicket& ticket);

// Replaces the controller's cancel cache by its current setup.
void CacheCurrentMMSettings(MMMainEntryController& controller);
// Puts the cached setup back, telling a cut as RestoreMMPresets does: 0, or -1 (the setup
// unchanged) when nothing is cached.
OSStatus ResetMMFromCache(MMMainEntryController& controller);
void EraseCachedMMSettings(MMMainEntryController& controller);

// Adds the controller's complete output as one record at site 81: 0; -50 for an invalid job
// ticket; -108 when the record cannot be added.
OSStatus OutMMPostscriptData(const MMMainEntryController& controller, VYRJobTicket& jobTicket);
