// The user of the dialog tests: a modal responder that plays a script of steps (set the address
// field, press a command) on whatever dialog or alert is waiting, and records what each one
// looked like when it was asked.
#pragma once

#include "DialogBundle.h"

#include <deque>
#include <functional>
#include <vector>

#include "platform/hitoolbox/HeadlessHost.h"

namespace testsupport {

constexpr OSType kFourCCok = 0x6F6B2020;   // 'ok  '
constexpr OSType kFourCCnot = 0x6E6F7421;  // 'not!'
constexpr OSType kFourCCcanc = 0x63616E63; // 'canc'
constexpr OSType kFourCCalrt = 0x616C7274; // 'alrt'
constexpr OSType kFourCCpaed = 0x70616564; // 'paed'

inline ControlRef ControlByID(WindowRef window, OSType signature, SInt32 id) {
    ControlID controlID{signature, id};
    ControlRef control = nullptr;
    GetControlByID(window, &controlID, &control);
    return control;
}

// A static or edit text's text, else the control's title; "(none)" without the control.
inline std::string ControlText(ControlRef control) {
    if (control == nullptr) {
        return "(none)";
    }
    CFStringRef text = nullptr;
    if (GetControlData(control, kControlEntireControl, kControlStaticTextCFStringTag, sizeof text,
                       &text, nullptr) != noErr) {
        CopyControlTitleAsCFString(control, &text);
    }
    std::string out = Text(text);
    if (text != nullptr) {
        CFRelease(text);
    }
    return out;
}

inline SInt16 FontSize(ControlRef control) {
    ControlFontStyleRec style{};
    GetControlData(control, kControlEntireControl, kControlFontStyleTag, sizeof style, &style,
                   nullptr);
    return style.size;
}

struct SeenWindow {
    WindowClass windowClass = 0;
    WindowRef sheetParent = nullptr; // null: a free window
    std::string title;
    std::string line1, line2; // 'alrt' 1 and 2 ("(none)" when missing)
    SInt16 size1 = 0, size2 = 0;
    bool cancelVisible = false;
    std::string okTitle, cancelTitle;
    std::string field; // 'paed'
    bool fieldFocused = false;
};

class ScriptedUser {
public:
    struct Step {
        OSType command; // 0: set the address field to `text`
        std::string text;
        std::function<void()> action; // when given: run in place of an answer
    };

    ScriptedUser() {
        _SetModalResponder(Respond, this);
        _SetModalIdleLimit(2);
    }
    ~ScriptedUser() {
        _SetModalResponder(nullptr, nullptr);
        _SetModalIdleLimit(30);
    }
    ScriptedUser& Press(OSType command) {
        mSteps.push_back({command, {}, {}});
        return *this;
    }
    ScriptedUser& Type(const std::string& text) {
        mSteps.push_back({0, text, {}});
        return *this;
    }
    // Something else happens while the window waits (a worker's report, a posted command).
    ScriptedUser& Meanwhile(std::function<void()> action) {
        mSteps.push_back({0, {}, std::move(action)});
        return *this;
    }
    const std::vector<SeenWindow>& Seen() const { return mSeen; }
    size_t StepsLeft() const { return mSteps.size(); }

private:
    static Boolean Respond(WindowRef window, void* refcon) {
        auto* self = static_cast<ScriptedUser*>(refcon);
        self->mSeen.push_back(Look(window));
        if (self->mSteps.empty()) {
            return false;
        }
        Step step = self->mSteps.front();
        self->mSteps.pop_front();
        if (step.action) {
            step.action();
            return true;
        }
        if (step.command == 0) {
            CFStringRef text = Str(step.text.c_str());
            SetControlData(ControlByID(window, kFourCCpaed, 0), kControlEntireControl,
                           kControlEditTextCFStringTag, sizeof text, &text);
            CFRelease(text);
            return true;
        }
        HICommand command{kHICommandFromWindow, step.command, {nullptr, 0}};
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, 0, &event);
        SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
        SendEventToEventTarget(event, GetWindowEventTarget(window));
        ReleaseEvent(event);
        return true;
    }

    static SeenWindow Look(WindowRef window) {
        SeenWindow seen;
        GetWindowClass(window, &seen.windowClass);
        GetSheetWindowParent(window, &seen.sheetParent);
        CFStringRef title = nullptr;
        CopyWindowTitleAsCFString(window, &title);
        seen.title = Text(title);
        if (title != nullptr) {
            CFRelease(title);
        }
        ControlRef line1 = ControlByID(window, kFourCCalrt, 1);
        ControlRef line2 = ControlByID(window, kFourCCalrt, 2);
        seen.line1 = ControlText(line1);
        seen.line2 = ControlText(line2);
        seen.size1 = line1 ? FontSize(line1) : 0;
        seen.size2 = line2 ? FontSize(line2) : 0;
        ControlRef cancel = ControlByID(window, kFourCCcanc, 0);
        seen.cancelVisible = cancel != nullptr && IsControlVisible(cancel);
        seen.okTitle = ControlText(ControlByID(window, kFourCCok, 0));
        seen.cancelTitle = ControlText(cancel);
        ControlRef field = ControlByID(window, kFourCCpaed, 0);
        seen.field = ControlText(field);
        ControlRef focus = nullptr;
        GetKeyboardFocus(window, &focus);
        seen.fieldFocused = field != nullptr && focus == field;
        return seen;
    }

    std::deque<Step> mSteps;
    std::vector<SeenWindow> mSeen;
};

} // namespace testsupport
