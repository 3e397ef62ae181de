// The worker of one refresh: it queries the printer's server (UI_PrinterInfo::QueryVelmorra)
// into a result of its own and reports its progress and its completion ('KWFe') through the
// progress handler. Deleting it cancels the query (the server connection's calls return at once)
// and joins, so neither a refresh nor closing the pane waits for a hung server.
#pragma once

#include "pdeutils/VYRThread.h"
#include "plugins/gaugepane/PrinterInfoRecords.h"

#include <mutex>
#include <string>

class PrinterInfoProgressHandler;
class Velmorra;

// The connection a query is using, reachable from the thread that cancels it.
class QueryConnection {
public:
    // False (and the connection is cancelled at once) when the query was cancelled already.
    bool Attach(Velmorra* connection);
    // Before the connection is deleted.
    void Detach();
    // Any thread: cancels the attached connection and every later one.
    void Cancel();

private:
    std::mutex mLock;
    Velmorra* mConnection = nullptr;
    bool mCancelled = false;
};

class PrinterInfoThread : public VYRThread {
public:
    // Created waiting; run() starts it. The handler is not owned and outlives the thread.
    PrinterInfoThread(const char* host, PrinterInfoProgressHandler* handler);
    ~PrinterInfoThread() override;

    void threadProc(void* arg) override;
    void cancelProc() override;
    void threadDone(void* arg) override;

    // Main thread, after the completion: waits for the worker to end and hands over its result.
    PrinterInfoResult TakeResult();

private:
    std::string mHost;
    PrinterInfoProgressHandler* mHandler;
    QueryConnection mConnection;
    PrinterInfoResult mResult;
};
