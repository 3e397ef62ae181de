// A job-management session: the number of jobs on the server.
#pragma once

#include "velmorra/SessionBasedClass.h"

class JobManagement : public SessionBasedClass {
public:
    explicit JobManagement(Velmorra* owner);
    ~JobManagement() override;

    TolvStatus OpenSession() override;
    AsyncTicket* OpenSessionAsync() override;
    TolvStatus CloseSession() override;

    // The server's job count; -1 when it cannot be read (the status is the last error).
    int32_t GetJobCount();
};
