/*
 * Moves the controls of the nib window "ImageShift" into the dialog's user pane and keeps them in
 * step with ImageShiftData. Controls are found by ID and kept in arrays: four offset fields, four
 * range boxes, four little arrows and eight arrow buttons (front 0-3, back 4-7). Show installs a
 * window event handler and Hide removes it; that handler routes hits, clicks, focus changes and
 * paste to the pane, while the key filter and arrow actions reach the pane through each control's
 * reference. For each field the model keeps the exact shown value, the last stepped value and the
 * unit it was entered in, so checks and steps work on exact values rather than on the two-decimal
 * text. Out-of-range input is corrected to a limit and reported with one alert; while aligned,
 * back X mirrors front X negated and the Y offsets are copied.
 */
#include "plugins/shiftpane/UI_Panel.h"

#include "pdeutils/PDEBundle.h"
#include "platform/cf/CFStringUTF8.h"
#include "plugins/shiftpane/ImageShiftData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

// The one out-of-range alert of the process: further requests while it is up are dropped.
bool gOutOfRangeAlertUp = false;

// Characters of the arrow keys as the keyboard delivers them.
constexpr SInt16 kBackspaceCharCode = 8;
constexpr SInt16 kUpArrowCharCode = 30;
constexpr SInt16 kDownArrowCharCode = 31;

// The longest text a paste may bring into a field.
constexpr Size kMaxPasteBytes = 29;

// Returns an owned string that the caller releases; it is null when creation fails.
CFStringRef NewString(const std::string& text) {
    return CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8);
}

// False for a null control or when no text can be read. The copied CFString is released here after
// conversion to UTF-8.
bool CopyControlText(ControlRef control, std::string& out) {
    CFStringRef text = nullptr;
    if (control == nullptr ||
        GetControlData(control, kControlEntireControl, kControlEditTextCFStringTag, sizeof text,
                       &text, nullptr) != noErr ||
        text == nullptr) {
        return false;
    }
    out = CFStringToUTF8(text);
    CFRelease(text);
    return true;
}

// A null control or null text is ignored. The control is redrawn at once, so a change shows even
// while the field is being edited.
void SetControlText(ControlRef control, CFStringRef text) {
    if (control != nullptr && text != nullptr) {
        SetControlData(control, kControlEntireControl, kControlEditTextCFStringTag, sizeof text,
                       &text);
        Draw1Control(control);
    }
}

// A temporary CFString is created and released around the call.
void SetControlText(ControlRef control, const std::string& text) {
    CFStringRef string = NewString(text);
    SetControlText(control, string);
    if (string != nullptr) {
        CFRelease(string);
    }
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The number of a field's text: blanks around it, an optional leading "-", digits with at most
// one ".". False for any other text. A text without digits ("", "-", ".") reads as 0; one too
// large for a double as an infinity of its sign.
bool ParseOffsetText(const std::string& text, double& value) {
    // The value starts at 0, so a blank or digitless text returns true with 0.
    value = 0;
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return true;
    }
    size_t last = text.find_last_not_of(' ');
    const std::string s = text.substr(first, last - first + 1);
    // A "-" is accepted only in the first position; anywhere later the loop rejects it as a
    // non-digit.
    const bool negative = s[0] == '-';
    bool digits = false;
    bool nonZero = false;
    bool seenDot = false;
    for (size_t i = negative ? 1 : 0; i < s.size(); ++i) {
        if (s[i] == '.') {
            if (seenDot) {
                return false;
            }
            seenDot = true;
        } else if (IsDigit(s[i])) {
            digits = true;
            // nonZero records a non-zero digit before the dot. It decides the out-of-range case
            // below: "0." followed by hundreds of zeros and a 1 underflows and reads as 0, while a
            // 1 followed by hundreds of digits overflows to +infinity.
            nonZero = nonZero || (s[i] != '0' && !seenDot);
        } else {
            return false;
        }
    }
    if (!digits) {
        return true;
    }
    // The text has already been checked to hold only digits, at most one dot and an optional
    // leading "-", so the end position is not needed.
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        value = nonZero ? (negative ? -HUGE_VAL : HUGE_VAL) : 0.0;
    } else if (error != std::errc()) {
        // Any other parse error reads as 0 but still counts as valid text.
        value = 0;
    }
    return true;
}

// Hundredths: rounded (half away from zero), and the value cut to two decimals toward zero. The
// cut forgives the binary error of a limit such as 0.29 x 100 = 28.999..., so that a limit shows
// as its own two decimals, never beyond it.
double RoundedHundredths(double value) {
    // Limits and values are compared at this scale. For example, -0.125 gives -12.5, which rounds
    // to -13, the exact negation of what 0.125 gives.
    return std::round(value * 100.0);
}

// Example: 0.29 x 100 is slightly below 29, the slack lifts it so the result is 29 and 0.29 comes
// back, while -1.239 gives -123.9 and truncates to -123, so the result is -1.23.
double TruncatedToHundredths(double value) {
    const double slack = value >= 0 ? 1e-7 : -1e-7;
    return std::trunc(value * 100.0 + slack) / 100.0;
}

// NaN fails the first test and so returns the minimum. A value at or above the maximum is pinned.
// Anything else truncates toward zero, so -3.7 gives -3.
SInt32 TruncatedToInt(double value) {
    if (!(value > double(std::numeric_limits<SInt32>::min()))) {
        return std::numeric_limits<SInt32>::min();
    }
    if (value >= double(std::numeric_limits<SInt32>::max())) {
        return std::numeric_limits<SInt32>::max();
    }
    return SInt32(std::trunc(value));
}

// The partner of an offset while aligned: the same axis on the other side.
int PartnerIndex(int index) {
    // Flipping bit 1 pairs 0 (front X) with 2 (back X) and 1 (front Y) with 3 (back Y).
    return index ^ 2;
}

bool IsXOffset(int index) {
    return index == kFrontX || index == kBackX;
}

