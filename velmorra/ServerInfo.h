// The server's devices, their pretty names and the number of jobs.
#pragma once

#include "velmorra/SessionBasedClass.h"
#include "velmorra/TolvBlock.h"

#include <memory>
#include <vector>

class JobManagement;
class ServerDevice;

class ServerInfo : public SessionBasedClass {
public:
    explicit ServerInfo(Velmorra* owner);
    ~ServerInfo() override;

    TolvStatus OpenSession() override; // only marks it open
    AsyncTicket* OpenSessionAsync() override;
    TolvStatus CloseSession() override;

    // Asks once and makes a device object for each; later calls return the count.
    int32_t GetNumDevices();
    // The device at `index` brought up to date (levels only when loaded, else everything);
    // null outside the devices.
    ServerDevice* FetchDeviceInfo(int32_t index);

    // When open, fetches the pretty device names through a ticket; true on success.
    bool GetPrettyNames();
    int32_t CountPrettyNames() const { return mPrettyCount; }
    const char* GetPrettyNameIndex(int32_t index) const; // null outside 0 to count-1

    // Through a job-management session opened on first use; -1 when it cannot be read.
    int32_t GetNumberOfJobs();

private:
    std::vector<std::unique_ptr<ServerDevice>> mDevices;
    int32_t mDeviceCount = -1;
    std::unique_ptr<JobManagement> mJobs;
    TolvList mPrettyNames;
    int32_t mPrettyCount = 0;
};
