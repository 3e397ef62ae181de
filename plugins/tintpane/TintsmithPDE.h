// TintsmithPDE: Tintpane's panel object (the PDE context) on the shared template (PDEPanel). It
// owns the colour data (TintsmithData) and the pane (UI_Panel); a reinitialising Sync builds both
// afresh on the new PPD. The pane goes before the data, and the fetch the data runs is cancelled
// and joined before either goes.
#pragma once

#include "plugins/common/PDEPanelOf.h"

class TintsmithData;
class UI_Panel;

class TintsmithPDE : public PDEPanelOf<TintsmithData, UI_Panel> {
public:
    TintsmithPDE() = default;
    ~TintsmithPDE() override;

protected:
    OSStatus BuildModel(VYRJobTicket& jobTicket, PrintSettingsTicket& settings) override;
    OSStatus RebuildModel(VYRJobTicket& jobTicket, PrintSettingsTicket& settings) override;
    OSStatus CommitModel(VYRJobTicket& jobTicket, PrintSettingsTicket& settings) override;
    int GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value) override;

private:
    OSStatus NewModel();
};
