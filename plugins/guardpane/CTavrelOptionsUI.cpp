// Guardpane's tabs: building them from the "Tavrel" window descriptions, filling the popups from
// the queue's PPD, and moving values between the option record and the controls.
#include "CTavrelOptions.h"
#include "EditControlFilters.h"
#include "GuardpaneAlert.h"
#include "TavrelControls.h"
#include "TavrelOptionFields.h"
#include "pdeutils/PDEBundle.h"
#include "platform/cf/CFStringUTF8.h"
#include "voskan/CUtilsPB.h"

#include <algorithm>
#include <cstdio>

namespace {

// Nib menu names loaded by LoadMenus: entry i becomes mMenus[i], so their order matters, and a
// menu that fails to load leaves its slot as it was.
constexpr const char* kMenuNames[] = {"Menu1000", "Menu1001", "Menu1002", "Menu1003"};

// Page-pane popups, each filled from the PPD option named by its keyword; the last field asks
// FillPopups to drop the first choice after filling.
constexpr TavrelPPDPopup kPagePopups[] = {
    {kPageSig, 32, "KWMediaType", false},    {kPageSig, 23, "KWSP_ImpOrient", false},
    {kPageSig, 25, "KWSP_SS_SRRows", false}, {kPageSig, 24, "KWSP_SS_SRCols", false},
    {kPageSig, 19, "KWSP_Imposition", true}, {kPageSig, 21, "KWSP_ImpPgSize", false},
};

// Output-pane popups in the same form; KWCopierBooklet is the only entry here whose first choice
// is removed.
constexpr TavrelPPDPopup kOutputPopups[] = {
    {kOutputSig, 10, "KWOutputBin", false},        {kOutputSig, 29, "KWSP_FinishingType", false},
    {kOutputSig, 17, "KWCopierBooklet", true},     {kOutputSig, 23, "KWSP_FoldSize", false},
    {kOutputSig, 24, "KWSP_Cover", false},         {kOutputSig, 25, "KWSP_CoverMedia", false},
    {kOutputSig, 26, "KWSP_CoverTray", false},     {kOutputSig, 27, "KWFold", false},
    {kOutputSig, 28, "KWSP_BookletImpose", false},
};

// Info-pane controls shown only in secure-access mode.
constexpr SInt32 kSecureAccessOnly[] = {14, 17, 18, 20};

// Gives the start coordinate that centres an extent within a pane, clamping the difference at 0 so
// that an item larger than the pane starts at paneStart. Example: a pane starting at 10 that is
// 200 long, with an item 151 long, gives 10 + 49 / 2 = 10 + 24 = 34.
SInt16 Centred(SInt16 paneStart, SInt16 paneExtent, SInt16 extent) {
    return SInt16(paneStart + std::max(0, (paneExtent - extent) / 2));
}

// True only when Gestalt succeeds and reports a version below 10.2; a Gestalt failure counts as a
// newer system.
bool SystemBefore10_2() {
    SInt32 version = 0;
    return Gestalt(gestaltSystemVersion, &version) == noErr && version < 0x1020;
}

} // namespace

// Creates the named window from the Tavrel nib in the bundle that CModelInfo identifies, and
// releases the nib reference right after the window is made. On any failure *window is null, the
// error is printed to stderr, and it is returned.
OSStatus CTavrelOptions::GetWindowFromNIB(CFStringRef windowName, WindowRef* window) {
    *window = nullptr;
    IBNibRef nib = nullptr;
    CFBundleRef bundle = CFBundleGetBundleWithIdentifier(CModelInfo::GetTavrelBundleID());
    OSStatus status = CreateNibReferenceWithCFBundle(bundle, CFSTR("Tavrel"), &nib);
    if (status == noErr) {
        status = CreateWindowFromNib(nib, windowName, window);
        DisposeNibReference(nib);
    }
    if (status != noErr) {
        *window = nullptr;
        std::fprintf(stderr, "Failure loading Tavrel Nib or retrieving the Window. Err: %d\n",
                     static_cast<int>(status));
    }
    return status;
}

