// The headless control model.
#include "platform/hitoolbox/ClockControl.h"
#include "platform/hitoolbox/ToolboxModel.h"
#include "platform/quickdraw/QDPort.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace {

// Holds every control that has been created and not yet destroyed; liveControl checks membership
// here, so a pointer to a freed control is rejected rather than used. The set is heap-allocated
// and never deleted, so it stays usable while the program is exiting.
std::unordered_set<ControlRef>& liveControls() {
    static auto* controls = new std::unordered_set<ControlRef>;
    return *controls;
}

// Keeps minimum <= value <= maximum. An inverted range is repaired by raising the maximum, not by
// lowering the minimum. For example, minimum 10, maximum 5 and value 0 become maximum 10 and value
// 10.
void clampValue(ControlRef c) {
    if (c->maximum < c->minimum) {
        c->maximum = c->minimum;
    }
    c->value = std::clamp(c->value, c->minimum, c->maximum);
}

// Common start of every Create function. *out is set to NULL before the other checks, so a caller
// sees NULL on any failure. A NULL window is allowed and yields a control with no window; a
// non-NULL window must be live.
OSStatus make(WindowRef window, const Rect* bounds, OSType kind, ControlRef* out) {
    if (out == nullptr) {
        return paramErr;
    }
    *out = nullptr;
    if (bounds == nullptr) {
        return paramErr;
    }
    if (window != nullptr && !toolbox::liveWindow(window)) {
        return errInvalidWindowRef;
    }
    *out = toolbox::newControl(window, bounds, kind);
    return noErr;
}

// Always returns a new string that the caller must release. A NULL argument gives an empty string,
// so titles and texts stored through it are never NULL.
CFStringRef copyOrEmpty(CFStringRef s) {
    return s ? CFStringCreateCopy(nullptr, s)
             : CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
}

// Walks from c up through its parents, so a control counts as its own ancestor. EmbedControl
// relies on this to refuse embedding a control into itself as well as into one of its descendants.
bool isAncestor(ControlRef maybeAncestor, ControlRef c) {
    for (ControlRef p = c; p != nullptr; p = p->parent) {
        if (p == maybeAncestor) {
            return true;
        }
    }
    return false;
}

// Removes every occurrence of c from its parent's child list and clears the link. A control with
// no parent is left as it is.
void detach(ControlRef c) {
    if (c->parent != nullptr) {
        auto& siblings = c->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), c), siblings.end());
        c->parent = nullptr;
    }
}

bool isEditText(ControlRef c) {
    return c->kind.kind == kControlKindEditText || c->kind.kind == kControlKindEditUnicodeText;
}

bool holdsText(ControlRef c) {
    return c->kind.kind == kControlKindStaticText || c->kind.kind == kControlKindRadioGroup ||
           isEditText(c);
}

// The count is capped at 32767 because selection offsets are stored as SInt16. A string of 40000
// characters reports 32767.
SInt16 textLength(ControlRef c) {
    CFIndex n = c->text ? CFStringGetLength(c->text) : 0;
    return static_cast<SInt16>(std::min<CFIndex>(n, 32767));
}

// A new text for a control: edit texts put the insertion point at its end.
void replaceText(ControlRef c, CFStringRef text) {
    // The copy is made before the old text is released, so passing the control's current text back
    // in stays valid.
    CFStringRef copy = copyOrEmpty(text);
    if (c->text != nullptr) {
        CFRelease(c->text);
    }
    c->text = copy;
    c->textEditable = false;
    // Both ends of the selection go to the capped length, giving an empty selection after the last
    // character.
    c->selStart = c->selEnd = textLength(c);
}

// Like isAncestor, this is true when c is root itself or any control below it.
bool inSubtree(ControlRef root, ControlRef c) {
    for (ControlRef p = c; p != nullptr; p = p->parent) {
        if (p == root) {
            return true;
        }
    }
    return false;
}

// A control leaving its window (disposed of, or embedded elsewhere) stops being its focus,
// default or cancel button, with everything embedded in it.
void leaveWindow(ControlRef c) {
    // Only the owner window's focus, default and cancel slots are checked. Nothing happens when
    // the owner is not a live window.
    WindowRef w = c->owner;
    if (!toolbox::liveWindow(w)) {
        return;
    }
    // Each slot is cleared when it points at c or at any control embedded in c, so no slot is left
    // naming a control that is leaving.
    for (ControlRef* slot : {&w->focus, &w->defaultButton, &w->cancelButton}) {
        if (*slot != nullptr && inSubtree(c, *slot)) {
            *slot = nullptr;
        }
    }
}

// Narrows a 32-bit value for the 16-bit accessors by saturating instead of wrapping. 70000 gives
// 32767 and -40000 gives -32768.
SInt16 clamp16(SInt32 v) {
    return static_cast<SInt16>(std::clamp<SInt32>(v, -32768, 32767));
}

// Sets the new owner on c and on its whole subtree, so every embedded control reports the same
// window.
void setOwner(ControlRef c, WindowRef owner) {
    c->owner = owner;
    for (ControlRef child : c->children) {
        setOwner(child, owner);
    }
}

