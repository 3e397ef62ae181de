// What a host (tools/pdehost) and the tests use to play the user and the passing of time on the
// headless toolkit: running the main event queue, moving the toolkit's clock, answering modal
// loops and alerts, and clicking, typing and choosing in controls. Main thread only.
//
// A click (_ClickControl) is what the mouse does on the Mac, played through the event chain:
//   1. a control click event ('cntl' 13, part in kEventParamControlPart) goes to the control;
//      a handler may consume it, or run the tracking first with CallNextEventHandler;
//   2. the standard handler tracks: an edit text takes the keyboard focus; any other control the
//      user can reach (enabled and visible, with its containers) is pressed: its action procedure
//      (SetControlAction) runs once with the part, the clock moves on by the hold time (timers
//      fire), and the mouse is released;
//   3. on release a check box toggles, a radio button is set (in a radio group the group takes
//      the button's index and the hit is the group's), a popup takes the chosen item; then a
//      control hit event ('cntl' 1) goes to the control (or its group);
//   4. the standard handler of the hit sends the control's command, if it has one, as a command
//      process event ('cmds' 1, HICommand from the control) to the control.
#pragma once

#include "platform/hitoolbox/CarbonEvents.h"
#include "platform/hitoolbox/Dialogs.h"

CARBON_EXTERN_C_BEGIN

// ---- The event queue and the clock ----

// Runs the main loop without waiting: fires the timers that are due, dispatches the posted
// events and performs the signalled run-loop sources, over and over until nothing is left
// (events posted meanwhile included; at most 1000 rounds). Returns the number of events
// dispatched.
CARBON_EXPORT ItemCount _PumpEvents(void);
// Waits up to `seconds` of wall-clock time for an event or a run-loop signal from another
// thread, then pumps. Returns the number of events dispatched.
CARBON_EXPORT ItemCount _WaitForEvents(double seconds);
// Moves the toolkit's clock on by `seconds`, firing every timer that falls due on the way in
// time order (the clock reads the timer's time while it fires) and pumping after each. paramErr
// for a negative time.
CARBON_EXPORT OSStatus _AdvanceEventClock(EventTimerInterval seconds);
// The number of timers installed and not removed (for tests).
CARBON_EXPORT ItemCount _CountEventLoopTimers(void);

// The number of events taken from the main queue and dispatched so far whose direct object is a
// command (HICommand) with this identifier: how a host waits for what worker threads post.
CARBON_EXPORT ItemCount _CountDispatchedCommands(UInt32 commandID);

// ---- Modal loops and alerts ----

// Called by a modal loop (RunAppModalLoopForWindow) whenever nothing is pending; it plays the
// user, e.g. clicks the window's OK button. Returns true when it did something, false when it
// has nothing to do (the loop then waits for other threads).
typedef Boolean (*_ModalResponderProcPtr)(WindowRef window, void* refcon);
// NULL removes the responder.
CARBON_EXPORT void _SetModalResponder(_ModalResponderProcPtr responder, void* refcon);
// How long (wall-clock seconds) a modal loop without a responder waits for an event before it
// gives up with eventLoopTimedOutErr. 30 by default.
CARBON_EXPORT void _SetModalIdleLimit(double seconds);

// Answers an alert: returns the button (kAlertStdAlertOKButton...), or 0 for the alert's default
// button. It may play the user meanwhile (advance the clock, click...).
typedef DialogItemIndex (*_AlertResponderProcPtr)(AlertType type, CFStringRef message,
                                                  CFStringRef explanation, void* refcon);
CARBON_EXPORT void _SetAlertResponder(_AlertResponderProcPtr responder, void* refcon);
// Every alert run so far (StandardAlert, RunStandardAlert), oldest first.
CARBON_EXPORT ItemCount _CountAlerts(void);
// index from 0. Each out-parameter may be NULL; the strings are new (the caller releases them).
CARBON_EXPORT OSStatus _CopyAlertRecord(ItemCount index, AlertType* type, CFStringRef* message,
                                        CFStringRef* explanation, DialogItemIndex* itemHit);
CARBON_EXPORT void _ClearAlertRecords(void);

// ---- Playing the user ----

// Clicks the control's part (a push button, check box, radio button: kControlButtonPart 10; the
// little arrows: kControlUpButtonPart 20 / kControlDownButtonPart 21) holding the mouse for
// `holdSeconds` on the toolkit's clock. errInvalidControlRef for a disposed control; noErr
// otherwise (a control that is disabled or hidden, or inside a disabled or hidden container,
// does nothing).
CARBON_EXPORT OSStatus _ClickControl(ControlRef control, ControlPartCode part,
                                     EventTimerInterval holdSeconds);
// Chooses item `item` (from 1) of a popup button through its click. paramErr for an item the
// menu does not have or a control that is not a popup button.
CARBON_EXPORT OSStatus _ChoosePopupItem(ControlRef popup, MenuItemIndex item);
// Types UTF-8 text into the window's focused control, one key at a time: each key goes through
// the control's key filter (kControlEditTextKeyFilterTag) and, when passed, edits the text at the
// selection. Characters 8 (backspace) and 28-31 (left, right, up, down arrows) are keys as
// well. errCouldntSetFocus when no control has the focus; paramErr for text that is not UTF-8.
CARBON_EXPORT OSStatus _TypeText(WindowRef window, const char* utf8);
// Pastes UTF-8 text into the window's focused control: it replaces the selection whole (no key
// filter sees it), then the control's validation procedure runs. errCouldntSetFocus when no
// control has the focus; paramErr for text that is not UTF-8.
CARBON_EXPORT OSStatus _PasteText(WindowRef window, const char* utf8);
// The visible window (a sheet included) with this title that was made last; NULL when none is.
CARBON_EXPORT WindowRef _FindVisibleWindow(CFStringRef title);
// The visible windows (sheets included) in the order they were made: the first `max` of them go
// into `windows` (may be NULL); returns how many there are.
CARBON_EXPORT ItemCount _GetVisibleWindows(WindowRef* windows, ItemCount max);
// The top-left corners that MoveWindow gave the window, oldest first (for the dialog-moving
// checks). index from 0; paramErr past the end.
CARBON_EXPORT ItemCount _CountWindowMoves(WindowRef window);
CARBON_EXPORT OSStatus _GetWindowMove(WindowRef window, ItemCount index, Point* topLeft);

CARBON_EXTERN_C_END
