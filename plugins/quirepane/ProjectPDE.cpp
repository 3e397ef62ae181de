#include "plugins/quirepane/ProjectPDE.h"

#include "pdeutils/JobTicket.h"
#include "plugins/common/PDEPanelOfImpl.h"
#include "plugins/quirepane/MixedMediaData.h"
#include "plugins/quirepane/UI_Panel.h"

#include <new>

template class PDEPanelOf<MixedMediaData, UI_Panel>;

ProjectPDE::~ProjectPDE() {
    DeleteModel();
}

bool ProjectPDE::NewModel() {
    if (mPPD == nullptr) {
        return false;
    }
    mData.reset(new (std::nothrow) MixedMediaData(mPPD.get(), mSession, mBundle));
    if (mData == nullptr || !mData->Valid()) {
        DeleteModel();
        return false;
    }
    mPane.reset(new (std::nothrow) UI_Panel(mNibRef, mParentUserPane, mData.get(), mBundle));
    if (mPane == nullptr || !mPane->Built()) {
        DeleteModel();
        return false;
    }
    return true;
}

OSStatus ProjectPDE::BuildModel(VYRJobTicket&, PrintSettingsTicket&) {
    return NewModel() ? noErr : 1;
}

OSStatus ProjectPDE::RebuildModel(VYRJobTicket&, PrintSettingsTicket&) {
    if (!NewModel()) {
        return memFullErr;
    }
    if (mParentUserPane != nullptr && IsControlVisible(mParentUserPane)) {
        mPane->Show();
    }
    return noErr;
}

OSStatus ProjectPDE::CommitModel(VYRJobTicket& jobTicket, PrintSettingsTicket& settings) {
    if (mData == nullptr) {
        return memFullErr;
    }
    if (mPane != nullptr) {
        mPane->CommitUserChanges();
    }
    // The settings only bring the setup back when the dialog opens again; the job prints from
    // its record. So a setup the settings ticket refuses (its key locked by another client)
    // does not stop the job, and only a failing record ends Sync.
    mData->SaveMMPresets(settings, CFSTR(""));
    return mData->OutPostscriptData(jobTicket);
}

int ProjectPDE::GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value) {
    bool more = false;
    return mData != nullptr ? mData->GetSummaryLine(title, value, more) : 0;
}

OSStatus ProjectPDE::AppendSummaryLines(CFMutableArrayRef titles, CFMutableArrayRef values) {
    MMMainEntryController* controller = mData != nullptr ? mData->GetController() : nullptr;
    return controller != nullptr ? controller->GetSummaryText(titles, values) : OSStatus(noErr);
}