// Opens the same nib and loads each kMenuNames menu into mMenus. If the nib cannot be opened it
// returns without any change, and a menu that fails to load only skips its slot.
void CTavrelOptions::LoadMenus() {
    IBNibRef nib = nullptr;
    CFBundleRef bundle = CFBundleGetBundleWithIdentifier(CModelInfo::GetTavrelBundleID());
    if (CreateNibReferenceWithCFBundle(bundle, CFSTR("Tavrel"), &nib) != noErr) {
        return;
    }
    for (size_t i = 0; i < std::size(kMenuNames); ++i) {
        CFRef<CFStringRef> name(
            CFStringCreateWithCString(nullptr, kMenuNames[i], kCFStringEncodingUTF8));
        MenuRef menu = nullptr;
        if (CreateMenuFromNib(nib, name.get(), &menu) == noErr) {
            mMenus[i] = menu;
        }
    }
    DisposeNibReference(nib);
}

// Every helper below goes through this lookup. It gives null while mWindow is unset, and callers
// treat a null result as a missing control.
ControlRef CTavrelOptions::Control(OSType signature, SInt32 number) const {
    if (mWindow == nullptr) {
        return nullptr;
    }
    return CUtilsPB::GetControlRef(signature, number, mWindow, nullptr);
}

// Returns the value as SInt16, or -1 when the control is missing. Since -1 could also be a real
// value, callers that care pass status and check it for errUnknownControl.
SInt16 CTavrelOptions::GetTavrelControlValue(OSType signature, SInt32 number,
                                             OSStatus* status) const {
    ControlRef control = Control(signature, number);
    if (status != nullptr) {
        *status = control != nullptr ? OSStatus(noErr) : OSStatus(errUnknownControl);
    }
    return control != nullptr ? SInt16(GetControl32BitValue(control)) : -1;
}

// Sets a control's value. For a popup button it also clears every item's mark first, so afterwards
// only the item matching the resulting value carries the check.
OSStatus CTavrelOptions::SetTavrelControlValue(OSType signature, SInt32 number, SInt32 value) {
    ControlRef control = Control(signature, number);
    if (control == nullptr) {
        return errUnknownControl;
    }
    ControlKind kind{};
    GetControlKind(control, &kind);
    MenuRef menu =
        kind.kind == kControlKindPopupButton ? GetControlPopupMenuHandle(control) : nullptr;
    if (menu != nullptr) {
        // Only the item shown carries the check mark.
        for (MenuItemIndex i = 1; i <= CountMenuItems(menu); ++i) {
            SetItemMark(menu, i, noMark);
        }
    }
    SetControl32BitValue(control, value);
    if (menu != nullptr) {
        // The mark follows the value read back, not `value`, because the Control Manager keeps a
        // control's value within its minimum and maximum. For example, value 9 on a popup with
        // maximum 5 checks item 5.
        SetItemMark(menu, MenuItemIndex(GetControl32BitValue(control)), checkMark);
    }
    return noErr;
}

void CTavrelOptions::SetControlAble(OSType signature, SInt32 number, bool enabled) {
    if (ControlRef control = Control(signature, number)) {
        if (enabled) {
            EnableControl(control);
        } else {
            DisableControl(control);
        }
    }
}

// The false argument hides or shows the control without drawing it now.
void CTavrelOptions::SetControlShown(OSType signature, SInt32 number, bool shown) {
    if (ControlRef control = Control(signature, number)) {
        SetControlVisibility(control, shown, false);
    }
}

// ---- installing

