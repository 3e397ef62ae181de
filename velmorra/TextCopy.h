// Bounded copies of server text into fixed buffers.
#pragma once

#include <cstddef>

// Copies `text` (null: "") into `buffer` of `size` bytes, terminator included, cut at a whole
// UTF-8 character when it does not fit. Returns false when it was cut or size is 0.
bool CopyText(char* buffer, size_t size, const char* text);
