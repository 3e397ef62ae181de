// Control sizing, titling, embedding and image drawing.
#pragma once

#include "platform/hitoolbox/Carbon.h"

class ControlUtils {
public:
    // Sets, for each argument that is 0 or more, that field of the control's font style record
    // and its flag (font, size, style, justification); paramErr for a null control.
    static OSStatus setControlFontInfo(ControlRef control, SInt16 font, SInt16 size, SInt16 style,
                                       SInt16 just);
    // Static texts and radio groups get the text as their text; other controls as their title.
    static OSStatus SetControlTitle(ControlRef control, CFStringRef string);
    // Length-prefixed text in the application's encoding.
    static OSStatus SetControlTitle(ControlRef control, ConstStr255Param string);
    // Act on the group's radio button at `index` (counted from 1).
    static OSStatus SetRadioButtonText(ControlRef group, UInt16 index, CFStringRef text);
    static OSStatus ShowRadioButton(ControlRef group, UInt16 index);
    static OSStatus HideRadioButton(ControlRef group, UInt16 index);

    // Widens a control to its contents, moving only its right edge:
    //   push button: min(text width, 200) + 28      check box: text width + 20
    //   static text: text width + 28                popup button: min(menu width + 24, 190)
    // Other kinds are left as they are. The text is measured in the small system font when the
    // control's font size is 11, else in the system font. With `redraw` the control is drawn.
    static OSStatus SizeControl(ControlRef control, WindowRef window, bool redraw);

    // Draws the PNG file `name` of the plug-in's bundle (PDEBundle::InitBundle) from its
    // Resources folder, found beside the executable's MacOS folder, scaled into the control's
    // bounds in `port`: the bounds are erased, then the image is drawn through a CoreGraphics
    // context of the port with the vertical axis flipped to QuickDraw's. A file that is missing
    // or not a PNG draws nothing (fnfErr). paramErr for a null argument, no bundle, or a path
    // longer than kImagePathSize bytes.
    static OSStatus DrawPNG(CGrafPtr port, ControlRef control, const char* name);
    // The same for the PNG file at `path`.
    static OSStatus DrawPNGFile(CGrafPtr port, ControlRef control, const char* path);
    // Draws the picture resource `id` (GetPicture: the PNG file a bundle's picture table names)
    // scaled into the control's bounds, in the port of the control's window. An id that no
    // table names draws nothing (resNotFound); paramErr for a null control or one without
    // window.
    static OSStatus DrawResourcePicture(ControlRef control, SInt16 id);

    static constexpr size_t kImagePathSize = 1024;
    static constexpr SInt16 kTextMargin = 28;
    static constexpr SInt16 kCheckBoxMargin = 20;
    static constexpr SInt16 kPushButtonMaxText = 200;
    static constexpr SInt16 kPopupMargin = 24;
    static constexpr SInt16 kPopupMaxWidth = 190;
};

// Makes a popup's width its menu's width plus 24, at most 200, when it differs.
OSStatus adjustPopupItemSize(ControlRef control, MenuRef menu);

// Centres `control` inside `parent` (never left of or above it), shows it and embeds it in
// `parent`; *embedded (may be null) receives the control on success.
OSStatus MyEmbedControl(WindowRef window, ControlRef parent, ControlRef control,
                        ControlRef* embedded);
// The same with the parent found in the window by its id.
OSStatus MyEmbedControl(WindowRef window, const ControlID& parentID, ControlRef control,
                        ControlRef* embedded);