// Depth-first, pre-order search. The first control whose signature and id both match wins, so with
// duplicate IDs the one met earliest in child order is returned.
ControlRef findByID(ControlRef c, const ControlID& id) {
    if (c->id.signature == id.signature && c->id.id == id.id) {
        return c;
    }
    for (ControlRef child : c->children) {
        if (ControlRef found = findByID(child, id)) {
            return found;
        }
    }
    return nullptr;
}

// Shifts c and every control embedded in it by the same amount. Each sum is cast back to SInt16,
// so a coordinate pushed past 32767 wraps around.
void offset(ControlRef c, SInt16 dh, SInt16 dv) {
    c->bounds.left = static_cast<SInt16>(c->bounds.left + dh);
    c->bounds.right = static_cast<SInt16>(c->bounds.right + dh);
    c->bounds.top = static_cast<SInt16>(c->bounds.top + dv);
    c->bounds.bottom = static_cast<SInt16>(c->bounds.bottom + dv);
    for (ControlRef child : c->children) {
        offset(child, dh, dv);
    }
}

} // namespace

namespace toolbox {

bool liveControl(ControlRef control) {
    return control != nullptr && liveControls().count(control) != 0;
}

// Starts the title as an empty string, because later code releases the title without a NULL check.
// Only root, radio-group, group-box and tab controls can contain other controls by default. With a
// window that has a root control, the new control is appended as the last child of that root;
// otherwise it is left unattached.
ControlRef newControl(WindowRef window, const Rect* bounds, OSType kind) {
    auto* c = new OpaqueControlRef;
    c->kind.kind = kind;
    c->bounds = *bounds;
    c->title = CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
    c->embedder = kind == kControlKindRootControl || kind == kControlKindRadioGroup ||
                  kind == kControlKindGroupBox || kind == kControlKindTabs;
    liveControls().insert(c);
    if (window != nullptr && window->root != nullptr) {
        c->owner = window;
        c->parent = window->root;
        window->root->children.push_back(c);
    }
    return c;
}

// controlWillBeDisposed runs first, while the subtree's links are intact, so leaveWindow can find
// focus, default or cancel slots anywhere below c. Each child's parent link is cleared before it
// is destroyed, so no child points at a control that is about to be freed. This does not remove c
// from its own parent's list; DisposeControl calls detach for that.
void destroyControlTree(ControlRef c) {
    controlWillBeDisposed(c);
    for (ControlRef child : c->children) {
        child->parent = nullptr;
        destroyControlTree(child);
    }
    // c leaves the live set before it is deleted, so from here on every public call treats the
    // pointer as invalid.
    liveControls().erase(c);
    dropTarget(c->target);
    CFRelease(c->title);
    if (c->text != nullptr) {
        CFRelease(c->text);
    }
    delete c;
}

// True only when the control and every ancestor up to its root are both visible and enabled. One
// hidden or disabled container makes everything inside it unusable.
bool usableControl(ControlRef control) {
    if (!liveControl(control)) {
        return false;
    }
    for (ControlRef c = control; c != nullptr; c = c->parent) {
        if (!c->visible || !c->enabled) {
            return false;
        }
    }
    return true;
}

// Runs before a control is freed. It clears the window slots that refer to the control's subtree
// and disposes of a menu the control owns.
void controlWillBeDisposed(ControlRef control) {
    leaveWindow(control);
    if (control->ownsMenu) {
        // Ownership is cleared before DisposeMenu runs, so the control no longer claims the menu
        // it is disposing of.
        control->ownsMenu = false;
        DisposeMenu(control->menu);
    }
}

// Every live control that refers to the menu lets go of it and of any ownership, so none keeps a
// pointer to the freed menu.
void menuWillBeDisposed(MenuRef menu) {
    for (ControlRef c : liveControls()) {
        if (c->menu == menu) {
            c->menu = nullptr;
            c->ownsMenu = false;
        }
    }
}

} // namespace toolbox

OSStatus CreateUserPaneControl(WindowRef window, const Rect* boundsRect, UInt32 features,
                               ControlRef* outControl) {
    // A user pane can contain other controls only when kControlSupportsEmbedding is among the
    // features; this overrides the default chosen in newControl.
    OSStatus err = make(window, boundsRect, kControlKindUserPane, outControl);
    if (err == noErr) {
        (*outControl)->embedder = (features & kControlSupportsEmbedding) != 0;
    }
    return err;
}

OSStatus CreatePushButtonControl(WindowRef window, const Rect* boundsRect, CFStringRef title,
                                 ControlRef* outControl) {
    OSStatus err = make(window, boundsRect, kControlKindPushButton, outControl);
    if (err == noErr) {
        SetControlTitleWithCFString(*outControl, title);
    }
    return err;
}

// Shared by check boxes and radio buttons; the unused Boolean of their Create functions is
// ignored. The initial value is clamped into range: with a minimum of 0, a check box given 5
// starts at 2 and a radio button given 5 starts at 1.
static OSStatus makeToggle(WindowRef window, const Rect* boundsRect, CFStringRef title,
                           SInt32 initialValue, OSType kind, ControlRef* outControl) {
    OSStatus err = make(window, boundsRect, kind, outControl);
    if (err == noErr) {
        ControlRef c = *outControl;
        SetControlTitleWithCFString(c, title);
        c->maximum = kind == kControlKindCheckBox ? 2 : 1; // check boxes also have "mixed"
        c->value = initialValue;
        clampValue(c);
    }
    return err;
}

