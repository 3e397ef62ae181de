// Controls on a headless model. A control has a kind (signature, kind code), an id (signature,
// number), bounds in its window's coordinates, a title, a 32-bit value with minimum and maximum,
// visibility, enabled state, a font style record, and kind-specific data (a static or edit
// text's text, a popup button's menu, a key filter, a user pane's draw procedure). Controls made
// for a window are embedded in its root control; embedded controls go with their container when
// it is disposed of. Controls take part in Carbon events (CarbonEvents.h): each has an event
// target, an optional command sent when it is hit, and an action procedure run while it is
// pressed; edit texts take the keyboard focus and typed keys (HeadlessHost.h). Drawing a control
// draws a user pane through its draw procedure; other kinds draw nothing. Main thread only, as
// on the Mac; a control reference that was disposed of is refused (errInvalidControlRef) rather
// than followed.
#pragma once

#include "platform/cf/CFString.h"
#include "platform/hitoolbox/CarbonBase.h"
#include "platform/hitoolbox/MacWindows.h"
#include "platform/hitoolbox/Menus.h"
#include "platform/quickdraw/QDTypes.h"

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
    kControlKindSignatureApple = 0x6170706C,  // 'appl'
    kControlKindPushButton = 0x70757368,      // 'push'
    kControlKindCheckBox = 0x63626F78,        // 'cbox'
    kControlKindRadioButton = 0x7264696F,     // 'rdio'
    kControlKindRadioGroup = 0x72677270,      // 'rgrp'
    kControlKindStaticText = 0x73747874,      // 'stxt'
    kControlKindPopupButton = 0x706F7062,     // 'popb'
    kControlKindUserPane = 0x7570616E,        // 'upan'
    kControlKindRootControl = 0x726F6F74,     // 'root'
    kControlKindEditText = 0x65747874,        // 'etxt'
    kControlKindEditUnicodeText = 0x65757478, // 'eutx'
    kControlKindLittleArrows = 0x6C617272,    // 'larr'
    kControlKindChasingArrows = 0x63617272,   // 'carr'
    kControlKindGroupBox = 0x67727062,        // 'grpb': embeds
    kControlKindBevelButton = 0x6265766C,     // 'bevl'
    kControlKindPicture = 0x70696374,         // 'pict'
    kControlKindImageView = 0x696D6167,       // 'imag'
    kControlKindSeparator = 0x73657061,       // 'sepa'
    kControlKindTabs = 0x74616273,            // 'tabs': embeds
};

enum : ControlPartCode {
    kControlNoPart = 0,
    kControlEntireControl = 0,
    kControlEditTextPart = 5,
    kControlButtonPart = 10,
    kControlCheckBoxPart = 11,
    kControlRadioButtonPart = 11,
    kControlUpButtonPart = 20,
    kControlDownButtonPart = 21,
    // SetKeyboardFocus
    kControlFocusNoPart = 0,
    kControlFocusNextPart = -1,
    kControlFocusPrevPart = -2,
};

// Pointer-wide reference constant of a control.
typedef void* SRefCon;

// Runs while the control is pressed (once per click here, with the pressed part).
typedef void (*ControlActionProcPtr)(ControlRef theControl, ControlPartCode partCode);
typedef ControlActionProcPtr ControlActionUPP;
CARBON_EXPORT ControlActionUPP NewControlActionUPP(ControlActionProcPtr userRoutine);
CARBON_EXPORT void DisposeControlActionUPP(ControlActionUPP userUPP);

// Decides, for each key typed into an edit text, whether it goes in. It may change the key.
typedef SInt16 ControlKeyFilterResult;
enum : ControlKeyFilterResult {
    kControlKeyFilterBlockKey = 0,
    kControlKeyFilterPassKey = 1,
};
typedef ControlKeyFilterResult (*ControlKeyFilterProcPtr)(ControlRef theControl, SInt16* keyCode,
                                                          SInt16* charCode, UInt16* modifiers);
typedef ControlKeyFilterProcPtr ControlKeyFilterUPP;
CARBON_EXPORT ControlKeyFilterUPP NewControlKeyFilterUPP(ControlKeyFilterProcPtr userRoutine);
CARBON_EXPORT void DisposeControlKeyFilterUPP(ControlKeyFilterUPP userUPP);