OSStatus CTavrelOptions::InstallTavrelControlsInUI() {
    // These steps depend on order. The tab control is taken from a temporary window, embedded in
    // mUserPane, configured and given its handlers, and only then is the temporary window
    // disposed. Defaults are loaded last, once mControlsInstalled lets SetTavrelOptionsInUI act.
    WindowRef loaded = nullptr;
    OSStatus status = GetWindowFromNIB(CFSTR("TavrelWindow"), &loaded);
    if (status != noErr) {
        return status;
    }
    LoadMenus();
    ControlRef tabs = CUtilsPB::GetControlRef(kTavrelTabSignature, kTavrelTabID, loaded, nullptr);
    // Without the tab control, or without the user pane to host it, the loaded window is discarded
    // and nothing is installed.
    if (tabs == nullptr || mUserPane == nullptr) {
        DisposeWindow(loaded);
        return errUnknownControl;
    }
    PlaceTabs(tabs);
    ConfigureTavrelControls();
    InstallTabHandler(tabs);
    InstallPaneHandlers(tabs);
    ShowControl(tabs);
    // The tabs were embedded in mUserPane by PlaceTabs, so disposing the temporary window leaves
    // them in place.
    DisposeWindow(loaded);
    InstallDefaultButtonHandler();
    InstallPasteHandler();
    // This must be set before the next call, which returns at once while it is false.
    mControlsInstalled = true;
    SetTavrelOptionsInUI(kTavrelAllPanes, kOptionTypeDefaults);
    return noErr;
}

// Centres the tab control in the user pane at its own size and embeds it there. Each tab pane then
// gets the tab control's bounds with the top lowered by kTavrelTabOffset. Example: a pane from 0
// to 400 wide with tabs 300 wide gives left 50.
void CTavrelOptions::PlaceTabs(ControlRef tabs) {
    Rect pane{};
    Rect bounds{};
    GetControlBounds(mUserPane, &pane);
    GetControlBounds(tabs, &bounds);
    const SInt16 width = SInt16(bounds.right - bounds.left);
    const SInt16 height = SInt16(bounds.bottom - bounds.top);
    const SInt16 left = Centred(pane.left, SInt16(pane.right - pane.left), width);
    const SInt16 top = Centred(pane.top, SInt16(pane.bottom - pane.top), height);
    EmbedControl(tabs, mUserPane);
    // Rect fields are ordered top, left, bottom, right.
    Rect placed{top, left, SInt16(top + height), SInt16(left + width)};
    SetControlBounds(tabs, &placed);
    Rect paneBounds = placed;
    paneBounds.top = SInt16(paneBounds.top + kTavrelTabOffset);
    UInt16 count = 0;
    CountSubControls(tabs, &count);
    // Subcontrols are numbered from 1, and one that cannot be fetched keeps its bounds.
    for (UInt16 i = 1; i <= count; ++i) {
        ControlRef sub = nullptr;
        if (GetIndexedSubControl(tabs, i, &sub) == noErr) {
            SetControlBounds(sub, &paneBounds);
        }
    }
    // ConfigureInfoPaneControls, which runs after this, uses mTabs to lower the tab maximum.
    mTabs = tabs;
}

void CTavrelOptions::ConfigureTavrelControls() {
    ConfigurePagePaneControls();
    ConfigureOutputPaneControls();
    ConfigureInfoPaneControls();
    ConfigureAccessoriesPaneControls();
}

// For each entry, replaces the popup's menu with the PPD option's choices, drops the first choice
// when dropFirst is set, and sets the control maximum to the resulting count. A missing control or
// menu is skipped. Example: 4 choices with dropFirst leave 3 items and maximum 3. An option absent
// from the PPD leaves the menu as it was, with maximum 0.
void CTavrelOptions::FillPopups(std::span<const TavrelPPDPopup> popups) {
    for (const TavrelPPDPopup& p : popups) {
        ControlRef popup = Control(p.signature, p.number);
        MenuRef menu = popup != nullptr ? GetControlPopupMenuHandle(popup) : nullptr;
        if (menu == nullptr) {
            continue;
        }
        UInt16 count = mHelper->NamedOptionToMenu(p.keyword, menu);
        // Deleting only when something was appended keeps count from wrapping below zero.
        if (p.dropFirst && count > 0) {
            DeleteMenuItem(menu, 1);
            --count;
        }
        SetControl32BitMaximum(popup, count);
    }
}

