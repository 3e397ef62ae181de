// Guardpane's event handlers: the tabs, the hits in each pane and the dialog's default button.
#include "CTavrelOptions.h"
#include "EditControlFilters.h"
#include "EventCommand.h"
#include "TavrelControls.h"
#include "voskan/CUtilsPB.h"

namespace {

// The tab last selected, kept for the next dialog of the process.
SInt32 gLastTab = 1;

// kConsumed makes PaneHitHandler return noErr, so the hit stops there. kPassed makes it return
// eventNotHandledErr, so later handlers also see the same hit.
enum HitResult { kConsumed, kPassed };

// What a hit on (pane, first..last) does.
struct PaneHit {
    // The control signature that the hit control's ControlID must carry.
    OSType signature;
    // The first and last control ID of an inclusive range; an entry for a single control has first
    // equal to last.
    SInt32 first;
    SInt32 last;
    // Called with the hit control's own ID, so a range entry such as File 10..16 can tell which
    // button was hit.
    void (*action)(CTavrelOptions& panel, SInt32 number);
    HitResult result;
};

// Reloads the given pane's controls from the kOptionTypeDefaults values; each pane's defaults
// entry in kPaneHits goes through here.
void Defaults(CTavrelOptions& panel, TavrelOptions pane) {
    panel.SetTavrelOptionsInUI(pane, kOptionTypeDefaults);
}

// PaneHitHandler searches this table front to back and runs only the first entry whose signature
// and range match, so a later overlapping entry would never run. For example, Output hit 20 sets
// orientation 0 and hit 21 sets orientation 1.
const PaneHit kPaneHits[] = {
    {kFileSig, 10, 16,
     [](CTavrelOptions& p, SInt32 n) {
         // Turns on radio button n and turns off the others between kProcessingFirst and
         // kProcessingLast.
         CUtilsPB::SelectGroupRadioButton(p.GetWindow(), kFileSig, n, kProcessingFirst,
                                          kProcessingLast);
     },
     kConsumed},
    {kFileSig, 17, 17, [](CTavrelOptions& p, SInt32) { p.DoSchedulePrint(); }, kPassed},
    {kFileSig, 18, 18, [](CTavrelOptions& p, SInt32) { Defaults(p, kTavrelFilePane); }, kConsumed},
    {kExtrasSig, 10, 10, [](CTavrelOptions& p, SInt32) { p.SetExtrasPaneUIConstraints(); },
     kConsumed},
    {kExtrasSig, 12, 12, [](CTavrelOptions& p, SInt32) { p.SetExtrasPaneUIConstraints(); },
     kConsumed},
    {kExtrasSig, 30, 30, [](CTavrelOptions& p, SInt32) { p.SetExtrasPaneUIConstraints(); },
     kConsumed},
    {kExtrasSig, 24, 24, [](CTavrelOptions& p, SInt32) { Defaults(p, kTavrelExtrasPane); },
     kConsumed},
    {kPageSig, 18, 19, [](CTavrelOptions& p, SInt32) { p.SetPagePaneUIConstraints(); }, kConsumed},
    {kPageSig, 32, 32, [](CTavrelOptions& p, SInt32) { p.SetPagePaneUIConstraints(); }, kConsumed},
    {kPageSig, 28, 28, [](CTavrelOptions& p, SInt32) { Defaults(p, kTavrelPagePane); }, kConsumed},
    {kOutputSig, 10, 11, [](CTavrelOptions& p, SInt32) { p.SetOutputPaneUIConstraints(); },
     kConsumed},
    {kOutputSig, 14, 15, [](CTavrelOptions& p, SInt32) { p.SetOutputPaneUIConstraints(); },
     kConsumed},
    {kOutputSig, 17, 17, [](CTavrelOptions& p, SInt32) { p.SetOutputPaneUIConstraints(); },
     kConsumed},
    {kOutputSig, 23, 29, [](CTavrelOptions& p, SInt32) { p.SetOutputPaneUIConstraints(); },
     kConsumed},
    {kOutputSig, 19, 19, [](CTavrelOptions& p, SInt32) { Defaults(p, kTavrelOutputPane); },
     kConsumed},
    {kOutputSig, 20, 21, [](CTavrelOptions& p, SInt32 n) { p.SetOrientation(n == 20 ? 0 : 1); },
     kPassed},
    {kQualitySig, 7, 7, [](CTavrelOptions& p, SInt32) { Defaults(p, kTavrelQualityPane); },
     kConsumed},
    {kQualitySig, 9, 9, [](CTavrelOptions& p, SInt32) { p.SetQualityPaneUIConstraints(); },
     kConsumed},
    {kInfoSig, 16, 16,
     [](CTavrelOptions& p, SInt32) {
         // After the Info defaults are reloaded, keyboard focus moves to Info control 10; without
         // a window the focus step is skipped.
         Defaults(p, kTavrelInfoPane);
         if (WindowRef w = p.GetWindow()) {
             SetKeyboardFocus(w, CUtilsPB::GetControlRef(kInfoSig, 10, w, nullptr),
                              kControlFocusNextPart);
         }
     },
     kConsumed},
    {kInfoSig, 15, 15, [](CTavrelOptions& p, SInt32) { p.DoSecurePrintPasswordDlg(); }, kConsumed},
    {kInfoSig, 18, 18, [](CTavrelOptions& p, SInt32) { p.DoBiDiAddressDialog(); }, kPassed},
    {kAccessoriesSig, 1, 1, [](CTavrelOptions& p, SInt32) { Defaults(p, kTavrelAccessoriesPane); },
     kConsumed},
    {kAccessoriesSig, 5, 5,
     [](CTavrelOptions& p, SInt32) {
         p.DoBiDiAddressDialog();
         // The entry field is read only after DoBiDiAddressDialog returns.
         p.GrabIPAddressFromEntryField();
     },
     kConsumed},
    {kAccessoriesSig, 6, 6, [](CTavrelOptions& p, SInt32) { p.ToggleSynchServerOptions(); },
     kPassed},
    {kAccessoriesSig, 100, 102, [](CTavrelOptions& p, SInt32 n) { p.ChangeInstalledOptions(n); },
     kPassed},
};

// Returns null when the event carries no control: control starts as null and the status of
// GetEventParameter is not checked.
ControlRef HitControl(EventRef event) {
    ControlRef control = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control,
                      nullptr, &control);
    return control;
}

