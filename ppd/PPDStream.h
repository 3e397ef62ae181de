// PPDStream: a byte and line reader over a memory block it does not own.
//
// Every byte value is data, 0xFF included; the end of data is told by the status, never by a
// byte. Lines hold at most 255 bytes: a longer line is cut there, LineCut() reports the cut,
// and the rest of the line comes back from the next call.
//
// The byte readers are inline: they run once per byte of every line the parser reads. Only the
// end of the block leaves the fast path (a file stream loads its next chunk there).
#pragma once

#include <cstddef>
#include <cstdint>

class PPDStream {
public:
    enum Status : int16_t { kGood = 0, kBad = 1, kEndOfData = 2 };
    static constexpr size_t kMaxLine = 255;
    static constexpr size_t kMinLineBuffer = kMaxLine + 1;

    PPDStream() = default;
    PPDStream(const char* buffer, int32_t length) { Setup(buffer, length); }
    PPDStream(const PPDStream& other) = default;
    PPDStream& operator=(const PPDStream& other) = default;
    virtual ~PPDStream() = default;

    // A null buffer or a length below 1 makes the stream bad and keeps the positions.
    void Setup(const char* buffer, int32_t length) {
        if (buffer == nullptr || length < 1) {
            mStatus = kBad;
            return;
        }
        mStart = buffer;
        mCurrent = buffer;
        mEnd = buffer + length;
        mStatus = kGood;
    }

    // The next byte; at the end of data it yields 0xFF, sets the status to end of data and
    // returns false.
    bool GetChar(char& c) {
        if (mCurrent >= mEnd && AtEnd()) {
            c = static_cast<char>(0xFF);
            return false;
        }
        c = *mCurrent++;
        mStatus = kGood;
        return true;
    }
    // The next byte (0..255) without advancing, -1 at the end of data.
    int PeekChar() {
        if (mCurrent >= mEnd && AtEnd())
            return -1;
        return static_cast<unsigned char>(*mCurrent);
    }
    // Advances over blanks and tabs.
    void SkipWhiteSpace() {
        for (int c = PeekChar(); c == ' ' || c == '\t'; c = PeekChar())
            ++mCurrent;
    }

    // Reads one line into buffer (size bytes, at least 256 to take a full line) and
    // terminates it. Lines end with LF, CR or CR LF. Returns true exactly when the line ended
    // with a line end; false for a line cut at 255 bytes (LineCut() true), a line ended by
    // the end of data, or no data left (empty buffer, EndOfFile() or Bad()). A buffer of fewer
    // than 2 bytes takes nothing from the stream. `length`, when given, receives the number of
    // bytes stored.
    virtual bool GetLine(char* buffer, size_t size, size_t* length = nullptr);
    // True when the last GetLine stopped at the length limit with more of the line to come.
    bool LineCut() const { return mLineCut; }

    int16_t Status() const { return mStatus; }
    bool EndOfFile() const { return mStatus == kEndOfData; }
    bool Good() const { return mStatus == kGood; }
    bool Bad() const { return mStatus == kBad; }

    // The bytes of the current block not read yet, for scanners that take many at once; after
    // using n of them they call Skip(n). Available() is 0 at the end of the block: Refilled()
    // then asks for the next block and tells whether there is one (setting the status at the
    // end of the data, like GetChar).
    const char* Cursor() const { return mCurrent; }
    size_t Available() const { return static_cast<size_t>(mEnd - mCurrent); }
    void Skip(size_t n) {
        mCurrent += n;
        mStatus = kGood;
    }
    bool Refilled() { return !AtEnd(); }

protected:
    // Called when the block is used up; a stream over a file loads its next chunk here and
    // returns true when there are more bytes. It sets the status itself when it fails.
    virtual bool Refill() { return false; }
    // True when no byte is left, after asking for more. A stream that never had data stays bad.
    bool AtEnd();

    const char* mStart = nullptr;
    const char* mEnd = nullptr;
    const char* mCurrent = nullptr;
    int16_t mStatus = kBad;
    bool mLineCut = false;
};