OSStatus CreateCheckBoxControl(WindowRef window, const Rect* boundsRect, CFStringRef title,
                               SInt32 initialValue, Boolean, ControlRef* outControl) {
    return makeToggle(window, boundsRect, title, initialValue, kControlKindCheckBox, outControl);
}

OSStatus CreateRadioButtonControl(WindowRef window, const Rect* boundsRect, CFStringRef title,
                                  SInt32 initialValue, Boolean, ControlRef* outControl) {
    return makeToggle(window, boundsRect, title, initialValue, kControlKindRadioButton, outControl);
}

OSStatus CreateRadioGroupControl(WindowRef window, const Rect* boundsRect, ControlRef* outControl) {
    return make(window, boundsRect, kControlKindRadioGroup, outControl);
}

OSStatus CreateStaticTextControl(WindowRef window, const Rect* boundsRect, CFStringRef text,
                                 const ControlFontStyleRec* style, ControlRef* outControl) {
    // The text is stored directly, not through replaceText, because a static text has no insertion
    // point to set.
    OSStatus err = make(window, boundsRect, kControlKindStaticText, outControl);
    if (err == noErr) {
        (*outControl)->text = copyOrEmpty(text);
        if (style != nullptr) {
            (*outControl)->font = *style;
        }
    }
    return err;
}

OSStatus CreatePopupButtonControl(WindowRef window, const Rect* boundsRect, CFStringRef title,
                                  SInt16 menuID, Boolean, SInt16, SInt16, Style,
                                  ControlRef* outControl) {
    // If GetMenuHandle finds no live menu for menuID, SetControlPopupMenuHandle leaves the control
    // without a menu and with a range of 0 to 0. The unnamed arguments are ignored.
    OSStatus err = make(window, boundsRect, kControlKindPopupButton, outControl);
    if (err == noErr) {
        SetControlTitleWithCFString(*outControl, title);
        SetControlPopupMenuHandle(*outControl, GetMenuHandle(menuID));
    }
    return err;
}

OSStatus CreateEditUnicodeTextControl(WindowRef window, const Rect* boundsRect, CFStringRef text,
                                      Boolean isPassword, const ControlFontStyleRec* style,
                                      ControlRef* outControl) {
    // The password flag is set before the text is stored. replaceText then puts the insertion
    // point after the last character.
    OSStatus err = make(window, boundsRect, kControlKindEditUnicodeText, outControl);
    if (err == noErr) {
        (*outControl)->password = isPassword != 0;
        replaceText(*outControl, text);
        if (style != nullptr) {
            (*outControl)->font = *style;
        }
    }
    return err;
}

OSStatus CreateLittleArrowsControl(WindowRef window, const Rect* boundsRect, SInt32 value,
                                   SInt32 minimum, SInt32 maximum, SInt32, ControlRef* outControl) {
    // The range is clamped as a whole after all three fields are set. For example, value 0 with
    // minimum 10 and maximum 5 becomes value 10 with maximum 10.
    OSStatus err = make(window, boundsRect, kControlKindLittleArrows, outControl);
    if (err == noErr) {
        ControlRef c = *outControl;
        c->minimum = minimum;
        c->maximum = maximum;
        c->value = value;
        clampValue(c);
    }
    return err;
}

OSStatus CreateChasingArrowsControl(WindowRef window, const Rect* boundsRect,
                                    ControlRef* outControl) {
    return make(window, boundsRect, kControlKindChasingArrows, outControl);
}

OSStatus CreateGroupBoxControl(WindowRef window, const Rect* boundsRect, CFStringRef title, Boolean,
                               ControlRef* outControl) {
    OSStatus err = make(window, boundsRect, kControlKindGroupBox, outControl);
    if (err == noErr) {
        SetControlTitleWithCFString(*outControl, title);
    }
    return err;
}

void DisposeControl(ControlRef theControl) {
    // Dead pointers are ignored. A root control is never disposed of here, because it goes away
    // with its window.
    if (!toolbox::liveControl(theControl) || theControl->kind.kind == kControlKindRootControl) {
        return; // a root control goes with its window
    }
    // The control is unlinked from its parent first, so the parent's child list never holds a
    // freed pointer.
    detach(theControl);
    toolbox::destroyControlTree(theControl);
}

Boolean IsValidControlHandle(ControlRef theControl) {
    return toolbox::liveControl(theControl);
}

OSStatus GetControlKind(ControlRef inControl, ControlKind* outControlKind) {
    if (outControlKind == nullptr) {
        return paramErr;
    }
    if (!toolbox::liveControl(inControl)) {
        return errInvalidControlRef;
    }
    *outControlKind = inControl->kind;
    return noErr;
}

OSStatus SetControlID(ControlRef inControl, const ControlID* inID) {
    if (inID == nullptr) {
        return paramErr;
    }
    if (!toolbox::liveControl(inControl)) {
        return errInvalidControlRef;
    }
    inControl->id = *inID;
    return noErr;
}

OSStatus GetControlID(ControlRef inControl, ControlID* outID) {
    if (outID == nullptr) {
        return paramErr;
    }
    if (!toolbox::liveControl(inControl)) {
        return errInvalidControlRef;
    }
    *outID = inControl->id;
    return noErr;
}

