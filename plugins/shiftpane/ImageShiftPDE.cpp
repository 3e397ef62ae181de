/*
 * Builds an ImageShiftData model from the panel's PPD, hands it to a UI_Panel and writes it back
 * at commit. Build and rebuild keep a model only when the PPD holds the offset controls, restore
 * the settings ticket into it, then create the pane or give the existing one the new model. A
 * rebuild keeps the pane but detaches it before the old model is deleted. Commit first takes the
 * pane's edits into the model, then writes the job records, and saves the settings ticket only
 * after that succeeds.
 */
#include "plugins/shiftpane/ImageShiftPDE.h"

#include "pdeutils/JobTicket.h"
#include "pdeutils/PDEIdentity.h"
#include "pdeutils/VYRJobTicket.h"
#include "plugins/shiftpane/ImageShiftData.h"
#include "plugins/shiftpane/UI_Panel.h"
#include "ppd/VYRPPD.h"

#include <new>

ImageShiftPDE::ImageShiftPDE() = default;

ImageShiftPDE::~ImageShiftPDE() {
    // Pane, then the model it shows; the base deletes the PPD the model was built from.
    DeleteModel();
}

// The pane goes first because it holds a pointer to the model.
void ImageShiftPDE::DeleteModel() {
    delete mPane;
    mPane = nullptr;
    delete mData;
    mData = nullptr;
}

ImageShiftData* ImageShiftPDE::NewModel() {
    if (mPPD == nullptr) {
        return nullptr;
    }
    auto* data = new (std::nothrow) ImageShiftData(*mPPD);
    // A model whose PPD lacks the four range controls is discarded, so a non-null result always
    // has ControlsPresent().
    if (data != nullptr && !data->ControlsPresent()) {
        delete data;
        data = nullptr;
    }
    return data;
}

OSStatus ImageShiftPDE::BuildModel(VYRJobTicket& /*jobTicket*/, PrintSettingsTicket& settings) {
    mData = NewModel();
    if (mData == nullptr) {
        // Both a missing model and a pane that failed to build give 1; the restore status is
        // returned only once the pane is built.
        return 1;
    }
    OSStatus status = mData->RestoreNonPSSettings(&settings);
    mPane = new (std::nothrow) UI_Panel(mNibRef, mParentUserPane, mData, mBundle);
    if (mPane == nullptr || !mPane->Built()) {
        return 1;
    }
    return status;
}

void ImageShiftPDE::ReleaseModelForRebuild() {
    // The pane stays; it lets go of the model before the model and its PPD are deleted.
    if (mPane != nullptr) {
        // ResetUI(nullptr) clears the pane's model pointer, so pane callbacks do nothing until
        // RebuildModel hands it the new model.
        mPane->ResetUI(nullptr);
    }
    delete mData;
    mData = nullptr;
}

OSStatus ImageShiftPDE::RebuildModel(VYRJobTicket& /*jobTicket*/, PrintSettingsTicket& settings) {
    mData = NewModel();
    if (mData == nullptr) {
        // A PPD without the offset controls also ends up here, because NewModel returns null then
        // too.
        return memFullErr;
    }
    OSStatus status = mData->RestoreNonPSSettings(&settings);
    if (mPane == nullptr) {
        mPane = new (std::nothrow) UI_Panel(mNibRef, mParentUserPane, mData, mBundle);
        if (mPane == nullptr || !mPane->Built()) {
            return memFullErr;
        }
    } else {
        mPane->ResetUI(mData);
    }
    // The pane is shown only when the parent user pane is visible.
    if (mParentUserPane != nullptr && IsControlVisible(mParentUserPane)) {
        mPane->Show();
    }
    return status;
}

OSStatus ImageShiftPDE::CommitModel(VYRJobTicket& jobTicket, PrintSettingsTicket& settings) {
    if (mData == nullptr) {
        return memFullErr;
    }
    if (mPane != nullptr) {
        // The field texts are pulled into the model before the job records are written, so text
        // typed into a field still holding focus is included.
        mPane->CommitUserChanges();
    }
    OSStatus status = mData->OutPostscriptData(jobTicket);
    // When the job records fail, the settings ticket is not written.
    if (status != noErr) {
        return status;
    }
    return mData->SaveNonPSSettings(&settings, GetBundleID());
}

int ImageShiftPDE::GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value) {
    bool more = false;
    // The `more` flag is dropped. The result is 1 while the model still has a line, and 0 after
    // the last line or without a model.
    return mData != nullptr && mData->GetSummaryLine(title, value, more) ? 1 : 0;
}

void ImageShiftPDE::WillOpen() {
    mPortrait = CurrentOrientationPortrait(mSession);
    if (mPane != nullptr) {
        mPane->SetIconsSEFOrLEF(mPortrait);
        mPane->ResetUIFromCurrentData();
    }
}

void ImageShiftPDE::ShowPane() {
    if (mPane != nullptr) {
        mPane->Show();
    }
}

void ImageShiftPDE::HidePane() {
    if (mPane != nullptr) {
        mPane->Hide();
    }
}

bool ImageShiftPDE::CurrentOrientationPortrait(PMPrintSession session) {
    PMTicketRef pageFormat = kPMNoTicket;
    // A missing session or page format counts as landscape.
    if (session == nullptr || MyGetTicket(session, kPDE_PMPageFormatRef, &pageFormat) != noErr) {
        return false;
    }
    CFNumberRef number = nullptr;
    SInt32 orientation = 0;
    if (PMTicketGetCFNumber(pageFormat, kPMOrientationKey, &number) != noErr || number == nullptr ||
        !CFNumberGetValue(number, kCFNumberSInt32Type, &orientation)) {
        // A missing or unreadable orientation is reset to 0, which is neither 1 nor 3, so it
        // counts as landscape.
        orientation = 0;
    }
    return orientation == 1 || orientation == 3;
}
