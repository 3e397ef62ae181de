// Limits on what goes into Guardpane's text fields. A field's maximum counts the bytes its record
// holds (UTF-8), not characters: what the field shows is what the job and the preferences get.
// The key filters run for every key typed into a field: keys that would make the text longer
// than the control's maximum are refused with a beep, and the alphanumeric filter refuses
// anything but letters and digits. The validation procedure runs after other changes: it takes
// control characters out (TAB and CR would break the fields' framing on the way to the server)
// and cuts the text to the maximum, at a character's end, with a beep. A maximum below 1 sets no
// limit. Every field refuses characters the preferences cannot store. Pastes go through the same
// rules as typing: a visible field keeps what fits of a paste, cut at a character's end, with a
// beep; a password field refuses a paste that does not fit whole.
#pragma once

#include "platform/hitoolbox/Carbon.h"

ControlKeyFilterResult EditControlMaxLengthKeyFilter(ControlRef control, SInt16* keyCode,
                                                     SInt16* charCode, UInt16* modifiers);
ControlKeyFilterResult EditControlAlphaNumericMaxLengthKeyFilter(ControlRef control,
                                                                 SInt16* keyCode, SInt16* charCode,
                                                                 UInt16* modifiers);
void EditControlMaxLengthValidationProc(ControlRef control);

// Installs the key filter and the validation procedure on an edit text and sets its maximum.
OSStatus InstallEditControlLimits(ControlRef control, SInt32 maximum,
                                  ControlKeyFilterUPP keyFilter);

// The UTF-8 bytes of the field's text (its password text in a password field): what its record
// would hold. 0 when it has none.
CFIndex FieldTextBytes(ControlRef control);

// True when the preferences can store every character and the text stays one line: no control
// characters, no U+FFFE or U+FFFF.
bool IsStorableText(CFStringRef text);
// True when the text holds ASCII letters and digits only (what the password scrambler carries).
bool IsLettersAndDigits(CFStringRef text);

// The command handlers' answer to a paste (kHICommandPaste) in `window`: the scrap's text goes
// into the focused field when its key filter would have let every character in; otherwise
// nothing changes and the user is told why, with a beep. What the field's maximum has no room for
// is left out with a beep (whole characters from the end of the paste); a password field instead
// takes nothing, and the user is told. eventNotHandledErr when no field with these filters has
// the focus.
OSStatus HandleFieldPaste(WindowRef window);