OSStatus GetControlByID(WindowRef inWindow, const ControlID* inID, ControlRef* outControl) {
    if (inID == nullptr || outControl == nullptr) {
        return paramErr;
    }
    *outControl = nullptr;
    // The search starts at the root's children, so the root control itself is never returned, even
    // when its ID matches.
    if (!toolbox::liveWindow(inWindow)) {
        return errInvalidWindowRef;
    }
    for (ControlRef child : inWindow->root->children) {
        if (ControlRef found = findByID(child, *inID)) {
            *outControl = found;
            return noErr;
        }
    }
    return errUnknownControl;
}

WindowRef GetControlOwner(ControlRef control) {
    return toolbox::liveControl(control) ? control->owner : nullptr;
}

Rect* GetControlBounds(ControlRef control, Rect* bounds) {
    if (bounds != nullptr) {
        *bounds = toolbox::liveControl(control) ? control->bounds : Rect{0, 0, 0, 0};
    }
    return bounds;
}

void SetControlBounds(ControlRef control, const Rect* bounds) {
    if (toolbox::liveControl(control) && bounds != nullptr) {
        control->bounds = *bounds;
    }
}

void MoveControl(ControlRef theControl, SInt16 h, SInt16 v) {
    if (toolbox::liveControl(theControl)) {
        // The offset is the distance from the current top-left to the new one, and every embedded
        // control is moved with it. For example, left 10 and h 30 move the whole subtree 20 to the
        // right.
        offset(theControl, static_cast<SInt16>(h - theControl->bounds.left),
               static_cast<SInt16>(v - theControl->bounds.top));
    }
}

void SizeControl(ControlRef theControl, SInt16 w, SInt16 h) {
    if (toolbox::liveControl(theControl)) {
        // Only the bottom-right corner moves. Embedded controls keep their own bounds.
        theControl->bounds.right = static_cast<SInt16>(theControl->bounds.left + w);
        theControl->bounds.bottom = static_cast<SInt16>(theControl->bounds.top + h);
    }
}

OSErr EmbedControl(ControlRef inControl, ControlRef inContainer) {
    // The checks run in a fixed order, so an invalid reference is reported before a root, cycle or
    // non-embedder error.
    if (!toolbox::liveControl(inControl) || !toolbox::liveControl(inContainer)) {
        return errInvalidControlRef;
    }
    if (inControl->kind.kind == kControlKindRootControl) {
        return errCantEmbedRoot;
    }
    if (isAncestor(inControl, inContainer)) {
        return errCantEmbedIntoSelf;
    }
    if (!inContainer->embedder) {
        return errControlIsNotEmbedder;
    }
    // Window slots are cleared only when the control changes windows, and this happens before
    // setOwner replaces the old owner that leaveWindow reads.
    if (inControl->owner != inContainer->owner) {
        leaveWindow(inControl);
    }
    // Embedding a control again into the same container moves it to the end of the child list.
    detach(inControl);
    inControl->parent = inContainer;
    inContainer->children.push_back(inControl);
    setOwner(inControl, inContainer->owner);
    return noErr;
}

OSErr GetSuperControl(ControlRef inControl, ControlRef* outParent) {
    if (outParent == nullptr) {
        return paramErr;
    }
    *outParent = nullptr;
    if (!toolbox::liveControl(inControl)) {
        return errInvalidControlRef;
    }
    // A root control, or a control with no window, has no parent and gets errControlIsNotEmbedder.
    if (inControl->parent == nullptr) {
        return errControlIsNotEmbedder;
    }
    *outParent = inControl->parent;
    return noErr;
}

OSErr CountSubControls(ControlRef inControl, UInt16* outNumChildren) {
    if (outNumChildren == nullptr) {
        return paramErr;
    }
    *outNumChildren = 0;
    if (!toolbox::liveControl(inControl)) {
        return errInvalidControlRef;
    }
    *outNumChildren = static_cast<UInt16>(inControl->children.size());
    return noErr;
}

OSErr GetIndexedSubControl(ControlRef inControl, UInt16 inIndex, ControlRef* outSubControl) {
    if (outSubControl == nullptr) {
        return paramErr;
    }
    *outSubControl = nullptr;
    if (!toolbox::liveControl(inControl)) {
        return errInvalidControlRef;
    }
    // The index is 1-based. Index 0, or an index greater than the number of children, gives
    // paramErr.
    if (inIndex < 1 || inIndex > inControl->children.size()) {
        return paramErr;
    }
    *outSubControl = inControl->children[inIndex - 1];
    return noErr;
}

void ShowControl(ControlRef theControl) {
    SetControlVisibility(theControl, true, true);
}

void HideControl(ControlRef theControl) {
    SetControlVisibility(theControl, false, true);
}

// Only the control's own flag is set, and the last argument is ignored. Whether the control
// appears also depends on its ancestors, as IsControlVisible shows.
OSErr SetControlVisibility(ControlRef inControl, Boolean inIsVisible, Boolean) {
    if (!toolbox::liveControl(inControl)) {
        return errInvalidControlRef;
    }
    inControl->visible = inIsVisible != 0;
    return noErr;
}

Boolean IsControlVisible(ControlRef inControl) {
    if (!toolbox::liveControl(inControl)) {
        return false;
    }
    // The control counts as visible only when it and every ancestor are visible.
    for (ControlRef c = inControl; c != nullptr; c = c->parent) {
        if (!c->visible) {
            return false;
        }
    }
    return true;
}

