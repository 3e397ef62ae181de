// The PostScript of a panel's feature items (Tintpane's colour items, Quirepane's media items).
// Items answer with a signed length: the number of bytes written when the caller's buffer held
// the whole block, else minus the block's length (nothing written), and 0 when there is no
// block. The PPD library's controls answer by their own contract instead (the size for a null
// buffer, kPPDXBufferTooSmall for a short one); these functions turn the one into the other.
#pragma once

#include "platform/cf/MacTypes.h"

#include <cstddef>
#include <functional>

class PPDXControl;

// A block under the library's contract: (null, 0) gives its size; a buffer at least that large
// receives it.
using LibraryPostScript = std::function<SInt32(unsigned char* buffer, SInt32 capacity)>;

// The block under the items' convention.
SInt32 ItemPostScript(const LibraryPostScript& block, unsigned char* buffer, SInt32 size);

// The control's current feature block under the items' convention; 0 for a null control.
SInt32 ItemPostScript(PPDXControl* control, unsigned char* buffer, SInt32 size);
// `length` bytes of `text` under the items' convention.
SInt32 ItemPostScript(const char* text, size_t length, unsigned char* buffer, SInt32 size);
