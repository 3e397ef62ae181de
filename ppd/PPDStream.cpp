#include "ppd/PPDStream.h"

PPDStream::PPDStream(const char* buffer, int32_t length) {
    Setup(buffer, length);
}

void PPDStream::Setup(const char* buffer, int32_t length) {
    if (buffer == nullptr || length < 1) {
        mStatus = kBad;
        return;
    }
    mStart = buffer;
    mCurrent = buffer;
    mEnd = buffer + length;
    mStatus = kGood;
}

// True when no byte is left, after asking for more. A stream that never had data stays bad.
bool PPDStream::AtEnd() {
    if (mCurrent < mEnd)
        return false;
    if (Refill() && mCurrent < mEnd)
        return false;
    if (mStatus != kBad)
        mStatus = kEndOfData;
    return true;
}

bool PPDStream::GetChar(char& c) {
    if (AtEnd()) {
        c = static_cast<char>(0xFF);
        return false;
    }
    c = *mCurrent++;
    mStatus = kGood;
    return true;
}

int PPDStream::PeekChar() {
    if (AtEnd())
        return -1;
    return static_cast<unsigned char>(*mCurrent);
}

void PPDStream::SkipWhiteSpace() {
    for (int c = PeekChar(); c == ' ' || c == '\t'; c = PeekChar())
        ++mCurrent;
}

bool PPDStream::GetLine(char* buffer, size_t size) {
    mLineCut = false;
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
        int c = PeekChar();
        if (c < 0)
            break;
        if (c == '\n' || c == '\r') {
            ++mCurrent;
            // Look past a CR for its LF; reaching the end there still ends this line well.
            if (c == '\r' && PeekChar() == '\n')
                ++mCurrent;
            if (mStatus == kEndOfData)
                mStatus = kGood;
            ended = true;
            break;
        }
        if (stored == limit) {
            // More of this line follows: leave it for the next call.
            mLineCut = true;
            break;
        }
        buffer[stored++] = static_cast<char>(c);
        ++mCurrent;
        mStatus = kGood;
    }
    buffer[stored] = '\0';
    return ended;
}
