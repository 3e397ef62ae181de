// The plug-in's supported-printer list: Contents/PrinterList.plist of its bundle, a dictionary
// whose "PCFILENAME" entry lists the *PCFileName values of the PPDs the plug-in serves.
#pragma once

#include "pdeutils/PropertyListFile.h"

class PrinterListFile : public PropertyListFile {
public:
    PrinterListFile(CFURLRef contentsURL, CFOptionFlags mutability);

    // Valid only when the file was read and its dictionary holds an array under "PCFILENAME".
    bool Valid() const { return mNames != nullptr; }
    // That array (borrowed).
    CFArrayRef Get() const { return mNames; }

private:
    CFArrayRef mNames = nullptr;
};