// The index of `control` in `list`; -1 when absent or null.
template <size_t N> int IndexOf(const ControlRef (&list)[N], ControlRef control) {
    // A null control ends the loop at once, so null never matches an empty slot.
    for (size_t i = 0; control != nullptr && i < N; ++i) {
        if (list[i] == control) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace

// ---- Building ----

UI_Panel::UI_Panel(IBNibRef nib, ControlRef userPane, ImageShiftData* data, CFBundleRef bundle)
    : mData(data), mUserPane(userPane), mBundle(bundle) {
    // Without a user pane there is no window, and BuildPane then fails with paramErr.
    mWindow = userPane != nullptr ? GetControlOwner(userPane) : nullptr;
    // The four procedure pointers are created once, shared by every control of the pane, and
    // disposed only in the destructor.
    mEventHandlerUPP = NewEventHandlerUPP(EventHandler);
    mArrowActionUPP = NewControlActionUPP(ArrowActionProcPtr);
    mKeyFilterUPP = NewControlKeyFilterUPP(NumericKeyFilterProcPtr);
    mTimerUPP = NewEventLoopTimerUPP(TimerMouseDownAction);
    // The caller must test Built(); a pane that failed is still constructed and must still be
    // deleted.
    mBuilt = BuildPane(nib);
}

UI_Panel::~UI_Panel() {
    // The timer and the window handler are removed first so that no callback can reach this object
    // once it is gone.
    if (mRepeatTimer != nullptr) {
        RemoveEventLoopTimer(mRepeatTimer);
        mRepeatTimer = nullptr;
    }
    if (mWindowHandler != nullptr) {
        RemoveEventHandler(mWindowHandler);
        mWindowHandler = nullptr;
    }
    // The controls stay in the dialog's user pane: they must no longer lead back to this pane.
    ControlRef* groups[] = {mFields, mRangeBoxes, mLittleArrows, mArrowButtons};
    // The counts must match the array sizes, with eight arrow buttons against four of each other
    // kind.
    const int sizes[] = {4, 4, 4, 8};
    for (int g = 0; g < 4; ++g) {
        for (int i = 0; i < sizes[g]; ++i) {
            ControlRef control = groups[g][i];
            // Slots that were never found or whose controls are already disposed are skipped.
            if (!IsValidControlHandle(control)) {
                continue;
            }
            // A null reference makes ArrowActionProcPtr and the key filter's arrow handling return
            // at once.
            SetControlReference(control, nullptr);
            // Groups 0 and 1 are edit texts that carry the key filter; groups 2 and 3 carry the
            // arrow action.
            if (g < 2) {
                ControlKeyFilterUPP none = nullptr;
                SetControlData(control, kControlEntireControl, kControlEditTextKeyFilterTag,
                               sizeof none, &none);
            } else {
                SetControlAction(control, nullptr);
            }
        }
    }
    // The procedure pointers are disposed only after no control refers to them.
    DisposeEventHandlerUPP(mEventHandlerUPP);
    DisposeControlActionUPP(mArrowActionUPP);
    DisposeControlKeyFilterUPP(mKeyFilterUPP);
    DisposeEventLoopTimerUPP(mTimerUPP);
}

bool UI_Panel::BuildPane(IBNibRef nib) {
    // The nib, the user pane, its window and the model are all required; otherwise the build fails
    // with paramErr.
    if (nib == nullptr || mUserPane == nullptr || mWindow == nullptr || mData == nullptr) {
        mLastStatus = paramErr;
        return false;
    }
    WindowRef loaded = nullptr;
    // mLastStatus keeps the first error of the build; later steps set it only while it is still
    // clear.
    mLastStatus = CreateWindowFromNib(nib, CFSTR("ImageShift"), &loaded);
    if (loaded == nullptr) {
        return false;
    }
    // After a successful merge the user pane keeps its width and grows 20 pixels in height.
    if (MergeWindow(loaded)) {
        Rect pane;
        GetControlBounds(mUserPane, &pane);
        SizeControl(mUserPane, SInt16(pane.right - pane.left), SInt16(pane.bottom - pane.top + 20));
    }
    // The units group's value is the unit code itself, 1 to 3.
    SetControl32BitValue(mUnits, mData->Units());
    if (!mData->FlagPresent()) {
        // Without the flag the enable box is hidden, but its value is still set from the model.
        HideControl(mEnable);
    }
    SetControl32BitValue(mEnable, mData->Enable() ? 1 : 0);
    ArrangeArrows();
    // The nib window only carries the controls; they now live in the user pane, so the window is
    // disposed.
    DisposeWindow(loaded);
    // The result is false when any step, including the merge, recorded an error.
    return mLastStatus == noErr;
}

bool UI_Panel::MergeWindow(WindowRef window) {
    Rect content;
    Rect pane;
    GetWindowBounds(window, kWindowContentRgn, &content);
    GetControlBounds(mUserPane, &pane);
    // The horizontal shift centres the content in the pane and is never negative before the pane's
    // left edge is added. For example, a pane 525 wide at left 10 with content 500 wide gives 12 +
    // 10 = 22, while content wider than the pane gives just 10.
    const int dh =
        std::max(0, ((pane.right - pane.left) - (content.right - content.left)) / 2) + pane.left;
    const int dv =
        std::max(0, ((pane.bottom - pane.top) - (content.bottom - content.top)) / 2) + pane.top;

    // Each top-level control goes into the user pane, its embedded controls with it, centred
    // but never above or left of the pane's origin.
    ControlRef root = nullptr;
    UInt16 count = 0;
    GetRootControl(window, &root);
    CountSubControls(root, &count);
    // The count is taken once; subcontrol 1 is always taken because each embedded control leaves
    // the root, which moves the next one to the front.
    for (UInt16 i = 0; i < count; ++i) {
        ControlRef control = nullptr;
        if (GetIndexedSubControl(root, 1, &control) != noErr) {
            break;
        }
        Rect bounds;
        GetControlBounds(control, &bounds);
        MoveControl(control, SInt16(bounds.left + dh), SInt16(bounds.top + dv));
        OSStatus status = EmbedControl(control, mUserPane);
        // The first embedding failure stops the merge and its status is kept.
        if (status != noErr) {
            mLastStatus = status;
            break;
        }
        Remember(control);
    }

    // A field or range box not met in the nib walk is looked up by ID in the dialog window.
    for (int i = 0; i < 4; ++i) {
        ControlID id = {kSignature, kFrontXFieldID + i};
        if (mFields[i] == nullptr) {
            GetControlByID(mWindow, &id, &mFields[i]);
        }
        id.id = kFrontRangeMinID + i;
        if (mRangeBoxes[i] == nullptr) {
            GetControlByID(mWindow, &id, &mRangeBoxes[i]);
        }
    }
    // The controls the pane cannot work without.
    bool complete = mUnits != nullptr && mAlign != nullptr;
    for (ControlRef field : mFields) {
        complete = complete && field != nullptr;
    }
    // An earlier error is not overwritten by this one.
    if (!complete && mLastStatus == noErr) {
        mLastStatus = errUnknownControl;
    }

    // Each edit text gets this pane as its reference and the numeric key filter; arrows and
    // buttons get the shared action proc.
    for (int i = 0; i < 4; ++i) {
        for (ControlRef edit : {mFields[i], mRangeBoxes[i]}) {
            if (edit != nullptr) {
                SetControlReference(edit, this);
                SetControlData(edit, kControlEntireControl, kControlEditTextKeyFilterTag,
                               sizeof mKeyFilterUPP, &mKeyFilterUPP);
            }
        }
        if (mLittleArrows[i] != nullptr) {
            SetControlReference(mLittleArrows[i], this);
            SetControlAction(mLittleArrows[i], mArrowActionUPP);
        }
    }
    for (ControlRef button : mArrowButtons) {
        if (button != nullptr) {
            SetControlReference(button, this);
            SetControlAction(button, mArrowActionUPP);
        }
    }
    // The arrow ranges are set before ResetUIFromCurrentData writes the values, so the values are
    // not held to an older range.
    SetLittleArrowsRange();
    ResetUIFromCurrentData();
    return mLastStatus == noErr;
}

void UI_Panel::Remember(ControlRef control) {
    ControlID id = {0, 0};
    // Only controls with the pane's signature are recorded, but the subcontrols of every control
    // are walked, at any depth.
    if (GetControlID(control, &id) == noErr && id.signature == kSignature) {
        const SInt32 n = id.id;
        // The array index is the ID minus the base ID of its kind, so each kind's IDs must be
        // consecutive.
        if (n >= kFrontXFieldID && n < kFrontXFieldID + 4) {
            mFields[n - kFrontXFieldID] = control;
        } else if (n >= kFrontXArrowsID && n < kFrontXArrowsID + 4) {
            mLittleArrows[n - kFrontXArrowsID] = control;
        } else if (n >= kFrontUpButtonID && n < kFrontUpButtonID + 8) {
            mArrowButtons[n - kFrontUpButtonID] = control;
        } else if (n >= kFrontRangeMinID && n < kFrontRangeMinID + 4) {
            mRangeBoxes[n - kFrontRangeMinID] = control;
            // Boxes 0 and 1 are titled as the front range and boxes 2 and 3 as the back range.
            LocalizeTitle(control,
                          n < kFrontRangeMinID + 2 ? CFSTR("FrontRange") : CFSTR("BackRange"));
        } else {
            switch (n) {
            case kAlignID:
                mAlign = control;
                LocalizeTitle(control, CFSTR("Align front and back images"));
                break;
            case kUnitsID: {
                mUnits = control;
                CFStringRef names[3] = {CFSTR("Points"), CFSTR("Inches"), CFSTR("MM")};
                // Radio items 1 to 3 of the group are titled in the order of the unit codes.
                for (UInt16 item = 1; item <= 3; ++item) {
                    ControlRef button = nullptr;
                    if (GetIndexedSubControl(control, item, &button) == noErr) {
                        LocalizeTitle(button, names[item - 1]);
                    }
                }
                break;
            }
            case kFrontPictureID:
            case kBackPictureID:
                mPictures[n - kFrontPictureID] = control;
                break;
            case kFrontLabelID:
                mLabels[0] = control;
                LocalizeTitle(control, CFSTR("Front"));
                break;
            case kBackLabelID:
                mLabels[1] = control;
                LocalizeTitle(control, CFSTR("Back"));
                break;
            case kDefaultsID:
                mDefaults = control;
                LocalizeTitle(control, CFSTR("Defaults"));
                break;
            case kUnitLabelID:
                mUnitLabel = control;
                LocalizeTitle(control, CFSTR("Units"));
                break;
            case kEnableID:
                mEnable = control;
                LocalizeTitle(control, CFSTR("Enable Image Shift"));
                break;
            default:
                break;
            }
        }
    }
    // The walk recurses, so controls nested inside group boxes are found as well.
    UInt16 count = 0;
    CountSubControls(control, &count);
    for (UInt16 i = 1; i <= count; ++i) {
        ControlRef sub = nullptr;
        if (GetIndexedSubControl(control, i, &sub) == noErr) {
            Remember(sub);
        }
    }
}

void UI_Panel::LocalizeTitle(ControlRef control, CFStringRef key) {
    // Without a translation the title of the window description stays.
    CFStringRef title = PDEBundle::GetLocalizedCFString(key, mBundle);
    if (title == nullptr) {
        return;
    }
    ControlKind kind = {0, 0};
    GetControlKind(control, &kind);
    // Static text takes its text through the control data; other kinds take it as their title.
    if (kind.kind == kControlKindStaticText) {
        SetControlData(control, kControlEntireControl, kControlStaticTextCFStringTag, sizeof title,
                       &title);
    } else {
        SetControlTitleWithCFString(control, title);
    }
    // The localized string is owned here and released once the control has it.
    CFRelease(title);
}

// ---- Model and controls ----

void UI_Panel::ResetUI(ImageShiftData* data) {
    // Data may be null when the model is being rebuilt; every refresh then does nothing until a
    // model is given back.
    mData = data;
    ResetUIFromCurrentData();
}

void UI_Panel::ResetUIFromCurrentData() {
    if (mData == nullptr) {
        return;
    }
    // The ranges come first so that the arrow values written below fall within the current unit's
    // range.
    SetLittleArrowsRange();
    for (int i = 0; i < 4; ++i) {
        CFStringRef text = mData->GetOffsetString(i);
        SetControlText(mFields[i], text);
        // The values behind the texts are the texts' own from here on, entered in the current
        // unit: the first step or check after a refresh starts from what the field shows.
        double value = 0;
        // Text that cannot be parsed or reads as infinite counts as 0.
        if (!ParseOffsetText(CFStringToUTF8(text), value) || !std::isfinite(value)) {
            value = 0;
        }
        mData->SetShownValue(i, value);
        mData->SetSteppedValue(i, value);
        mData->SetEntryUnits(i, mData->Units());
        SetLittleArrows(i, value);
        SetControlText(mRangeBoxes[i], mData->GetRangeBoxString(i));
    }
    SetControl32BitValue(mAlign, mData->Align() ? 1 : 0);
    // The back controls are enabled only while imaging is enabled and front and back are not
    // aligned.
    EnableBackPageControls(!mData->Align() && mData->Enable());
    SetControl32BitValue(mUnits, mData->Units());
    if (mData->FlagPresent()) {
        ShowControl(mEnable);
    } else {
        HideControl(mEnable);
    }
    SetControl32BitValue(mEnable, mData->Enable() ? 1 : 0);
    EnableAlignUnitsDefaults(mData->Enable());
    EnableFrontPageControls(mData->Enable());
}

void UI_Panel::Show() {
    // The handler is installed only once, so repeated Show calls do not add a second one.
    if (mWindowHandler == nullptr && mWindow != nullptr) {
        static const EventTypeSpec kEvents[] = {
            {kEventClassControl, kEventControlHit},
            {kEventClassControl, kEventControlClick},
            {kEventClassControl, kEventControlSetFocusPart},
            {kEventClassCommand, kEventCommandProcess},
        };
        // On the window only: the events of the pane's controls reach it along their
        // containment path (a handler on the controls as well would act on them twice).
        InstallWindowEventHandler(mWindow, mEventHandlerUPP, 4, kEvents, this, &mWindowHandler);
    }
    mDefaultButton = nullptr;
    // The default button is kept so that ProcessControlClick can block it while a field is out of
    // range.
    GetWindowDefaultButton(mWindow, &mDefaultButton);
    DrawTiffImages();
}

void UI_Panel::Hide() {
    // The result is ignored: leaving the pane still corrects an out-of-range field and raises the
    // alert.
    ValidateUISettings(0);
    if (mWindowHandler != nullptr) {
        RemoveEventHandler(mWindowHandler);
        mWindowHandler = nullptr;
    }
}

void UI_Panel::CommitUserChanges() {
    if (mData == nullptr) {
        return;
    }
    ControlRef focus = nullptr;
    // Taking focus away first runs the clamp and the aligned-partner update for the field being
    // edited, so the texts read below are final.
    if (GetKeyboardFocus(mWindow, &focus) == noErr && focus != nullptr) {
        ProcessControlLoseFocus(focus);
    }
    void (ImageShiftData::*offsetSetters[4])(CFStringRef) = {
        &ImageShiftData::setFrontXString, &ImageShiftData::setFrontYString,
        &ImageShiftData::setBackXString, &ImageShiftData::setBackYString};
    void (ImageShiftData::*rangeSetters[4])(CFStringRef) = {
        &ImageShiftData::setFrontRangeMinBoxStr, &ImageShiftData::setFrontRangeMaxBoxStr,
        &ImageShiftData::setBackRangeMinBoxStr, &ImageShiftData::setBackRangeMaxBoxStr};
    for (int i = 0; i < 4; ++i) {
        // Each field and each range box hands its text to the matching setter. Offset setters
        // clamp the text and store it as "%5.2f"; range box setters store the text as it is.
        for (auto [control, setter] : {std::pair{mFields[i], offsetSetters[i]},
                                       std::pair{mRangeBoxes[i], rangeSetters[i]}}) {
            CFStringRef text = nullptr;
            if (control != nullptr &&
                GetControlData(control, kControlEntireControl, kControlEditTextCFStringTag,
                               sizeof text, &text, nullptr) == noErr &&
                text != nullptr) {
                (mData->*setter)(text);
                // GetControlData hands over its own copy of the text, which is released here.
                CFRelease(text);
            }
        }
    }
    // The model ignores a group value outside 1 to 3.
    mData->setUnitsIndex(GetControl32BitValue(mUnits));
    mData->SetAlign(GetControl32BitValue(mAlign) != 0);
    // The enable box is optional in the nib; without it the model's enable state stays unchanged.
    if (mEnable != nullptr) {
        mData->SetEnable(GetControl32BitValue(mEnable) != 0);
    }
}

bool UI_Panel::ValidateUISettings(SInt32 /*controlID*/) {
    // Every field corrected here also keeps the corrected value behind its text, whichever
    // control asked: a value left behind beyond the limits would be stepped or converted later.
    if (mData == nullptr) {
        return true;
    }
    // Checking stops at the first field that fails, so any later field is checked on the next
    // call.
    for (int i = 0; i < 4; ++i) {
        if (!ClampControlWithinLimits(i)) {
            return false;
        }
    }
    return true;
}

bool UI_Panel::ClampControlWithinLimits(int index) {
    ControlRef field = mFields[index];
    std::string text;
    if (!CopyControlText(field, text)) {
        return false;
    }
    double number = 0;
    // Text that is not a number becomes "0" and raises the alert, and the model's values for the
    // field are left unchanged.
    if (!ParseOffsetText(text, number)) {
        SetControlText(field, std::string("0"));
        ShowOutOfRangeErr();
        return false;
    }
    // Texts that read as 0 but are written otherwise, such as "", "-" or "0.0", are rewritten as
    // "0".
    if (number == 0 && text != "0") {
        SetControlText(field, std::string("0"));
    }

    // Which value the text stands for: a newly typed number, or the exact value behind the
    // shown two decimals.
    double value = number;
    const SInt32 units = mData->Units();
    const double shown = mData->ShownValue(index);
    // The field was last filled in another unit. Its number counts as new input only when it
    // differs from the shown value both when rounded and when cut to hundredths. For example, with
    // a shown value of 1.2345, "1.235" rounds to 124 against 123 but cuts to 123 against 123, so
    // it still stands for 1.2345; "1.30" differs both ways and is adopted in the current unit.
    if (mData->EntryUnits(index) != units) {
        const bool differs = RoundedHundredths(number) != RoundedHundredths(shown) &&
                             std::trunc(number * 100.0) != std::trunc(shown * 100.0);
        if (differs) {
            mData->SetShownValue(index, number);
            mData->SetSteppedValue(index, number);
            mData->SetEntryUnits(index, units);
        } else if (mData->EntryUnits(index) != mData->UnitGroupAtLastHit()) {
            value = shown;
        }
    } else if (number != mData->SteppedValue(index)) {
        mData->SetShownValue(index, number);
        mData->SetSteppedValue(index, number);
    } else {
        value = shown;
    }

    const double maximum = mData->GetMaxAtIndex(index);
    const double minimum = mData->GetMinAtIndex(index);
    // The limits are compared at hundredths. Beyond the maximum, the field is set to the maximum
    // cut to two decimals, which also becomes the shown value, the arrows go to the maximum, and
    // the alert is raised.
    if (RoundedHundredths(value) > RoundedHundredths(maximum)) {
        SetTextDoubleValue(index, TruncatedToHundredths(maximum), true);
        SetLittleArrows(index, maximum);
        ShowOutOfRangeErr();
        return false;
    }
    // A value within half a hundredth above the maximum passes without alert, but the exact
    // maximum is stored behind the text.
    if (value > maximum) {
        mData->SetShownValue(index, maximum);
        mData->SetSteppedValue(index, maximum);
    }
    // The minimum is checked the same way, so a value that is too low is reset, reported and
    // stored at the limit.
    if (RoundedHundredths(value) < RoundedHundredths(minimum)) {
        SetTextDoubleValue(index, TruncatedToHundredths(minimum), true);
        SetLittleArrows(index, minimum);
        ShowOutOfRangeErr();
        return false;
    }
    if (value < minimum) {
        mData->SetShownValue(index, minimum);
        mData->SetSteppedValue(index, minimum);
    }
    return true;
}

void UI_Panel::SetTextDoubleValue(int index, double value, bool keep) {
    // -0 compares equal to 0 and is replaced with +0.
    if (value == 0) {
        value = 0; // no "-0.00"
    }
    // Only `keep` updates the shown value. MoveOffset passes false for the aligned partner, so the
    // partner's stored values stay as they were.
    if (keep) {
        mData->SetShownValue(index, value);
    }
    double shown = value;
    // When the value agrees with the last stepped value to the hundredth, the field is written
    // from the stepped value.
    if (RoundedHundredths(value) == RoundedHundredths(mData->SteppedValue(index))) {
        shown = mData->SteppedValue(index);
    }
    CFStringRef text = CreateImageShiftNumberString(shown);
    SetControlText(mFields[index], text);
    if (text != nullptr) {
        CFRelease(text);
    }
}

void UI_Panel::SetRangeBox(int index, double value) {
    // The box value is stored in the model, which ConvertOffsetDisplays later converts, and is
    // shown as "%5.2f".
    mData->SetRangeBoxValue(index, value);
    CFStringRef text = CreateImageShiftNumberString(value);
    SetControlText(mRangeBoxes[index], text);
    if (text != nullptr) {
        CFRelease(text);
    }
}

void UI_Panel::SetLittleArrowsRange() {
    if (mData == nullptr) {
        return;
    }
    for (int i = 0; i < 4; ++i) {
        // The little arrows hold whole numbers, so the limits are cut toward zero; for example,
        // -8.5 and 8.5 give -8 and 8.
        SetControl32BitMinimum(mLittleArrows[i], TruncatedToInt(mData->GetMinAtIndex(i)));
        SetControl32BitMaximum(mLittleArrows[i], TruncatedToInt(mData->GetMaxAtIndex(i)));
    }
}

void UI_Panel::SetLittleArrows(int index, double value) {
    // The arrow value is truncated the same way; the exact value lives in the model.
    SetControl32BitValue(mLittleArrows[index], TruncatedToInt(value));
}

// ---- Enabling ----

void UI_Panel::EnableAlignUnitsDefaults(bool on) {
    for (ControlRef control : {mAlign, mUnits, mDefaults}) {
        on ? EnableControl(control) : DisableControl(control);
    }
}

void UI_Panel::EnableFrontPageControls(bool on) {
    // The front side is fields and little arrows 0 and 1 plus arrow buttons 0 to 3.
    ControlRef controls[] = {mFields[kFrontX],       mFields[kFrontY], mLittleArrows[kFrontX],
                             mLittleArrows[kFrontY], mArrowButtons[0], mArrowButtons[1],
                             mArrowButtons[2],       mArrowButtons[3]};
    for (ControlRef control : controls) {
        on ? EnableControl(control) : DisableControl(control);
    }
}

void UI_Panel::EnableBackPageControls(bool on) {
    // The back side is fields and little arrows 2 and 3 plus arrow buttons 4 to 7.
    ControlRef controls[] = {mFields[kBackX],       mFields[kBackY],  mLittleArrows[kBackX],
                             mLittleArrows[kBackY], mArrowButtons[4], mArrowButtons[5],
                             mArrowButtons[6],      mArrowButtons[7]};
    for (ControlRef control : controls) {
        on ? EnableControl(control) : DisableControl(control);
    }
}

// ---- Finding the pane's controls ----

int UI_Panel::FieldIndex(ControlRef control) const {
    return IndexOf(mFields, control);
}

int UI_Panel::RangeBoxIndex(ControlRef control) const {
    return IndexOf(mRangeBoxes, control);
}

int UI_Panel::LittleArrowsIndex(ControlRef control) const {
    return IndexOf(mLittleArrows, control);
}

int UI_Panel::ArrowButtonIndex(ControlRef control) const {
    return IndexOf(mArrowButtons, control);
}

// ---- Events ----

OSStatus UI_Panel::EventHandler(EventHandlerCallRef call, EventRef event, void* userData) {
    auto* pane = static_cast<UI_Panel*>(userData);
    // After Hide, or while no model is attached, every event is passed on untouched.
    if (pane == nullptr || pane->mWindowHandler == nullptr || pane->mData == nullptr) {
        return eventNotHandledErr;
    }
    // Only a paste command while one of this pane's edit texts has focus is taken. Returning noErr
    // consumes it, so the standard paste does not insert the text a second time.
    if (GetEventClass(event) == kEventClassCommand) {
        HICommand command{};
        if (GetEventKind(event) == kEventCommandProcess &&
            GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr,
                              sizeof command, nullptr, &command) == noErr &&
            command.commandID == kHICommandPaste && pane->mFocus != nullptr) {
            pane->DoPaste(pane->mFocus);
            return noErr;
        }
        return eventNotHandledErr;
    }
    if (GetEventClass(event) != kEventClassControl) {
        return eventNotHandledErr;
    }
    ControlRef control = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control,
                      nullptr, &control);
    switch (GetEventKind(event)) {
    case kEventControlHit:
        return pane->ProcessControlHit(control);
    case kEventControlClick:
        return pane->ProcessControlClick(call, event, control);
    case kEventControlSetFocusPart: {
        ControlPartCode part = kControlFocusNoPart;
        GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof part,
                          nullptr, &part);
        // When a field loses focus it is checked and its aligned partner updated; the event is
        // still passed on so the standard focus handling runs.
        if (part == kControlFocusNoPart) {
            pane->mFocus = nullptr;
            pane->ProcessControlLoseFocus(control);
        } else if (pane->FieldIndex(control) >= 0 || pane->RangeBoxIndex(control) >= 0) {
            pane->mFocus = control;
        } else {
            pane->mFocus = nullptr; // another panel's field
        }
        return eventNotHandledErr;
    }
    default:
        return eventNotHandledErr;
    }
}

