// The objects behind WindowRef, ControlRef and MenuRef, shared by the files of the headless
// toolkit. Not for use outside platform/hitoolbox.
#pragma once

#include "platform/hitoolbox/Controls.h"

#include <vector>

struct OpaqueMenuRef {
    struct Item {
        CFStringRef text = nullptr; // owned
        bool enabled = true;
        MenuCommand command = 0;
    };
    MenuID id = 0;
    CFStringRef title = nullptr; // owned
    bool enabled = true;
    std::vector<Item> items;
};

struct OpaqueControlRef {
    ControlKind kind{kControlKindSignatureApple, 0};
    ControlID id{0, 0};
    Rect bounds{0, 0, 0, 0};
    CFStringRef title = nullptr; // owned
    CFStringRef text = nullptr;  // owned; static texts
    MenuRef menu = nullptr;      // referred to; popup buttons
    SInt32 value = 0;
    SInt32 minimum = 0;
    SInt32 maximum = 0;
    bool visible = true;
    bool enabled = true;
    bool embedder = false;
    ControlFontStyleRec font{};
    WindowRef owner = nullptr;
    ControlRef parent = nullptr;
    std::vector<ControlRef> children;
};

struct OpaqueWindowPtr {
    WindowClass windowClass = kDocumentWindowClass;
    Rect content{0, 0, 0, 0};
    CFStringRef title = nullptr; // owned
    ControlRef root = nullptr;
};

namespace toolbox {

// Live-object checks: a disposed reference is never followed.
bool liveControl(ControlRef control);
bool liveMenu(MenuRef menu);
bool liveWindow(WindowRef window);

// A new control of the given kind for `window` (embedded in its root control when the window is
// given). Used by the window for its root control with window == nullptr and then attached.
ControlRef newControl(WindowRef window, const Rect* bounds, OSType kind);
// Disposes of a control and its embedded controls without looking at its container.
void destroyControlTree(ControlRef control);

// Text helpers.
// The length-prefixed form of a string in UTF-8, cut to whole characters within 255 bytes.
void toPascal(CFStringRef text, Str255 out);
// A new string from length-prefixed UTF-8 (MacRoman when the bytes are not UTF-8).
CFStringRef fromPascal(ConstStr255Param text);

} // namespace toolbox
