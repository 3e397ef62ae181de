// PDEPanel: the panel object (the PDE context) of the plug-ins that share the entry template. It
// holds the print session, the parent user pane, the bundle, its own interface-builder file
// reference, the title and the parsed PPD, and runs the steps that Initialize, Sync,
// GetSummaryText, Open and Close have in common. Each plug-in derives its panel (ImageShiftPDE,
// ...) and supplies its data object and pane through the hooks below.
//
// Ownership: the panel owns its parsed PPD, and the derived panel owns its data object and pane,
// which refer to the PPD. Whenever the PPD goes, they go first (DiscardModel), so nothing is left
// pointing at a deleted model; the destructors delete pane, then data, then PPD.
#pragma once

#include "pdeutils/JobDataFileHistory.h"
#include "platform/cf/CFRef.h"
#include "plugins/common/PDEPluginInterface.h"

#include <memory>

class PrinterInfoTicket;
class PrintSettingsTicket;
class VYRJobTicket;
class VYRPPD;

class PDEPanel {
public:
    PDEPanel();
    virtual ~PDEPanel();
    PDEPanel(const PDEPanel&) = delete;
    PDEPanel& operator=(const PDEPanel&) = delete;

    // Construction succeeded: the bundle was found, its resource map opened (for a plug-in that
    // keeps one) and the interface-builder file opened.
    bool Valid() const { return mValid; }
    bool Initialized() const { return mInitialized; }
    OSStatus LastStatus() const { return mLastStatus; }
    CFStringRef GetTitle() const { return mTitle.get(); }
    ControlRef GetParentUserPane() const { return mParentUserPane; }
    void PaneSize(UInt32& width, UInt32& height) const;

    // 0 when the panel was built; 1 when the printer or its PPD is not one the plug-in serves, or
    // anything needed is missing. An unsupported printer also loses the plug-in's job-data key.
    OSStatus Initialize(PMPDEFlags* flags, PMPDERef ref, ControlRef parentUserPane,
                        PMPrintSession session);
    // Rebuilds from the tickets (reinitialise) or commits the model into the tickets and the job.
    OSStatus Sync(PMPrintSession session, bool reinitialise);
    OSStatus GetSummaryText(CFArrayRef* titles, CFArrayRef* values);
    OSStatus Open();
    OSStatus Close();

protected:
    // ---- Hooks of the plug-in ----

    // After the PPD is set up in Initialize: builds the data object and the pane. 0 on success.
    virtual OSStatus BuildModel(VYRJobTicket& jobTicket, PrintSettingsTicket& settings) = 0;
    // Before a reinitialising Sync deletes the PPD: lets go of everything that refers to it.
    // By default the whole model goes (DeleteModel).
    virtual void ReleaseModelForRebuild() { DeleteModel(); }
    // After the PPD is set up again in a reinitialising Sync. 0 on success.
    virtual OSStatus RebuildModel(VYRJobTicket& jobTicket, PrintSettingsTicket& settings) = 0;
    // Commits the pane into the model, the model's entries into the ticket and its PostScript
    // into the job ticket. 0 on success; another status ends Sync with it.
    virtual OSStatus CommitModel(VYRJobTicket& jobTicket, PrintSettingsTicket& settings) = 0;
    // Fills one summary line: 1 when it gave one, 0 after the last, another value on error.
    virtual int GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value) = 0;
    // After the feature lines: appends the plug-in's further summary lines (a list of entries)
    // to the same arrays. 0, or the error. They are handed out only with feature lines.
    virtual OSStatus AppendSummaryLines(CFMutableArrayRef /*titles*/,
                                        CFMutableArrayRef /*values*/) {
        return noErr;
    }
    // Whether the panel has a data object whose summary lines can be asked for.
    virtual bool HasModel() const = 0;
    // Deletes the pane and the data object (in that order); the PPD stays.
    virtual void DeleteModel() = 0;
    virtual void ShowPane() {}
    virtual void HidePane() {}
    // Called by Open before the pane is shown.
    virtual void WillOpen() {}
    // Whether SetupPPD may restore the parsed PPD saved in the ticket. A plug-in that always
    // parses its PPD afresh says no.
    virtual bool RestoresSavedPPD() const { return true; }
    // Whether Initialize removes the plug-in's job-data entry from the ticket for a printer the
    // plug-in does not serve. A plug-in that writes no job data says no.
    virtual bool RemovesEntryOfUnsupportedPrinter() const { return true; }

    // ---- For the plug-in ----

    // Restores the parsed PPD saved in the ticket or parses the printer's PPD afresh (restored
    // tells which). A fresh parse is kept only when the PPD is valid and its *PCFileName is in
    // the supported-printer list. False (and no PPD) on failure.
    bool SetupPPD(VYRJobTicket& jobTicket, bool& restored);
    // Deletes pane and data (DeleteModel), then the PPD.
    void DiscardModel();

    PMPrintSession mSession = nullptr;
    PMPDERef mPDERef = nullptr;
    SInt16 mResFile = -1; // the bundle's resource map; -1 when none is open
    ControlRef mParentUserPane = nullptr;
    CFBundleRef mBundle = nullptr;
    IBNibRef mNibRef = nullptr;
    CFRef<CFStringRef> mTitle;
    std::unique_ptr<VYRPPD> mPPD;
    bool mValid = false;
    bool mInitialized = false;
    OSStatus mLastStatus = noErr;

private:
    Rect mPaneBounds = {0, 0, 0, 0};  // the user pane's bounds as Initialize found them
    JobDataFileHistory mJobDataFiles; // the panel's job-data files in this dialog
    bool mPaneBoundsRecorded = false;

    OSStatus InitializeModel(PrinterInfoTicket& info);
    // Makes the bundle's resource map current, when one is open (callers restore the file that
    // was current with a SaveRestoreResFile).
    void UseOwnResFile() const;
    void RecordPaneBounds();
    void ReapplyPaneBounds();
    // Appends the plug-in's summary lines; 0, or the first error.
    OSStatus CollectSummary(CFMutableArrayRef titles, CFMutableArrayRef values);
    OSStatus SyncWithJobTicket(VYRJobTicket& jobTicket, PrintSettingsTicket& settings,
                               bool reinitialise);
    // Saves the job ticket; the first file of the dialog that is readable by every local user
    // is told to the user. False when the save failed.
    bool SaveJobTicket(VYRJobTicket& jobTicket);
};