OSStatus UI_Panel::ProcessControlHit(ControlRef control) {
    // The units group's value at this hit is recorded before validation; ClampControlWithinLimits
    // compares a field's entry unit with it. On a units hit the group already shows the new code
    // while the model still holds the old one.
    mData->SetUnitGroupAtLastHit(GetControl32BitValue(mUnits));
    ControlID id = {0, 0};
    GetControlID(control, &id);
    // Controls of another signature count as ID 0 and fall to the default case.
    const SInt32 hitID = id.signature == kSignature ? id.id : 0;
    // Every hit of the pane first checks all fields; the result does not stop the action below.
    ValidateUISettings(hitID);
    switch (hitID) {
    case kAlignID: {
        const bool on = GetControl32BitValue(mAlign) != 0;
        // The initial alignment runs only when alignment is turned on, not when it is already on.
        if (on && !mData->Align()) {
            DoInitialAlignment();
        }
        mData->SetAlign(on);
        EnableBackPageControls(!on);
        return noErr;
    }
    case kUnitsID: {
        const SInt32 old = mData->Units();
        mData->setUnitsIndex(GetControl32BitValue(mUnits));
        // Field texts are converted only on a real change of unit.
        if (mData->Units() != old) {
            ConvertOffsetDisplays(old, mData->Units());
        }
        return noErr;
    }
    // Defaults turns alignment off, enables both sides, returns to the default unit and only then
    // writes the defaults, so they come in that unit.
    case kDefaultsID:
        SetControl32BitValue(mAlign, 0);
        mData->SetAlign(false);
        EnableFrontPageControls(true);
        EnableBackPageControls(true);
        SetControl32BitValue(mUnits, mData->DefaultUnits());
        mData->setUnitsIndex(mData->DefaultUnits());
        SetOffsetsToDefaults();
        return noErr;
    case kEnableID: {
        const bool on = GetControl32BitValue(mEnable) != 0;
        mData->SetEnable(on);
        EnableAlignUnitsDefaults(on);
        EnableFrontPageControls(on);
        // The back side is enabled only when imaging is on and front and back are not aligned.
        EnableBackPageControls(on && !mData->Align());
        return noErr;
    }
    default:
        return eventNotHandledErr;
    }
}

