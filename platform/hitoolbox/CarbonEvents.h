// Carbon events on the headless toolkit: events with typed parameters, event targets with handler
// chains, the main event queue, event-loop timers and application-modal loops.
//
// Targets. The application, every window and every control has a target. An event sent to a
// target goes to the handlers installed there (the one installed last first) and then on along
// the containment path: control, the controls it is embedded in, its window, the application.
// A handler that returns eventNotHandledErr (-9874) passes the event on; any other result ends
// the dispatch with that result. A handler may call CallNextEventHandler to run the rest of the
// chain first; the dispatch then ends with the handler's own result. After the last handler the
// toolkit's standard handler acts for the events it knows:
//   control click ('cntl' 13)  tracks the control (see HeadlessHost.h), which ends in a hit;
//   control hit ('cntl' 1)     sends the control's command (SetControlCommandID) as a command
//                              process event to the control;
//   simulated hit ('cntl' 2)   releases the control as a click would (Return on the default
//                              button): its value changes and it is hit;
//   control draw ('cntl' 4)    runs a user pane's draw procedure.
//
// Queue and time. PostEventToQueue may be called from any thread; the event is dispatched on the
// main thread when the main run loop runs (CFRunLoopRunInMode, a modal loop, or the host's
// _PumpEvents): to the target in its kEventParamPostTarget parameter, else to the application.
// Event times and timers run on the toolkit's own clock, which moves only when the host or a
// test advances it (_AdvanceEventClock), so that timed behaviour is exact and repeatable.
//
// Everything except posting, event creation and parameters, and GetWindowEventTarget of a window
// the calling thread knows to be alive, is main-thread only, as on the Mac.
#pragma once

#include "platform/cf/CFString.h"
#include "platform/hitoolbox/CarbonBase.h"
#include "platform/hitoolbox/Controls.h"
#include "platform/hitoolbox/MacWindows.h"
#include "platform/hitoolbox/Menus.h"

CARBON_EXTERN_C_BEGIN

typedef struct OpaqueEventRef* EventRef;
typedef struct OpaqueEventTargetRef* EventTargetRef;
typedef struct OpaqueEventHandlerRef* EventHandlerRef;
typedef struct OpaqueEventHandlerCallRef* EventHandlerCallRef;
typedef struct OpaqueEventQueueRef* EventQueueRef;
typedef struct OpaqueEventLoopRef* EventLoopRef;
typedef struct OpaqueEventLoopTimerRef* EventLoopTimerRef;

// Seconds on the toolkit's clock.
typedef double EventTime;
typedef EventTime EventTimeout;
typedef EventTime EventTimerInterval;
#define kEventDurationSecond ((EventTime)1.0)
#define kEventDurationMillisecond ((EventTime)(kEventDurationSecond / 1000))
#define kEventDurationNoWait ((EventTime)0.0)
#define kEventDurationForever ((EventTime)(-1.0))

typedef UInt32 EventClass;
typedef UInt32 EventKind;
typedef OSType EventParamName;
typedef OSType EventParamType;
typedef UInt32 EventAttributes;
typedef SInt16 EventPriority;
typedef UInt16 EventModifiers;

enum : EventAttributes {
    kEventAttributeNone = 0,
    kEventAttributeUserEvent = 1U << 0,
};

enum : EventPriority {
    kEventPriorityLow = 0,
    kEventPriorityStandard = 1,
    kEventPriorityHigh = 2,
};

// Modifier keys.
enum : EventModifiers {
    cmdKey = 1U << 8,
    shiftKey = 1U << 9,
    alphaLock = 1U << 10,
    optionKey = 1U << 11,
    controlKey = 1U << 12,
};

typedef struct EventTypeSpec {
    EventClass eventClass;
    EventKind eventKind;
} EventTypeSpec;

enum : EventClass {
    kEventClassMouse = 0x6D6F7573,       // 'mous'
    kEventClassKeyboard = 0x6B657962,    // 'keyb'
    kEventClassTextInput = 0x74657874,   // 'text'
    kEventClassApplication = 0x6170706C, // 'appl'
    kEventClassMenu = 0x6D656E75,        // 'menu'
    kEventClassWindow = 0x77696E64,      // 'wind'
    kEventClassControl = 0x636E746C,     // 'cntl'
    kEventClassCommand = 0x636D6473,     // 'cmds'
};

enum : EventKind {
    // kEventClassControl
    kEventControlHit = 1,
    kEventControlSimulateHit = 2,
    kEventControlDraw = 4,
    kEventControlSetFocusPart = 7,
    kEventControlClick = 13,
    // kEventClassCommand
    kEventCommandProcess = 1,
    kEventCommandUpdateStatus = 2,
};

enum : EventParamName {
    kEventParamDirectObject = 0x2D2D2D2D, // '----'
    kEventParamPostTarget = 0x70747267,   // 'ptrg'
    kEventParamControlPart = 0x63707274,  // 'cprt'
    kEventParamKeyModifiers = 0x6B6D6F64, // 'kmod'
    kEventParamWindowRef = 0x77696E64,    // 'wind'
    kEventParamGrafPort = 0x67726166,     // 'graf'
};

