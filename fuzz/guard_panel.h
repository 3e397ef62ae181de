// Guardpane's option record for the fixture queue "Zul", as a dialog makes it: the queue's PPD
// opened by libcups with its defaults marked and the bundle's media types.
#pragma once

#include <cups/ppd.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "CTavrelOptions.h"
#include "fuzz/fuzz_support.h"

namespace fuzzguard {

inline CFDictionaryRef MediaTypes() {
    static const CFDictionaryRef media = [] {
        std::ifstream in(std::string(VYR_FUZZ_PLUGIN_RESOURCES) + "/MediaTypes.plist",
                         std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        CFPropertyListRef list = fuzzsupport::ReadPropertyList(
            reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        fuzzsupport::Check(list != nullptr && CFGetTypeID(list) == CFDictionaryGetTypeID());
        return static_cast<CFDictionaryRef>(list); // kept for the process
    }();
    return media;
}

inline std::unique_ptr<CTavrelOptions> Panel() {
    CModelInfo::SetTavrelPrinterName(nullptr, "Zul");
    std::unique_ptr<CTavrelOptions> panel(CTavrelOptions::CreateInstance(nullptr, false));
    fuzzsupport::Check(panel != nullptr);
    ppd_file_t* ppd = ppdOpenFile(VYR_FUZZ_PLUGIN_RESOURCES "/../tests/data/TavrelZul.ppd");
    fuzzsupport::Check(ppd != nullptr);
    ppdMarkDefaults(ppd);
    panel->SetCUPSPPD(ppd);
    panel->SetMediaTypes(MediaTypes());
    return panel;
}

} // namespace fuzzguard
