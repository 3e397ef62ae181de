/*
 * Reads device attributes through an attribute session. Every reader goes through
 * GetAttributeValue, which fetches a key's value list and keeps only the first entry. The int and
 * string forms convert that text, optionally through the owner's localisation. ListAllScopes walks
 * every scope's keys and prints each one's value.
 */
#include "velmorra/Attributes.h"

#include "pdeutils/StringUtils.h"
#include "platform/cf/CFRef.h"
#include "velmorra/AsyncTicket.h"
#include "velmorra/Localization.h"
#include "velmorra/TolvBlock.h"
#include "velmorra/Velmorra.h"

#include <cstdio>

Attributes::Attributes(Velmorra* owner) : SessionBasedClass(owner) {}

Attributes::~Attributes() {
    CloseSession();
}

TolvStatus Attributes::OpenSession() {
    return OpenAndWait(OpenSessionAsync());
}

AsyncTicket* Attributes::OpenSessionAsync() {
    // StartOpen supplies the ticket, and the interface writes the new session into mSession.
    return StartOpen([this](NBTicket t) { return ATTR_openSession(Handle(), &mSession, t); });
}

TolvStatus Attributes::CloseSession() {
    return CloseWith(ATTR_closeSession);
}

TolvStatus Attributes::GetAttributeValue(const char* key, int32_t device, std::string* value) {
    TolvList values;
    TolvBlock<int32_t> types;
    int32_t count = 0;
    TolvStatus status =
        ATTR_getAttributeValues(mSession, device, key, values.out(), &count, types.out(), nullptr);
    // A successful call that yields no values, or no list at all, is reported as not found, so
    // callers never index an empty list.
    if (status == 0 && (count < 1 || !values)) {
        status = kTolvErrNotFound;
    }
    if (status == 0) {
        *value = values[0] != nullptr ? values[0] : "";
    }
    return status;
}

int32_t Attributes::GetTrayCount(int32_t device) {
    return GetAttributeSingleAsInt("vidInputNumOfTrays", device);
}

int32_t Attributes::GetAttributeSingleAsInt(const char* key, int32_t device) {
    std::string value;
    // A failed lookup also yields 0, so a stored "0" and a missing key look the same.
    return GetAttributeValue(key, device, &value) == 0 ? string2Number(value.c_str()) : 0;
}

CFStringRef Attributes::GetAttributeSingleAsCFString(const char* key, int32_t device,
                                                     bool localise) {
    std::string value;
    if (GetAttributeValue(key, device, &value) != 0) {
        return nullptr;
    }
    Localization* l = localise ? mOwner->GetLocalizationObject() : nullptr;
    // A localised keyword text is returned as it is. Otherwise a new UTF-8 copy of the raw value
    // is created.
    if (CFStringRef text = l != nullptr ? l->GetKeywordString(value.c_str(), nullptr) : nullptr) {
        return text;
    }
    return CFStringCreateWithCString(nullptr, value.c_str(), kCFStringEncodingUTF8);
}

void Attributes::ListAllScopes(int32_t device) {
    TolvList scopes;
    int32_t scopeCount = 0;
    if (ATTR_getScopes(mSession, device, scopes.out(), &scopeCount, nullptr) != 0) {
        return;
    }
    for (int32_t s = 0; s < scopeCount; ++s) {
        TolvList keys;
        int32_t keyCount = 0;
        // A scope whose keys cannot be read is skipped, and the other scopes are still listed.
        if (ATTR_getAttributeKeys(mSession, device, scopes[s], keys.out(), &keyCount, nullptr)) {
            continue;
        }
        for (int32_t k = 0; k < keyCount; ++k) {
            std::string value;
            // The status is ignored. A failed lookup leaves the value empty, so the key prints
            // with a blank value.
            GetAttributeValue(keys[k], device, &value);
            std::fprintf(stderr, "%s\t\t%s\n", keys[k], value.c_str());
        }
    }
}
