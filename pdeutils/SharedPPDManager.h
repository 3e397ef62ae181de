// A process-wide list of shared parsed PPDs, one per manager version, registered with Gestalt
// under 'KWPd' (the registration holds the list's address) so that every plug-in of the process
// finds it. Main thread only.
#pragma once

#include "platform/hitoolbox/Carbon.h"

class VYRPPD;

constexpr OSType kSharedPPDSelector = 0x4B575064; // 'KWPd'

// Adds `ppd` as the entry of the current manager version and retains it once. False, adding
// nothing, for a null PPD or when an entry of that version is registered already.
bool InstallSharedPPDManager(VYRPPD* ppd);
// The entry of the current manager version, retained for the caller (who releases it); null
// when there is none.
VYRPPD* GetSharedPPDManager();
// Releases the entry of the current manager version; an entry that this frees leaves the list,
// and an emptied list is unregistered and freed.
void ReleasePPDManager();
