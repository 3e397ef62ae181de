// TintsmithProgressHandler: carries the expert-feature fetch's progress from the worker to the
// panel window as posted events (class 'KWCl', kind 'KWTy', HICommand 'tApp' with attribute 100
// start, 101 end, 102 update, 103 error; 'kcod' the step, 'kerc' the error) and its completion as
// the command 'KWFe'. On the window side it turns them into the chasing arrows' caption and
// visibility. Nothing is posted without a window.
#pragma once

#include "pdeutils/ProgressHandler.h"

#include <atomic>
#include <memory>

class UI_ChasingArrows;

class TintsmithProgressHandler : public ProgressHandler {
public:
    static constexpr UInt32 kEventClass = 0x4B57436C; // 'KWCl'

    // With a window: handles the progress events there and shows chasing arrows at the bounds
    // of the window's control ('arro', 0).
    TintsmithProgressHandler(WindowRef window, void* userData);
    ~TintsmithProgressHandler() override;

    // Posts the completion command.
    void done();
    void StopProgress();
    UInt32 getError() const { return mError.load(); }
    void setError(UInt32 error) { mError.store(error); }
    // The window side of one progress event; eventNotHandledErr for another command. Events of
    // a worker that is no longer current are consumed without effect.
    OSStatus ProcessProgressEvent(EventRef event);
    UI_ChasingArrows* arrows() const { return mArrows.get(); }

protected:
    OSStatus initImp() override { return noErr; }
    void clearProgress() override;
    OSStatus updateImp(ProgressArg a, ProgressArg b, ProgressArg c) override;
    OSStatus startImp(ProgressArg a, ProgressArg b, ProgressArg c) override;
    OSStatus endImp(ProgressArg a, ProgressArg b, ProgressArg c) override;
    OSStatus errorImp(ProgressArg a, ProgressArg b, ProgressArg c, ProgressArg d) override;

private:
    static OSStatus HandleEvent(EventHandlerCallRef call, EventRef event, void* userData);
    void SetCaption(UInt32 step, const char* fallback);

    EventHandlerRef mHandler = nullptr;
    std::unique_ptr<UI_ChasingArrows> mArrows;
    std::atomic<UInt32> mError{0};
};
