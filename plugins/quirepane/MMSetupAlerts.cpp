/*
 * Shows caution alerts for a setup that has reached its bounds. Each message and the shared bounds
 * text are looked up in the plugin's table, and their "^0", "^1" and "^2" markers are filled with
 * the controller's entry count, kMMMostEntries and kMMMostSetupPages. The setup-full alert comes
 * after a beep.
 */
#include "plugins/quirepane/MMSetupAlerts.h"

#include "pdeutils/UserNotice.h"
#include "platform/hitoolbox/Sound.h"
#include "plugins/quirepane/MMMainEntryController.h"
#include "plugins/quirepane/MMText.h"

#include <initializer_list>
#include <string>

namespace {

// The table's text of the key with "^0", "^1", ... replaced by the numbers in order.
CFRef<CFStringRef> TextWithNumbers(const MMMainEntryController& controller, const char* key,
                                   std::initializer_list<int32_t> numbers) {
    CFRef<CFStringRef> localized(controller.GetPluginLocalizedString(MMCFString(key).get()));
    // A mutable copy, so the markers can be replaced in place.
    CFRef<CFMutableStringRef> text(CFStringCreateMutableCopy(nullptr, 0, localized.get()));
    int index = 0;
    for (int32_t number : numbers) {
        // A marker's index is the number's position in the list: with {4, 20, 9}, "^1 at most"
        // becomes "20 at most". The search range is measured again on each pass because earlier
        // replacements change the length.
        CFStringFindAndReplace(text.get(), MMCFString("^" + std::to_string(index++)).get(),
                               MMCFString(std::to_string(number)).get(),
                               CFRangeMake(0, CFStringGetLength(text.get())), 0);
    }
    return CFRef<CFStringRef>(text.release());
}

// The message under `key` (^0 the number of entries kept) over the setup's bounds.
void TellUser(const MMMainEntryController& controller, const char* key) {
    // Both texts get the same three numbers, so either text may use any of them.
    const std::initializer_list<int32_t> numbers = {controller.GetNumRanges(), kMMMostEntries,
                                                    kMMMostSetupPages};
    TellUserCaution(TextWithNumbers(controller, key, numbers).get(),
                    TextWithNumbers(controller, "SETUP_BOUNDS", numbers).get());
}

} // namespace

void MMTellRestoreCut(const MMMainEntryController& controller) {
    TellUser(controller, "SETUP_CUT");
}

void MMTellSetupFull(const MMMainEntryController& controller) {
    SysBeep(1);
    TellUser(controller, "SETUP_FULL");
}
