// The Output and Page panes' rules: what the installed finisher allows, how stapling forces
// collation and face-down delivery, which imposition controls apply and which quality choices
// belong to a media type.
#include "CTavrelOptions.h"
#include "TavrelControls.h"
#include "platform/cf/CFStringUTF8.h"
#include "voskan/CUtilsPB.h"

#include <cstring>

namespace {

// Pairs a KWFinisher choice name from the PPD with the flags that the Output pane rules read as
// f.any, f.booklet and f.fold.
struct FinisherChoice {
    const char* choice;
    CTavrelOptions::FinisherFlags flags;
};

// Choice names are matched in this order with an exact strcmp. A marked choice that is not listed
// here yields empty flags, which turns every finisher item off.
constexpr FinisherChoice kFinishers[] = {
    {"Finisher", {true, false, false}}, {"Finisher3", {true, false, false}},
    {"Finisher2", {true, true, false}}, {"Finisher4", {true, true, false}},
    {"Finisher5", {true, true, false}}, {"Finisher7", {true, true, false}},
    {"Finisher6", {true, true, true}},  {"Finisher8", {true, true, true}},
};

// Stapler items that clash with a punch edge (1 left, 2 right, 3 top).
constexpr std::initializer_list<SInt16> kStaplerClashes[] = {
    {}, {4, 5, 6, 7, 9}, {2, 3, 6, 7, 8}, {3, 5, 7, 8, 9}};

// Punch-edge items a stapler value rules out, and where the edge goes when it sat on one.
struct StaplerEdges {
    // Punch-edge menu items (1 left, 2 right, 3 top) that get disabled in popup 15 while this
    // stapler value is chosen.
    std::initializer_list<SInt16> disabled;
    SInt16 moveTo; // 0: unchanged
};

// Indexed by the stapler value. StapleAndPunchRules reads only entries 1 to 9, so entry 0 is never
// used. For example, entry 3 disables edges 2 and 3 and moves an edge sitting on either of them to
// 1.
const StaplerEdges kStaplerEdges[] = {
    {{}, 0},     {{}, 0},     {{2}, 3},       {{2, 3}, 1}, {{1}, 3},
    {{1, 3}, 2}, {{1, 2}, 3}, {{1, 2, 3}, 0}, {{2, 3}, 1}, {{1, 3}, 2},
};

// Linear search, so a value that appears twice changes nothing and an empty list always gives
// false.
bool Contains(std::initializer_list<SInt16> list, SInt16 value) {
    for (SInt16 v : list) {
        if (v == value) {
            return true;
        }
    }
    return false;
}

// The row is the hole type minus 2 and the column is the edge minus 1. For example, hole type 3
// with edge 2 gives 5.
constexpr SInt16 kPunchTable[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};

} // namespace

// Returns all-false flags when the InstallableOptions/KWFinisher option is missing, when no choice
// is marked, or when the marked choice is not in kFinishers.
CTavrelOptions::FinisherFlags CTavrelOptions::GetFinisherFlags() const {
    ppd_option_t* option = mHelper->FindOptionGroupAndOption("InstallableOptions", "KWFinisher");
    if (option == nullptr) {
        return {};
    }
    for (int i = 0; i < option->num_choices; ++i) {
        if (!option->choices[i].marked) {
            continue;
        }
        for (const FinisherChoice& f : kFinishers) {
            if (std::strcmp(option->choices[i].choice, f.choice) == 0) {
                return f.flags;
            }
        }
        // Only the first marked choice is looked at. Any later marked choices are not searched.
        return {};
    }
    return {};
}

// Gives 1 to 9 for hole types 2 to 4 and edges 1 to 3, and 0 for anything else, including hole
// type 1.
SInt16 CTavrelOptions::PunchImageIndex(SInt16 holeType, SInt16 edge) {
    if (holeType < 2 || holeType > 4 || edge < 1 || edge > 3) {
        return 0;
    }
    return kPunchTable[holeType - 2][edge - 1];
}

// Does nothing when the control or its popup menu is missing, or when the item is beyond the
// menu's item count.
void CTavrelOptions::MenuItemAble(OSType signature, SInt32 number, MenuItemIndex item,
                                  bool enabled) {
    ControlRef popup = Control(signature, number);
    MenuRef menu = popup != nullptr ? GetControlPopupMenuHandle(popup) : nullptr;
    if (menu == nullptr || item > CountMenuItems(menu)) {
        return;
    }
    if (enabled) {
        EnableMenuItem(menu, item);
    } else {
        DisableMenuItem(menu, item);
    }
}

namespace {

// A missing menu or an out-of-range item counts as enabled, so the caller does not reset that
// popup. Otherwise a value that no menu could hold would reset and recurse without end.
bool ItemEnabled(ControlRef popup, SInt32 item) {
    MenuRef menu = popup != nullptr ? GetControlPopupMenuHandle(popup) : nullptr;
    return menu == nullptr || item < 1 || item > CountMenuItems(menu) ||
           IsMenuItemEnabled(menu, MenuItemIndex(item));
}

} // namespace

