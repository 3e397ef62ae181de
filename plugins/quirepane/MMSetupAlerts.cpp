#include "plugins/quirepane/MMSetupAlerts.h"

#include "platform/cf/CFStringUTF8.h"
#include "platform/hitoolbox/Dialogs.h"
#include "platform/hitoolbox/Sound.h"
#include "plugins/quirepane/MMMainEntryController.h"
#include "plugins/quirepane/MMText.h"

#include <initializer_list>
#include <string>

namespace {

// The table's text of the key with "^0", "^1", ... replaced by the numbers in order.
std::string TextWithNumbers(const MMMainEntryController& controller, const char* key,
                            std::initializer_list<int32_t> numbers) {
    CFRef<CFStringRef> localized(controller.GetPluginLocalizedString(MMCFString(key).get()));
    std::string text = CFStringToUTF8(localized.get());
    int index = 0;
    for (int32_t number : numbers) {
        const std::string mark = "^" + std::to_string(index++);
        const std::string digits = std::to_string(number);
        for (size_t at = text.find(mark); at != std::string::npos;
             at = text.find(mark, at + digits.size())) {
            text.replace(at, mark.size(), digits);
        }
    }
    return text;
}

// The message under `key` (^0 the number of entries kept) over the setup's bounds.
void TellUser(const MMMainEntryController& controller, const char* key) {
    const std::initializer_list<int32_t> numbers = {controller.GetNumRanges(), kMMMostEntries,
                                                    kMMMostSetupPages};
    CFRef<CFStringRef> message = MMCFString(TextWithNumbers(controller, key, numbers));
    CFRef<CFStringRef> bounds = MMCFString(TextWithNumbers(controller, "SETUP_BOUNDS", numbers));
    DialogRef alert = nullptr;
    if (CreateStandardAlert(kAlertCautionAlert, message.get(), bounds.get(), nullptr, &alert) ==
        noErr) {
        RunStandardAlert(alert, nullptr, nullptr);
    }
}

} // namespace

void MMTellRestoreCut(const MMMainEntryController& controller) {
    TellUser(controller, "SETUP_CUT");
}

void MMTellSetupFull(const MMMainEntryController& controller) {
    SysBeep(1);
    TellUser(controller, "SETUP_FULL");
}
