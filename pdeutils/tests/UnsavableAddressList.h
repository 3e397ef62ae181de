// A printer address list that cannot be saved: it is unreadable and every name to keep it under
// (".unreadable", ".unreadable-2" ... "-99") is taken, so the next save must fail and say so.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "pdeutils/VYRTolvanePrinterPList.h"
#include "platform/cf/CFStringUTF8.h"
#include "platform/hitoolbox/HeadlessHost.h"

namespace address_list_test {

// Makes that list under the home folder `home`.
inline void MakeUnsavableList(const std::string& home) {
    const std::string path = home + kTolvanePrinterListPath;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "unreadable";
    for (int n = 1; n <= 99; ++n) {
        std::ofstream(path + ".unreadable" + (n > 1 ? "-" + std::to_string(n) : "")) << n;
    }
}

// The first lines of the alerts shown since the records were last cleared, one a line; the
// records are cleared.
inline std::string AlertsShown() {
    std::string text;
    for (ItemCount i = 0; i < _CountAlerts(); ++i) {
        CFStringRef message = nullptr;
        if (_CopyAlertRecord(i, nullptr, &message, nullptr, nullptr) == noErr) {
            text += CFStringToUTF8(message) + "\n";
            CFRelease(message);
        }
    }
    _ClearAlertRecords();
    return text;
}

inline const char* const kAddressNotStored = "The printer address could not be stored. The list "
                                             "of printer addresses was left as it was.\n";

} // namespace address_list_test
