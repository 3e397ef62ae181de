// A panel of the shared entry restored from a print settings ticket, as it arrives from saved
// settings: the input is the ticket as a property list (a dictionary of items, the saved PPD state
// among them as data, as `pdehost --ticket-out` writes it). The panel is made, initialised on the
// sample PPD from that ticket, asked for its summary, optionally opened and closed, rebuilt by a
// reinitialising Sync and asked again (the summary must not change), then terminated. No committing
// Sync: it would hand a job-data file to the print system outside the fuzzer's folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "pdeutils/JobTicket.h"
#include "pdeutils/PPDSetup.h"
#include "pdeutils/SavedPPDOrigin.h"
#include "pdeutils/SavedPPDState.h"
#include "platform/cf/CFRef.h"
#include "platform/hitoolbox/Carbon.h"
#include "platform/hitoolbox/HeadlessHost.h"
#include "platform/printcore/PrintCore.h"
#include "plugins/common/PDEPanel.h"
#include "plugins/common/PDEPluginIdentity.h"
#include "ppd/Settings.h"

namespace fuzzpanel {

using fuzzsupport::Check;

// Copies `from` into the bundle: Info.plist and PrinterList.plist to Contents/, the rest to
// Contents/Resources/ keeping its relative path, as the build lays a bundle out.
inline void CopyResources(const std::filesystem::path& from,
                          const std::filesystem::path& contents) {
    namespace fs = std::filesystem;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from)) {
        if (!entry.is_regular_file())
            continue;
        const fs::path rel = fs::relative(entry.path(), from);
        const bool top = rel == "Info.plist" || rel == "PrinterList.plist";
        const fs::path to = top ? contents / rel : contents / "Resources" / rel;
        fs::create_directories(to.parent_path());
        fs::copy_file(entry.path(), to, fs::copy_options::overwrite_existing);
    }
}

// The plug-in's bundle, laid out in the private folder and registered once, so that the panel
// finds it by its identifier.
inline void RegisterBundle() {
    static const bool registered = [] {
        const std::string root = fuzzsupport::Folder() + "/Fuzz.plugin";
        CopyResources(VYR_FUZZ_PLUGIN_RESOURCES, root + "/Contents");
        CopyResources(VYR_FUZZ_DIALOG_RESOURCES, root + "/Contents");
        CFURLRef url = fuzzsupport::PathURL(root, true);
        CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, url);
        CFRelease(url);
        Check(bundle != nullptr); // kept: the registry holds it for the process
        return true;
    }();
    (void)registered;
}

// Puts every item of the dictionary into the ticket, as a host does with saved settings; items
// the ticket refuses are left out.
inline void FillTicket(PMTicketRef ticket, CFPropertyListRef list) {
    if (list == nullptr || CFGetTypeID(list) != CFDictionaryGetTypeID())
        return;
    auto dict = static_cast<CFDictionaryRef>(list);
    const CFIndex count = CFDictionaryGetCount(dict);
    std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
    CFDictionaryGetKeysAndValues(dict, keys.data(), values.data());
    for (CFIndex i = 0; i < count; ++i) {
        if (CFGetTypeID(keys[i]) == CFStringGetTypeID())
            (void)PMTicketSetItem(ticket, CFSTR("fuzz"), static_cast<CFStringRef>(keys[i]),
                                  values[i], false);
    }
}

// Makes the saved PPD state in the ticket name the PPD the session's printer has here. The seeds
// were saved from the same PPD elsewhere (or before a state named its PPD): without this the
// restore refuses every input and the rebuild from saved settings is never reached. Everything
// else the state holds stays as the input has it.
inline void StampPPDOrigin(PMPrintSession session) {
    PrintSettingsTicket ticket(session);
    CFRef<CFStringRef> key(
        CFStringCreateWithCString(nullptr, gPDEPluginIdentity.bundleID, kCFStringEncodingUTF8));
    CFDataRef saved = nullptr;
    CFURLRef url = nullptr; // borrowed from the session's printer
    FSRef file;
    Settings settings;
    if (!ticket.Valid() || ticket.Get(key.get(), saved) != noErr || saved == nullptr ||
        !ReadSavedPPDState(saved, settings) || GetPPDFile(session, url, file) != noErr)
        return;
    OSStatus status = noErr;
    CFRef<CFDataRef> stamped(RecordPPDOrigin(settings, url) ? CreateSavedPPDState(settings, status)
                                                            : nullptr);
    if (stamped)
        (void)ticket.Set(CFSTR("fuzz"), key.get(), stamped.get(), false);
}

// The summary lines (null arrays when there are none); both arrays as long.
struct Summary {
    CFRef<CFArrayRef> titles, values;
    bool operator==(const Summary& o) const {
        return fuzzsupport::Same(titles.get(), o.titles.get()) &&
               fuzzsupport::Same(values.get(), o.values.get());
    }
};

inline Summary AskSummary(PDEPanel& panel) {
    CFArrayRef titles = nullptr, values = nullptr;
    if (panel.GetSummaryText(&titles, &values) != noErr)
        return {};
    Summary summary{CFRef<CFArrayRef>(titles), CFRef<CFArrayRef>(values)};
    Check((titles == nullptr) == (values == nullptr));
    Check(titles == nullptr || CFArrayGetCount(titles) == CFArrayGetCount(values));
    return summary;
}

// A panel rebuilt from the same ticket shows the same summary.
inline void Play(PDEPanel& panel, ControlRef pane, PMPrintSession session, bool open) {
    PMPDEFlags flags = 0;
    if (panel.Initialize(&flags, nullptr, pane, session) != noErr)
        return;
    const Summary restored = AskSummary(panel);
    if (open) {
        panel.Open();
        panel.Close();
    }
    if (panel.Sync(session, true) == noErr)
        Check(AskSummary(panel) == restored);
}

// Runs one input. `open` also opens and closes the pane (for panels whose Open starts no work
// of its own).
inline int Run(const uint8_t* data, size_t size, bool open) {
    RegisterBundle();
    fuzzsupport::ClearHome();
    CFPropertyListRef list = fuzzsupport::ReadPropertyList(data, size);
    if (list == nullptr)
        return 0;
    CFURLRef ppd = fuzzsupport::PathURL(VYR_TESTDATA "/ppd/sample.ppd", false);
    PMPrintSession session = nullptr;
    Check(PCSessionCreateWithPPD(CFSTR("Vanta"), ppd, nullptr, &session) == noErr);
    CFRelease(ppd);
    FillTicket(PCSessionGetTicket(session, kPDE_PMPrintSettingsRef), list);
    CFRelease(list);
    StampPPDOrigin(session);

    Rect bounds = {40, 40, 500, 660};
    WindowRef window = nullptr;
    Check(CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &bounds,
                          &window) == noErr);
    Rect paneBounds = {20, 0, 420, 600};
    ControlRef pane = nullptr;
    Check(CreateUserPaneControl(window, &paneBounds, kControlSupportsEmbedding, &pane) == noErr);
    if (PDEPanel* panel = CreatePDEPanel()) {
        if (panel->Valid())
            Play(*panel, pane, session, open);
        delete panel; // as Terminate does
    }
    DisposeWindow(window);
    FlushEventQueue(GetMainEventQueue());
    _ClearAlertRecords();
    PMRelease(session);
    return 0;
}

} // namespace fuzzpanel
