// Progress reporting from a worker thread to a window.
#include "pdeutils/ProgressHandler.h"

#include "pdeutils/CustomCarbonEvent.h"
#include "pdeutils/PDEBundle.h"

#include <utility>

namespace {

struct StepKey {
    UInt32 step;
    CFStringRef key;
};

// Step 5 has no entry, so getProgressString returns null for it, as for any step not listed.
const StepKey kStepKeys[] = {
    {kProgressConnecting, CFSTR("kProgressConnecting")},
    {kProgressInitializing, CFSTR("kProgressInitializing")},
    {kProgressGettingFeatures, CFSTR("kProgressGettingFeatures")},
    {kProgressProcessingData, CFSTR("kProgressProcessingData")},
    {kProgressAborting, CFSTR("kProgressAborting")},
    {kProgressCleanUp, CFSTR("kProgressCleanUp")},
    {kProgressProcessingStatus, CFSTR("kProgressProcessingStatus")},
};

constexpr UInt32 kCancelledBit = 1;

} // namespace

ProgressHandler::ProgressHandler(WindowRef window, void* userData)
    : mWindow(window), mUserData(userData) {}

ProgressHandler::~ProgressHandler() {
    ReleaseEvent(mCompletion);
}

void ProgressHandler::setTimer(UInt32 timer) {
    mTimer = timer;
}

void ProgressHandler::user_cancel() {
    // The lock keeps postCommand from posting a completion between the state change and the
    // removal below.
    std::lock_guard<std::mutex> hold(mCompletionLock);
    UInt32 old = mState.load();
    // Sets the cancelled bit and advances the generation in one atomic step, so stamp() returns 0
    // from here on. Example: state 2 (generation 1) becomes 5 (generation 2, cancelled), and a
    // second cancel turns 5 into 7 (generation 3).
    while (!mState.compare_exchange_weak(old, ((old | kCancelledBit) + 1) | kCancelledBit)) {
    }
    if (mCompletion != nullptr) {
        RemoveEventFromQueue(GetMainEventQueue(), mCompletion); // when not yet delivered
        // The retained completion is released and forgotten, so the destructor does not release it
        // again.
        ReleaseEvent(std::exchange(mCompletion, nullptr));
    }
}

void ProgressHandler::abort() {
    // Only marks the handler aborted; unlike user_cancel, it stops no operation and changes no
    // generation.
    mAborted.store(true);
}

void ProgressHandler::reset() {
    clearProgress();
    // Clearing the cancelled bit exposes the generation that user_cancel advanced: 5 becomes 4, so
    // stamp() gives 2 and isCurrent refuses events stamped 1.
    mState.fetch_and(~kCancelledBit);
}

void ProgressHandler::clearProgress() {
    mAborted.store(false);
}

bool ProgressHandler::isCancelled() const {
    return (mState.load() & kCancelledBit) != 0;
}

OSStatus ProgressHandler::initProgress() {
    if (isCancelled()) {
        return kProgressCancelled;
    }
    clearProgress();
    return initImp();
}

OSStatus ProgressHandler::updateProgress(ProgressArg a, ProgressArg b, ProgressArg c) {
    return isCancelled() ? OSStatus(kProgressCancelled) : updateImp(a, b, c);
}

OSStatus ProgressHandler::startProgress(ProgressArg a, ProgressArg b, ProgressArg c) {
    return isCancelled() ? OSStatus(kProgressCancelled) : startImp(a, b, c);
}

OSStatus ProgressHandler::endProgress(ProgressArg a, ProgressArg b, ProgressArg c) {
    return isCancelled() ? OSStatus(kProgressCancelled) : endImp(a, b, c);
}

OSStatus ProgressHandler::reportError(ProgressArg a, ProgressArg b, ProgressArg c, ProgressArg d) {
    return errorImp(a, b, c, d);
}

CFStringRef ProgressHandler::getProgressString(UInt32 step) {
    for (const StepKey& entry : kStepKeys) {
        if (entry.step == step) {
            return PDEBundle::CopyTableString(entry.key, CFSTR("BidiStrings"));
        }
    }
    return nullptr;
}

UInt32 ProgressHandler::stamp() const {
    UInt32 state = mState.load();
    // Every event is stamped 0 while cancelled; otherwise it gets the generation, which is 1 at
    // construction (state 2).
    return (state & kCancelledBit) != 0 ? 0 : state >> 1;
}

bool ProgressHandler::isCurrent(EventRef event) const {
    UInt32 generation = 0;
    if (event == nullptr || GetEventParameter(event, kProgressParamGeneration, typeUInt32, nullptr,
                                              sizeof generation, nullptr, &generation) != noErr) {
        return false;
    }
    // A missing parameter or a 0 stamp never counts as current.
    return generation != 0 && generation == stamp();
}

OSStatus ProgressHandler::postProgress(UInt32 eventClass, UInt32 attribute, UInt32 step,
                                       const UInt32* error, CFStringRef caption) {
    HICommand command{attribute, kProgressCommand, {nullptr, 0}};
    CustomCarbonEvent event(command, mWindow, eventClass, kProgressEventKind);
    // The stamp is read once per event, so an event posted after a cancel carries 0 even if the
    // handler is reset before it arrives.
    UInt32 generation = stamp();
    event.addParameter(kProgressParamGeneration, &generation, sizeof generation, typeUInt32);
    event.addParameter(kProgressParamStep, &step, sizeof step, typeUInt32);
    if (error != nullptr) {
        event.addParameter(kProgressParamError, error, sizeof *error, typeUInt32);
    }
    if (caption != nullptr) {
        // The parameter holds the string reference itself, not its characters.
        event.addParameter(kProgressParamCaption, &caption, sizeof caption, typeCFStringRef);
    }
    return event.send(nullptr, kEventPriorityHigh);
}

OSStatus ProgressHandler::postCommand(UInt32 command) {
    // Holding the same lock as user_cancel means a cancel either comes first, and this returns
    // 1001, or comes after and removes this event from the queue.
    std::lock_guard<std::mutex> hold(mCompletionLock);
    UInt32 generation = stamp();
    if (generation == 0) {
        return kProgressCancelled; // a cancelled worker's result is nobody's
    }
    HICommand hiCommand{0, command, {nullptr, 0}};
    CustomCarbonEvent event(hiCommand, mWindow, kEventClassCommand, kEventCommandProcess);
    event.addParameter(kProgressParamGeneration, &generation, sizeof generation, typeUInt32);
    OSStatus status = event.send(nullptr, kEventPriorityHigh);
    if (status == noErr) {
        // Only the last completion is kept, retained, so that user_cancel can take it back from
        // the queue.
        ReleaseEvent(mCompletion);
        mCompletion = RetainEvent(event.event());
    }
    return status;
}