// Runs after the user changed an edit text's text other than by typing a key (a paste): it may
// correct the text.
typedef void (*ControlEditTextValidationProcPtr)(ControlRef control);
typedef ControlEditTextValidationProcPtr ControlEditTextValidationUPP;

// Draws a user pane; called with the window's port current.
typedef void (*ControlUserPaneDrawProcPtr)(ControlRef control, SInt16 part);
typedef ControlUserPaneDrawProcPtr ControlUserPaneDrawUPP;
CARBON_EXPORT ControlUserPaneDrawUPP
NewControlUserPaneDrawUPP(ControlUserPaneDrawProcPtr userRoutine);
CARBON_EXPORT void DisposeControlUserPaneDrawUPP(ControlUserPaneDrawUPP userUPP);

// The selection of an edit text, in UTF-16 units (start == end: the insertion point).
typedef struct ControlEditTextSelectionRec {
    SInt16 selStart;
    SInt16 selEnd;
} ControlEditTextSelectionRec;

// Data tags.
enum : ControlDataTag {
    kControlFontStyleTag = 0x666F6E74,          // 'font': ControlFontStyleRec, any control
    kControlStaticTextCFStringTag = 0x63667374, // 'cfst': CFStringRef, static texts, radio groups
    kControlEditTextCFStringTag = 0x63667374,   // 'cfst': CFStringRef, edit texts
    kControlStaticTextTextTag = 0x74657874,     // 'text': bytes (UTF-8), static texts
    kControlEditTextTextTag = 0x74657874,       // 'text': bytes (UTF-8), edit texts
    kControlEditTextSelectionTag = 0x73656C65,  // 'sele': ControlEditTextSelectionRec
    kControlEditTextKeyFilterTag = 0x666C7472,  // 'fltr': ControlKeyFilterUPP, edit texts
    kControlEditTextValidationProcTag = 0x76616C69,   // 'vali': ControlEditTextValidationUPP
    kControlEditTextPasswordTag = 0x70617373,         // 'pass': bytes (UTF-8), password fields
    kControlEditTextPasswordCFStringTag = 0x70776366, // 'pwcf': CFStringRef, password fields
    kControlKeyFilterTag = 0x666C7472,                // 'fltr'
    kControlUserPaneDrawProcTag = 0x64726177,         // 'draw': ControlUserPaneDrawUPP, user panes
    kControlPopupButtonMenuRefTag = 0x6D68616E,       // 'mhan': MenuRef, popup buttons
};

