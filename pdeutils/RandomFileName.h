// Random file names: the prefix followed by a number from 0 to 4294967295 in decimal.
#pragma once

#include <cstddef>

#include "platform/cf/CoreFoundation.h"

// Draws a number from the kernel's random source (32 bits), formats "<prefix><number>" ("<number>"
// without a prefix), copies the text into buffer (size bytes) when a buffer is given, and returns
// it as a new string (the caller releases it). Null when the text does not fit the buffer or the
// string cannot be made. The name is not checked against existing files.
CFStringRef CreateRandomFileName(const char* prefix, char* buffer, size_t size);

// Where the numbers come from. Tests set a source of their own to choose the names; null puts
// the process's random source back.
typedef UInt32 (*RandomFileNumberSource)();
void SetRandomFileNumberSource(RandomFileNumberSource source);
