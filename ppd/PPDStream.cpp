#include "ppd/PPDStream.h"

#include <cstring>

bool PPDStream::AtEnd() {
    if (mCurrent < mEnd)
        return false;
    if (Refill() && mCurrent < mEnd)
        return false;
    if (mStatus != kBad)
        mStatus = kEndOfData;
    return true;
}

bool PPDStream::GetLine(char* buffer, size_t size, size_t* length) {
    mLineCut = false;
    if (length != nullptr)
        *length = 0;
    if (buffer == nullptr || size == 0)
        return false;
    if (size == 1) {
        // Room for the terminator only: no byte could be delivered, so none is taken.
        buffer[0] = '\0';
        return false;
    }
    const size_t limit = size - 1 < kMaxLine ? size - 1 : kMaxLine;
    size_t stored = 0;
    bool ended = false;
    for (;;) {
        if (mCurrent >= mEnd && AtEnd())
            break;
        // Copy up to the line end, the length limit or the end of the block, whichever is
        // first; a block border inside a line goes round again.
        const size_t room = limit - stored;
        const size_t avail = static_cast<size_t>(mEnd - mCurrent);
        const size_t span = avail < room + 1 ? avail : room + 1;
        const char* stop = mCurrent + span;
        const char* p = static_cast<const char*>(std::memchr(mCurrent, '\n', span));
        if (p == nullptr)
            p = stop;
        if (const void* cr = std::memchr(mCurrent, '\r', static_cast<size_t>(p - mCurrent)))
            p = static_cast<const char*>(cr);
        size_t n = static_cast<size_t>(p - mCurrent);
        if (n > room)
            n = room;
        std::memcpy(buffer + stored, mCurrent, n);
        stored += n;
        mCurrent += n;
        if (n > 0)
            mStatus = kGood;
        if (p < stop && n < span && (*p == '\n' || *p == '\r')) {
            const char c = *mCurrent++;
            // Look past a CR for its LF; reaching the end there still ends this line well.
            if (c == '\r' && PeekChar() == '\n')
                ++mCurrent;
            if (mStatus == kEndOfData)
                mStatus = kGood;
            ended = true;
            break;
        }
        if (stored == limit && (mCurrent < mEnd || !AtEnd())) {
            // More of this line follows, unless its line end comes next: leave it for the next
            // call.
            if (*mCurrent == '\n' || *mCurrent == '\r')
                continue;
            mLineCut = true;
            break;
        }
    }
    buffer[stored] = '\0';
    if (length != nullptr)
        *length = stored;
    return ended;
}
