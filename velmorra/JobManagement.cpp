/*
 * Runs a job-management session that is opened through the shared session helpers. Its one query
 * counts the server's jobs.
 */
#include "velmorra/JobManagement.h"

JobManagement::JobManagement(Velmorra* owner) : SessionBasedClass(owner) {}

JobManagement::~JobManagement() {
    CloseSession();
}

TolvStatus JobManagement::OpenSession() {
    return OpenAndWait(OpenSessionAsync());
}

AsyncTicket* JobManagement::OpenSessionAsync() {
    return StartOpen([this](NBTicket t) { return JOBM_openSession(Handle(), &mSession, t); });
}

TolvStatus JobManagement::CloseSession() {
    return CloseWith(JOBM_closeSession);
}

int32_t JobManagement::GetJobCount() {
    int32_t count = 0;
    mLastError = JOBM_getNumJobs(mSession, &count, nullptr);
    // Failure returns -1 so it is not mistaken for zero jobs. The status stays in mLastError.
    return mLastError == 0 ? count : -1;
}
