// Arbitrary bytes as the saved state of a parsed PPD, as it arrives from a print ticket: read
// into a settings store, a model rebuilt from it (without a current PPD to check it against, so
// that every rebuild runs), then walked like a parsed one (fuzz/ppd_model_walk.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/ppd_model_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryDataStream stream(data, size);
    Settings settings;
    if (settings.Read(&stream, 0) != noErr)
        return 0;
    VYRPPD ppd(settings, nullptr, nullptr);
    fuzzwalk::WalkModel(ppd);
    // A model's values restored from the same store.
    (void)ppd.Restore(settings);
    return 0;
}
