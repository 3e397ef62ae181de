/*
 * Gaugepane's panel object builds a data object and a pane from the current PPD, shows the pane
 * after a rebuild, and answers commit and summary requests through them. MakeModel creates the
 * data object first because the pane is constructed from it. If either one fails, MakeModel keeps
 * neither. Commit and summary both accept a missing model.
 */
#include "plugins/gaugepane/ProjectPDE.h"

#include "plugins/common/PDEPanelOfImpl.h"
#include "plugins/gaugepane/PDEData.h"
#include "plugins/gaugepane/UI_Panel.h"

// Explicit instantiation of the shared panel template for these two types, so that the member
// definitions from the Impl header are compiled here.
template class PDEPanelOf<PDEData, UI_Panel>;

ProjectPDE::ProjectPDE() = default;

ProjectPDE::~ProjectPDE() {
    // Uses the same teardown that MakeModel uses when the pane fails to build.
    DeleteModel();
}

bool ProjectPDE::MakeModel() {
    mData = std::make_unique<PDEData>(mSession, mPPD.get(), this);
    if (!mData->Valid()) {
        mData.reset();
        return false;
    }
    mPane = std::make_unique<UI_Panel>(mNibRef, mParentUserPane, mData.get());
    if (!mPane->Built()) {
        // The data object is already stored at this point, so the full teardown runs instead of a
        // reset of mData alone.
        DeleteModel();
        return false;
    }
    return true;
}

OSStatus ProjectPDE::BuildModel(VYRJobTicket&, PrintSettingsTicket&) {
    // Any failure is reported as status 1; MakeModel has already released both objects.
    return MakeModel() ? OSStatus(noErr) : OSStatus(1);
}

OSStatus ProjectPDE::RebuildModel(VYRJobTicket&, PrintSettingsTicket&) {
    if (!MakeModel()) {
        return memFullErr;
    }
    // The rebuilt pane is shown only while the parent pane is visible, because showing it starts a
    // query.
    if (mParentUserPane != nullptr && IsControlVisible(mParentUserPane)) {
        mPane->Show();
    }
    return noErr;
}

OSStatus ProjectPDE::CommitModel(VYRJobTicket& jobTicket, PrintSettingsTicket&) {
    if (mPane) {
        mPane->CommitUserChanges();
    }
    return mData ? mData->OutPostscriptData(jobTicket) : OSStatus(noErr);
}

int ProjectPDE::GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value) {
    bool more = false;
    // The call needs `more` but its value is ignored. The summary counts as one line when the data
    // supplies one, and as zero otherwise.
    return mData && mData->GetSummaryLine(title, value, more) ? 1 : 0;
}
