// CFRunLoop: one run loop per thread, with version-0 sources that any thread may signal.
//
// A run loop runs on its own thread only (CFRunLoopRunInMode on the current loop). Each pass
// performs the signalled sources registered for the running mode (or for the common modes), in
// increasing order, and otherwise sleeps until a source is signalled, the loop is woken up or
// stopped, or the time runs out. Time here is wall-clock time; the Carbon event-loop timers run
// on their own clock (see platform/hitoolbox/CarbonEvents.h).
//
// The main run loop belongs to the thread that loaded the library (the program's main thread).
// Sources, signalling, wake-up and stop are thread safe.
#pragma once

#include "platform/cf/CFBase.h"
#include "platform/cf/CFDate.h"
#include "platform/cf/CFString.h"

CF_EXTERN_C_BEGIN

typedef struct __CFRunLoop* CFRunLoopRef;
typedef struct __CFRunLoopSource* CFRunLoopSourceRef;
typedef CFStringRef CFRunLoopMode;

CF_EXPORT extern const CFRunLoopMode kCFRunLoopDefaultMode;
// Registering a source in this mode makes it run in every mode.
CF_EXPORT extern const CFRunLoopMode kCFRunLoopCommonModes;

// Results of CFRunLoopRunInMode.
typedef enum : SInt32 {
    kCFRunLoopRunFinished = 1, // no source in the mode: nothing to wait for
    kCFRunLoopRunStopped = 2,  // CFRunLoopStop
    kCFRunLoopRunTimedOut = 3,
    kCFRunLoopRunHandledSource = 4, // with returnAfterSourceHandled
} CFRunLoopRunResult;

// Version 0 source context. Every callback may be NULL. `retain`/`release` are called on `info`
// when the source is created and freed; `schedule`/`cancel` when it is added to or removed from
// a run loop's mode; `perform` on the loop's thread after the source was signalled.
typedef struct {
    CFIndex version; // 0
    void* info;
    const void* (*retain)(const void* info);
    void (*release)(const void* info);
    CFStringRef (*copyDescription)(const void* info);
    Boolean (*equal)(const void* info1, const void* info2);
    CFHashCode (*hash)(const void* info);
    void (*schedule)(void* info, CFRunLoopRef rl, CFRunLoopMode mode);
    void (*cancel)(void* info, CFRunLoopRef rl, CFRunLoopMode mode);
    void (*perform)(void* info);
} CFRunLoopSourceContext;

// Not retained for the caller.
CF_EXPORT CFRunLoopRef CFRunLoopGetCurrent(void);
CF_EXPORT CFRunLoopRef CFRunLoopGetMain(void);

// Runs the current thread's loop in `mode` for at most `seconds` (0: one pass without waiting).
// With returnAfterSourceHandled it returns after the first pass that performed a source.
CF_EXPORT CFRunLoopRunResult CFRunLoopRunInMode(CFRunLoopMode mode, CFTimeInterval seconds,
                                                Boolean returnAfterSourceHandled);
// Runs the current loop in the default mode until it is stopped or has no source left.
CF_EXPORT void CFRunLoopRun(void);
// Makes the loop's current (or next) run return kCFRunLoopRunStopped.
CF_EXPORT void CFRunLoopStop(CFRunLoopRef rl);
// Ends the loop's current wait, so that it looks at its sources again.
CF_EXPORT void CFRunLoopWakeUp(CFRunLoopRef rl);
// Whether the loop is sleeping in a run, waiting for a source.
CF_EXPORT Boolean CFRunLoopIsWaiting(CFRunLoopRef rl);

// A new source (the caller releases it); NULL for a context of another version than 0.
CF_EXPORT CFRunLoopSourceRef CFRunLoopSourceCreate(CFAllocatorRef allocator, CFIndex order,
                                                   CFRunLoopSourceContext* context);
// The loop retains the source while it holds it.
CF_EXPORT void CFRunLoopAddSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode mode);
CF_EXPORT Boolean CFRunLoopContainsSource(CFRunLoopRef rl, CFRunLoopSourceRef source,
                                          CFRunLoopMode mode);
// Marks the source ready; it is performed on the next pass of each loop that holds it (a loop
// sleeping in a run is not woken: call CFRunLoopWakeUp). Safe from any thread.
CF_EXPORT void CFRunLoopSourceSignal(CFRunLoopSourceRef source);
// Removes the source from every loop; it is never performed again.
CF_EXPORT void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source);
CF_EXPORT Boolean CFRunLoopSourceIsValid(CFRunLoopSourceRef source);

CF_EXTERN_C_END