void CTavrelOptions::ConfigurePagePaneControls() {
    // Only kControlUseFontMask is set, so the size, style and colours of control 33 stay as they
    // were.
    if (ControlRef text = Control(kPageSig, 33)) {
        ControlFontStyleRec style{};
        style.flags = kControlUseFontMask;
        style.font = kControlFontViewSystemFont;
        SetControlFontStyle(text, &style);
    }
    FillPopups(kPagePopups);
}

void CTavrelOptions::ConfigureOutputPaneControls() {
    InstallIconDrawHandlers();
    FillPopups(kOutputPopups);
}

// Each info text field gets its length limit. Password fields get
// EditControlAlphaNumericMaxLengthKeyFilter and the others EditControlMaxLengthKeyFilter. In
// secure-access mode every field except the server address is then cleared; otherwise the
// secure-access-only controls are hidden.
void CTavrelOptions::ConfigureInfoPaneControls() {
    for (const TavrelTextControl& t : TavrelTextControls()) {
        if (ControlRef field = Control(kInfoSig, t.number)) {
            InstallEditControlLimits(field, t.limit,
                                     t.password ? EditControlAlphaNumericMaxLengthKeyFilter
                                                : EditControlMaxLengthKeyFilter);
        }
    }
    if (mSecureAccess) {
        ConfigureInfoPaneForSecureAccess();
        for (const TavrelTextControl& t : TavrelTextControls()) {
            if (t.number != kServerAddressField) {
                SetTavrelTextEditField(kInfoSig, t.number, "", t.password);
            }
        }
    } else {
        for (SInt32 number : kSecureAccessOnly) {
            SetControlShown(kInfoSig, number, false);
        }
    }
    SetSecurePrintButtonTitle();
    // On systems before 10.2 the tab control's maximum is lowered to 5. This is skipped when mTabs
    // was never set.
    if (SystemBefore10_2() && mTabs != nullptr) {
        SetControl32BitMaximum(mTabs, 5);
    }
}

// ---- texts

OSStatus CTavrelOptions::SetTavrelTextEditField(OSType signature, SInt32 number,
                                                std::string_view text, bool password) {
    // The text is converted from its UTF-8 bytes with its size passed, so it need not end in a
    // null byte.
    if (mWindow == nullptr) {
        return errUnknownControl;
    }
    CFRef<CFStringRef> cf(
        CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                CFIndex(text.size()), kCFStringEncodingUTF8, false));
    return CUtilsPB::SetTextEditFieldValue(signature, number, mWindow, cf.get(), password);
}

// Copies the Pascal string, its length byte plus text[0] bytes, only on success; on failure out is
// left untouched.
OSStatus CTavrelOptions::GetTavrelTextEditField(OSType signature, SInt32 number, Str255 out,
                                                bool password) const {
    if (mWindow == nullptr) {
        return errUnknownControl;
    }
    Str255 text = {0};
    OSStatus status = CUtilsPB::GetTextEditFieldValue(signature, number, mWindow, text, password);
    if (status == noErr) {
        std::copy(text, text + text[0] + 1, out);
    }
    return status;
}

void CTavrelOptions::SetSecurePrintButtonTitle() {
    ControlRef button = Control(kInfoSig, 15);
    if (button == nullptr) {
        return;
    }
    // securePassword is a Pascal string, so a nonzero length byte means a password is stored. When
    // no localization is found, the key itself becomes the title.
    CFStringRef key = mData.securePassword[0] != 0 ? CFSTR("Disable...") : CFSTR("Enable...");
    CFRef<CFStringRef> title(PDEBundle::GetLocalizedCFString(key, nullptr));
    SetControlTitleWithCFString(button, title ? title.get() : key);
}

// ---- values

