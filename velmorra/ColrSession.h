// A colour-management session of the colour server: maps profile descriptions to profile
// identifiers and finds the device link that joins two profiles.
#pragma once

#include "platform/cf/CoreFoundation.h"
#include "velmorra/TintSmithSession.h"

#include <cstddef>
#include <string>

class ColrSession : public TintSmithSession {
public:
    explicit ColrSession(Velmorra* owner);
    ~ColrSession() override;

    TolvStatus OpenSession() override;
    AsyncTicket* OpenSessionAsync() override;
    using TintSmithSession::OpenSession;
    using TintSmithSession::OpenSessionAsync;
    TolvStatus CloseSession() override;

    // The profile identifier of a description into `buffer` (size bytes); true when found and
    // it fitted whole. Otherwise the buffer is emptied and false returned.
    bool DescriptionToProfileID(const char* description, char* buffer, size_t size);
    // The device link joining two profiles: its name into `buffer`, and through `name` (when
    // given) a new localised display name (the link's name when the server has no translation).
    // False, buffer emptied and *name null, when there is none or it did not fit.
    bool GetDeviceLinkNameByProfileID(const char* source, const char* destination, char* buffer,
                                      size_t size, CFStringRef* name);
    // As above, the profiles given by their descriptions.
    bool GetDeviceLinkNameByKeywords(const char* sourceDescription,
                                     const char* destinationDescription, char* buffer, size_t size,
                                     CFStringRef* name);

private:
    // The whole profile identifier of a description; false (empty) when there is none.
    bool ProfileOf(const char* description, std::string& profile);
};