OSStatus UI_Panel::ProcessControlClick(EventHandlerCallRef call, EventRef event,
                                       ControlRef control) {
    // Returning noErr consumes the click on the default button while a field fails its check;
    // otherwise the click passes on.
    if (control != nullptr && control == mDefaultButton) {
        // Printing does not start while a field is out of its limits.
        ControlID id = {0, 0};
        GetControlID(control, &id);
        return ValidateUISettings(id.id) ? OSStatus(eventNotHandledErr) : OSStatus(noErr);
    }
    const int button = ArrowButtonIndex(control);
    // Only enabled, visible arrow buttons of this pane start repeating.
    if (button < 0 || !IsControlEnabled(control) || !IsControlVisible(control)) {
        return eventNotHandledErr;
    }
    // Held down, the button steps again after half a second and then ten times a second, until
    // the limit or until the mouse is released.
    mRepeatSide = button < 4 ? kFront : kBack;
    mRepeatDirection = button % 4 + 1;
    // A timer left from an earlier click is removed so only one timer ever runs.
    if (mRepeatTimer != nullptr) {
        RemoveEventLoopTimer(mRepeatTimer);
        mRepeatTimer = nullptr;
    }
    InstallEventLoopTimer(GetCurrentEventLoop(), 0.5 * kEventDurationSecond,
                          0.1 * kEventDurationSecond, mTimerUPP, this, &mRepeatTimer);
    // The standard handling tracks the mouse until release, and the timer fires during that
    // tracking; once it returns, the timer is removed.
    OSStatus result = CallNextEventHandler(call, event);
    if (mRepeatTimer != nullptr) {
        RemoveEventLoopTimer(mRepeatTimer);
        mRepeatTimer = nullptr;
    }
    return result;
}