void CTavrelOptions::SetTavrelOptionsInUI(SInt16 pane, OptionType type) {
    // Does nothing until InstallTavrelControlsInUI finishes. Defaults or preferences are first
    // loaded into mData for the pane, then each matching pane is pushed to its controls in
    // kTavrelPaneOrder. Any other option type only pushes the current mData.
    if (!mControlsInstalled) {
        return;
    }
    if (type == kOptionTypeDefaults) {
        GetPaneDefaults(pane);
    } else if (type == kOptionTypePreferences) {
        GetPaneOptionsFromPrefs(pane);
        if (pane == kTavrelAllPanes || pane == kTavrelInfoPane) {
            LoadBiDiInfo(); // the printer's stored server address wins over the preference
        }
    }
    for (TavrelOptions p : kTavrelPaneOrder) {
        if (pane == kTavrelAllPanes || pane == p) {
            SetPaneOptionsInUI(p);
        }
    }
}

// Writes every table field whose signature matches the pane's, then does the pane-specific work. A
// pane FindTavrelPane does not know gets no table fields but still runs its switch case.
void CTavrelOptions::SetPaneOptionsInUI(TavrelOptions pane) {
    const TavrelPane* info = FindTavrelPane(pane);
    for (const TavrelControlField& f : TavrelControlFields()) {
        if (info != nullptr && f.signature == info->signature) {
            SetTavrelControlValue(f.signature, f.number, mData.*f.field);
        }
    }
    switch (pane) {
    case kTavrelFilePane:
        CUtilsPB::SelectGroupRadioButton(mWindow, kFileSig, mData.processingMode, kProcessingFirst,
                                         kProcessingLast);
        break;
    case kTavrelOutputPane:
        SetOrientation(mData.orientationOverride);
        SetOutputPaneUIConstraints();
        break;
    case kTavrelPagePane:
        SetPagePaneUIConstraints();
        SetTavrelControlValue(kPageSig, 35, mData.mediaQuality);
        break;
    case kTavrelExtrasPane:
        SetExtrasPaneUIConstraints();
        break;
    case kTavrelInfoPane:
        SetInfoPaneOptionsInUI();
        break;
    case kTavrelAccessoriesPane:
        SetAccessoriesPaneOptionsInUI();
        break;
    default:
        break;
    }
}

// Shows each record text, a Pascal string with the length byte first, in its field. Outside
// secure-access mode the server address field is left as it is.
void CTavrelOptions::SetInfoPaneOptionsInUI() {
    for (const TavrelTextControl& t : TavrelTextControls()) {
        if (t.number == kServerAddressField && !mSecureAccess) {
            continue;
        }
        const Str255& text = mData.*t.field;
        SetTavrelTextEditField(kInfoSig, t.number,
                               std::string_view(reinterpret_cast<const char*>(text + 1), text[0]),
                               t.password);
    }
    SetSecurePrintButtonTitle();
}

// Mirrors SetPaneOptionsInUI. A table field is taken back only when its control exists, and the
// file pane keeps its mode when no radio button is selected.
void CTavrelOptions::ReadPaneFromUI(TavrelOptions pane) {
    const TavrelPane* info = FindTavrelPane(pane);
    for (const TavrelControlField& f : TavrelControlFields()) {
        OSStatus status = noErr;
        if (info == nullptr || f.signature != info->signature) {
            continue;
        }
        const SInt16 value = GetTavrelControlValue(f.signature, f.number, &status);
        if (status == noErr) {
            mData.*f.field = value; // a missing control leaves the value held
        }
    }
    switch (pane) {
    case kTavrelFilePane: {
        SInt32 selected = -1;
        CUtilsPB::GetSelectedGroupRadioButtonID(&selected, kProcessingFirst, kProcessingLast,
                                                kFileSig, mWindow);
        if (selected != -1) {
            mData.processingMode = selected;
        }
        break;
    }
    case kTavrelOutputPane: {
        OSStatus status = noErr;
        const SInt16 portrait = GetTavrelControlValue(kOutputSig, 20, &status);
        if (status == noErr) {
            // Control 20 on (1) gives override 0, and any other value gives 1, the inverse of
            // SetOrientation. For example, SetOrientation(0) turns 20 on, and reading it back
            // gives 0 again.
            mData.orientationOverride = portrait != 1 ? 1 : 0;
        }
        break;
    }
    case kTavrelInfoPane:
        ReadInfoPaneFromUI();
        break;
    default:
        break;
    }
}