// Passes on any hit that is not on the tab control, as well as a click on the tab already stored
// in gLastTab, so only a real change of tab reaches SelectTab.
OSStatus TabEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
    ControlRef control = HitControl(event);
    ControlID id{};
    if (control == nullptr || GetControlID(control, &id) != noErr ||
        id.signature != kTavrelTabSignature || id.id != kTavrelTabID ||
        GetControl32BitValue(control) == gLastTab) {
        return eventNotHandledErr;
    }
    // userData is the panel that InstallTabHandler registered as this.
    static_cast<CTavrelOptions*>(userData)->SelectTab(GetControl32BitValue(control));
    return noErr;
}

// Installed on the tab control by InstallPaneHandlers. It matches the hit control's signature and
// ID against kPaneHits and passes on hits it cannot identify.
OSStatus PaneHitHandler(EventHandlerCallRef, EventRef event, void* userData) {
    ControlRef control = HitControl(event);
    ControlID id{};
    if (control == nullptr || GetControlID(control, &id) != noErr) {
        return eventNotHandledErr;
    }
    auto& panel = *static_cast<CTavrelOptions*>(userData);
    for (const PaneHit& hit : kPaneHits) {
        if (hit.signature == id.signature && id.id >= hit.first && id.id <= hit.last) {
            hit.action(panel, id.id);
            if (WindowRef w = panel.GetWindow()) {
                // Every matched action is followed by a redraw of the window's controls, so that
                // changed values and enabled states show at once.
                DrawControls(w);
            }
            return hit.result == kConsumed ? OSStatus(noErr) : OSStatus(eventNotHandledErr);
        }
    }
    return eventNotHandledErr;
}

// There are three outcomes. Without secure access the hit is passed on. When DoSecureAccess
// refuses, the hit is swallowed. When access is granted, the next handler is called explicitly, so
// the button's own action runs before this handler returns.
OSStatus DefaultButtonEventHandler(EventHandlerCallRef next, EventRef event, void* userData) {
    auto& panel = *static_cast<CTavrelOptions*>(userData);
    if (!panel.IsSecureAccessOn()) {
        return eventNotHandledErr;
    }
    if (!panel.DoSecureAccess()) {
        return noErr; // refused: the default button does not act
    }
    return CallNextEventHandler(next, event);
}

// Pastes into the Info pane's fields follow the fields' filters.
OSStatus PasteEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
    // Only the paste command is handled here; any other command goes on to later handlers.
    // userData is the window that InstallPasteHandler passed.
    if (CommandOf(event) != kHICommandPaste) {
        return eventNotHandledErr;
    }
    return HandleFieldPaste(static_cast<WindowRef>(userData));
}

} // namespace

SInt32 CTavrelOptions::LastTab() {
    return gLastTab;
}

// index counts from 1 in the order of TavrelPanes(). It is stored in gLastTab even when mTabs is
// null, so the next dialog opens on that tab. For example, index 3 enables and shows the third
// pane, and hides and disables every other pane.
void CTavrelOptions::SelectTab(SInt32 index) {
    gLastTab = index;
    if (mTabs == nullptr) {
        return;
    }
    SInt32 position = 0;
    for (const TavrelPane& pane : TavrelPanes()) {
        ++position;
        ControlRef tabPane = Control(kTavrelTabSignature, pane.tabPaneID);
        if (tabPane == nullptr) {
            continue;
        }
        // The selected pane is enabled before it is shown, and the others are hidden before they
        // are disabled.
        if (position == index) {
            EnableControl(tabPane);
            SetControlVisibility(tabPane, true, false);
        } else {
            SetControlVisibility(tabPane, false, false);
            DisableControl(tabPane);
        }
    }
    // Tab 6 gets the same focus on Info control 10 that the Info defaults hit sets.
    if (index == 6 && mWindow != nullptr) {
        SetKeyboardFocus(mWindow, Control(kInfoSig, 10), kControlFocusNextPart);
    }
    // Keeps the tab control's visible selection in step with gLastTab when SelectTab is called
    // from code rather than from a click.
    SetControl32BitValue(mTabs, index);
    if (mWindow != nullptr) {
        DrawControls(mWindow);
    }
}

