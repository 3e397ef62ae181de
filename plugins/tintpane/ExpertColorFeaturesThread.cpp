/*
 * Runs an ExpertColorFeatures fetch on a VYRThread. threadProc clears the handler's error and then
 * gathers through fetchOnWorker. cancelProc stops the handler's reports and ends the server calls.
 * threadDone marks the thread finished and then tells the handler.
 */
#include "plugins/tintpane/ExpertColorFeaturesThread.h"

#include "plugins/tintpane/ExpertColorFeatures.h"
#include "plugins/tintpane/TintsmithProgressHandler.h"

ExpertColorFeaturesThread::ExpertColorFeaturesThread(ExpertColorFeatures* features,
                                                     TintsmithProgressHandler* handler)
    : VYRThread(nullptr, false), mFeatures(features), mHandler(handler) {}

ExpertColorFeaturesThread::~ExpertColorFeaturesThread() {
    cancel();
}

void ExpertColorFeaturesThread::threadProc(void*) {
    if (mHandler != nullptr) {
        mHandler->setError(0);
    }
    mFeatures->fetchOnWorker(mHandler);
}

void ExpertColorFeaturesThread::cancelProc() {
    if (mHandler != nullptr) {
        mHandler->user_cancel();
    }
    mFeatures->cancelServerCalls();
}

void ExpertColorFeaturesThread::threadDone(void*) {
    // mFinished is set before done(), so a handler reacting to done() already sees finished() as
    // true.
    mFinished.store(true);
    if (mHandler != nullptr) {
        mHandler->done();
    }
}