enum : EventParamType {
    typeWildCard = 0x2A2A2A2A,               // '****': any type, in GetEventParameter
    typeHICommand = 0x68636D64,              // 'hcmd'
    typeEventTargetRef = 0x65747267,         // 'etrg'
    typeControlRef = 0x6374726C,             // 'ctrl'
    typeWindowRef = 0x77696E64,              // 'wind'
    typeMenuRef = 0x6D656E75,                // 'menu'
    typeControlPartCode = 0x63707274,        // 'cprt'
    typeUInt32 = 0x6D61676E,                 // 'magn'
    typeSInt32 = 0x6C6F6E67,                 // 'long'
    typeUInt16 = 0x75736872,                 // 'ushr'
    typeSInt16 = 0x73686F72,                 // 'shor'
    typeBoolean = 0x626F6F6C,                // 'bool'
    typeIEEE64BitFloatingPoint = 0x646F7562, // 'doub'
    typeChar = 0x54455854,                   // 'TEXT'
    typeUnicodeText = 0x75747874,            // 'utxt'
    typeCFStringRef = 0x63667374,            // 'cfst': retained by the event
    typeCFTypeRef = 0x63667479,              // 'cfty': retained by the event
    typeVoidPtr = 0x766F6964,                // 'void'
    typeGrafPtr = 0x67726166,                // 'graf'
    typeQDPoint = 0x51447074,                // 'QDpt'
    typeEventRef = 0x65766E74,               // 'evnt'
};

// A command: its id and where it came from.
typedef struct HICommand {
    UInt32 attributes;
    UInt32 commandID;
    struct {
        MenuRef menuRef;
        MenuItemIndex menuItemIndex;
    } menu;
} HICommand;

enum : UInt32 {
    kHICommandFromMenu = 1U << 0,
    kHICommandFromControl = 1U << 1,
    kHICommandFromWindow = 1U << 2,
};

enum : UInt32 {
    kHICommandOK = 0x6F6B2020,     // 'ok  '
    kHICommandCancel = 0x6E6F7421, // 'not!'
    kHICommandPaste = 0x70617374,  // 'past'
};

enum : OSStatus {
    eventAlreadyPostedErr = -9860,
    eventClassInvalidErr = -9862,
    eventClassIncorrectErr = -9864,
    eventHandlerAlreadyInstalledErr = -9866,
    eventInternalErr = -9868,
    eventNotInQueueErr = -9867,
    eventKindIncorrectErr = -9869,
    eventParameterNotFoundErr = -9870,
    eventNotHandledErr = -9874,
    eventLoopTimedOutErr = -9875,
    errAECoercionFail = -1700, // a parameter asked for as another type than it holds
};

// ---- Events ----

// A new event (retain count 1); `when` 0 means now on the toolkit's clock.
CARBON_EXPORT OSStatus CreateEvent(CFAllocatorRef inAllocator, EventClass inClassID, EventKind kind,
                                   EventTime when, EventAttributes flags, EventRef* outEvent);
CARBON_EXPORT EventRef CopyEvent(EventRef inOther);
CARBON_EXPORT EventRef RetainEvent(EventRef inEvent);
CARBON_EXPORT void ReleaseEvent(EventRef inEvent);
CARBON_EXPORT EventClass GetEventClass(EventRef inEvent);
CARBON_EXPORT EventKind GetEventKind(EventRef inEvent);
CARBON_EXPORT EventTime GetEventTime(EventRef inEvent);

// Copies inSize bytes of the value, replacing a parameter of the same name. A CFStringRef or
// CFTypeRef value is retained by the event and released with it or when replaced, and an
// event target given by typeEventTargetRef stays valid as long as the event holds it.
CARBON_EXPORT OSStatus SetEventParameter(EventRef inEvent, EventParamName inName,
                                         EventParamType inType, ByteCount inSize,
                                         const void* inPtr);
// Copies the value into ioBuffer when it fits in inBufferSize bytes (paramErr otherwise; nothing
// is copied). outActualType and outActualSize may be NULL; with a NULL buffer only they are
// filled. desiredType must be the parameter's type or typeWildCard (errAECoercionFail).
CARBON_EXPORT OSStatus GetEventParameter(EventRef inEvent, EventParamName inName,
                                         EventParamType inDesiredType,
                                         EventParamType* outActualType, ByteCount inBufferSize,
                                         ByteCount* outActualSize, void* outData);

// ---- Handlers and targets ----

typedef OSStatus (*EventHandlerProcPtr)(EventHandlerCallRef inHandlerCallRef, EventRef inEvent,
                                        void* inUserData);
typedef EventHandlerProcPtr EventHandlerUPP;
CARBON_EXPORT EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr userRoutine);
CARBON_EXPORT void DisposeEventHandlerUPP(EventHandlerUPP userUPP);

CARBON_EXPORT EventTargetRef GetApplicationEventTarget(void);
// The target to which posted events without a post target go: the application's.
CARBON_EXPORT EventTargetRef GetEventDispatcherTarget(void);
// NULL for a NULL or disposed window or control.
CARBON_EXPORT EventTargetRef GetWindowEventTarget(WindowRef inWindow);
CARBON_EXPORT EventTargetRef GetControlEventTarget(ControlRef inControl);

