// PPDFile: the file object of a printer description. It never reports valid(): whether a PPD
// is usable is decided by opening and reading it.
#pragma once

#include "platform/cf/CoreFoundation.h"
#include "ppd/FileMac.h"

class PPDFile : public FileMac {
public:
    PPDFile(int16_t vRefNum, int32_t dirID, const char* name);
    // An empty location.
    explicit PPDFile(bool);
    explicit PPDFile(const FSSpec& spec);
    // The file a file URL names; an empty location (volume 0, directory 0, no name) when the
    // URL names no existing file.
    explicit PPDFile(CFURLRef url);
};
