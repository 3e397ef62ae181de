// The per-user printer address list, $HOME/Library/Preferences/VYR.TolvanePrinter.plist: one
// flat array in which each printer takes three entries, its queue name (compared without regard
// to case), the server address the user entered, and whether live server communication is on.
// Tintpane, Gaugepane and Guardpane read it and rewrite it whole.
//
// A damaged list is read without harm: a trailing incomplete triple is dropped, and an entry of
// the wrong type reads as not listed (name), no address, or off.
//
// Several dialogs (in one or more processes) may change the list at once. Save holds an
// advisory lock on the lock file beside the list ("VYR.TolvanePrinter.plist.lock") for its whole
// read-modify-write: it reads the file again, applies this object's changes (Add, setIPEnabled)
// to what it finds, in order, and writes the result, so a printer another dialog saved meanwhile
// is kept.
#pragma once

#include "pdeutils/PropertyListFile.h"

#include <vector>

constexpr const char* kTolvanePrinterListPath = "/Library/Preferences/VYR.TolvanePrinter.plist";

class VYRTolvanePrinterPList : public PropertyListFile {
public:
    VYRTolvanePrinterPList();
    ~VYRTolvanePrinterPList() override;

    bool Valid() const { return mWorking != nullptr; }
    // Sets `found` and returns the index of the printer's name entry (0, 3, 6, ...).
    CFIndex Exists(CFStringRef name, bool& found) const;
    // The printer's address (borrowed), or null.
    CFStringRef Find(CFStringRef name) const;
    // Replaces a listed printer's address and flag in place (its stored name kept), or appends a
    // new triple. False when a copy cannot be made or an argument is null.
    bool Add(CFStringRef name, CFStringRef address, bool enabled);
    // False when the printer is not listed.
    bool setIPEnabled(CFStringRef name, bool enabled);
    // False when the printer is not listed or its flag is not a boolean.
    bool getIPEnabled(CFStringRef name) const;
    // Under the lock: reads the file again, applies this object's changes and writes the result,
    // changed or not.
    bool Save();

    bool Changed() const { return mChanged; }
    CFArrayRef Working() const { return mWorking; }

private:
    // One change to replay on the list as saved by others: an Add, or a setIPEnabled (no
    // address).
    struct Change {
        CFStringRef name;    // owned
        CFStringRef address; // owned; null for setIPEnabled
        bool enabled;
    };
    // The file's complete triples as a new mutable array (empty when unreadable).
    CFMutableArrayRef CopyStored() const;
    bool Apply(CFMutableArrayRef list, const Change& change) const;
    void ClearChanges();

    std::vector<Change> mChanges;
    CFMutableArrayRef mWorking = nullptr;
    bool mChanged = false;
};
