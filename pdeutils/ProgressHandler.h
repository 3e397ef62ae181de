// Progress reporting from a worker thread to a window.
//
// A panel's handler derives from ProgressHandler and implements the *Imp operations, which run
// on the worker and only post events (postProgress, postCommand) to the window; the window's own
// event handler, on the main thread, shows them. The main thread cancels a worker with
// user_cancel(): from then on the start, update, end and init operations answer 1001 (the
// worker's query code stops on it) and post nothing.
//
// Every posted event carries the handler's generation ('kgen'). user_cancel() begins a new
// generation and events posted while the handler is cancelled carry none, so that once the
// handler is reset for the next worker, isCurrent() refuses whatever the cancelled worker posted,
// before or after its cancel, while it waits in the queue. A cancelled worker's completion is
// never delivered: user_cancel() takes a completion still waiting in the queue back, and a
// cancelled handler posts none. So a completion that arrives is that of the current worker.
#pragma once

#include "platform/hitoolbox/Carbon.h"

#include <atomic>
#include <cstdint>
#include <mutex>

// One argument of a progress operation: a step or error code, a caption (a pointer) or a
// reference constant, so pointer-wide.
typedef intptr_t ProgressArg;

enum : OSStatus { kProgressCancelled = 1001 };

// The progress event protocol.
enum : UInt32 {
    kProgressEventKind = 0x4B575479, // 'KWTy'
    kProgressCommand = 0x74417070,   // 'tApp': the HICommand's identifier
    kProgressStart = 100,            // HICommand attributes
    kProgressEnd = 101,
    kProgressUpdate = 102,
    kProgressError = 103,
    kCompletionCommand = 0x4B574665, // 'KWFe': the whole query is done
};
enum : EventParamName {
    kProgressParamStep = 0x6B636F64,       // 'kcod', typeUInt32
    kProgressParamError = 0x6B657263,      // 'kerc', typeUInt32
    kProgressParamCaption = 0x6B737472,    // 'kstr', typeCFStringRef
    kProgressParamGeneration = 0x6B67656E, // 'kgen', typeUInt32
};

// Progress steps with a text in the "BidiStrings" table.
enum : UInt32 {
    kProgressConnecting = 1,
    kProgressInitializing = 2,
    kProgressGettingFeatures = 3,
    kProgressProcessingData = 4,
    kProgressAborting = 6,
    kProgressCleanUp = 7,
    kProgressProcessingStatus = 8,
};

class ProgressHandler {
public:
    ProgressHandler(WindowRef window, void* userData);
    virtual ~ProgressHandler();
    ProgressHandler(const ProgressHandler&) = delete;
    ProgressHandler& operator=(const ProgressHandler&) = delete;

    virtual void setTimer(UInt32 timer);
    virtual void user_cancel();
    virtual void abort();
    // 1001 when cancelled; otherwise clearProgress() and initImp(). A cancel that lands
    // meanwhile stays.
    virtual OSStatus initProgress();
    // 1001 when cancelled; otherwise the implementation's result.
    virtual OSStatus updateProgress(ProgressArg a, ProgressArg b = 0, ProgressArg c = 0);
    virtual OSStatus startProgress(ProgressArg a, ProgressArg b = 0, ProgressArg c = 0);
    virtual OSStatus endProgress(ProgressArg a, ProgressArg b = 0, ProgressArg c = 0);
    // Always reaches errorImp, also after a cancel.
    virtual OSStatus reportError(ProgressArg a, ProgressArg b = 0, ProgressArg c = 0,
                                 ProgressArg d = 0);
    // Clears what clearProgress() clears, then the cancelled mark (main thread, before the next
    // worker starts).
    virtual void reset();

    bool isCancelled() const;
    bool isAborted() const { return mAborted.load(); }
    UInt32 timer() const { return mTimer; }
    WindowRef window() const { return mWindow; }
    void* userData() const { return mUserData; }

    // A new string (the caller releases it): the text of the step's key in the bundle's
    // "BidiStrings" table; null for a step without key or a key without text.
    static CFStringRef getProgressString(UInt32 step);

    // Whether a posted event belongs to the handler's current worker (main thread).
    bool isCurrent(EventRef event) const;

protected:
    virtual OSStatus updateImp(ProgressArg a, ProgressArg b, ProgressArg c) = 0;
    virtual OSStatus startImp(ProgressArg a, ProgressArg b, ProgressArg c) = 0;
    virtual OSStatus endImp(ProgressArg a, ProgressArg b, ProgressArg c) = 0;
    virtual OSStatus errorImp(ProgressArg a, ProgressArg b, ProgressArg c, ProgressArg d) = 0;
    virtual OSStatus initImp() = 0;
    // Clears the aborted mark; a subclass also clears what it keeps of the last worker. Never
    // the cancelled mark.
    virtual void clearProgress();

    // Posts a progress event of `eventClass` (kind 'KWTy', command 'tApp' with `attribute`) with
    // the step, and the error code when given, to the window with high priority. Nothing is
    // posted without a window (paramErr). Any thread.
    OSStatus postProgress(UInt32 eventClass, UInt32 attribute, UInt32 step,
                          const UInt32* error = nullptr, CFStringRef caption = nullptr);
    // Posts the worker's completion, the command (class 'cmds', kind 1), to the window with high
    // priority; a cancelled handler posts nothing (1001). Any thread.
    OSStatus postCommand(UInt32 command);

private:
    // The generation stamped on an event posted now: 0 while cancelled.
    UInt32 stamp() const;

    UInt32 mTimer = 0;
    WindowRef mWindow;
    // Orders a cancel against the posting of a completion, so that the completion is either
    // never posted or taken back by the cancel.
    std::mutex mCompletionLock;
    EventRef mCompletion = nullptr; // the last completion posted (retained)
    // Bit 0: cancelled; the rest: the generation (from 1).
    std::atomic<UInt32> mState{2};
    std::atomic<bool> mAborted{false};
    void* mUserData;
};
