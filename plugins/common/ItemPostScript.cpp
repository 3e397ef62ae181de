/*
 * Turns PostScript blocks into the items' signed-length answer. A library-style block is sized
 * with a (null, 0) call and filled only into a buffer at least that long. The control overload
 * wraps its control in such a block, and the text overload copies directly.
 */
#include "plugins/common/ItemPostScript.h"

#include "ppd/PPDXControl.h"

#include <climits>
#include <cstring>

SInt32 ItemPostScript(const LibraryPostScript& block, unsigned char* buffer, SInt32 size) {
    const SInt32 length = block(nullptr, 0);
    if (length <= 0)
        return 0;
    if (buffer == nullptr || size < length)
        return -length;
    // A fill that writes any length other than the sized one counts as failure. For example, sized
    // at 100 with 80 written gives -100.
    return block(buffer, size) == length ? length : -length;
}

SInt32 ItemPostScript(PPDXControl* control, unsigned char* buffer, SInt32 size) {
    if (control == nullptr)
        return 0;
    return ItemPostScript([control](unsigned char* out,
                                    SInt32 capacity) { return control->PostScript(out, capacity); },
                          buffer, size);
}

SInt32 ItemPostScript(const char* text, size_t length, unsigned char* buffer, SInt32 size) {
    if (text == nullptr || length == 0 || length > size_t(INT32_MAX))
        return 0;
    const SInt32 signedLength = SInt32(length);
    if (buffer == nullptr || size < signedLength)
        return -signedLength;
    std::memcpy(buffer, text, length);
    return signedLength;
}