void UI_Panel::TimerMouseDownAction(EventLoopTimerRef timer, void* userData) {
    auto* pane = static_cast<UI_Panel*>(userData);
    // The timer removes itself once a step reaches a limit, which MoveOffset reports by returning
    // false, or when no model is attached.
    if (pane->mData == nullptr || !pane->MoveOffset(pane->mRepeatSide, pane->mRepeatDirection)) {
        RemoveEventLoopTimer(timer);
        if (pane->mRepeatTimer == timer) {
            pane->mRepeatTimer = nullptr;
        }
    }
}

void UI_Panel::ArrowActionProcPtr(ControlRef control, ControlPartCode part) {
    // The reference is set in MergeWindow and cleared in the destructor, so a control left behind
    // after the pane is deleted does nothing.
    auto* pane = static_cast<UI_Panel*>(GetControlReference(control));
    if (pane == nullptr || pane->mData == nullptr) {
        return;
    }
    int side = 0;
    int direction = 0;
    // Little arrows 0 and 1 belong to the front and 2 and 3 to the back. On an X offset the down
    // part moves left and the up part right; on a Y offset they move down and up.
    if (int arrows = pane->LittleArrowsIndex(control); arrows >= 0) {
        side = arrows < 2 ? kFront : kBack;
        const bool down = part == kControlDownButtonPart;
        direction = IsXOffset(arrows) ? (down ? kLeft : kRight) : (down ? kDown : kUp);
    } else if (int button = pane->ArrowButtonIndex(control); button >= 0) {
        side = button < 4 ? kFront : kBack;
        direction = button % 4 + 1;
    } else {
        return;
    }
    // The typed text is committed and checked first, so the step starts from what the field shows.
    pane->CommitUserChanges();
    pane->MoveOffset(side, direction);
}

