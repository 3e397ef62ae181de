// Guardpane's standard alerts: a message from the bundle's strings, with OK alone or OK and
// Cancel.
#pragma once

#include "platform/hitoolbox/Carbon.h"

// Tells the user the localised message under `key` (a note with OK alone).
void TellGuardpaneUser(CFStringRef key);
// Asks the user with the localised message under `key` (a caution with OK and Cancel): true when
// OK is chosen; an alert that cannot be shown accepts nothing.
bool AskGuardpaneUser(CFStringRef key);
