/*
 * Builds, rebuilds and commits Tintpane's colour panel model. NewModel creates the TintsmithData
 * on the session and PPD, then the UI_Panel that works on that data. Build only creates the model.
 * Rebuild also shows the pane when the parent pane is visible. Commit first moves the pane's edits
 * into the data, then writes the settings ticket and the PostScript. The destructor hands teardown
 * to DeleteModel.
 */
#include "plugins/tintpane/TintsmithPDE.h"

#include "pdeutils/JobTicket.h"
#include "pdeutils/PDEIdentity.h"
#include "pdeutils/VYRJobTicket.h"
#include "platform/cf/CFRef.h"
#include "plugins/common/PDEPanelOfImpl.h"
#include "plugins/tintpane/TintsmithData.h"
#include "plugins/tintpane/UI_Panel.h"
#include "ppd/VYRPPD.h"

#include <new>

// Explicit instantiation, so the template's members from PDEPanelOfImpl.h are generated in this
// file.
template class PDEPanelOf<TintsmithData, UI_Panel>;

TintsmithPDE::~TintsmithPDE() {
    DeleteModel();
}

OSStatus TintsmithPDE::NewModel() {
    // With nothrow, a failed allocation arrives as null, and the check below reports it as status
    // 1.
    mData.reset(new (std::nothrow) TintsmithData(mSession, mPPD.get(), false, nullptr));
    if (mData == nullptr || !mData->Valid()) {
        return 1;
    }
    // The pane only borrows the data pointer; mData keeps ownership.
    mPane.reset(new (std::nothrow) UI_Panel(mNibRef, mParentUserPane, mData.get()));
    return mPane != nullptr && mPane->isValid() ? noErr : 1;
}

OSStatus TintsmithPDE::BuildModel(VYRJobTicket&, PrintSettingsTicket&) {
    return NewModel();
}

OSStatus TintsmithPDE::RebuildModel(VYRJobTicket&, PrintSettingsTicket&) {
    if (NewModel() != noErr) {
        // Every NewModel failure is reported as memFullErr, whatever its cause.
        return memFullErr;
    }
    if (mParentUserPane != nullptr && IsControlVisible(mParentUserPane)) {
        mPane->Show();
    }
    return noErr;
}

OSStatus TintsmithPDE::CommitModel(VYRJobTicket& jobTicket, PrintSettingsTicket& settings) {
    if (mData == nullptr) {
        return memFullErr;
    }
    if (mPane != nullptr) {
        // Committing the pane first makes the ticket and the PostScript reflect the user's latest
        // edits.
        mPane->CommitUserChanges();
    }
    CFRef<CFMutableStringRef> clientId(CreateClientIdentifier(nullptr));
    mData->SaveSettingsToJobTicket(&settings, clientId.get());
    return mData->OutPostscriptData(jobTicket);
}

int TintsmithPDE::GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value) {
    bool more = false;
    // The flag for more summary lines is filled in but not used here.
    return mData != nullptr ? mData->GetSummaryLine(title, value, more) : 0;
}
