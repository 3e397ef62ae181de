// Arbitrary bytes as a PPD file: written to a temporary file and parsed as the plug-ins parse
// (orphans and hidden elements included), then the model is walked and every control asked for
// its PostScript at every value (fuzz/ppd_model_walk.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/ppd_model_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One file, rewritten for every input, in the fuzzer's folder (removed at exit).
    const std::string path = fuzzsupport::Folder() + "/input.ppd";
    fuzzsupport::WriteFile(path, data, size);
    CFURLRef url = fuzzsupport::PathURL(path, false);
    {
        VYRPPD ppd(url, kParseAll, nullptr);
        fuzzwalk::WalkModel(ppd);
    }
    CFRelease(url);
    return 0;
}
