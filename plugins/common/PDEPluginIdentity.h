// What a plug-in built on the shared entry tells about itself. Each such plug-in defines
// gPDEPluginIdentity and CreatePDEPanel; the identity functions of pdeutils/PDEIdentity.h, the
// factory and the ten PDE operations are built from them (PDEIdentity.cpp, PDEInterface.cpp).
#pragma once

#include "platform/cf/CoreFoundation.h"

class PDEPanel;

struct PDEPluginIdentity {
    OSType creator;       // GetCreatorID
    const char* bundleID; // the bundle identifier, e.g. "com.vanta.print.pde.Shiftpane"
    const char* nibName;  // the interface-builder file (CreateNIBFileName)
    UInt32 paneWidth;     // maximum pane size reported by Prologue
    UInt32 paneHeight;
    bool movesDialogWindow; // Open moves a free dialog window up before showing the pane
    // The panel opens the bundle's resource map (a bundle without one gets no panel) and makes it
    // current during Initialize and GetSummaryText.
    bool opensResourceMap;
    // A reinitialising Sync puts the user pane's bounds recorded at Initialize back before the
    // pane is rebuilt, so that a pane that sizes its container does not grow it each time.
    bool reappliesPaneBounds;
};

extern const PDEPluginIdentity gPDEPluginIdentity;

// A new panel object of the plug-in (valid or not); null when it cannot be allocated.
PDEPanel* CreatePDEPanel();

// The vendor's reverse-domain prefix of bundle identifiers and ticket keys.
#define kVYRVendorPrefix "com.vanta"
