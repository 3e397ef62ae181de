// The objects behind WindowRef, ControlRef, MenuRef and the event targets and handlers, shared
// by the files of the headless toolkit. Not for use outside platform/hitoolbox.
#pragma once

#include "platform/hitoolbox/CarbonEvents.h"
#include "platform/hitoolbox/Controls.h"

#include <atomic>
#include <memory>
#include <vector>

namespace toolbox {
// State a kind of control keeps beyond the common fields (the data browser's rows and columns);
// it goes with the control.
struct ControlExtension {
    virtual ~ControlExtension() = default;
};
} // namespace toolbox

struct OpaqueMenuRef {
    struct Item {
        CFStringRef text = nullptr; // owned
        bool enabled = true;
        MenuCommand command = 0;
        CharParameter mark = 0; // noMark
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
    CFStringRef text = nullptr;  // owned; static texts, radio groups, edit texts
    MenuRef menu = nullptr;      // popup buttons: referred to, or owned (ownsMenu)
    bool ownsMenu = false;       // the menu was built for the control and goes with it
    SInt32 value = 0;
    SInt32 minimum = 0;
    SInt32 maximum = 0;
    bool visible = true;
    bool enabled = true;
    bool active = true; // drawn as in the front window (ActivateControl, DeactivateControl)
    bool embedder = false;
    ControlFontStyleRec font{};
    WindowRef owner = nullptr;
    ControlRef parent = nullptr;
    std::vector<ControlRef> children;
    // Events and behaviour.
    EventTargetRef target = nullptr; // made on first use, dropped with the control
    UInt32 command = 0;              // sent when the control is hit
    ControlActionUPP action = nullptr;
    ControlKeyFilterUPP keyFilter = nullptr;
    ControlEditTextValidationUPP validation = nullptr;
    bool password = false; // edit texts: `text` is the password data, shown as bullets
    ControlUserPaneDrawUPP drawProc = nullptr;
    SRefCon refCon = nullptr;
    bool textEditable = false; // edit texts: `text` is a mutable string that keys edit in place
    SInt16 selStart = 0;       // edit texts: the selection, in UTF-16 units
    SInt16 selEnd = 0;
    bool autoToggle = true; // check boxes and radio buttons change their value when clicked
    std::unique_ptr<toolbox::ControlExtension> extension;
};

struct OpaqueWindowPtr {
    WindowClass windowClass = kDocumentWindowClass;
    WindowAttributes attributes = kWindowNoAttributes;
    Rect content{0, 0, 0, 0};
    CFStringRef title = nullptr; // owned
    ControlRef root = nullptr;
    EventTargetRef target = nullptr; // made with the window, dropped with it
    bool visible = false;
    WindowRef sheetParent = nullptr; // while shown as a sheet
    ControlRef focus = nullptr;
    ControlRef defaultButton = nullptr;
    ControlRef cancelButton = nullptr;
    std::vector<Point> moves; // the top-left corners MoveWindow gave, oldest first
    CGrafPtr port = nullptr;  // made on first use, disposed of with the window
};

struct OpaqueEventHandlerRef {
    EventTargetRef target = nullptr;
    EventHandlerUPP proc = nullptr;
    void* userData = nullptr;
    std::vector<EventTypeSpec> types;
    bool removed = false;
    int refs = 1; // the target's list, plus each dispatch running through it (main thread)
};

struct OpaqueEventTargetRef {
    enum class Kind { application, window, control };
    Kind kind = Kind::application;
    void* owner = nullptr;                 // WindowRef or ControlRef
    bool dead = false;                     // the owner was disposed of
    std::atomic<int> refs{1};              // the owner, plus events and dispatches holding it
    std::vector<EventHandlerRef> handlers; // the one installed last first
};

namespace toolbox {

// Live-object checks: a disposed reference is never followed.
bool liveControl(ControlRef control);
bool liveMenu(MenuRef menu);
bool liveWindow(WindowRef window);

// Whether the user can act on the control: it and every container above it are visible and
// enabled.
bool usableControl(ControlRef control);

// A new control of the given kind for `window` (embedded in its root control when the window is
// given). Used by the window for its root control with window == nullptr and then attached.
ControlRef newControl(WindowRef window, const Rect* bounds, OSType kind);
// Makes a new control of kind kControlKindDataBrowser a data browser (DataBrowser.cpp).
void attachDataBrowser(ControlRef control);
// Disposes of a control and its embedded controls without looking at its container.
void destroyControlTree(ControlRef control);

// Disposal of a window or control: focus, default and cancel buttons, sheets and the event
// target let go of it.
void controlWillBeDisposed(ControlRef control);
void windowWillBeDisposed(WindowRef window);
// A menu being disposed of: popup buttons that show it let go of it.
void menuWillBeDisposed(MenuRef menu);

// Event targets (CarbonEvents.cpp).
void retainTarget(EventTargetRef target);
void releaseTarget(EventTargetRef target);
EventTargetRef newTarget(OpaqueEventTargetRef::Kind kind, void* owner);
// The owner goes: its handlers are removed and the target takes no more events.
void dropTarget(EventTargetRef target);
// Sends a new event of (class, kind) to `target` after `fill` has set its parameters.
template <typename Fill>
OSStatus sendNew(EventClass cls, EventKind kind, EventTargetRef target, Fill&& fill) {
    EventRef e = nullptr;
    OSStatus err = CreateEvent(nullptr, cls, kind, 0, kEventAttributeNone, &e);
    if (err != noErr) {
        return err;
    }
    fill(e);
    err = SendEventToEventTarget(e, target);
    ReleaseEvent(e);
    return err;
}

// Counts a posted event taken from the main queue for dispatch (DispatchRecord.cpp).
void noteDispatched(EventRef event);

// The toolkit's own action for an event that no handler consumed (StandardHandler.cpp);
// eventNotHandledErr when it has none.
OSStatus standardHandler(EventRef event, EventTargetRef target);

// A visible static text draws its text in its font style (StaticTextDrawing.cpp).
void drawStaticText(ControlRef control);

// Edit texts (EditTextFields.cpp).
// The text an edit text shows (a new reference): its text, or one bullet per character of a
// password field's text.
CFStringRef copyShownText(ControlRef control);
// The edit text's text as a mutable string that only the control holds, so that an edit
// changes it in place: a copy is made first when the text is another kind of string or someone
// else holds it too.
CFMutableStringRef editableText(ControlRef control);
// The user changed the text other than by a key: the validation procedure runs.
void textChangedByUser(ControlRef control);

// Text helpers.
// The length-prefixed form of a string in UTF-8, cut to whole characters within 255 bytes.
void toPascal(CFStringRef text, Str255 out);
// A new string from length-prefixed UTF-8 (MacRoman when the bytes are not UTF-8).
CFStringRef fromPascal(ConstStr255Param text);

} // namespace toolbox
