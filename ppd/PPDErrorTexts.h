// Description texts of the parse errors, by error number.
#pragma once

#include <cstdint>

// The English description of an error number, or null for a number without text.
const char* PPDErrorDescription(int16_t code);
