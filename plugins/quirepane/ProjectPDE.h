// ProjectPDE: Quirepane's panel object (the PDE context). It follows the shared template
// (PDEPanel) and owns the data object (MixedMediaData) and the pane (UI_Panel). A PPD without the
// All Pages options gives no data object, so Initialize fails and the panel stays empty.
#pragma once

#include "plugins/common/PDEPanelOf.h"

class MixedMediaData;
class UI_Panel;

class ProjectPDE : public PDEPanelOf<MixedMediaData, UI_Panel> {
public:
    ProjectPDE() = default;
    ~ProjectPDE() override;

protected:
    OSStatus BuildModel(VYRJobTicket& jobTicket, PrintSettingsTicket& settings) override;
    OSStatus RebuildModel(VYRJobTicket& jobTicket, PrintSettingsTicket& settings) override;
    OSStatus CommitModel(VYRJobTicket& jobTicket, PrintSettingsTicket& settings) override;
    int GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value) override;
    // The mixed-media entries' lines.
    OSStatus AppendSummaryLines(CFMutableArrayRef titles, CFMutableArrayRef values) override;

private:
    // The data object and the pane of the current PPD; false (nothing kept) when either fails.
    bool NewModel();
};