// Enabling and disabling change only the control's own flag. IsControlEnabled reads only that
// flag, while usableControl also looks at every ancestor.
OSStatus EnableControl(ControlRef inControl) {
    if (!toolbox::liveControl(inControl)) {
        return errInvalidControlRef;
    }
    inControl->enabled = true;
    return noErr;
}

OSStatus DisableControl(ControlRef inControl) {
    if (!toolbox::liveControl(inControl)) {
        return errInvalidControlRef;
    }
    inControl->enabled = false;
    return noErr;
}

Boolean IsControlEnabled(ControlRef inControl) {
    return toolbox::liveControl(inControl) && inControl->enabled;
}

OSErr ActivateControl(ControlRef inControl) {
    if (!toolbox::liveControl(inControl)) {
        return errInvalidControlRef;
    }
    inControl->active = true;
    return noErr;
}

OSErr DeactivateControl(ControlRef inControl) {
    if (!toolbox::liveControl(inControl)) {
        return errInvalidControlRef;
    }
    inControl->active = false;
    return noErr;
}

Boolean IsControlActive(ControlRef inControl) {
    return toolbox::liveControl(inControl) && inControl->active;
}

void Draw1Control(ControlRef theControl) {
    if (!toolbox::liveControl(theControl)) {
        return;
    }
    // The port is read before the event is built, and it is attached only when one exists.
    CGrafPtr port = GetWindowPort(theControl->owner); // NULL for a free control
    // The drawing is done by whoever handles the kEventControlDraw event sent to the control's
    // target. The lambda fills the event with the control and, when there is one, the port.
    toolbox::sendNew(
        kEventClassControl, kEventControlDraw, GetControlEventTarget(theControl), [&](EventRef e) {
            SetEventParameter(e, kEventParamDirectObject, typeControlRef, sizeof theControl,
                              &theControl);
            if (port != nullptr) {
                SetEventParameter(e, kEventParamGrafPort, typeGrafPtr, sizeof port, &port);
            }
        });
}

// Parents are drawn before their children, in child order. Each child is checked again after its
// parent's handler has run, so a child freed during drawing is skipped.
static void drawTree(ControlRef c) {
    // A control disposed of by a draw procedure takes its embedded controls with it.
    std::vector<ControlRef> children = c->children;
    Draw1Control(c);
    for (ControlRef child : children) {
        if (toolbox::liveControl(child)) {
            drawTree(child);
        }
    }
}

void DrawControls(WindowRef theWindow) {
    if (toolbox::liveWindow(theWindow)) {
        drawTree(theWindow->root);
    }
}

SInt32 GetControl32BitValue(ControlRef theControl) {
    return toolbox::liveControl(theControl) ? theControl->value : 0;
}

void SetControl32BitValue(ControlRef theControl, SInt32 newValue) {
    if (toolbox::liveControl(theControl)) {
        // The value is clamped first, so only an index inside the group's range can select a
        // button.
        theControl->value = newValue;
        clampValue(theControl);
        // A radio group's value is the 1-based index of its chosen button: the buttons follow it.
        if (theControl->kind.kind == kControlKindRadioGroup) {
            // Positions are counted over all children, including ones that are not radio buttons.
            // With value 2, the second child, if it is a radio button, becomes 1 and every other
            // radio button becomes 0. A value that matches no radio button turns them all off.
            for (size_t i = 0; i < theControl->children.size(); ++i) {
                ControlRef button = theControl->children[i];
                if (toolbox::liveControl(button) && button->kind.kind == kControlKindRadioButton) {
                    button->value = static_cast<SInt32>(i + 1) == theControl->value ? 1 : 0;
                }
            }
        }
    }
}

SInt32 GetControl32BitMinimum(ControlRef theControl) {
    return toolbox::liveControl(theControl) ? theControl->minimum : 0;
}

void SetControl32BitMinimum(ControlRef theControl, SInt32 newMinimum) {
    if (toolbox::liveControl(theControl)) {
        theControl->minimum = newMinimum;
        clampValue(theControl);
    }
}

SInt32 GetControl32BitMaximum(ControlRef theControl) {
    if (!toolbox::liveControl(theControl)) {
        return 0;
    }
    // For a pop-up button the maximum is the current number of items in its menu, not the stored
    // field, and 0 when its menu is not live.
    if (theControl->kind.kind == kControlKindPopupButton) {
        return toolbox::liveMenu(theControl->menu) ? CountMenuItems(theControl->menu) : 0;
    }
    return theControl->maximum;
}

void SetControl32BitMaximum(ControlRef theControl, SInt32 newMaximum) {
    if (toolbox::liveControl(theControl)) {
        theControl->maximum = newMaximum;
        clampValue(theControl);
    }
}

// The 16-bit accessors saturate when reading through clamp16 and widen when writing, so a 32-bit
// value outside the SInt16 range reads back as -32768 or 32767.
SInt16 GetControlValue(ControlRef theControl) {
    return clamp16(GetControl32BitValue(theControl));
}

void SetControlValue(ControlRef theControl, SInt16 newValue) {
    SetControl32BitValue(theControl, newValue);
}

