// Finds the device link that joins the profiles behind two colour settings: each setting's value
// is a profile description, which the colour-management session maps to a profile.
#pragma once

#include "platform/cf/CoreFoundation.h"

#include <cstddef>

class ColrSession;
class TintSmithSession;

class DeviceLinkHelper {
public:
    // Both sessions are borrowed and must outlive the helper.
    DeviceLinkHelper(TintSmithSession* session, ColrSession* colrSession)
        : mSession(session), mColrSession(colrSession) {}

    // The device link between the profile of `value1` of `keyword1` and that of `value2` of
    // `keyword2` (ColrSession::GetDeviceLinkNameByProfileID). False, without asking the server
    // for a link, when either keyword has no such option or a profile is not found.
    bool FindDeviceLink(const char* keyword1, const char* value1, const char* keyword2,
                        const char* value2, char* buffer, size_t size, CFStringRef* name);

private:
    const char* DescriptionOf(const char* keyword, const char* option) const;

    TintSmithSession* mSession;
    ColrSession* mColrSession;
};
