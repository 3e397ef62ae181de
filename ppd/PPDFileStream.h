// PPDFileStream: the line reader over a PPD file, read whole or in chunks. Chunks are refilled
// as bytes are needed, so a chunk border is invisible to the reader: a line crossing it comes
// back as one line, with the same 255-byte limit and cut report as PPDStream.
#pragma once

#include <cstdint>

#include "platform/hitoolbox/Carbon.h"
#include "ppd/PPDStream.h"

class PPDFile;

class PPDFileStream : public PPDStream {
public:
    static constexpr uint32_t kChunkSize = 10000;
    static constexpr uint32_t kMinBufferSize = 256;

    // With fixedBuffer the stream reads in chunks of chunkSize bytes (the parser's choice);
    // without it the buffer is sized to the whole file, halved while memory for it cannot be
    // had (then chunked). A null file, an empty or unreadable file, or no memory makes the
    // stream bad.
    PPDFileStream(PPDFile* file, bool fixedBuffer, uint32_t chunkSize = kChunkSize);
    ~PPDFileStream() override;
    PPDFileStream(const PPDFileStream&) = delete;
    PPDFileStream& operator=(const PPDFileStream&) = delete;

    bool Chunked() const { return mChunked; }
    // True when the stream is bad because the file holds no bytes at all (it was read, and
    // there was nothing to read), as against a file that cannot be read.
    bool EmptyFile() const { return mEmptyFile; }
    uint32_t BufferSize() const { return mBufferSize; }

protected:
    bool Refill() override;

private:
    bool Allocate(uint32_t size);

    Handle mBuffer = nullptr;
    uint32_t mBufferSize = 0;
    bool mChunked = false;
    bool mLoadedOnce = false;
    bool mEmptyFile = false;
    bool mOpenedFork = false;
    PPDFile* mFile = nullptr;
};
