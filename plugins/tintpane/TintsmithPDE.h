// TintsmithPDE: Tintpane's panel object (the PDE context) on the shared template (PDEPanel). It
// owns the colour data (TintsmithData) and the pane (UI_Panel); a reinitialising Sync builds both
// afresh on the new PPD. The pane goes before the data, and the fetch the data runs is cancelled
// and joined before either goes.
#pragma once

#include "plugins/common/PDEPanel.h"

class TintsmithData;
class UI_Panel;

class TintsmithPDE : public PDEPanel {
public:
    TintsmithPDE() = default;
    ~TintsmithPDE() override;

    TintsmithData* GetData() const { return mData; }
    UI_Panel* GetPane() const { return mPane; }

protected:
    OSStatus BuildModel(VYRJobTicket& jobTicket, PrintSettingsTicket& settings) override;
    OSStatus RebuildModel(VYRJobTicket& jobTicket, PrintSettingsTicket& settings) override;
    OSStatus CommitModel(VYRJobTicket& jobTicket, PrintSettingsTicket& settings) override;
    int GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value) override;
    bool HasModel() const override { return mData != nullptr; }
    void DeleteModel() override;
    void ShowPane() override;
    void HidePane() override;

private:
    OSStatus NewModel();

    UI_Panel* mPane = nullptr;      // owned
    TintsmithData* mData = nullptr; // owned
};
