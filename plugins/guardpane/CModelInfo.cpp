// Guardpane's identity and the preferences domain of its queue.
#include "CModelInfo.h"

#include "platform/hitoolbox/Gestalt.h"

#include <string_view>

SInt16 CModelInfo::mInstanceCount = 0;
CFRef<CFStringRef> CModelInfo::mCFTavrelPrinterNameStr;
CFRef<CFStringRef> CModelInfo::mCFTavrelRawPrinterNameStr;

namespace {

// The bundle's localised "PrefFileName", or the built-in name when there is none.
CFStringRef CopyPrefFileName() {
    // The domain's first part comes from the bundle's strings table when the bundle can be found.
    CFBundleRef bundle = CFBundleGetBundleWithIdentifier(CModelInfo::GetTavrelBundleID());
    CFStringRef name =
        bundle != nullptr
            ? CFBundleCopyLocalizedString(bundle, CFSTR("PrefFileName"), nullptr, nullptr)
            : nullptr;
    // CFBundleCopyLocalizedString hands back the key itself when the table lacks it, so the key,
    // like an empty string, counts as missing.
    if (name != nullptr && CFStringGetLength(name) > 0 && !CFEqual(name, CFSTR("PrefFileName"))) {
        return name;
    }
    if (name != nullptr) {
        CFRelease(name);
    }
    return CFStringCreateWithCString(nullptr, kDefaultPrefFileName, kCFStringEncodingUTF8);
}

CFStringRef CopyDomainName(CFStringRef queue) {
    CFRef<CFStringRef> base(CopyPrefFileName());
    // Without a queue the domain is the bare base; with one it is "base.queue", for example
    // "com.vanta.Guardpane.Office" for the queue "Office".
    if (queue == nullptr) {
        return base.release();
    }
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@.%@"), base.get(), queue);
}

constexpr OSType kGestaltSystemVersion = 0x73797376; // 'sysv'

bool BeforeJaguar() {
    SInt32 version = 0;
    // A failed Gestalt call counts as a newer system.
    return Gestalt(kGestaltSystemVersion, &version) == noErr && version < 0x1020;
}

} // namespace

bool CModelInfo::IsTavrelModel(const char* shortNickname, bool* secureAccess) {
    static constexpr std::string_view kModelPrefix = "Tavrel Zul-ii";
    // A null nickname is read as empty, which never starts with the prefix.
    const std::string_view name = shortNickname != nullptr ? shortNickname : "";
    const bool model = name.starts_with(kModelPrefix);
    if (secureAccess != nullptr) {
        *secureAccess = model && name.ends_with("SA");
    }
    return model;
}

CModelInfo::CModelInfo() {
    Init();
}

CModelInfo::CModelInfo(SInt16) {
    Init();
}

void CModelInfo::Init() {
    ++mInstanceCount;
    // The shared names are copied now, so a later SetTavrelPrinterName changes only instances
    // created after it.
    mPrinterName = mCFTavrelPrinterNameStr;
    mRawPrinterName = mCFTavrelRawPrinterNameStr;
    mPrefName.reset(CopyDomainName(mPrinterName.get()));
}

CModelInfo::~CModelInfo() {
    // The last instance to go releases the shared names, so the next one sees null until the entry
    // records them again.
    if (--mInstanceCount == 0) {
        mCFTavrelPrinterNameStr.reset();
        mCFTavrelRawPrinterNameStr.reset();
    }
}

CFStringRef CModelInfo::GetTavrelBundleID() {
    return CFSTR("com.vanta.print.pde.Guardpane");
}

void CModelInfo::SetTavrelPrinterName(PMPrintSession session, const char* queue) {
    if (BeforeJaguar()) {
        // Only the queue name is cleared; the printer name recorded earlier stays.
        mCFTavrelPrinterNameStr.reset();
        return;
    }
    PMPrinter printer = nullptr;
    CFStringRef raw = nullptr;
    if (session != nullptr && PMSessionGetCurrentPrinter(session, &printer) == noErr) {
        raw = PMPrinterGetName(printer);
    }
    // PMPrinterGetName does not hand ownership over, so the name is copied before the shared
    // reference keeps it.
    mCFTavrelRawPrinterNameStr.reset(raw != nullptr ? CFStringCreateCopy(nullptr, raw) : nullptr);
    mCFTavrelPrinterNameStr.reset(
        queue != nullptr ? CFStringCreateWithCString(nullptr, queue, kCFStringEncodingUTF8)
                         : nullptr);
}