// A field that still shows its record's text leaves the record as it is: a stored text stays as
// it was stored, also where it is longer than the field's limit, which governs what is typed and
// pasted. A changed text the record cannot keep is not taken: the field shows the record's value
// again and the user is told why. The password must be what the scrambler carries, every text
// what the preferences can store, and the whole text within the field's limit (never cut to fit).
void CTavrelOptions::ReadInfoPaneFromUI() {
    for (const TavrelTextControl& t : TavrelTextControls()) {
        Str255 text = {0};
        // The server address is skipped outside secure access, as when writing, and a field that
        // cannot be read leaves its record text as stored.
        if ((t.number == kServerAddressField && !mSecureAccess) ||
            GetTavrelTextEditField(kInfoSig, t.number, text, t.password) != noErr) {
            continue;
        }
        const Str255& kept = mData.*t.field;
        // A field counts as unchanged only when both the field's byte count and the Pascal string
        // read back match the record.
        const bool unchanged = FieldTextBytes(Control(kInfoSig, t.number)) == kept[0] &&
                               std::equal(text, text + text[0] + 1, kept);
        // On refusal the field is reset to the record's text, so it again shows what mData holds.
        if (!unchanged && !TakeWholeInfoText(text, t)) {
            SetTavrelTextEditField(
                kInfoSig, t.number,
                std::string_view(reinterpret_cast<const char*>(kept + 1), kept[0]), t.password);
        }
    }
}

bool CTavrelOptions::TakeWholeInfoText(ConstStr255Param text, const TavrelTextControl& control) {
    // Measures the field itself rather than `text`, so the limit applies to the whole text the
    // field holds.
    if (FieldTextBytes(Control(kInfoSig, control.number)) > control.limit) {
        TellGuardpaneUser(CFSTR("TextTooLong"));
        return false;
    }
    return TakeInfoText(text, control);
}

// Copies the whole Pascal string into the record only when InfoTextRefusal gives no reason;
// otherwise the user is shown that reason and the record stays as it was.
bool CTavrelOptions::TakeInfoText(ConstStr255Param text, const TavrelTextControl& control) {
    if (CFStringRef refusal = InfoTextRefusal(text, control.password, control.limit)) {
        TellGuardpaneUser(refusal);
        return false;
    }
    std::copy(text, text + text[0] + 1, mData.*control.field);
    return true;
}

// Before installation this reports success without doing anything. Otherwise it reads the chosen
// panes into mData, saves preferences, and fills dict when one is given. Both steps run even if
// saving fails, and the save error takes precedence in the result.
OSStatus CTavrelOptions::GetTavrelOptionsFromUI(SInt16 pane, CFMutableDictionaryRef dict) {
    if (!mControlsInstalled) {
        return noErr;
    }
    for (TavrelOptions p : kTavrelPaneOrder) {
        if (pane == kTavrelAllPanes || pane == p) {
            ReadPaneFromUI(p);
        }
    }
    const OSStatus saved = SaveTavrelPreferences(pane);
    const OSStatus written = dict != nullptr ? SetTavrelPPDDict(pane, dict) : OSStatus(noErr);
    return saved != noErr ? saved : written;
}

// Sets the two controls as a pair from one flag. 0 turns 20 on and 21 off, 1 turns 21 on and 20
// off, and any other value turns both off, while mData keeps the flag as given.
void CTavrelOptions::SetOrientation(SInt16 flag) {
    mData.orientationOverride = flag;
    SetTavrelControlValue(kOutputSig, 20, flag == 0 ? 1 : 0);
    SetTavrelControlValue(kOutputSig, 21, flag == 1 ? 1 : 0);
}
