// A property page of the PPD model, holding at most one scroll pane.
#pragma once

#include "ppd/PPDXElement.h"

class PPDXScrollPane;

class PPDXProperty : public PPDXElement {
public:
    PPDXProperty() = default;
    PPDXProperty(const char* keyword, CFStringRef localName, const bool& visible,
                 const bool& showInPrintProp, const bool& showInApp);
    // The element items, then 'SPPg' and 'SApp' (each only when 4 bytes; stops at the first
    // missing one).
    PPDXProperty(Settings& settings, const SInt32& id);
    ~PPDXProperty() override;

    bool ShowInPrintProp() const { return mShowInPrintProp != 0; }
    bool ShowInApp() const { return mShowInApp != 0; }
    PPDXScrollPane* GetScrollDown() const { return mScrollPane; }
    void SetScrollDown(PPDXScrollPane* pane) { mScrollPane = pane; }

    // The element items, then 'SPPg' and 'SApp' (4 bytes each); stops at the first failure.
    OSErr Save(Settings& settings, const SInt32& id) override;

private:
    PPDXScrollPane* mScrollPane = nullptr; // not owned
    UInt32 mShowInPrintProp = 1;
    UInt32 mShowInApp = 1;
};
