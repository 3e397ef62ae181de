// Arbitrary bytes through the PPD line readers and the hexadecimal-run decoder.
//
// Checks: no line holds more than 255 bytes and none is written past the caller's size; the memory
// reader, the file reader with small chunks and the file reader with a whole-file buffer return the
// same lines; every byte of the input comes back once (apart from line ends); the decoder writes no
// more than the input plus its terminator.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/hitoolbox/Carbon.h"
#include "ppd/PPDFile.h"
#include "ppd/PPDFileStream.h"
#include "ppd/PPDStream.h"
#include "ppd/TextConverter.h"

namespace {

struct ReadLine {
    std::string text;
    bool ended;
    bool cut;
    bool operator==(const ReadLine& o) const {
        return text == o.text && ended == o.ended && cut == o.cut;
    }
};

void Check(bool ok) {
    if (!ok)
        __builtin_trap();
}

std::vector<ReadLine> ReadAll(PPDStream& stream, size_t bufferSize) {
    std::vector<ReadLine> lines;
    std::vector<char> buffer(bufferSize + 1, '\x5A');
    for (;;) {
        bool ended = stream.GetLine(buffer.data(), bufferSize);
        Check(buffer[bufferSize] == '\x5A'); // nothing written past the given size
        size_t length = strnlen(buffer.data(), bufferSize);
        Check(length < bufferSize && length <= PPDStream::kMaxLine);
        if (!ended && !stream.LineCut() && length == 0 && !stream.Good())
            break;
        lines.push_back({std::string(buffer.data(), length), ended, stream.LineCut()});
    }
    return lines;
}

const std::string& ScratchPath() {
    static std::string path = [] {
        char name[] = "/tmp/fuzz_ppdline-XXXXXX";
        int fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        return std::string(name);
    }();
    return path;
}

bool WriteScratch(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(ScratchPath().c_str(), "wb");
    if (f == nullptr)
        return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

std::vector<ReadLine> ReadFile(bool fixed, uint32_t chunk, bool* bad) {
    const std::string& path = ScratchPath();
    Str255 name;
    name[0] = static_cast<unsigned char>(path.size());
    std::memcpy(name + 1, path.data(), path.size());
    FSSpec spec;
    if (FSMakeFSSpec(0, 0, name, &spec) != noErr) {
        *bad = true;
        return {};
    }
    PPDFile file(spec);
    PPDFileStream stream(&file, fixed, chunk);
    *bad = stream.Bad();
    return ReadAll(stream, PPDStream::kMinLineBuffer);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 100000)
        return 0;
    // The first byte picks the chunk size; the rest is the text.
    const uint32_t chunk = 1 + data[0] % 64;
    // Lines come back as C strings, so a NUL byte would hide the rest of its line from these
    // checks: stand another byte in for it.
    std::vector<uint8_t> bytes(data + 1, data + size);
    for (uint8_t& b : bytes)
        if (b == 0)
            b = 1;
    const uint8_t* text = bytes.data();
    const size_t length = bytes.size();

    PPDStream memory(reinterpret_cast<const char*>(text), static_cast<int32_t>(length));
    const std::vector<ReadLine> lines = ReadAll(memory, PPDStream::kMinLineBuffer);
    size_t stored = 0;
    for (const ReadLine& l : lines)
        stored += l.text.size();
    size_t lineEnds = 0;
    for (size_t i = 0; i < length; ++i)
        if (text[i] == '\n' || text[i] == '\r')
            ++lineEnds;
    Check(stored + lineEnds == length);

    // A small caller buffer cuts earlier and still loses nothing.
    PPDStream small(reinterpret_cast<const char*>(text), static_cast<int32_t>(length));
    size_t smallStored = 0;
    for (const ReadLine& l : ReadAll(small, 2 + data[0] % 17))
        smallStored += l.text.size();
    Check(smallStored == stored);

    if (length > 0 && WriteScratch(text, length)) {
        bool bad = false;
        Check(ReadFile(true, chunk, &bad) == lines);
        Check(!bad);
        Check(ReadFile(false, 0, &bad) == lines);
        Check(!bad);
        unlink(ScratchPath().c_str()); // written again for the next input
    }

    std::string source(reinterpret_cast<const char*>(data + 1), size - 1);
    source.resize(strlen(source.c_str()));
    std::vector<char> out(source.size() + 1);
    size_t written = 0;
    int32_t result = DehexBufferFill(source.c_str(), out.data(), out.size(), &written);
    Check(written >= 1 && written <= source.size() + 1 && out[written - 1] == '\0');
    Check(result == static_cast<int32_t>(written) || result == TextConverter::kNoTextOrBadHex);
    return 0;
}
