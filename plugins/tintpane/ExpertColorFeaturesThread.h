// ExpertColorFeaturesThread: fetches the expert features on a worker thread. The worker only
// gathers (ExpertColorFeatures::fetchOnWorker); the features take the result over on the main
// thread when the completion command 'KWFe' arrives (ExpertColorFeatures::completeFetch).
#pragma once

#include "pdeutils/VYRThread.h"

#include <atomic>

class ExpertColorFeatures;
class TintsmithProgressHandler;

class ExpertColorFeaturesThread : public VYRThread {
public:
    ExpertColorFeaturesThread(ExpertColorFeatures* features, TintsmithProgressHandler* handler);
    ~ExpertColorFeaturesThread() override;

    void threadProc(void* arg) override;
    // Stops the handler's reports and ends the server calls the worker waits on.
    void cancelProc() override;
    void threadDone(void* arg) override;
    // The worker has gathered everything and is posting (or has posted) its completion.
    bool finished() const { return mFinished.load(); }

private:
    ExpertColorFeatures* mFeatures;
    TintsmithProgressHandler* mHandler;
    std::atomic<bool> mFinished{false};
};
