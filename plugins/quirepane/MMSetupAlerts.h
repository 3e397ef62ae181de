// What the user is told when a mixed-media setup meets what a setup keeps (kMMMostEntries
// entries, kMMMostSetupPages pages and ranges in all): a caution alert whose texts come from the
// bundle's "MMLocalizable" table, through the controller.
#pragma once

class MMMainEntryController;

// After a restore that left saved entries out (RestoreWasCut): how many entries it kept.
void MMTellRestoreCut(const MMMainEntryController& controller);
// A sheet's Save or Modify refused because the setup is full: a beep, as for every refused
// Save, and the alert that says why.
void MMTellSetupFull(const MMMainEntryController& controller);
