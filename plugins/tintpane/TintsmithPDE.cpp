#include "plugins/tintpane/TintsmithPDE.h"

#include "pdeutils/JobTicket.h"
#include "pdeutils/PDEIdentity.h"
#include "pdeutils/VYRJobTicket.h"
#include "platform/cf/CFRef.h"
#include "plugins/tintpane/TintsmithData.h"
#include "plugins/tintpane/UI_Panel.h"
#include "ppd/VYRPPD.h"

#include <new>

TintsmithPDE::~TintsmithPDE() {
    DeleteModel();
}

void TintsmithPDE::DeleteModel() {
    delete mPane; // cancels the fetch, whose reports go to the pane's handler
    mPane = nullptr;
    delete mData;
    mData = nullptr;
}

OSStatus TintsmithPDE::NewModel() {
    mData = new (std::nothrow) TintsmithData(mSession, mPPD.get(), false, nullptr);
    if (mData == nullptr || !mData->Valid()) {
        return 1;
    }
    mPane = new (std::nothrow) UI_Panel(mNibRef, mParentUserPane, mData);
    return mPane != nullptr && mPane->isValid() ? noErr : 1;
}

OSStatus TintsmithPDE::BuildModel(VYRJobTicket&, PrintSettingsTicket&) {
    return NewModel();
}

OSStatus TintsmithPDE::RebuildModel(VYRJobTicket&, PrintSettingsTicket&) {
    if (NewModel() != noErr) {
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
        mPane->CommitUserChanges();
    }
    CFRef<CFMutableStringRef> clientId(CreateClientIdentifier(nullptr));
    mData->SaveSettingsToJobTicket(&settings, clientId.get());
    return mData->OutPostscriptData(jobTicket);
}

int TintsmithPDE::GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value) {
    bool more = false;
    return mData != nullptr ? mData->GetSummaryLine(title, value, more) : 0;
}

void TintsmithPDE::ShowPane() {
    if (mPane != nullptr) {
        mPane->Show();
    }
}

void TintsmithPDE::HidePane() {
    if (mPane != nullptr) {
        mPane->Hide();
    }
}
