// UI_MixedMediaControls: fills the pane's All Pages popups from the item list and serves them:
// a popup's click notes its item, the choice that follows sets the item's value.
#pragma once

#include "platform/hitoolbox/Carbon.h"

class MixedMediaItem;
class MixedMediaPPDItemList;

class UI_MixedMediaControls {
public:
    // Control ids in the window "PDEMain".
    enum : SInt32 {
        kPaneID = 101, // 'User'
        kMixedMediaBoxID = 102,
        kAllPagesBoxID = 101, // 'Box '
        kDefineID = 110,      // 'Cntl'
        kPageSizeID = 101,    // 'Cntl' and its label 'Ttle'
        kInputSlotID = 102,
        kMediaTypeID = 103,
        kFirstExtraID = 104, // 104-108: popups for further features
        kLastExtraID = 108,
    };
    static constexpr OSType kPaneSignature = 0x55736572 /* 'User' */;
    static constexpr OSType kBoxSignature = 0x426F7820 /* 'Box ' */;
    static constexpr OSType kControlSignature = 0x436E746C /* 'Cntl' */;
    static constexpr OSType kLabelSignature = 0x54746C65 /* 'Ttle' */;

    UI_MixedMediaControls(MixedMediaPPDItemList& items, CFBundleRef bundle);

    // Titles the groups and the Define button and fills the three popups from the items; leaves
    // the further popups disabled and untitled. Nothing unless the list holds all three items.
    void MergeEmbedUI(WindowRef window);
    bool Built() const { return mBuilt; }
    // Notes the item whose popup was clicked: true when the control is one.
    bool HandleMixedMediaControl(ControlRef control);
    // The noted popup's value goes to its item; both are forgotten.
    void ProcessMixedMediaCommand();

private:
    void LocalizeTitle(WindowRef window, OSType signature, SInt32 id, CFStringRef key);
    void FillPopup(WindowRef window, SInt32 id, MixedMediaItem* item);

    MixedMediaPPDItemList& mItems;
    CFBundleRef mBundle;
    bool mBuilt = false;
    ControlRef mClicked = nullptr;
    MixedMediaItem* mClickedItem = nullptr;
};