ControlKeyFilterResult UI_Panel::NumericKeyFilterProcPtr(ControlRef control, SInt16* /*keyCode*/,
                                                         SInt16* charCode, UInt16* /*modifiers*/) {
    // Without a char code the key reads as 0 and is blocked.
    const SInt16 key = charCode != nullptr ? *charCode : 0;
    // Only digits, backspace, "." and "-" reach the field; every other key is blocked.
    if ((key >= '0' && key <= '9') || key == kBackspaceCharCode || key == '.' || key == '-') {
        return kControlKeyFilterPassKey;
    }
    // Up and down arrows in an offset field step the offset instead of moving the caret; in an X
    // field up moves right. Range boxes get no stepping.
    if (key == kUpArrowCharCode || key == kDownArrowCharCode) {
        auto* pane = static_cast<UI_Panel*>(GetControlReference(control));
        const int index = pane != nullptr ? pane->FieldIndex(control) : -1;
        if (index >= 0 && pane->mData != nullptr) {
            const bool up = key == kUpArrowCharCode;
            const int side = index < 2 ? kFront : kBack;
            const int direction = IsXOffset(index) ? (up ? kRight : kLeft) : (up ? kUp : kDown);
            // What was typed so far counts: the step starts from the field's text.
            pane->CommitUserChanges();
            pane->MoveOffset(side, direction);
        }
    }
    return kControlKeyFilterBlockKey;
}

OSStatus UI_Panel::ProcessControlLoseFocus(ControlRef control) {
    // Only offset fields are handled here; range boxes and other controls are passed on.
    const int index = FieldIndex(control);
    if (index < 0 || mData == nullptr) {
        return eventNotHandledErr;
    }
    // Whatever the clamp corrected is now the field's text, and that text is what the partner
    // copies.
    ClampControlWithinLimits(index);
    if (!mData->Align()) {
        return eventNotHandledErr;
    }
    const int partner = PartnerIndex(index);
    std::string text;
    if (!CopyControlText(control, text)) {
        return eventNotHandledErr;
    }
    // The text is negated as text, so it keeps the digits the user sees: "3.50" becomes "-3.50",
    // "-2" becomes "2", and text reading 0 stays as it is.
    if (IsXOffset(index)) {
        // The other side's X is the negated text.
        size_t first = text.find_first_not_of(' ');
        text = first == std::string::npos ? std::string() : text.substr(first);
        double number = 0;
        ParseOffsetText(text, number);
        if (!text.empty() && text[0] == '-') {
            text.erase(0, 1);
        } else if (number != 0) {
            text.insert(text.begin(), '-');
        }
        // The shown value is negated separately, with -0 stored as 0.
        double negated = -mData->ShownValue(index);
        mData->SetShownValue(partner, negated == 0 ? 0.0 : negated);
    } else {
        mData->SetShownValue(partner, mData->ShownValue(index));
    }
    // Only the partner's text, arrows and shown value change; its stepped value is left as it was.
    SetControlText(mFields[partner], text);
    SetLittleArrows(partner, mData->ShownValue(partner));
    return eventNotHandledErr;
}

// ---- Stepping, aligning, units, defaults ----

bool UI_Panel::MoveOffset(int side, int direction) {
    // Up and down act on the Y offset and left and right on the X offset; the back side adds 2 to
    // the index.
    const bool vertical = direction == kUp || direction == kDown;
    const int index = (side == kBack ? kBackX : kFrontX) + (vertical ? 1 : 0);
    ControlRef target = mFields[index];
    const int partner = mData->Align() ? PartnerIndex(index) : -1;
    ControlRef partnerField = partner >= 0 ? mFields[partner] : nullptr;

    ControlRef focus = nullptr;
    GetKeyboardFocus(mWindow, &focus);
    // Focus moves to the stepped field unless it is already on that field or on its aligned
    // partner, so the step is checked when focus later leaves.
    if (focus != target && (partnerField == nullptr || focus != partnerField)) {
        SetKeyboardFocus(mWindow, target, kControlEditTextPart);
    }

    const double increment = mData->GetIncrementAtIndex(index);
    const double minimum = mData->GetMinAtIndex(index);
    const double maximum = mData->GetMaxAtIndex(index);
    const bool adds = direction == kUp || direction == kRight;
    // The step starts from the exact shown value, not from the text; for example, in inches 1.005
    // plus 0.01 gives 1.015.
    double value = mData->ShownValue(index) + (adds ? increment : -increment);
    // The arrows stop at a limit; there is nothing to correct, so no alert.
    if (value > maximum) {
        value = maximum;
    } else if (value < minimum) {
        value = minimum;
    }
    // Recording the stepped value lets a later check see the text as unchanged and keep the exact
    // value behind it.
    mData->SetSteppedValue(index, value);
    SetTextDoubleValue(index, value, true);
    SetLittleArrows(index, value);
    // The aligned partner shows the negated X or the same Y. Its shown value is not kept (false),
    // so only its text and arrows follow.
    if (partnerField != nullptr) {
        const double shown = IsXOffset(index) ? -value : value;
        SetTextDoubleValue(partner, shown, false);
        SetLittleArrows(partner, shown);
    }
    // Reaching a limit returns false, which stops the repeat timer; for example, a step that lands
    // on the maximum ends the repeat.
    return value > minimum && value < maximum;
}

