// Where the option record's values live in the panel: the tab control and its seven panes, and
// the control of each 16-bit field (pane signature and number).
#pragma once

#include "TavrelOptionsData.h"
#include "platform/hitoolbox/Carbon.h"

#include <span>

constexpr OSType kFileSig = 0x66696C65;            // 'file'
constexpr OSType kPageSig = 0x70616765;            // 'page'
constexpr OSType kOutputSig = 0x6F757470;          // 'outp'
constexpr OSType kQualitySig = 0x7175616C;         // 'qual'
constexpr OSType kExtrasSig = 0x78747261;          // 'xtra'
constexpr OSType kInfoSig = 0x696E666F;            // 'info'
constexpr OSType kAccessoriesSig = 0x61636373;     // 'accs'
constexpr OSType kTavrelTabSignature = 0x74767268; // 'tvrh'
constexpr SInt32 kTavrelTabID = 128;
constexpr SInt16 kTavrelTabOffset = 32; // the panes start this far below the tab control's top

struct TavrelPane {
    SInt32 tabPaneID; // the tab pane's control id (kTavrelTabSignature, id)
    OSType signature; // the signature of the pane's controls
    TavrelOptions selector;
};

// In tab order: File, Page, Output, Quality, Extras, Info, Accessories.
std::span<const TavrelPane> TavrelPanes();
// The pane of a selector; null for "all panes" or an unknown one.
const TavrelPane* FindTavrelPane(TavrelOptions selector);

struct TavrelControlField {
    OSType signature;
    SInt32 number;
    SInt16 TavrelOptionsData::*field;
};

std::span<const TavrelControlField> TavrelControlFields();

// The File pane's processing-mode radio buttons, and the Info pane's text fields.
constexpr SInt32 kProcessingFirst = 10;
constexpr SInt32 kProcessingLast = 16;

struct TavrelTextControl {
    SInt32 number;
    Str255 TavrelOptionsData::*field;
    SInt16 limit;
    bool password;
};

std::span<const TavrelTextControl> TavrelTextControls();
// The Info text field with this control number.
const TavrelTextControl& FindTavrelTextControl(SInt32 number);

// A popup filled from the PPD option `keyword`; `dropFirst` removes the first item.
struct TavrelPPDPopup {
    OSType signature;
    SInt32 number;
    const char* keyword;
    bool dropFirst;
};
constexpr SInt32 kOwnerField = 10;
constexpr SInt32 kPasswordField = 11;
constexpr SInt32 kCommentField = 12;
constexpr SInt32 kAccountNumberField = 13;
constexpr SInt32 kServerAddressField = 14;
