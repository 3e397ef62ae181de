// Controls on a headless model. A control has a kind (signature, kind code), an id (signature,
// number), bounds in its window's coordinates, a title, a 32-bit value with minimum and maximum,
// visibility, enabled state, a font style record, and kind-specific data (a static text's text,
// a popup button's menu). Controls made for a window are embedded in its root control; embedded
// controls go with their container when it is disposed of. Nothing is drawn. Main thread only,
// as on the Mac; a control reference that was disposed of is refused (errInvalidControlRef)
// rather than followed.
#pragma once

#include "platform/cf/CFString.h"
#include "platform/hitoolbox/CarbonBase.h"
#include "platform/hitoolbox/MacWindows.h"
#include "platform/hitoolbox/Menus.h"

CARBON_EXTERN_C_BEGIN

typedef ControlRef ControlHandle;
typedef SInt16 ControlPartCode;
typedef ResType ControlDataTag;
typedef Ptr ControlDataPtr;

struct ControlID {
    OSType signature;
    SInt32 id;
};
typedef struct ControlID ControlID;

struct ControlKind {
    OSType signature;
    OSType kind;
};
typedef struct ControlKind ControlKind;

// Colours of the font style record (QuickDraw's 16-bit channels).
struct RGBColor {
    UInt16 red;
    UInt16 green;
    UInt16 blue;
};
typedef struct RGBColor RGBColor;

typedef SInt16 Style;
enum : Style {
    normal = 0,
    bold = 1,
    italic = 2,
    underline = 4,
};

struct ControlFontStyleRec {
    SInt16 flags;
    SInt16 font;
    SInt16 size;
    SInt16 style;
    SInt16 mode;
    SInt16 just;
    RGBColor foreColor;
    RGBColor backColor;
};
typedef struct ControlFontStyleRec ControlFontStyleRec;

// Which fields of a font style record apply.
enum : SInt16 {
    kControlUseFontMask = 0x0001,
    kControlUseFaceMask = 0x0002,
    kControlUseSizeMask = 0x0004,
    kControlUseForeColorMask = 0x0008,
    kControlUseBackColorMask = 0x0010,
    kControlUseModeMask = 0x0020,
    kControlUseJustMask = 0x0040,
    kControlUseAllMask = 0x00FF,
};

// Font ids with a fixed meaning.
enum : SInt16 {
    kControlFontBigSystemFont = -1,
    kControlFontSmallSystemFont = -2,
    kControlFontSmallBoldSystemFont = -3,
    kControlFontViewSystemFont = -4,
};

enum : OSType {
    kControlKindSignatureApple = 0x6170706C, // 'appl'
    kControlKindPushButton = 0x70757368,     // 'push'
    kControlKindCheckBox = 0x63626F78,       // 'cbox'
    kControlKindRadioButton = 0x7264696F,    // 'rdio'
    kControlKindRadioGroup = 0x72677270,     // 'rgrp'
    kControlKindStaticText = 0x73747874,     // 'stxt'
    kControlKindPopupButton = 0x706F7062,    // 'popb'
    kControlKindUserPane = 0x7570616E,       // 'upan'
    kControlKindRootControl = 0x726F6F74,    // 'root'
};

enum : ControlPartCode { kControlEntireControl = 0 };

// Data tags.
enum : ControlDataTag {
    kControlFontStyleTag = 0x666F6E74,          // 'font': ControlFontStyleRec, any control
    kControlStaticTextCFStringTag = 0x63667374, // 'cfst': CFStringRef, static texts, radio groups
    kControlPopupButtonMenuRefTag = 0x6D68616E, // 'mhan': MenuRef, popup buttons
};

enum : OSStatus {
    errInvalidControlRef = -30599, // NULL, or a control already disposed of
    errDataNotSupported = -30583,  // the control has no data under that tag
    errUnknownControl = -30584,    // no control with that id in the window
    errControlIsNotEmbedder = -30590,
    errCantEmbedIntoSelf = -30594,
    errCantEmbedRoot = -30595,
};

enum : UInt32 { kControlSupportsEmbedding = 1U << 1 };

// Creation. A NULL window makes a free control, embedded nowhere until EmbedControl.
CARBON_EXPORT OSStatus CreateUserPaneControl(WindowRef window, const Rect* boundsRect,
                                             UInt32 features, ControlRef* outControl);
CARBON_EXPORT OSStatus CreatePushButtonControl(WindowRef window, const Rect* boundsRect,
                                               CFStringRef title, ControlRef* outControl);
CARBON_EXPORT OSStatus CreateCheckBoxControl(WindowRef window, const Rect* boundsRect,
                                             CFStringRef title, SInt32 initialValue,
                                             Boolean autoToggle, ControlRef* outControl);
CARBON_EXPORT OSStatus CreateRadioButtonControl(WindowRef window, const Rect* boundsRect,
                                                CFStringRef title, SInt32 initialValue,
                                                Boolean autoToggle, ControlRef* outControl);
CARBON_EXPORT OSStatus CreateRadioGroupControl(WindowRef window, const Rect* boundsRect,
                                               ControlRef* outControl);
// `style` may be NULL.
CARBON_EXPORT OSStatus CreateStaticTextControl(WindowRef window, const Rect* boundsRect,
                                               CFStringRef text, const ControlFontStyleRec* style,
                                               ControlRef* outControl);
