// The keyboard focus of a window, and typing into the focused edit text.
#include "platform/hitoolbox/HeadlessHost.h"
#include "platform/hitoolbox/ToolboxModel.h"

#include <algorithm>
#include <string>

namespace {

bool isEditText(ControlRef c) {
    return c->kind.kind == kControlKindEditText || c->kind.kind == kControlKindEditUnicodeText;
}

void sendFocus(ControlRef control, ControlPartCode part) {
    toolbox::sendNew(
        kEventClassControl, kEventControlSetFocusPart, GetControlEventTarget(control),
        [&](EventRef e) {
            SetEventParameter(e, kEventParamDirectObject, typeControlRef, sizeof control, &control);
            SetEventParameter(e, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
        });
}

// Virtual key codes of the keys that are not characters.
SInt16 keyCodeFor(UniChar ch) {
    switch (ch) {
    case 8:
        return 51; // delete (backspace)
    case 9:
        return 48; // tab
    case 13:
        return 36; // return
    case 28:
        return 123; // left arrow
    case 29:
        return 124; // right arrow
    case 30:
        return 126; // up arrow
    case 31:
        return 125; // down arrow
    default:
        return 0;
    }
}

CFIndex length(ControlRef c) {
    return c->text != nullptr ? CFStringGetLength(c->text) : 0;
}

bool isHighSurrogate(UniChar ch) {
    return ch >= 0xD800 && ch <= 0xDBFF;
}

// Applies one key that passed the filter to the edit text's text and selection. A character
// beyond the first plane is one key of two units (`count`).
void edit(ControlRef c, const UniChar* units, CFIndex count) {
    const UniChar ch = units[0];
    CFIndex n = length(c);
    CFIndex start = std::clamp<CFIndex>(c->selStart, 0, n);
    CFIndex end = std::clamp<CFIndex>(c->selEnd, start, n);
    CFMutableStringRef text = toolbox::editableText(c);
    switch (ch) {
    case 8: // backspace: the selection, else the character before the insertion point
        if (end > start) {
            CFStringDelete(text, CFRangeMake(start, end - start));
        } else if (start > 0) {
            CFIndex from = start - 1;
            UniChar prev = CFStringGetCharacterAtIndex(text, from);
            if (from > 0 && prev >= 0xDC00 && prev <= 0xDFFF) {
                UniChar lead = CFStringGetCharacterAtIndex(text, from - 1);
                if (lead >= 0xD800 && lead <= 0xDBFF) {
                    --from;
                }
            }
            CFStringDelete(text, CFRangeMake(from, start - from));
            start = from;
        }
        end = start;
        break;
    case 28: // left
        start = end = (end > start || start == 0) ? start : start - 1;
        break;
    case 29: // right
        start = end = (end > start || end == n) ? end : end + 1;
        break;
    case 30: // up: to the start of the (single-line) text
        start = end = 0;
        break;
    case 31: // down: to its end
        start = end = n;
        break;
    default:
        if (ch < 32 || ch == 127) {
            break; // return, tab and other controls do not go into the text
        }
        CFStringRef inserted = CFStringCreateWithCharacters(nullptr, units, count);
        CFStringReplace(text, CFRangeMake(start, end - start), inserted);
        CFRelease(inserted);
        start = end = start + count;
        break;
    }
    c->selStart = static_cast<SInt16>(std::min<CFIndex>(start, 32767));
    c->selEnd = static_cast<SInt16>(std::min<CFIndex>(end, 32767));
}

} // namespace

OSStatus SetKeyboardFocus(WindowRef inWindow, ControlRef inControl, ControlPartCode inPart) {
    if (!toolbox::liveWindow(inWindow)) {
        return errInvalidWindowRef;
    }
    if (inPart == kControlFocusNoPart) {
        return ClearKeyboardFocus(inWindow);
    }
    if (!toolbox::liveControl(inControl)) {
        return errInvalidControlRef;
    }
    if (inControl->owner != inWindow || !isEditText(inControl) ||
        !toolbox::usableControl(inControl)) {
        return errCouldntSetFocus;
    }
    if (inWindow->focus == inControl) {
        return noErr;
    }
    ControlRef old = inWindow->focus;
    inWindow->focus = nullptr;
    if (toolbox::liveControl(old)) {
        sendFocus(old, kControlFocusNoPart);
    }
    // The old control's handler may have moved the focus or disposed of things meanwhile.
    if (!toolbox::liveWindow(inWindow) || !toolbox::liveControl(inControl) ||
        inWindow->focus != nullptr) {
        return noErr;
    }
    inWindow->focus = inControl;
    sendFocus(inControl, kControlEditTextPart);
    return noErr;
}

OSStatus GetKeyboardFocus(WindowRef inWindow, ControlRef* outControl) {
    if (outControl == nullptr) {
        return paramErr;
    }
    *outControl = nullptr;
    if (!toolbox::liveWindow(inWindow)) {
        return errInvalidWindowRef;
    }
    *outControl = inWindow->focus;
    return noErr;
}

OSStatus ClearKeyboardFocus(WindowRef inWindow) {
    if (!toolbox::liveWindow(inWindow)) {
        return errInvalidWindowRef;
    }
    ControlRef old = inWindow->focus;
    inWindow->focus = nullptr;
    if (toolbox::liveControl(old)) {
        sendFocus(old, kControlFocusNoPart);
    }
    return noErr;
}

OSStatus _TypeText(WindowRef window, const char* utf8) {
    if (!toolbox::liveWindow(window)) {
        return errInvalidWindowRef;
    }
    if (utf8 == nullptr) {
        return paramErr;
    }
    CFStringRef keys = CFStringCreateWithCString(nullptr, utf8, kCFStringEncodingUTF8);
    if (keys == nullptr) {
        return paramErr; // not UTF-8
    }
    OSStatus result = noErr;
    const CFIndex n = CFStringGetLength(keys);
    for (CFIndex i = 0; i < n; ++i) {
        ControlRef focus = toolbox::liveWindow(window) ? window->focus : nullptr;
        if (!toolbox::liveControl(focus)) {
            result = errCouldntSetFocus;
            break;
        }
        UniChar units[2] = {CFStringGetCharacterAtIndex(keys, i), 0};
        const CFIndex count = isHighSurrogate(units[0]) && i + 1 < n ? 2 : 1;
        if (count == 2) {
            units[1] = CFStringGetCharacterAtIndex(keys, ++i); // valid UTF-8: the low half
        }
        UniChar ch = units[0];
        SInt16 keyCode = keyCodeFor(ch);
        auto charCode = static_cast<SInt16>(ch);
        UInt16 modifiers = 0;
        if (focus->keyFilter != nullptr &&
            focus->keyFilter(focus, &keyCode, &charCode, &modifiers) == kControlKeyFilterBlockKey) {
            continue;
        }
        // The filter may have acted (moved the focus, disposed of the window).
        if (toolbox::liveControl(focus) && toolbox::liveWindow(window) && window->focus == focus) {
            const bool changed = charCode != static_cast<SInt16>(ch); // the filter's own key
            units[0] = static_cast<UniChar>(charCode);
            edit(focus, units, changed ? 1 : count);
        }
    }
    CFRelease(keys);
    return result;
}