// When the Gestalt system version is below 0x1020, only five tabs are offered. The stored tab is
// then clamped to the maximum, so a gLastTab of 7 with a maximum of 5 opens tab 5.
void CTavrelOptions::InstallTabHandler(ControlRef tabs) {
    const EventTypeSpec hit{kEventClassControl, kEventControlHit};
    InstallControlEventHandler(tabs, TabEventHandler, 1, &hit, this, nullptr);
    SInt32 version = 0;
    // If Gestalt fails, the tab control's maximum is left as it is.
    if (Gestalt(gestaltSystemVersion, &version) == noErr && version < 0x1020) {
        SetControl32BitMaximum(tabs, 5);
    }
    SelectTab(std::min(gLastTab, GetControl32BitMaximum(tabs)));
}

// Registers for the same control-hit event, on the same control, as InstallTabHandler does.
void CTavrelOptions::InstallPaneHandlers(ControlRef tabs) {
    const EventTypeSpec hit{kEventClassControl, kEventControlHit};
    InstallControlEventHandler(tabs, PaneHitHandler, 1, &hit, this, nullptr);
}

void CTavrelOptions::InstallDefaultButtonHandler() {
    ControlRef button = nullptr;
    // Without a window or a default button nothing is installed, and mDefaultButtonHandler keeps
    // its current value.
    if (mWindow == nullptr || GetWindowDefaultButton(mWindow, &button) != noErr ||
        button == nullptr) {
        return;
    }
    // Up to 10.4 the button's hit reaches the handler; later systems send a simulated hit. The
    // reference is kept either way, so that Terminate removes the handler with the panel.
    SInt32 minor = 0;
    // The Gestalt status is ignored; on failure minor stays 0, so kEventControlHit is chosen.
    Gestalt(gestaltSystemVersionMinor, &minor);
    const EventTypeSpec hit{kEventClassControl,
                            minor <= 4 ? kEventControlHit : kEventControlSimulateHit};
    InstallControlEventHandler(button, DefaultButtonEventHandler, 1, &hit, this,
                               &mDefaultButtonHandler);
}

void CTavrelOptions::InstallPasteHandler() {
    const EventTypeSpec process{kEventClassCommand, kEventCommandProcess};
    if (mWindow != nullptr) {
        // The window itself is the userData, which matches the cast in PasteEventHandler.
        InstallWindowEventHandler(mWindow, PasteEventHandler, 1, &process, mWindow, &mPasteHandler);
    }
}

// The handlers on the print dialog's window and its default button go with the panel.
void CTavrelOptions::RemoveDefaultButtonHandler() {
    // Each stored handler is removed once and then set to null, so a second call does nothing.
    for (EventHandlerRef* handler : {&mDefaultButtonHandler, &mPasteHandler}) {
        if (*handler != nullptr) {
            RemoveEventHandler(*handler);
            *handler = nullptr;
        }
    }
}

void CTavrelOptions::SetExtrasPaneUIConstraints() {
    // Extras control 29 is enabled unless control 10 is 3. Control 30 is enabled only with save-as
    // on. Control 13 needs both save-as and control 30 at 1; for example, 12 at 1 and 30 at 2
    // enables 30 but disables 13.
    SetControlAble(kExtrasSig, 29, GetTavrelControlValue(kExtrasSig, 10, nullptr) != 3);
    const bool saveAs = GetTavrelControlValue(kExtrasSig, 12, nullptr) > 0;
    SetControlAble(kExtrasSig, 30, saveAs);
    SetControlAble(kExtrasSig, 13, saveAs && GetTavrelControlValue(kExtrasSig, 30, nullptr) == 1);
}

void CTavrelOptions::SetQualityPaneUIConstraints() {
    OSStatus status = noErr;
    const SInt16 x3 = GetTavrelControlValue(kQualitySig, 9, &status);
    // Nothing happens when control 9 cannot be read or still equals the stored pdfX3Compliant, so
    // the forced values below are applied only on a change.
    if (status != noErr || x3 == mData.pdfX3Compliant) {
        return;
    }
    // The pane is read into mData first, so that the user's other Quality edits survive when the
    // pane is rewritten from mData at the end.
    ReadPaneFromUI(kTavrelQualityPane);
    mData.pdfX3Compliant = x3;
    if (x3 != 0) {
        mData.imageSmooth = 1;
        mData.cmykOverprint = 1;
        mData.edgeSmooth = 1;
        mData.textGraphicsQuality = 2;
        mData.gradientSmooth = 1;
    } else {
        // Turning X3 compliance off restores the values that GetQualityX3Defaults sets instead of
        // keeping the forced ones.
        GetQualityX3Defaults();
    }
    SetTavrelOptionsInUI(kTavrelQualityPane, kOptionTypeCurrent);
}