// The popup takes the live menu with menuID when there is one (see GetMenuHandle); its maximum
// follows its menu's item count.
CARBON_EXPORT OSStatus CreatePopupButtonControl(WindowRef window, const Rect* boundsRect,
                                                CFStringRef title, SInt16 menuID,
                                                Boolean variableWidth, SInt16 titleWidth,
                                                SInt16 titleJustification, Style titleStyle,
                                                ControlRef* outControl);
// Disposes of the control and every control embedded in it.
CARBON_EXPORT void DisposeControl(ControlRef theControl);
// False for a NULL or disposed control.
CARBON_EXPORT Boolean IsValidControlHandle(ControlRef theControl);

CARBON_EXPORT OSStatus GetControlKind(ControlRef inControl, ControlKind* outControlKind);
CARBON_EXPORT OSStatus SetControlID(ControlRef inControl, const ControlID* inID);
CARBON_EXPORT OSStatus GetControlID(ControlRef inControl, ControlID* outID);
// The first control of the window, in embedding order, with that signature and id.
CARBON_EXPORT OSStatus GetControlByID(WindowRef inWindow, const ControlID* inID,
                                      ControlRef* outControl);
CARBON_EXPORT WindowRef GetControlOwner(ControlRef control);

CARBON_EXPORT Rect* GetControlBounds(ControlRef control, Rect* bounds);
CARBON_EXPORT void SetControlBounds(ControlRef control, const Rect* bounds);
// Moves the top-left corner, keeping the size; embedded controls move with it.
CARBON_EXPORT void MoveControl(ControlRef theControl, SInt16 h, SInt16 v);
// Sets the width and height, keeping the top-left corner.
CARBON_EXPORT void SizeControl(ControlRef theControl, SInt16 w, SInt16 h);

// Embedding. The container must be a root control, a user pane with kControlSupportsEmbedding
// or a radio group; a control cannot be embedded in itself or its own descendants.
CARBON_EXPORT OSErr EmbedControl(ControlRef inControl, ControlRef inContainer);
CARBON_EXPORT OSErr GetSuperControl(ControlRef inControl, ControlRef* outParent);
CARBON_EXPORT OSErr CountSubControls(ControlRef inControl, UInt16* outNumChildren);
// inIndex counts from 1.
CARBON_EXPORT OSErr GetIndexedSubControl(ControlRef inControl, UInt16 inIndex,
                                         ControlRef* outSubControl);

// Visibility: a control is visible when it and every container above it are shown.
CARBON_EXPORT void ShowControl(ControlRef theControl);
CARBON_EXPORT void HideControl(ControlRef theControl);
CARBON_EXPORT OSErr SetControlVisibility(ControlRef inControl, Boolean inIsVisible,
                                         Boolean inDoDraw);
CARBON_EXPORT Boolean IsControlVisible(ControlRef inControl);
CARBON_EXPORT OSStatus EnableControl(ControlRef inControl);
CARBON_EXPORT OSStatus DisableControl(ControlRef inControl);
CARBON_EXPORT Boolean IsControlEnabled(ControlRef inControl);
// Headless: there is nothing to draw.
CARBON_EXPORT void Draw1Control(ControlRef theControl);

// Values are kept within minimum..maximum.
CARBON_EXPORT SInt32 GetControl32BitValue(ControlRef theControl);
CARBON_EXPORT void SetControl32BitValue(ControlRef theControl, SInt32 newValue);
CARBON_EXPORT SInt32 GetControl32BitMinimum(ControlRef theControl);
CARBON_EXPORT void SetControl32BitMinimum(ControlRef theControl, SInt32 newMinimum);
CARBON_EXPORT SInt32 GetControl32BitMaximum(ControlRef theControl);
CARBON_EXPORT void SetControl32BitMaximum(ControlRef theControl, SInt32 newMaximum);

CARBON_EXPORT OSStatus SetControlTitleWithCFString(ControlRef inControl, CFStringRef inString);
CARBON_EXPORT OSStatus CopyControlTitleAsCFString(ControlRef inControl, CFStringRef* outString);
// Length-prefixed titles in the application's encoding (UTF-8); see GetMenuItemText for titles
// longer than 255 bytes.
CARBON_EXPORT void SetControlTitle(ControlRef theControl, ConstStr255Param title);
CARBON_EXPORT void GetControlTitle(ControlRef theControl, Str255 title);

// Data by tag. SetControlData takes inSize bytes (the size of the tag's type exactly; paramErr
// otherwise); a CFStringRef given as data is retained by the control, a MenuRef is referred to
// (a popup whose menu was disposed of has none). GetControlData
// copies the tag's value into inBufferSize bytes (paramErr when it does not fit) and reports its
// size in *outActualSize (may be NULL); a CFStringRef copied out is retained for the caller.
CARBON_EXPORT OSErr SetControlData(ControlRef inControl, ControlPartCode inPart,
                                   ControlDataTag inTagName, Size inSize, const void* inData);
CARBON_EXPORT OSErr GetControlData(ControlRef inControl, ControlPartCode inPart,
                                   ControlDataTag inTagName, Size inBufferSize, void* inBuffer,
                                   Size* outActualSize);
CARBON_EXPORT OSErr GetControlDataSize(ControlRef inControl, ControlPartCode inPart,
                                       ControlDataTag inTagName, Size* outMaxSize);
CARBON_EXPORT OSErr SetControlFontStyle(ControlRef inControl, const ControlFontStyleRec* inStyle);

CARBON_EXPORT MenuRef GetControlPopupMenuHandle(ControlRef control);
CARBON_EXPORT void SetControlPopupMenuHandle(ControlRef control, MenuRef popupMenu);

CARBON_EXTERN_C_END
