// UI_TintsmithControls: the colour controls the main pane shows itself. The pane's item list
// (popups first, then booleans) is bound in order to the positions 103 to 107: a popup item to the
// popup ('Cntl', position), a boolean item to the check box ('Cntl', position + 200). A click
// remembers the clicked control's item; the control's command then writes the control's value
// into the item.
#pragma once

#include "platform/hitoolbox/Carbon.h"

#include <vector>

class PPDXControl;
class TintsmithItem;
class TintsmithPaneItemList;

class UI_TintsmithControls {
public:
    static constexpr OSType kSignature = 0x436E746C; // 'Cntl'
    static constexpr SInt32 kFirstPosition = 103;
    static constexpr SInt32 kLastPosition = 107;
    static constexpr SInt32 kCheckBoxOffset = 200;

    explicit UI_TintsmithControls(TintsmithPaneItemList* list) : mList(list) {}

    bool isValid() const { return mValid; }
    // Binds the items to the window's controls, titles and fills them, centres each in `pane`
    // and embeds it there; the bounds of each placed control are added to `merged`.
    OSStatus MergeEmbedUI(WindowRef window, ControlRef pane, Rect& merged);
    // Binds the same controls to a new list without moving them.
    void RefreshUIControls(WindowRef window, TintsmithPaneItemList* list);
    // The controls MergeEmbedUI moved into the pane.
    const std::vector<ControlRef>& embedded() const { return mEmbedded; }
    // Whether the control shows one of the list's items; whether one of them shows the PPD
    // control.
    bool Shows(ControlRef control) const;
    bool ShowsPPDControl(const PPDXControl* control) const;
    // Remembers the item bound to `control`; false when the control shows none.
    bool HandleTintsmithControl(ControlRef control);
    // The remembered control's value into its item; false without a remembered click.
    bool ProcessTintsmithCommand();

private:
    // The control of `item` at `position`, titled and filled from it; null when missing.
    ControlRef Bind(WindowRef window, TintsmithItem* item, SInt32 position);
    static void AdjustSubControl(ControlRef control, ControlRef pane);
    TintsmithItem* ItemShownBy(ControlRef control) const;

    TintsmithPaneItemList* mList;
    bool mValid = false;
    ControlRef mControl = nullptr;
    TintsmithItem* mItem = nullptr;
    std::vector<ControlRef> mEmbedded;
};