// A non-zero front X wins and back X becomes its negation; otherwise front X takes the negated
// back X. For Y, a zero front Y takes back Y; otherwise back Y takes front Y. For example, front
// (2, 0) and back (5, 3) become front (2, 3) and back (-2, 3).
void UI_Panel::DoInitialAlignment() {
    const double frontX = mData->ShownValue(kFrontX);
    const double backX = mData->ShownValue(kBackX);
    const double frontY = mData->ShownValue(kFrontY);
    const double backY = mData->ShownValue(kBackY);
    if (frontX != 0) {
        SetTextDoubleValue(kBackX, -frontX, true);
        SetLittleArrows(kBackX, -frontX);
    } else {
        SetTextDoubleValue(kFrontX, -backX, true);
        SetLittleArrows(kFrontX, -backX);
    }
    if (frontY == 0) {
        SetTextDoubleValue(kFrontY, backY, true);
        SetLittleArrows(kFrontY, backY);
    } else {
        SetTextDoubleValue(kBackY, frontY, true);
        SetLittleArrows(kBackY, frontY);
    }
}

// Each unit pair gets a factor of 72 points or 25.4 millimetres per inch; the same unit, or an
// unknown code, leaves 1 / 1. For example, 2 inches gives 144 points, and 72 points gives 72 x
// 25.4 / 72 = 25.4 millimetres.
void UI_Panel::ConvertOffsetDisplays(SInt32 oldUnits, SInt32 newUnits) {
    double multiplier = 1;
    double divisor = 1;
    if (oldUnits == kImageShiftInches && newUnits == kImageShiftPoints) {
        multiplier = 72;
    } else if (oldUnits == kImageShiftInches && newUnits == kImageShiftMillimetres) {
        multiplier = 25.4;
    } else if (oldUnits == kImageShiftMillimetres && newUnits == kImageShiftPoints) {
        multiplier = 72;
        divisor = 25.4;
    } else if (oldUnits == kImageShiftMillimetres && newUnits == kImageShiftInches) {
        divisor = 25.4;
    } else if (oldUnits == kImageShiftPoints && newUnits == kImageShiftInches) {
        divisor = 72;
    } else if (oldUnits == kImageShiftPoints && newUnits == kImageShiftMillimetres) {
        multiplier = 25.4;
        divisor = 72;
    }
    // The arrow ranges of the new unit are set before the converted values are written.
    SetLittleArrowsRange();
    for (int index : {kFrontY, kFrontX, kBackY, kBackX}) {
        const double value = mData->ShownValue(index);
        // A zero offset is skipped; its text stays as it is.
        if (value == 0) {
            continue;
        }
        const double converted = value * multiplier / divisor;
        // The converted value is kept as the shown value while the entry unit stays the old one.
        // The next check therefore sees a unit change and keeps this exact value as long as the
        // text still matches it to hundredths.
        SetTextDoubleValue(index, converted, true);
        SetLittleArrows(index, converted);
    }
    for (int i = 0; i < 4; ++i) {
        // Points are the PPD's own unit: its limits are shown as they stand.
        SetRangeBox(i, newUnits == kImageShiftPoints
                           ? mData->GetDefaultAtIndex(4 + i)
                           : mData->GetRangeBoxValue(i) * multiplier / divisor);
    }
}

void UI_Panel::SetOffsetsToDefaults() {
    SetLittleArrowsRange();
    for (int i = 0; i < 4; ++i) {
        // Indexes 0 to 3 of GetDefaultAtIndex are the offsets' defaults and 4 to 7 the X limits,
        // both already in the current unit.
        const double value = mData->GetDefaultAtIndex(i);
        mData->SetShownValue(i, value);
        mData->SetSteppedValue(i, value);
        mData->SetEntryUnits(i, mData->Units());
        // The field is written as the whole part of the default, cut toward zero, so a default of
        // 1.75 shows "1"; the shown and stepped values keep 1.75.
        const SInt32 whole = TruncatedToInt(value);
        char text[16];
        std::snprintf(text, sizeof text, "%d", int(whole));
        SetControlText(mFields[i], std::string(text));
        SetControl32BitValue(mLittleArrows[i], whole);
        SetRangeBox(i, mData->GetDefaultAtIndex(4 + i));
    }
}

// ---- Paste and the alert ----

void UI_Panel::DoPaste(ControlRef control) {
    const int field = FieldIndex(control);
    const int box = RangeBoxIndex(control);
    if (field < 0 && box < 0) {
        return;
    }
    // A range box shows the limits of its side's X offset, and is held to them.
    const int limits = field >= 0 ? field : (box < 2 ? kFrontX : kBackX);
    bool ok = false;
    ScrapRef scrap = nullptr;
    Size size = 0;
    char bytes[kMaxPasteBytes] = {};
    // Only text of 1 to 29 bytes that is copied in full is taken; anything else ends in the alert
    // below.
    if (GetCurrentScrap(&scrap) == noErr &&
        GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size) == noErr && size >= 1 &&
        size <= kMaxPasteBytes) {
        Size copied = size;
        ok = GetScrapFlavorData(scrap, kScrapFlavorTypeText, &copied, bytes) == noErr &&
             copied == size;
    }
    // What typing lets through: digits, "." and "-".
    std::string pasted = ok ? std::string(bytes, size_t(size)) : std::string();
    // Paste lets through the same characters as typing, apart from backspace, so a pasted blank is
    // refused.
    ok = ok && std::all_of(pasted.begin(), pasted.end(),
                           [](char c) { return IsDigit(c) || c == '.' || c == '-'; });
    CFMutableStringRef text = nullptr;
    CFIndex end = 0;
    if (ok) {
        CFStringRef current = nullptr;
        ControlEditTextSelectionRec selection = {0, 0};
        // The pasted text replaces the current selection, which is clamped to the text. For
        // example, "12.5" with characters 2 to 4 selected and "7" pasted gives "127", with the
        // caret at 3.
        GetControlData(control, kControlEntireControl, kControlEditTextCFStringTag, sizeof current,
                       &current, nullptr);
        GetControlData(control, kControlEntireControl, kControlEditTextSelectionTag,
                       sizeof selection, &selection, nullptr);
        text = CFStringCreateMutableCopy(kCFAllocatorDefault, 0,
                                         current != nullptr ? current : CFSTR(""));
        if (current != nullptr) {
            CFRelease(current);
        }
        CFStringRef insert = NewString(pasted);
        ok = text != nullptr && insert != nullptr;
        if (ok) {
            const CFIndex length = CFStringGetLength(text);
            const CFIndex start = std::clamp<CFIndex>(selection.selStart, 0, length);
            const CFIndex stop = std::clamp<CFIndex>(selection.selEnd, start, length);
            CFStringReplace(text, CFRangeMake(start, stop - start), insert);
            end = start + CFStringGetLength(insert);
        }
        if (insert != nullptr) {
            CFRelease(insert);
        }
    }
    double value = 0;
    // The combined text must parse and lie within the limits at hundredths. Otherwise the field
    // keeps its old text and the alert is raised.
    ok = ok && ParseOffsetText(CFStringToUTF8(text), value) &&
         RoundedHundredths(value) <= RoundedHundredths(mData->GetMaxAtIndex(limits)) &&
         RoundedHundredths(value) >= RoundedHundredths(mData->GetMinAtIndex(limits));
    if (ok) {
        SetControlText(control, text);
        // The caret goes right after the inserted text, capped at 32767.
        ControlEditTextSelectionRec caret = {SInt16(std::min<CFIndex>(end, 32767)),
                                             SInt16(std::min<CFIndex>(end, 32767))};
        SetControlData(control, kControlEntireControl, kControlEditTextSelectionTag, sizeof caret,
                       &caret);
    }
    if (text != nullptr) {
        CFRelease(text);
    }
    if (!ok) {
        ShowOutOfRangeErr();
    }
}

