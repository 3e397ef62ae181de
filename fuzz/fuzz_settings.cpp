// Feeds arbitrary bytes to the settings store as a saved store would arrive from a print ticket,
// then reads every item the way the model's restore does (sized reads, swapped numbers, texts).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ppd/Settings.h"
#include "ppd/tests/MemoryDataStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryDataStream stream(data, size);
    Settings settings;
    if (settings.Read(&stream, 0) != noErr) {
        return 0;
    }
    UInt32 tag = 0;
    SInt32 id = 0, itemSize = 0, attributes = 0;
    std::vector<unsigned char> buffer;
    SInt32 persistent = 0; // only these are saved
    for (OSErr err = settings.First(tag, id, itemSize, attributes); err == noErr;
         err = settings.Next(tag, id, itemSize, attributes)) {
        if (static_cast<UInt32>(attributes) & kCollectionPersistenceMask) {
            ++persistent;
        }
        buffer.assign(static_cast<size_t>(itemSize) + 1, 0);
        SInt32 length = itemSize;
        settings.Get(tag, id, buffer.data(), length, true);
        // A buffer one byte short must be refused, not overrun.
        SInt32 shortLength = itemSize - 1;
        std::vector<unsigned char> exact(static_cast<size_t>(itemSize > 1 ? itemSize - 1 : 1));
        if (itemSize > 0) {
            settings.Get(tag, id, exact.data(), shortLength, false);
        }
        delete GetSettingsString(settings, tag, id);
        CFStringRef text = GetSettingsCFString(settings, tag, id);
        if (text != nullptr) {
            CFRelease(text);
        }
    }
    // What was read saves and reads back.
    MemoryDataStream saved;
    if (settings.Save(&saved) == noErr) {
        MemoryDataStream again(saved.Bytes().data(), saved.Bytes().size());
        Settings copy;
        if (copy.Read(&again, 0) != noErr || copy.Count() != persistent) {
            __builtin_trap();
        }
    }
    return 0;
}
