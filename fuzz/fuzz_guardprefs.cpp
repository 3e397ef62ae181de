// Arbitrary bytes as Guardpane's per-queue preferences file ($HOME/Library/Preferences/<queue's
// domain>.plist), read by a dialog's option record for every pane; then the job-information
// records and the PPD dictionary the record gives, and the preferences written back. What was
// written reads back to the same records and dictionary in the next dialog.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/guard_panel.h"
#include "platform/cf/CFRef.h"
#include "platform/cf/CFStringUTF8.h"

namespace {

using fuzzsupport::Check;
using fuzzsupport::Same;

// The job-information records and the PPD dictionary of the record as it stands.
struct Output {
    CFRef<CFArrayRef> records;
    CFRef<CFMutableDictionaryRef> dict;
};

Output Read(CTavrelOptions& panel) {
    CFPreferencesAppSynchronize(panel.ModelInfo().GetTavrelPrefName()); // from the file
    panel.GetPaneOptionsFromPrefs(kTavrelAllPanes);
    Output out;
    out.records.reset(panel.CreateJobInfoRecords());
    out.dict.reset(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                             &kCFTypeDictionaryValueCallBacks));
    panel.SetTavrelPPDDict(kTavrelAllPanes, out.dict.get());
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::ClearHome();
    std::unique_ptr<CTavrelOptions> panel = fuzzguard::Panel();
    const std::string domain = CFStringToUTF8(panel->ModelInfo().GetTavrelPrefName());
    fuzzsupport::WriteFile(fuzzsupport::Home() + "/Library/Preferences/" + domain + ".plist", data,
                           size);
    const Output first = Read(*panel);
    if (!panel->SetTavrelPreferences(kTavrelAllPanes))
        return 0;
    std::unique_ptr<CTavrelOptions> next = fuzzguard::Panel();
    const Output again = Read(*next);
    Check(Same(first.records.get(), again.records.get()));
    Check(Same(first.dict.get(), again.dict.get()));
    return 0;
}
