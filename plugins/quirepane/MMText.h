// Text helpers of the mixed-media models: UTF-8 to CFString, cutting at a character boundary,
// strict decimal numbers and the filter for texts that travel with the job.
#pragma once

#include "platform/cf/CFRef.h"
#include "platform/cf/CoreFoundation.h"

#include <cstdint>
#include <optional>
#include <string>

// A new CFString of UTF-8 text.
CFRef<CFStringRef> MMCFString(const std::string& text);
// At most `maxBytes` bytes of the text, never cutting a UTF-8 character.
std::string MMCutUTF8(const std::string& text, size_t maxBytes);
// The decimal number the text holds: blanks around it, an optional "-", digits within the
// 32-bit range. None for anything else (empty text, other characters, overflow).
std::optional<int32_t> MMParseInt(const std::string& text);
// The plain decimal ("7") of a page number of 1 or more the text holds (" 7", "007"); none for
// any other text.
std::optional<std::string> MMPageNumberText(const std::string& text);
// The text with every character other than a digit, ",", " " or "-" replaced by a blank, so
// that user text reaching the job can neither end its line nor carry anything but page numbers.
std::string MMJobSafeText(const std::string& text);
