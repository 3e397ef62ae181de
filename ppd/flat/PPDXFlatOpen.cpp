// Reaching a model from the flat interface: open a PPD file, the model's lists, free it.
#include "ppd/flat/PPDXFlat.h"

#include <cstring>
#include <new>

#include "platform/cf/CFRef.h"
#include "platform/cf/CFURL.h"
#include "ppd/VYRPPD.h"
#include "ppd/flat/FlatGuard.h"

using flat::Call;

// A null path returns null. A non-null path that cannot be read still gives a model whose error
// list holds a fatal error, so callers check VYRPPDGetErrors as well as null.
VYRPPD* VYRPPDOpenFile(const char* path) {
    if (path == nullptr)
        return nullptr;
    // The length comes from strlen, so path must be NUL-terminated. The false argument marks the
    // URL as not a directory.
    CFRef<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(path), CFIndex(std::strlen(path)), false));
    if (!url)
        return nullptr;
    // Nothrow new turns a failed allocation into a null return. The CFRef drops its reference to
    // url when the function returns.
    return new (std::nothrow) VYRPPD(url.get(), kParseAll, nullptr);
}
PPDXControls* VYRPPDGetControls(VYRPPD* m) {
    return Call(m, static_cast<PPDXControls*>(nullptr), [](VYRPPD& o) { return o.GetControls(); });
}
PPDXGroups* VYRPPDGetGroups(VYRPPD* m) {
    return Call(m, static_cast<PPDXGroups*>(nullptr), [](VYRPPD& o) { return o.GetGroups(); });
}
PPDXProperties* VYRPPDGetProperties(VYRPPD* m) {
    return Call(m, static_cast<PPDXProperties*>(nullptr),
                [](VYRPPD& o) { return o.GetProperties(); });
}
PPDXShortcuts* VYRPPDGetShortcuts(VYRPPD* m) {
    return Call(m, static_cast<PPDXShortcuts*>(nullptr),
                [](VYRPPD& o) { return o.GetShortcuts(); });
}
PPDXErrors* VYRPPDGetErrors(VYRPPD* m) {
    return Call(m, static_cast<PPDXErrors*>(nullptr), [](VYRPPD& o) { return o.GetErrors(); });
}
// Deleting null is a no-op, so a null model is accepted. The model must come from VYRPPDOpenFile,
// whose new this delete matches.
void VYRPPDFree(VYRPPD* m) {
    delete m;
}
