// The per-user printer address list, $HOME/Library/Preferences/VYR.TolvanePrinter.plist: one
// flat array in which each printer takes three entries, its queue name (compared without regard
// to case), the server address the user entered, and whether live server communication is on.
// Tintpane, Gaugepane and Guardpane read it and rewrite it whole.
//
// Reader and writer agree on what the list holds: a triple with a value the XML writer cannot
// take (a string with a control character) is not read, and Add refuses such a name or address.
// A list that is not read whole (it does not parse, its root is not an array, it ends in an
// incomplete triple or holds such a value) is never overwritten: Save first renames it to a free
// name beside it ("VYR.TolvanePrinter.plist.unreadable", "...unreadable-2", ...), writes the
// printers it could read and this object's changes as the new list, and tells the user in an
// alert where the old list was kept. An entry of the wrong type reads as not listed (name), no
// address, or off. A save that fails (no free name to keep an unreadable list under, a full
// disk, ...) changes no file and tells the user why in an alert; the changes stay for the next
// save.
//
// Several dialogs (in one or more processes) may change the list at once. Save holds an
// advisory lock on the lock file beside the list ("VYR.TolvanePrinter.plist.lock") for its whole
// read-modify-write: it reads the file again, applies this object's changes (Add, setIPEnabled)
// to what it finds, in order, and writes the result, so a printer another dialog saved meanwhile
// is kept.
#pragma once

#include "pdeutils/PropertyListFile.h"

#include <string>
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
    // Add, then Save; an address Add refuses is told to the user like a failed save.
    bool Store(CFStringRef name, CFStringRef address, bool enabled);
    // Under the lock: reads the file again, applies this object's changes and writes the result,
    // changed or not; a list not read whole is first kept under another name (KeptAs). False,
    // after telling the user why, when the list could not be written.
    bool Save();

    bool Changed() const { return mChanged; }
    // Where the last Save kept a list it could not read whole; empty when it kept none.
    const std::string& KeptAs() const { return mKeptAs; }
    CFArrayRef Working() const { return mWorking; }

private:
    // One change to replay on the list as saved by others: an Add, or a setIPEnabled (no
    // address).
    struct Change {
        CFStringRef name;    // owned
        CFStringRef address; // owned; null for setIPEnabled
        bool enabled;
    };
    // The file's complete triples that can be written back, as a new mutable array (empty when
    // unreadable).
    CFMutableArrayRef CopyStored() const;
    // The file is missing, or CopyStored holds all of it.
    bool StoredWhole() const;
    bool Apply(CFMutableArrayRef list, const Change& change) const;
    // Save without the alert; false with the reason in `why`.
    bool SaveUnderLock(std::string& why);
    void ClearChanges();

    std::vector<Change> mChanges;
    CFMutableArrayRef mWorking = nullptr;
    std::string mKeptAs;
    bool mChanged = false;
};
