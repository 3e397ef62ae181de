// An attribute session: single attribute values of a device, read by key.
#pragma once

#include "platform/cf/CFString.h"
#include "velmorra/SessionBasedClass.h"

#include <string>

class Attributes : public SessionBasedClass {
public:
    explicit Attributes(Velmorra* owner);
    ~Attributes() override;

    TolvStatus OpenSession() override;
    AsyncTicket* OpenSessionAsync() override;
    TolvStatus CloseSession() override;

    // The first value of `key` on `device` into `value`; the interface's status.
    TolvStatus GetAttributeValue(const char* key, int32_t device, std::string* value);
    // "vidInputNumOfTrays".
    int32_t GetTrayCount(int32_t device);
    // The decimal value of the first value; 0 without one.
    int32_t GetAttributeSingleAsInt(const char* key, int32_t device);
    // A new string of the first value, localised as a keyword when asked and the server has a
    // text for it; null without a value.
    CFStringRef GetAttributeSingleAsCFString(const char* key, int32_t device, bool localise);
    // Every scope's keys with their first values, as "key\t\tvalue" lines on standard error.
    void ListAllScopes(int32_t device);
};
