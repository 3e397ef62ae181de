// Arbitrary bytes as the per-user printer address list ($HOME/Library/Preferences/
// VYR.TolvanePrinter.plist): read as the panels read it, every listed printer looked up, one
// printer added and switched, and the list saved. A save that succeeds loses nothing: read again,
// the added printer has its address and every other printer the address it had.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "pdeutils/VYRTolvanePrinterPList.h"
#include "platform/cf/CFRef.h"
#include "platform/hitoolbox/HeadlessHost.h"

namespace {

using fuzzsupport::Check;
using fuzzsupport::Same;

struct Entry {
    CFRef<CFStringRef> name;
    CFRef<CFStringRef> address; // null when none
};

// Each printer of the list as the reader finds it (the first entry of a name wins).
std::vector<Entry> Lookups(const VYRTolvanePrinterPList& list) {
    std::vector<Entry> entries;
    CFArrayRef working = list.Working();
    for (CFIndex i = 0; working != nullptr && i < CFArrayGetCount(working); i += 3) {
        CFTypeRef name = CFArrayGetValueAtIndex(working, i);
        if (CFGetTypeID(name) != CFStringGetTypeID())
            continue;
        auto text = static_cast<CFStringRef>(name);
        bool found = false;
        const CFIndex at = list.Exists(text, found);
        Check(found && at % 3 == 0 && at <= i);
        (void)list.getIPEnabled(text);
        entries.push_back(
            {CFRef<CFStringRef>::Retain(text), CFRef<CFStringRef>::Retain(list.Find(text))});
    }
    return entries;
}

void Run(const uint8_t* data, size_t size) {
    fuzzsupport::ClearHome();
    fuzzsupport::WriteFile(fuzzsupport::Home() + kTolvanePrinterListPath, data, size);
    CFStringRef added = CFSTR("Fuzz Queue");
    CFStringRef address = CFSTR("10.0.0.7");
    VYRTolvanePrinterPList list;
    if (!list.Valid())
        return;
    const std::vector<Entry> before = Lookups(list);
    Check(list.Add(added, address, false));
    Check(list.setIPEnabled(added, true));
    Check(Same(list.Find(added), address) && list.getIPEnabled(added));
    if (!list.Save())
        return;
    VYRTolvanePrinterPList again;
    Check(again.Valid());
    Check(Same(again.Find(added), address) && again.getIPEnabled(added));
    for (const Entry& entry : before) {
        if (CFStringCompare(entry.name.get(), added, kCFCompareCaseInsensitive) !=
            kCFCompareEqualTo)
            Check(Same(again.Find(entry.name.get()), entry.address.get()));
    }
}

} // namespace

// The alert that tells of a list kept aside is recorded by the headless host; the record is let
// go after each input, as the dialog lets the alert go, so that the inputs that raise it are not
// taken for leaks (each such suspicion costs a whole leak scan).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Run(data, size);
    _ClearAlertRecords();
    return 0;
}
