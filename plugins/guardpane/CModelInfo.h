// Guardpane's identity: its bundle identifier, the CUPS queue and the print system's printer
// name of the dialog being set up, and the preferences domain of that queue
// ("<PrefFileName>.<queue>"). The queue and printer names are process-wide, set by the entry
// before it creates the panel; each instance takes its own copy of them, and of the domain made
// from them, when it is created, so that two dialogs for different queues in one process keep
// their own preferences.
#pragma once

#include "platform/cf/CFRef.h"
#include "platform/cf/CoreFoundation.h"
#include "platform/printcore/PrintCore.h"

// The domain's first part when the bundle does not provide the "PrefFileName" string.
constexpr const char* kDefaultPrefFileName = "com.vanta.Guardpane";

class CModelInfo {
public:
    CModelInfo();
    explicit CModelInfo(SInt16 unused);
    virtual ~CModelInfo();
    CModelInfo(const CModelInfo&) = delete;
    CModelInfo& operator=(const CModelInfo&) = delete;

    // "com.vanta.print.pde.Guardpane"; a constant.
    static CFStringRef GetTavrelBundleID();
    // This instance's domain, queue and printer names (not retained for the caller; null when
    // unknown).
    CFStringRef GetTavrelPrefName() const { return mPrefName.get(); }
    CFStringRef GetTavrelPrinterName() const { return mPrinterName.get(); }
    CFStringRef GetTavrelRawPrinterName() const { return mRawPrinterName.get(); }

    // Records the queue name (UTF-8) and the session's current printer name for the instances
    // created from now on. Before Mac OS X 10.2 (Gestalt 'sysv') only clears the queue name.
    static void SetTavrelPrinterName(PMPrintSession session, const char* queue);

    static SInt16 InstanceCount() { return mInstanceCount; }

    // True for a PPD short nickname that begins with "Tavrel Zul-ii"; *secureAccess tells
    // whether it ends in "SA". A missing nickname is no match.
    static bool IsTavrelModel(const char* shortNickname, bool* secureAccess);

private:
    void Init();

    static SInt16 mInstanceCount;
    static CFRef<CFStringRef> mCFTavrelPrinterNameStr;
    static CFRef<CFStringRef> mCFTavrelRawPrinterNameStr;

    CFRef<CFStringRef> mPrefName;
    CFRef<CFStringRef> mPrinterName;
    CFRef<CFStringRef> mRawPrinterName;
};