// Reads the pane into mData, re-enables items 1 to 9 of popups 10, 29 and 27, then disables items
// by the finisher flags and the current choices. If the chosen finishing type or output bin is now
// disabled, that popup is set to 1 and the whole pass runs again. Item 1 of popups 29 and 10 is
// never disabled here, so at most two resets happen.
void CTavrelOptions::SetOutputPaneUIConstraints() {
    ReadPaneFromUI(kTavrelOutputPane);
    const TavrelOptionsData& d = mData;
    // Finishing type 1 counts as fold 1 whatever the fold popup shows.
    const SInt16 fold = d.finishingType == 1 ? 1 : d.fold;
    const FinisherFlags f = GetFinisherFlags();
    for (SInt32 number : {10, 29, 27}) {
        for (MenuItemIndex i = 1; i <= 9; ++i) {
            MenuItemAble(kOutputSig, number, i, true);
        }
    }
    // Stapling is barred for output bins 2 and 5, and booklet for bins 2, 3 and 4. Both also need
    // the matching finisher flag.
    const bool staple = f.any && d.outputBin != 2 && d.outputBin != 5;
    const bool booklet = f.booklet && d.outputBin != 2 && d.outputBin != 3 && d.outputBin != 4;
    MenuItemAble(kOutputSig, 29, 2, staple);
    MenuItemAble(kOutputSig, 29, 3, booklet);
    MenuItemAble(kOutputSig, 29, 4, f.fold);
    if (f.any) {
        MenuItemAble(kOutputSig, 10, 2, false);
    }
    // For example, finishing type 4 with fold 5 disables bins 3 and 4, and so does finishing type
    // 3. With no finisher they are disabled too.
    const bool bins34 =
        f.any && d.finishingType != 3 && !(d.finishingType == 4 && (fold == 2 || fold == 5));
    MenuItemAble(kOutputSig, 10, 3, bins34);
    MenuItemAble(kOutputSig, 10, 4, bins34);
    MenuItemAble(kOutputSig, 10, 5, f.booklet && (d.finishingType == 3 || (f.fold && fold == 2)));
    MenuItemAble(kOutputSig, 10, 6, f.fold && d.finishingType == 4 && (fold == 3 || fold == 5));
    const bool staplePunch =
        staple && (d.finishingType == 2 || d.finishingType == 4) && (fold == 1 || fold == 4);
    // With finishing type 2 and stapling allowed, punch-edge items 2, 3 and 5 of popup 27 are
    // disabled.
    if (staplePunch && d.finishingType == 2) {
        for (MenuItemIndex i : {2, 3, 5}) {
            MenuItemAble(kOutputSig, 27, i, false);
        }
    }
    for (SInt32 number : {11, 14, 15, 20, 21}) {
        SetControlAble(kOutputSig, number, staplePunch);
    }
    for (SInt32 number : {17, 23, 24, 25, 26, 28}) {
        SetControlAble(kOutputSig, number, d.finishingType == 3);
    }
    SetControlAble(kOutputSig, 27, f.fold && (d.finishingType == 2 || d.finishingType == 4));
    if (!ItemEnabled(Control(kOutputSig, 29), d.finishingType)) {
        SetTavrelControlValue(kOutputSig, 29, 1);
        SetOutputPaneUIConstraints();
        return;
    }
    if (!ItemEnabled(Control(kOutputSig, 10), d.outputBin)) {
        SetTavrelControlValue(kOutputSig, 10, 1);
        SetOutputPaneUIConstraints();
        return;
    }
    // Hole type 1 disables the punch-edge control. Its three items are still re-enabled below so
    // that StapleAndPunchRules starts from a full menu.
    if (d.punchHoleType == 1) {
        SetControlAble(kOutputSig, 15, false);
    }
    for (MenuItemIndex i = 1; i <= 3; ++i) {
        MenuItemAble(kOutputSig, 15, i, true);
    }
    if (d.finishingType == 2) {
        StapleAndPunchRules(d.punchHoleType, d.punchEdge);
    } else if (d.finishingType == 3) {
        BookletRules();
    }
    // Read again because StapleAndPunchRules and BookletRules may have changed controls 11, 15 and
    // 23.
    ReadPaneFromUI(kTavrelOutputPane);
}

