// ProjectPDE: Gaugepane's panel object (the PDE context). It follows the shared template
// (PDEPanel) and owns the data object (PDEData) and the pane (UI_Panel). It differs from the
// template in two ways: the PPD is always parsed afresh, never restored from the ticket, and a
// printer it does not serve only gets no panel (Gaugepane writes no job data, so there is no
// entry of its own to remove).
#pragma once

#include "plugins/common/PDEPanelOf.h"

class PDEData;
class UI_Panel;

class ProjectPDE : public PDEPanelOf<PDEData, UI_Panel> {
public:
    ProjectPDE();
    ~ProjectPDE() override;

protected:
    OSStatus BuildModel(VYRJobTicket& jobTicket, PrintSettingsTicket& settings) override;
    OSStatus RebuildModel(VYRJobTicket& jobTicket, PrintSettingsTicket& settings) override;
    OSStatus CommitModel(VYRJobTicket& jobTicket, PrintSettingsTicket& settings) override;
    int GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value) override;
    bool RestoresSavedPPD() const override { return false; }
    bool RemovesEntryOfUnsupportedPrinter() const override { return false; }

private:
    // The data object and the pane of the current PPD; false (and none kept) when either fails.
    bool MakeModel();
};
