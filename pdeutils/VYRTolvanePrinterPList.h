// The per-user printer address list, $HOME/Library/Preferences/VYR.TolvanePrinter.plist: one
// flat array in which each printer takes three entries, its queue name (compared without regard
// to case), the server address the user entered, and whether live server communication is on.
// Tintpane, Gaugepane and Guardpane read it and rewrite it whole.
//
// A damaged list is read without harm: a trailing incomplete triple is dropped, and an entry of
// the wrong type reads as not listed (name), no address, or off.
#pragma once

#include "pdeutils/PropertyListFile.h"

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
    // Writes the working array over the file, changed or not.
    bool Save();

    bool Changed() const { return mChanged; }
    CFArrayRef Working() const { return mWorking; }

private:
    CFMutableArrayRef mWorking = nullptr;
    bool mChanged = false;
};