SInt16 GetControlMinimum(ControlRef theControl) {
    return clamp16(GetControl32BitMinimum(theControl));
}

void SetControlMinimum(ControlRef theControl, SInt16 newMinimum) {
    SetControl32BitMinimum(theControl, newMinimum);
}

SInt16 GetControlMaximum(ControlRef theControl) {
    return clamp16(GetControl32BitMaximum(theControl));
}

void SetControlMaximum(ControlRef theControl, SInt16 newMaximum) {
    SetControl32BitMaximum(theControl, newMaximum);
}

OSStatus SetControlCommandID(ControlRef inControl, UInt32 inCommandID) {
    if (!toolbox::liveControl(inControl)) {
        return errInvalidControlRef;
    }
    inControl->command = inCommandID;
    return noErr;
}

OSStatus GetControlCommandID(ControlRef inControl, UInt32* outCommandID) {
    if (outCommandID == nullptr) {
        return paramErr;
    }
    *outCommandID = 0;
    if (!toolbox::liveControl(inControl)) {
        return errInvalidControlRef;
    }
    *outCommandID = inControl->command;
    return noErr;
}

void SetControlAction(ControlRef theControl, ControlActionUPP actionProc) {
    if (toolbox::liveControl(theControl)) {
        theControl->action = actionProc;
    }
}

ControlActionUPP GetControlAction(ControlRef theControl) {
    return toolbox::liveControl(theControl) ? theControl->action : nullptr;
}

void SetControlReference(ControlRef theControl, SRefCon data) {
    if (toolbox::liveControl(theControl)) {
        theControl->refCon = data;
    }
}

SRefCon GetControlReference(ControlRef theControl) {
    return toolbox::liveControl(theControl) ? theControl->refCon : nullptr;
}

// The procedure pointer itself serves as the UPP, so there is nothing to allocate and each Dispose
// function does nothing.
ControlActionUPP NewControlActionUPP(ControlActionProcPtr userRoutine) {
    return userRoutine;
}

void DisposeControlActionUPP(ControlActionUPP) {}

ControlKeyFilterUPP NewControlKeyFilterUPP(ControlKeyFilterProcPtr userRoutine) {
    return userRoutine;
}

void DisposeControlKeyFilterUPP(ControlKeyFilterUPP) {}

ControlUserPaneDrawUPP NewControlUserPaneDrawUPP(ControlUserPaneDrawProcPtr userRoutine) {
    return userRoutine;
}

void DisposeControlUserPaneDrawUPP(ControlUserPaneDrawUPP) {}

OSStatus SetControlTitleWithCFString(ControlRef inControl, CFStringRef inString) {
    if (!toolbox::liveControl(inControl)) {
        return errInvalidControlRef;
    }
    // The copy is made before the old title is released, so passing the control's own title is
    // handled correctly.
    CFStringRef copy = copyOrEmpty(inString);
    CFRelease(inControl->title);
    inControl->title = copy;
    return noErr;
}

OSStatus CopyControlTitleAsCFString(ControlRef inControl, CFStringRef* outString) {
    if (outString == nullptr) {
        return paramErr;
    }
    *outString = nullptr;
    if (!toolbox::liveControl(inControl)) {
        return errInvalidControlRef;
    }
    *outString = static_cast<CFStringRef>(CFRetain(inControl->title));
    return noErr;
}

void SetControlTitle(ControlRef theControl, ConstStr255Param title) {
    if (toolbox::liveControl(theControl)) {
        // When the Pascal string cannot be turned into a CFString, the title is left unchanged.
        CFStringRef text = toolbox::fromPascal(title);
        if (text != nullptr) {
            SetControlTitleWithCFString(theControl, text);
            CFRelease(text);
        }
    }
}

void GetControlTitle(ControlRef theControl, Str255 title) {
    if (title != nullptr) {
        // For a dead control the title is converted from NULL.
        toolbox::toPascal(toolbox::liveControl(theControl) ? theControl->title : nullptr, title);
    }
}

// Measures without writing: CFStringGetBytes with a NULL buffer reports through used how many
// UTF-8 bytes the whole string needs. NULL text measures 0.
static Size utf8Size(CFStringRef text) {
    CFIndex used = 0;
    if (text != nullptr) {
        CFStringGetBytes(text, CFRangeMake(0, CFStringGetLength(text)), kCFStringEncodingUTF8, 0,
                         false, nullptr, 0, &used);
    }
    return used;
}

// Writes at most size bytes and adds no terminating NUL.
static void copyUTF8(CFStringRef text, void* buffer, Size size) {
    CFIndex used = 0;
    CFStringGetBytes(text, CFRangeMake(0, CFStringGetLength(text)), kCFStringEncodingUTF8, 0, false,
                     static_cast<UInt8*>(buffer), size, &used);
}

