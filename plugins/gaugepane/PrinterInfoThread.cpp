/*
 * Runs one printer-info query on a worker thread and lets another thread cancel it.
 * QueryConnection keeps the live connection under a mutex together with a cancelled flag that
 * stays set. Because of that flag, a Cancel that arrives before Attach still stops the connection
 * attached later. The worker reports start, progress and end through the handler, and cancelProc
 * tells the handler and cancels the connection. The destructor cancels, and TakeResult joins
 * before it moves the result out.
 */
#include "plugins/gaugepane/PrinterInfoThread.h"

#include "plugins/gaugepane/PrinterInfoProgressHandler.h"
#include "plugins/gaugepane/UI_PrinterInfo.h"
#include "velmorra/Velmorra.h"

bool QueryConnection::Attach(Velmorra* connection) {
    std::lock_guard<std::mutex> hold(mLock);
    mConnection = connection;
    // Attach tests the flag under the same lock that Cancel takes, so a cancel racing with the
    // attach is never lost: either Cancel sees the connection or Attach sees the flag.
    if (mCancelled) {
        connection->Cancel();
    }
    return !mCancelled;
}

void QueryConnection::Detach() {
    std::lock_guard<std::mutex> hold(mLock);
    // Clearing the pointer under the lock keeps a concurrent Cancel from calling into a connection
    // that is about to be deleted.
    mConnection = nullptr;
}

void QueryConnection::Cancel() {
    std::lock_guard<std::mutex> hold(mLock);
    mCancelled = true;
    if (mConnection != nullptr) {
        mConnection->Cancel();
    }
}

PrinterInfoThread::PrinterInfoThread(const char* host, PrinterInfoProgressHandler* handler)
    : VYRThread(nullptr, false), mHost(host != nullptr ? host : ""), mHandler(handler) {}

PrinterInfoThread::~PrinterInfoThread() {
    // Cancelling first makes the connection's calls return, so the query ends instead of holding
    // up destruction.
    cancel();
}

void PrinterInfoThread::threadProc(void*) {
    mHandler->startProgress(kProgressConnecting);
    UI_PrinterInfo::QueryVelmorra(mHost.c_str(), mResult, mConnection, mHandler);
    // A failed connection still goes on to progress 5 and endProgress, so the handler gets its
    // completion in both cases.
    if (!mResult.connected) {
        mHandler->reportError(0);
    }
    mHandler->updateProgress(5);
    mHandler->endProgress(0);
}

void PrinterInfoThread::cancelProc() {
    mHandler->user_cancel();
    mConnection.Cancel();
}

void PrinterInfoThread::threadDone(void*) {
    mHandler->done();
}

PrinterInfoResult PrinterInfoThread::TakeResult() {
    // Joining first makes sure the worker has finished writing mResult before it is moved out, and
    // the member is left moved-from.
    join();
    return std::move(mResult);
}
