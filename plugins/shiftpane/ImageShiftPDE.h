// ImageShiftPDE: Shiftpane's panel object (the PDE context). It follows the shared template
// (PDEPanel) and owns the data model (ImageShiftData) and the pane (UI_Panel). The pane is kept
// across a reinitialising Sync and handed the new model; the dialog window is never moved.
#pragma once

#include "plugins/common/PDEPanel.h"

class ImageShiftData;
class UI_Panel;

// Session data and item of the page format, which tells the orientation.
#define kPDE_PMPageFormatRef CFSTR("PMPageFormatTicket")
#define kPMOrientationKey CFSTR("com.apple.print.PageFormat.PMOrientation")

class ImageShiftPDE : public PDEPanel {
public:
    ImageShiftPDE();
    ~ImageShiftPDE() override;

    ImageShiftData* GetData() const { return mData; }
    UI_Panel* GetPane() const { return mPane; }
    bool Portrait() const { return mPortrait; }

    // True for a page format whose orientation is 1 or 3 (portrait, reverse portrait); a
    // missing page format or orientation counts as landscape.
    static bool CurrentOrientationPortrait(PMPrintSession session);

protected:
    OSStatus BuildModel(VYRJobTicket& jobTicket, PrintSettingsTicket& settings) override;
    void ReleaseModelForRebuild() override;
    OSStatus RebuildModel(VYRJobTicket& jobTicket, PrintSettingsTicket& settings) override;
    OSStatus CommitModel(VYRJobTicket& jobTicket, PrintSettingsTicket& settings) override;
    int GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value) override;
    bool HasModel() const override { return mData != nullptr; }
    void DeleteModel() override;
    void ShowPane() override;
    void HidePane() override;
    void WillOpen() override;

private:
    // A model of the current PPD; null (and nothing kept) when it lacks the offset controls.
    ImageShiftData* NewModel();

    UI_Panel* mPane = nullptr;       // owned
    ImageShiftData* mData = nullptr; // owned
    bool mPortrait = true;
};