// The size of a tag's data for the control; false when the control has no such data. The
// byte texts ('text') have the size of their UTF-8 text.
static bool dataSize(ControlRef c, ControlDataTag tag, Size* size) {
    // This table serves SetControlData, GetControlData and GetControlDataSize. It supplies each
    // tag's size and decides whether the control's kind supports it.
    switch (tag) {
    case kControlFontStyleTag:
        *size = sizeof(ControlFontStyleRec);
        return true;
    case kControlStaticTextCFStringTag: // and kControlEditTextCFStringTag
        *size = sizeof(CFStringRef);
        return holdsText(c);
    case kControlStaticTextTextTag: { // and kControlEditTextTextTag
        if (c->kind.kind != kControlKindStaticText && !isEditText(c)) {
            return false;
        }
        // The size comes from the text that copyShownText returns, which this code releases,
        // rather than from c->text.
        CFStringRef shown = toolbox::copyShownText(c);
        *size = utf8Size(shown);
        CFRelease(shown);
        return true;
    }
    // Both password tags are supported only by controls created with the password flag.
    case kControlEditTextPasswordTag:
        *size = utf8Size(c->text);
        return c->password;
    case kControlEditTextPasswordCFStringTag:
        *size = sizeof(CFStringRef);
        return c->password;
    case kControlEditTextValidationProcTag:
        *size = sizeof(ControlEditTextValidationUPP);
        return isEditText(c);
    case kControlEditTextSelectionTag:
        *size = sizeof(ControlEditTextSelectionRec);
        return isEditText(c);
    case kControlEditTextKeyFilterTag:
        *size = sizeof(ControlKeyFilterUPP);
        return isEditText(c);
    case kControlUserPaneDrawProcTag:
        *size = sizeof(ControlUserPaneDrawUPP);
        return c->kind.kind == kControlKindUserPane;
    case kControlPopupButtonMenuRefTag:
        *size = sizeof(MenuRef);
        return c->kind.kind == kControlKindPopupButton;
    case kControlClockLongDateTag:
        *size = sizeof(LongDateRec);
        // Only controls for which clockDate returns storage support the date tag.
        return toolbox::clockDate(c) != nullptr;
    default:
        return false;
    }
}

OSErr SetControlData(ControlRef inControl, ControlPartCode, ControlDataTag inTagName, Size inSize,
                     const void* inData) {
    if (!toolbox::liveControl(inControl)) {
        return errInvalidControlRef;
    }
    Size expected = 0;
    if (!dataSize(inControl, inTagName, &expected)) {
        return errDataNotSupported;
    }
    // The byte-text tags take any length, so they are handled before the exact-size check. A size
    // of 0 stores an empty text and needs no data.
    if (inTagName == kControlStaticTextTextTag || inTagName == kControlEditTextPasswordTag) {
        if (inSize < 0 || (inData == nullptr && inSize > 0)) {
            return paramErr;
        }
        CFStringRef text = inSize == 0
                               ? CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8)
                               : CFStringCreateWithBytes(nullptr, static_cast<const UInt8*>(inData),
                                                         inSize, kCFStringEncodingUTF8, false);
        // CFStringCreateWithBytes fails on bytes that are not valid UTF-8. The control's text is
        // then left unchanged.
        if (text == nullptr) {
            return paramErr; // not UTF-8
        }
        replaceText(inControl, text);
        CFRelease(text);
        return noErr;
    }
    // Every other tag needs data of exactly the size dataSize gives.
    if (inData == nullptr || inSize != expected) {
        return paramErr;
    }
    switch (inTagName) {
    case kControlFontStyleTag:
        std::memcpy(&inControl->font, inData, sizeof(ControlFontStyleRec));
        break;
    case kControlStaticTextCFStringTag:
    // replaceText stores its own copy, so the caller keeps its reference. A NULL string stores an
    // empty text.
    case kControlEditTextPasswordCFStringTag: {
        CFStringRef text;
        std::memcpy(&text, inData, sizeof text);
        replaceText(inControl, text);
        break;
    }
    case kControlEditTextValidationProcTag:
        std::memcpy(&inControl->validation, inData, sizeof(ControlEditTextValidationUPP));
        break;
    case kControlEditTextSelectionTag: {
        ControlEditTextSelectionRec sel;
        std::memcpy(&sel, inData, sizeof sel);
        // Both ends are clamped to the current text and then put in order. With a length of 5, a
        // selection of (7, 2) becomes 2 to 5.
        SInt16 length = textLength(inControl);
        SInt16 start = std::clamp<SInt16>(sel.selStart, 0, length);
        SInt16 end = std::clamp<SInt16>(sel.selEnd, 0, length);
        inControl->selStart = std::min(start, end);
        inControl->selEnd = std::max(start, end);
        break;
    }
    case kControlEditTextKeyFilterTag:
        std::memcpy(&inControl->keyFilter, inData, sizeof(ControlKeyFilterUPP));
        break;
    case kControlUserPaneDrawProcTag:
        std::memcpy(&inControl->drawProc, inData, sizeof(ControlUserPaneDrawUPP));
        break;
    case kControlPopupButtonMenuRefTag: {
        MenuRef menu;
        std::memcpy(&menu, inData, sizeof menu);
        // Goes through SetControlPopupMenuHandle, so an owned menu is disposed of and the value
        // range follows the new menu.
        SetControlPopupMenuHandle(inControl, menu);
        break;
    }
    case kControlClockLongDateTag:
        std::memcpy(toolbox::clockDate(inControl), inData, sizeof(LongDateRec));
        break;
    }
    return noErr;
}