// The handler lives until RemoveEventHandler or until its target's window or control is
// disposed. outRef may be NULL.
CARBON_EXPORT OSStatus InstallEventHandler(EventTargetRef inTarget, EventHandlerUPP inHandler,
                                           ItemCount inNumTypes, const EventTypeSpec* inList,
                                           void* inUserData, EventHandlerRef* outRef);
#define InstallApplicationEventHandler(h, n, l, u, r)                                              \
    InstallEventHandler(GetApplicationEventTarget(), (h), (n), (l), (u), (r))
#define InstallWindowEventHandler(t, h, n, l, u, r)                                                \
    InstallEventHandler(GetWindowEventTarget(t), (h), (n), (l), (u), (r))
#define InstallControlEventHandler(t, h, n, l, u, r)                                               \
    InstallEventHandler(GetControlEventTarget(t), (h), (n), (l), (u), (r))
// paramErr for a handler already removed (or one that went with its target).
CARBON_EXPORT OSStatus RemoveEventHandler(EventHandlerRef inHandlerRef);

// Runs the handlers after the calling one (then the standard handler) and returns their result.
CARBON_EXPORT OSStatus CallNextEventHandler(EventHandlerCallRef inCallRef, EventRef inEvent);
// Dispatches the event to the target's chain; eventNotHandledErr when nothing consumed it.
CARBON_EXPORT OSStatus SendEventToEventTarget(EventRef inEvent, EventTargetRef inTarget);

// ---- The main event queue ----

CARBON_EXPORT EventQueueRef GetMainEventQueue(void);
// The main queue on the main thread; NULL on other threads (they have no queue of their own).
CARBON_EXPORT EventQueueRef GetCurrentEventQueue(void);
// Safe from any thread. The queue retains the event until it is dispatched or removed. Higher
// priorities are dispatched first, events of one priority in the order they were posted.
CARBON_EXPORT OSStatus PostEventToQueue(EventQueueRef inQueue, EventRef inEvent,
                                        EventPriority inPriority);
CARBON_EXPORT ItemCount GetNumEventsInQueue(EventQueueRef inQueue);
CARBON_EXPORT OSStatus FlushEventQueue(EventQueueRef inQueue);
// Takes a posted event out of the queue before it is dispatched (any thread);
// eventNotInQueueErr when it is not waiting there.
CARBON_EXPORT OSStatus RemoveEventFromQueue(EventQueueRef inQueue, EventRef inEvent);

// The toolkit's clock, in seconds.
CARBON_EXPORT EventTime GetCurrentEventTime(void);

// ---- Event loops and timers ----

CARBON_EXPORT EventLoopRef GetMainEventLoop(void);
CARBON_EXPORT EventLoopRef GetCurrentEventLoop(void); // the main loop on the main thread
// The run loop behind an event loop (CFRunLoopRef, as a CFTypeRef).
CARBON_EXPORT CFTypeRef GetCFRunLoopFromEventLoop(EventLoopRef inEventLoop);

typedef void (*EventLoopTimerProcPtr)(EventLoopTimerRef inTimer, void* inUserData);
typedef EventLoopTimerProcPtr EventLoopTimerUPP;
CARBON_EXPORT EventLoopTimerUPP NewEventLoopTimerUPP(EventLoopTimerProcPtr userRoutine);
CARBON_EXPORT void DisposeEventLoopTimerUPP(EventLoopTimerUPP userUPP);

// The timer first fires inFireDelay seconds from now, then every inInterval seconds (0: once;
// it stays installed until removed). Timers fire on the main thread, when the clock reaches
// their time, in time order (installation order for equal times).
CARBON_EXPORT OSStatus InstallEventLoopTimer(EventLoopRef inEventLoop,
                                             EventTimerInterval inFireDelay,
                                             EventTimerInterval inInterval,
                                             EventLoopTimerUPP inTimerProc, void* inTimerData,
                                             EventLoopTimerRef* outTimer);
// May be called from the timer's own procedure. paramErr for a timer already removed.
CARBON_EXPORT OSStatus RemoveEventLoopTimer(EventLoopTimerRef inTimer);
// The next firing inNextFire seconds from now; kEventDurationForever: not until set again.
CARBON_EXPORT OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef inTimer,
                                                     EventTimerInterval inNextFire);

// ---- Application-modal loops ----

// Runs a modal loop for the window until QuitAppModalLoopForWindow (or the window's disposal).
// While nothing is pending the host's modal responder is asked to act (HeadlessHost.h); without
// one the loop waits for events from other threads, and gives eventLoopTimedOutErr when none
// arrives within the idle limit.
CARBON_EXPORT OSStatus RunAppModalLoopForWindow(WindowRef inWindow);
// errInvalidWindowRef when no modal loop runs for the window.
CARBON_EXPORT OSStatus QuitAppModalLoopForWindow(WindowRef inWindow);

CARBON_EXTERN_C_END
