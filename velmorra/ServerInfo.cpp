/*
 * Answers server-wide questions without a session of its own: OpenSession only sets the open flag,
 * and GetPrettyNames requires that flag. Devices are counted once, and each gets a ServerDevice
 * kept for the life of this object. Pretty names come through a ticket that the call waits on. The
 * job count goes through a JobManagement session created on first use.
 */
#include "velmorra/ServerInfo.h"

#include "velmorra/AsyncTicket.h"
#include "velmorra/JobManagement.h"
#include "velmorra/ServerDevice.h"

ServerInfo::ServerInfo(Velmorra* owner) : SessionBasedClass(owner) {}

ServerInfo::~ServerInfo() = default;

TolvStatus ServerInfo::OpenSession() {
    mOpen = true;
    return 0;
}

AsyncTicket* ServerInfo::OpenSessionAsync() {
    OpenSession();
    return nullptr;
}

TolvStatus ServerInfo::CloseSession() {
    mOpen = false;
    return 0;
}

int32_t ServerInfo::GetNumDevices() {
    // The count is cached after the first success. A failed query returns 0 and is asked again on
    // the next call.
    if (mDeviceCount >= 0) {
        return mDeviceCount;
    }
    int32_t count = 0;
    mLastError = DEV_getNumDevices(Handle(), &count, nullptr);
    if (mLastError != 0) {
        return 0;
    }
    mDeviceCount = count < 0 ? 0 : count;
    for (int32_t i = 0; i < mDeviceCount; ++i) {
        mDevices.push_back(std::make_unique<ServerDevice>(mOwner, i));
    }
    return mDeviceCount;
}

ServerDevice* ServerInfo::FetchDeviceInfo(int32_t index) {
    if (index < 0 || index >= GetNumDevices()) {
        return nullptr;
    }
    ServerDevice* device = mDevices[index].get();
    // A loaded device only has its levels re-read; any other device is fetched in full.
    if (device->IsLoaded()) {
        device->UpdateDeviceInfo();
    } else {
        device->GetAllDeviceInfo();
    }
    return device;
}

bool ServerInfo::GetPrettyNames() {
    if (!mOpen) {
        return false;
    }
    mPrettyCount = 0;
    int32_t count = 0;
    AsyncTicket ticket(this);
    mState = kStateQuerying;
    mLastError =
        DEV_getPrettyDeviceNameList(Handle(), mPrettyNames.out(), &count, ticket.GetTicket());
    if (mLastError == 0) {
        ticket.BlockUntilDone(); // completion stores the result as the last error
    }
    mState = kStateIdle;
    // The count is kept only when the call succeeded and returned a list; otherwise it is 0, and
    // GetPrettyNameIndex returns null for every index.
    mPrettyCount = mLastError == 0 && mPrettyNames ? count : 0;
    return mLastError == 0;
}

const char* ServerInfo::GetPrettyNameIndex(int32_t index) const {
    return index >= 0 && index < mPrettyCount ? mPrettyNames[index] : nullptr;
}

int32_t ServerInfo::GetNumberOfJobs() {
    if (mJobs == nullptr) {
        mJobs = std::make_unique<JobManagement>(mOwner);
        // The open's status is not checked; GetJobCount reports -1 when the count cannot be read.
        mJobs->OpenSession();
    }
    return mJobs->GetJobCount();
}