enum : OSStatus {
    errInvalidControlRef = -30599, // NULL, or a control already disposed of
    errDataNotSupported = -30583,  // the control has no data under that tag
    errUnknownControl = -30584,    // no control with that id in the window
    errControlIsNotEmbedder = -30590,
    errCantEmbedIntoSelf = -30594,
    errCantEmbedRoot = -30595,
    errCouldntSetFocus = -30585, // the control cannot take the keyboard focus, or none has it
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
// An edit text (kind 'eutx') holding `text` (NULL: empty), with the insertion point at its end.
// A password field keeps its text (the password data, 'pass' and 'pwcf') apart from the text it
// shows ('text' and 'cfst'), which is one bullet per character; setting any of the four sets the
// password.
CARBON_EXPORT OSStatus CreateEditUnicodeTextControl(WindowRef window, const Rect* boundsRect,
                                                    CFStringRef text, Boolean isPassword,
                                                    const ControlFontStyleRec* style,
                                                    ControlRef* outControl);
CARBON_EXPORT OSStatus CreateLittleArrowsControl(WindowRef window, const Rect* boundsRect,
                                                 SInt32 value, SInt32 minimum, SInt32 maximum,
                                                 SInt32 increment, ControlRef* outControl);
CARBON_EXPORT OSStatus CreateChasingArrowsControl(WindowRef window, const Rect* boundsRect,
                                                  ControlRef* outControl);
CARBON_EXPORT OSStatus CreateGroupBoxControl(WindowRef window, const Rect* boundsRect,
                                             CFStringRef title, Boolean primary,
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

// Embedding. The container must be a root control, a user pane with kControlSupportsEmbedding,
// a radio group, a group box or a tab control; a control cannot be embedded in itself or its
// own descendants.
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
// Whether the control is drawn active (as in the front window) or inactive; a new control is
// active. Independent of enabling.
CARBON_EXPORT OSErr ActivateControl(ControlRef inControl);
CARBON_EXPORT OSErr DeactivateControl(ControlRef inControl);
CARBON_EXPORT Boolean IsControlActive(ControlRef inControl);
// Sends the control a draw event ('cntl' 4, with its window's port in kEventParamGrafPort); a
// visible user pane with a draw procedure is drawn by it into that port. DrawControls draws every
// control of the window that way.
CARBON_EXPORT void Draw1Control(ControlRef theControl);
CARBON_EXPORT void DrawControls(WindowRef theWindow);

// Values are kept within minimum..maximum.
CARBON_EXPORT SInt32 GetControl32BitValue(ControlRef theControl);
CARBON_EXPORT void SetControl32BitValue(ControlRef theControl, SInt32 newValue);
CARBON_EXPORT SInt32 GetControl32BitMinimum(ControlRef theControl);
CARBON_EXPORT void SetControl32BitMinimum(ControlRef theControl, SInt32 newMinimum);
CARBON_EXPORT SInt32 GetControl32BitMaximum(ControlRef theControl);
CARBON_EXPORT void SetControl32BitMaximum(ControlRef theControl, SInt32 newMaximum);
// The same in 16 bits (values outside -32768..32767 are clamped when read).
CARBON_EXPORT SInt16 GetControlValue(ControlRef theControl);
CARBON_EXPORT void SetControlValue(ControlRef theControl, SInt16 newValue);
CARBON_EXPORT SInt16 GetControlMinimum(ControlRef theControl);
CARBON_EXPORT void SetControlMinimum(ControlRef theControl, SInt16 newMinimum);
CARBON_EXPORT SInt16 GetControlMaximum(ControlRef theControl);
CARBON_EXPORT void SetControlMaximum(ControlRef theControl, SInt16 newMaximum);

// The command sent (as a command process event from the control) when the control is hit; 0 for
// none.
CARBON_EXPORT OSStatus SetControlCommandID(ControlRef inControl, UInt32 inCommandID);
CARBON_EXPORT OSStatus GetControlCommandID(ControlRef inControl, UInt32* outCommandID);
CARBON_EXPORT void SetControlAction(ControlRef theControl, ControlActionUPP actionProc);
CARBON_EXPORT ControlActionUPP GetControlAction(ControlRef theControl);
CARBON_EXPORT void SetControlReference(ControlRef theControl, SRefCon data);
CARBON_EXPORT SRefCon GetControlReference(ControlRef theControl);

// The keyboard focus of a window: an edit text the user can reach (it and its containers
// enabled and visible; errCouldntSetFocus for another control). The control losing the focus,
// then the one gaining it, is sent a focus event ('cntl' 7) whose kEventParamControlPart is the
// new part (kControlFocusNoPart when losing).
// inPart kControlFocusNoPart clears the focus.
CARBON_EXPORT OSStatus SetKeyboardFocus(WindowRef inWindow, ControlRef inControl,
                                        ControlPartCode inPart);
// *outControl NULL when no control has the focus.
CARBON_EXPORT OSStatus GetKeyboardFocus(WindowRef inWindow, ControlRef* outControl);
CARBON_EXPORT OSStatus ClearKeyboardFocus(WindowRef inWindow);

CARBON_EXPORT OSStatus SetControlTitleWithCFString(ControlRef inControl, CFStringRef inString);
CARBON_EXPORT OSStatus CopyControlTitleAsCFString(ControlRef inControl, CFStringRef* outString);
// Length-prefixed titles in the application's encoding (UTF-8); see GetMenuItemText for titles
// longer than 255 bytes.
CARBON_EXPORT void SetControlTitle(ControlRef theControl, ConstStr255Param title);
CARBON_EXPORT void GetControlTitle(ControlRef theControl, Str255 title);

// Data by tag. SetControlData takes inSize bytes (the size of the tag's type exactly; paramErr
// otherwise, except for the byte texts of 'text', any length of UTF-8); a CFStringRef given as
// data is copied by the control, a MenuRef is referred to (a popup whose menu was disposed of has
// none). Setting an edit text's text puts the insertion point at its end; a selection is kept
// within the text. GetControlData copies the tag's value into inBufferSize bytes (paramErr when
// it does not fit) and reports its size in *outActualSize (may be NULL); a CFStringRef copied out
// is new for the caller.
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
