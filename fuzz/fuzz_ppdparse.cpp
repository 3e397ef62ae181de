// Arbitrary bytes as a PPD file: written to a temporary file and parsed as the plug-ins parse
// (orphans and hidden elements included), then the model is walked and every control asked for
// its PostScript at every value (fuzz/ppd_model_walk.h).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "fuzz/ppd_model_walk.h"

namespace {

std::string gDir;

void RemoveInput() {
    std::remove((gDir + "/input.ppd").c_str());
    rmdir(gDir.c_str());
}

// One file per process, rewritten for every input and removed at exit.
const std::string& InputPath() {
    static const std::string path = [] {
        char dir[] = "/tmp/fuzz_ppdparse.XXXXXX";
        if (mkdtemp(dir) == nullptr)
            std::abort();
        gDir = dir;
        std::atexit(RemoveInput);
        return gDir + "/input.ppd";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = InputPath();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);

    CFURLRef url = CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(path.data()), static_cast<CFIndex>(path.size()),
        false);
    {
        VYRPPD ppd(url, kParseAll, nullptr);
        fuzzwalk::WalkModel(ppd);
    }
    CFRelease(url);
    return 0;
}