OSErr GetControlData(ControlRef inControl, ControlPartCode, ControlDataTag inTagName,
                     Size inBufferSize, void* inBuffer, Size* outActualSize) {
    // *outActualSize is set to the required size even when the buffer turns out too small, so a
    // caller can ask again with a larger buffer.
    if (outActualSize != nullptr) {
        *outActualSize = 0;
    }
    if (!toolbox::liveControl(inControl)) {
        return errInvalidControlRef;
    }
    Size size = 0;
    if (!dataSize(inControl, inTagName, &size)) {
        return errDataNotSupported;
    }
    if (outActualSize != nullptr) {
        *outActualSize = size;
    }
    if ((inTagName == kControlStaticTextTextTag || inTagName == kControlEditTextPasswordTag) &&
        size == 0) {
        return noErr; // an empty text needs no buffer
    }
    if (inBuffer == nullptr || inBufferSize < size) {
        return paramErr;
    }
    switch (inTagName) {
    case kControlFontStyleTag:
        std::memcpy(inBuffer, &inControl->font, sizeof(ControlFontStyleRec));
        break;
    case kControlClockLongDateTag:
        std::memcpy(inBuffer, toolbox::clockDate(inControl), sizeof(LongDateRec));
        break;
    case kControlStaticTextCFStringTag: {
        // The copy is handed to the caller without being released here, so the caller owns it and
        // must release it.
        CFStringRef text = toolbox::copyShownText(inControl);
        std::memcpy(inBuffer, &text, sizeof text);
        break;
    }
    case kControlEditTextPasswordCFStringTag: {
        // copyOrEmpty makes a new string for the caller to release. A control with no text yields
        // an empty string.
        CFStringRef text = copyOrEmpty(inControl->text);
        std::memcpy(inBuffer, &text, sizeof text);
        break;
    }
    case kControlStaticTextTextTag: {
        CFStringRef shown = toolbox::copyShownText(inControl);
        // Exactly size UTF-8 bytes are written, with no terminator. This is the length dataSize
        // measured from the same kind of shown text.
        copyUTF8(shown, inBuffer, size);
        CFRelease(shown);
        break;
    }
    case kControlEditTextPasswordTag:
        copyUTF8(inControl->text, inBuffer, size);
        break;
    case kControlEditTextValidationProcTag:
        std::memcpy(inBuffer, &inControl->validation, sizeof(ControlEditTextValidationUPP));
        break;
    case kControlEditTextSelectionTag: {
        ControlEditTextSelectionRec sel{inControl->selStart, inControl->selEnd};
        std::memcpy(inBuffer, &sel, sizeof sel);
        break;
    }
    case kControlEditTextKeyFilterTag:
        std::memcpy(inBuffer, &inControl->keyFilter, sizeof(ControlKeyFilterUPP));
        break;
    case kControlUserPaneDrawProcTag:
        std::memcpy(inBuffer, &inControl->drawProc, sizeof(ControlUserPaneDrawUPP));
        break;
    case kControlPopupButtonMenuRefTag: {
        // A menu that is no longer live comes back as NULL.
        MenuRef menu = GetControlPopupMenuHandle(inControl);
        std::memcpy(inBuffer, &menu, sizeof menu);
        break;
    }
    }
    return noErr;
}

OSErr GetControlDataSize(ControlRef inControl, ControlPartCode, ControlDataTag inTagName,
                         Size* outMaxSize) {
    if (outMaxSize == nullptr) {
        return paramErr;
    }
    *outMaxSize = 0;
    if (!toolbox::liveControl(inControl)) {
        return errInvalidControlRef;
    }
    // On success *outMaxSize is the tag's exact size. For the byte-text tags this is the current
    // UTF-8 length.
    if (!dataSize(inControl, inTagName, outMaxSize)) {
        return errDataNotSupported;
    }
    return noErr;
}

OSErr SetControlFontStyle(ControlRef inControl, const ControlFontStyleRec* inStyle) {
    if (inStyle == nullptr) {
        return paramErr;
    }
    // A shortcut for the font-style tag. The part code is ignored by SetControlData anyway.
    return SetControlData(inControl, kControlEntireControl, kControlFontStyleTag,
                          sizeof(ControlFontStyleRec), inStyle);
}

MenuRef GetControlPopupMenuHandle(ControlRef control) {
    // The stored menu is checked again on every read, so a menu freed elsewhere reads as NULL.
    if (!toolbox::liveControl(control) || !toolbox::liveMenu(control->menu)) {
        return nullptr;
    }
    return control->menu;
}

void SetControlPopupMenuHandle(ControlRef control, MenuRef popupMenu) {
    // Only pop-up buttons accept a menu; other kinds are ignored.
    if (toolbox::liveControl(control) && control->kind.kind == kControlKindPopupButton) {
        // An owned menu is disposed of only when it is being replaced by a different one, so
        // setting the same menu again keeps it and its ownership. This function never sets
        // ownership.
        if (control->ownsMenu && control->menu != popupMenu) {
            control->ownsMenu = false;
            DisposeMenu(control->menu);
        }
        control->menu = toolbox::liveMenu(popupMenu) ? popupMenu : nullptr;
        // The range becomes 1 to the number of items, or 0 to 0 without a menu, and the value is
        // clamped into it. For example, a value of 7 with a three-item menu becomes 3.
        control->minimum = control->menu ? 1 : 0;
        control->maximum = control->menu ? CountMenuItems(control->menu) : 0;
        clampValue(control);
    }
}