// Re-enables all nine stapler items, then disables the ones that clash with the punch edge and
// falls back to stapler 1 if the current value clashed. It then disables the punch edges that the
// stapler rules out. For example, punch edge 1 with stapler 5: 5 is in {4, 5, 6, 7, 9}, so the
// stapler becomes 1, entry 1 disables nothing, and the edge stays 1.
void CTavrelOptions::StapleAndPunchRules(SInt16 punchType, SInt16 punchEdge) {
    for (MenuItemIndex i = 1; i <= 9; ++i) {
        MenuItemAble(kOutputSig, 11, i, true);
    }
    if (punchType == 1 || punchEdge < 1 || punchEdge > 3) {
        return;
    }
    SInt16 stapler = mData.stapler;
    for (SInt16 item : kStaplerClashes[punchEdge]) {
        MenuItemAble(kOutputSig, 11, MenuItemIndex(item), false);
    }
    if (Contains(kStaplerClashes[punchEdge], stapler)) {
        stapler = 1;
    }
    SetTavrelControlValue(kOutputSig, 11, stapler);
    if (stapler < 1 || stapler > 9) {
        return;
    }
    const StaplerEdges& rule = kStaplerEdges[stapler];
    for (SInt16 item : rule.disabled) {
        MenuItemAble(kOutputSig, 15, MenuItemIndex(item), false);
    }
    SInt16 edge = punchEdge;
    if (rule.moveTo != 0 && Contains(rule.disabled, edge)) {
        edge = rule.moveTo;
    }
    SetTavrelControlValue(kOutputSig, 15, edge);
}

// When the copier booklet is not 1 and the cover is 1, cover items 1 to 4 are enabled and controls
// 24 to 26 stay usable only with fold size 4. In every other case cover popup 23 is forced to 4
// and items 1 to 3 are disabled.
void CTavrelOptions::BookletRules() {
    const TavrelOptionsData& d = mData;
    if (d.copierBooklet != 1 && d.cover == 1) {
        for (MenuItemIndex i = 1; i <= 4; ++i) {
            MenuItemAble(kOutputSig, 23, i, true);
        }
        if (d.foldSize != 4) {
            for (SInt32 number : {24, 25, 26}) {
                SetControlAble(kOutputSig, number, false);
            }
        }
        return;
    }
    SetTavrelControlValue(kOutputSig, 23, 4);
    for (MenuItemIndex i = 1; i <= 3; ++i) {
        MenuItemAble(kOutputSig, 23, i, false);
    }
}

// ---- Page

void CTavrelOptions::RunPageStapling() {
    // A stapler value of 1 or -1 counts as no stapling.
    const SInt16 stapler = GetTavrelControlValue(kOutputSig, 11, nullptr);
    if (stapler != 1 && stapler != -1) {
        // Face-up (14) and collate (15) are saved only when leaving stapler 1. Moving between two
        // stapling positions therefore keeps the user's own values rather than the forced 0 and 1.
        if (stapler != mPreviousStapler && mPreviousStapler == 1) {
            mSavedFaceUp = GetTavrelControlValue(kPageSig, 14, nullptr);
            mSavedCollate = GetTavrelControlValue(kPageSig, 15, nullptr);
        }
        SetTavrelControlValue(kPageSig, 14, 0);
        SetTavrelControlValue(kPageSig, 15, 1);
        mPreviousStapler = stapler;
        return;
    }
    // Returning to 1 restores the values saved when stapling began.
    if (mPreviousStapler != 1) {
        SetTavrelControlValue(kPageSig, 14, mSavedFaceUp);
        SetTavrelControlValue(kPageSig, 15, mSavedCollate);
    }
    mPreviousStapler = 1;
}

// Control 20 is usable only for imposition 1 or 2. Imposition 2 disables item 2 of control 20,
// moves a value of 2 to 4, and enables control 29. Impositions 6 and 8 clear control 29 and
// disable it, and any value other than 7 disables controls 23 to 25.
void CTavrelOptions::ImpositionRules() {
    const SInt16 imposition = GetTavrelControlValue(kPageSig, 19, nullptr);
    if (imposition == 1 || imposition == 2) {
        SetControlAble(kPageSig, 20, true);
        MenuItemAble(kPageSig, 20, 2, imposition != 2);
        if (imposition == 2) {
            if (GetTavrelControlValue(kPageSig, 20, nullptr) == 2) {
                SetTavrelControlValue(kPageSig, 20, 4);
            }
            SetControlAble(kPageSig, 29, true);
        }
    } else {
        SetControlAble(kPageSig, 20, false);
    }
    if (imposition != 2) {
        const bool fixedScale = imposition == 6 || imposition == 8;
        if (fixedScale) {
            SetTavrelControlValue(kPageSig, 29, 0);
        }
        SetControlAble(kPageSig, 29, !fixedScale);
    }
    if (imposition != 7) {
        for (SInt32 number : {23, 24, 25}) {
            SetControlAble(kPageSig, number, false);
        }
    }
}

// Stapling runs first. A tray value above 0 then enables controls 19 to 25 before ImpositionRules
// narrows them, and without a tray control 29 is disabled.
void CTavrelOptions::SetPagePaneUIConstraints() {
    RunPageStapling();
    const bool tray = GetTavrelControlValue(kPageSig, 18, nullptr) > 0;
    for (SInt32 number = 19; number <= 25; ++number) {
        SetControlAble(kPageSig, number, tray);
    }
    if (tray) {
        ImpositionRules();
    } else {
        SetControlAble(kPageSig, 29, false);
    }
    RunMediaQuality();
}
