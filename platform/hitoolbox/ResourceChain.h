// What the Resource Manager and the bundles' resource maps share. Not for use outside
// platform/hitoolbox.
#pragma once

#include "platform/hitoolbox/CarbonBase.h"

// Whether refNum is a bundle resource map that is open now.
bool _ResourceMapIsOpen(SInt16 refNum);
// A map was closed: when it was the current file, the application's file becomes current.
void _ResourceMapClosed(SInt16 refNum);
