// The queue's PPD as libcups parsed it: options and groups by name, popup controls and menus
// filled with an option's choices, marking, and a 1-based menu index turned back into a choice
// keyword for the PPD dictionary. Names are compared whole.
//
// libcups converts every PPD to UTF-8 when it reads it and then reports "UTF-8" as the language
// encoding whatever the file declares, so the encoding table below is reached with "UTF-8" for
// every file that declares an encoding; a file without one is read as UTF-8 as well.
#pragma once

#include <cups/ppd.h>

#include "platform/cf/CoreFoundation.h"
#include "platform/hitoolbox/Controls.h"
#include "platform/hitoolbox/Menus.h"

class CUPSHelper {
public:
    // Borrows `ppd` (null is allowed: every lookup then finds nothing).
    explicit CUPSHelper(ppd_file_t* ppd);
    virtual ~CUPSHelper();

    // The text encoding of a PPD language encoding name: "ISOLatin1" Latin 1, "UTF-8" or "UTF8"
    // UTF-8, anything else Mac Roman (compared exactly); a missing name gives UTF-8.
    static CFStringEncoding EncodingForLanguage(const char* languageEncoding);
    CFStringEncoding FileStringEncoding() const { return mFileStringEncoding; }

    ppd_option_t* FindNamedOption(CFStringRef keyword) const;
    ppd_option_t* FindNamedOption(const char* keyword) const;
    // A new string (the caller releases it) with the keyword of choice number `index` (1-based)
    // of the option; null when the option does not exist or has no such choice.
    CFStringRef NamedOptionAndIndexToPPDKey(CFStringRef keyword, SInt16 index) const;
    // Titles the popup "<option text>:", replaces its items by the choices' texts, sets its
    // maximum to their number and its value to the marked choice (the last marked; 1 when none).
    // An absent option leaves the control alone.
    void NamedOptionToPopupControl(const char* keyword, ControlRef popup) const;
    void NamedOptionToPopupControl(CFStringRef keyword, ControlRef popup) const;
    // Replaces the menu's items by the choices' texts; the number appended (0 when absent).
    UInt16 NamedOptionToMenu(const char* keyword, MenuRef menu) const;
    UInt16 NamedOptionToMenu(CFStringRef keyword, MenuRef menu) const;
    // The first group whose name (or, for a group without name, whose text) is `name`.
    ppd_group_t* FindOptionGroup(const char* name, bool unused = false) const;
    // The option `keyword` within that group.
    ppd_option_t* FindOptionGroupAndOption(const char* group, const char* keyword,
                                           bool unused = false) const;
    // ppdMarkOption's result: the number of conflicts after marking.
    int MarkOption(const char* keyword, const char* choice);

private:
    CFStringRef CreateText(const char* text) const;

    ppd_file_t* mBaseFile;
    CFStringEncoding mFileStringEncoding;
};
