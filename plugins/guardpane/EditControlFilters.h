// Limits on what goes into Guardpane's text fields. The key filters run for every key typed into
// a field: keys that would make the text longer than the control's maximum are refused with a
// beep, and the alphanumeric filter refuses anything but letters and digits. The validation
// procedure runs after pastes and other changes: it takes control characters out (TAB and CR
// would break the fields' framing on the way to the server) and cuts the text to the maximum.
// A maximum below 1 sets no limit.
#pragma once

#include "platform/hitoolbox/Controls.h"

ControlKeyFilterResult EditControlMaxLengthKeyFilter(ControlRef control, SInt16* keyCode,
                                                     SInt16* charCode, UInt16* modifiers);
ControlKeyFilterResult EditControlAlphaNumericMaxLengthKeyFilter(ControlRef control,
                                                                 SInt16* keyCode, SInt16* charCode,
                                                                 UInt16* modifiers);
void EditControlMaxLengthValidationProc(ControlRef control);

// Installs the key filter and the validation procedure on an edit text and sets its maximum.
OSStatus InstallEditControlLimits(ControlRef control, SInt32 maximum,
                                  ControlKeyFilterUPP keyFilter);