void UI_Panel::ShowOutOfRangeErr() {
    // The global flag is set before the modal alert runs and cleared after it, so a request made
    // while the alert is up is dropped.
    if (gOutOfRangeAlertUp) {
        return;
    }
    gOutOfRangeAlertUp = true;
    auto localized = [this](CFStringRef key) {
        CFStringRef text = PDEBundle::GetLocalizedCFString(key, mBundle);
        // When there is no translation, a copy of the key itself is used, so both paths return an
        // owned string that is released below.
        return text != nullptr ? text : CFStringCreateCopy(kCFAllocatorDefault, key);
    };
    CFStringRef title = localized(CFSTR("PDE Panel Title"));
    CFStringRef message = localized(CFSTR("Value is out of range."));
    CFMutableStringRef text = CFStringCreateMutable(kCFAllocatorDefault, 0);
    if (text != nullptr) {
        // The alert text is "title:message".
        CFStringAppend(text, title);
        CFStringAppendCString(text, ":", kCFStringEncodingUTF8);
        CFStringAppend(text, message);
        DialogRef alert = nullptr;
        if (CreateStandardAlert(kAlertCautionAlert, text, nullptr, nullptr, &alert) == noErr) {
            DialogItemIndex hit = 0;
            RunStandardAlert(alert, nullptr, &hit);
        }
        CFRelease(text);
    }
    CFRelease(title);
    CFRelease(message);
    gOutOfRangeAlertUp = false;
}

// ---- Pictures ----

void UI_Panel::DrawTiffImages() {
    ShowOnePageIcon(mPortrait ? CFSTR("portrait_f") : CFSTR("landscape_f"), mPictures[0]);
    ShowOnePageIcon(mPortrait ? CFSTR("portrait_b") : CFSTR("landscape_b"), mPictures[1]);
    // The arrows are placed after the pictures are resized, so they sit around the pictures
    // actually drawn.
    ArrangeArrows();
}

void UI_Panel::ShowOnePageIcon(CFStringRef name, ControlRef picture) {
    if (picture == nullptr || mBundle == nullptr || mWindow == nullptr) {
        return;
    }
    // The icon is a PNG among the bundle's resources; a missing file leaves the control as it was.
    CFURLRef url = CFBundleCopyResourceURL(mBundle, name, CFSTR("png"), nullptr);
    if (url == nullptr) {
        return;
    }
    CFURLRef absolute = CFURLCopyAbsoluteURL(url);
    CFRelease(url);
    if (absolute == nullptr) {
        return;
    }
    // The importer finds the file through a data reference holding the URL's text.
    std::string location = CFStringToUTF8(CFURLGetString(absolute));
    CFRelease(absolute);
    Handle dataRef = nullptr;
    // The URL text is copied into a handle, which is disposed at the end.
    if (location.empty() || PtrToHand(location.c_str(), &dataRef, Size(location.size())) != noErr) {
        return;
    }
    GraphicsImportComponent importer = nullptr;
    if (GetGraphicsImporterForDataRef(dataRef, URLDataHandlerSubType, &importer) == noErr) {
        Rect natural;
        if (GraphicsImportGetNaturalBounds(importer, &natural) == noErr) {
            // The picture at its own size, centred across the control and at its top.
            Rect area;
            GetControlBounds(picture, &area);
            const int width = natural.right - natural.left;
            const int height = natural.bottom - natural.top;
            Rect bounds;
            // For example, a control 200 wide and a picture 120 wide put the picture 40 pixels in
            // from the control's left edge.
            bounds.left = SInt16(area.left + ((area.right - area.left) - width) / 2);
            bounds.top = area.top;
            bounds.right = SInt16(bounds.left + width);
            bounds.bottom = SInt16(bounds.top + height);
            // The control takes the picture's bounds, so ArrangeArrows places the buttons around
            // the picture itself.
            SetControlBounds(picture, &bounds);
            GraphicsImportSetGWorld(importer, GetWindowPort(mWindow), nullptr);
            GraphicsImportSetBoundsRect(importer, &bounds);
            GraphicsImportSetGraphicsMode(importer, graphicsModeStraightAlpha, nullptr);
            GraphicsImportDraw(importer);
        }
        // The importer is closed whether or not drawing happened.
        CloseComponent(importer);
    }
    DisposeHandle(dataRef);
}

void UI_Panel::ArrangeArrows() {
    // A side without a picture control leaves its buttons where they are.
    for (int side = 0; side < 2; ++side) {
        if (mPictures[side] == nullptr) {
            continue;
        }
        Rect picture;
        GetControlBounds(mPictures[side], &picture);
        const int pictureWidth = picture.right - picture.left;
        const int pictureHeight = picture.bottom - picture.top;
        for (int i = 0; i < 4; ++i) {
            ControlRef button = mArrowButtons[side * 4 + i];
            if (button == nullptr) {
                continue;
            }
            Rect bounds;
            GetControlBounds(button, &bounds);
            const int width = bounds.right - bounds.left;
            const int height = bounds.bottom - bounds.top;
            const int centredLeft = picture.left + (pictureWidth - width) / 2;
            const int centredTop = picture.top + (pictureHeight - height) / 2;
            int left = 0;
            int top = 0;
            // Button i is placed by direction code i + 1: up sits 3 pixels above the picture, down
            // 2 below, left 2 to the left and right 2 to the right, each centred along the
            // picture's other axis.
            switch (i + 1) {
            case kUp:
                left = centredLeft;
                top = picture.top - 3 - height;
                break;
            case kDown:
                left = centredLeft;
                top = picture.bottom + 2;
                break;
            case kLeft:
                left = picture.left - 2 - width;
                top = centredTop;
                break;
            default:
                left = picture.right + 2;
                top = centredTop;
                break;
            }
            MoveControl(button, SInt16(left), SInt16(top));
        }
    }
}
